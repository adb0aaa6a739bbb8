// File-descriptor transport of the child-process link and the redirection of
// descriptor 1 to standard error.
#include "framework/server/rpc/transport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/core/error.h"

namespace qd::rpc {

// Returns whatever one read delivers, so a message may arrive in pieces. A read error other than
// an interruption counts as the end of input.
std::optional<std::string> FdTransport::readSome() {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n > 0) return std::string(buffer, static_cast<size_t>(n));
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

void FdTransport::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // The descriptor may take only part: if 60 of 100 bytes go out, the loop sends the remaining
    // 40.
    const ssize_t n = ::write(out_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(std::string("link output failed: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

int takeStandardOutput() {
  // Flushed first so that text already buffered still reaches the original output; the copy must
  // precede dup2, which closes the old descriptor 1.
  std::fflush(stdout);
  const int own = ::dup(STDOUT_FILENO);
  if (own < 0) throw Error(std::string("cannot copy standard output: ") + std::strerror(errno));
  if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    throw Error(std::string("cannot redirect standard output: ") + std::strerror(errno));
  }
  return own;
}

}  // namespace qd::rpc
