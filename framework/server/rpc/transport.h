// The byte streams of the child-process link: what the link reads from and
// writes to, the file-descriptor transport over standard input and output,
// and the step that keeps stray writes off the protocol stream.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qd::rpc {

class Transport {
 public:
  virtual ~Transport() = default;
  // Some bytes of the input (at least one), or nullopt at the end of input.
  virtual std::optional<std::string> readSome() = 0;
  // Writes all the bytes and flushes them.
  virtual void write(std::string_view bytes) = 0;
};

// Reads one descriptor and writes another, unbuffered.
class FdTransport final : public Transport {
 public:
  FdTransport(int in, int out) : in_(in), out_(out) {}
  std::optional<std::string> readSome() override;
  // Raises qd::Error when the descriptor refuses the bytes.
  void write(std::string_view bytes) override;

 private:
  int in_;
  int out_;
};

// Gives a private copy of descriptor 1 for the protocol and points
// descriptor 1 (and the C stream stdout) at standard error, so that output
// from anywhere else cannot corrupt the stream. Raises qd::Error on failure.
int takeStandardOutput();

}  // namespace qd::rpc
