// The restricted file, run and clock facilities of content.
#include "framework/core/restricted_io.h"

#include <map>

#include "framework/core/error.h"
#include "framework/host/host_services.h"

namespace qd {
namespace {

// Gives content its file, script and clock functions. Paths pass a textual check before a file is
// read through the host or a unit is run. Units live in one process-wide map, built on first use,
// under a normalised path, so registering, removing and running agree on spelling. A file is read
// whole when opened, and its reads then only move a position through that text.
std::map<std::string, ContentUnit, std::less<>>& units() {
  static std::map<std::string, ContentUnit, std::less<>> u;
  return u;
}

// Drops "." components and empty ones ("a//b", a trailing "/").
std::string unitKey(std::string_view path) {
  // "./a//b/" and "a/b" both give the key "a/b"; ".." is kept as an ordinary part.
  std::string key;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!key.empty()) key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key;
}

}  // namespace

bool isInGameDirectory(std::string_view path) {
  if (path.starts_with("/") || path.starts_with("..")) return false;
  if (path.find(':') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Only a whole ".." component is refused here: "a/../b" fails although it would stay inside,
    // while "a/b..c" passes.
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string ReadOnlyFile::readAll() {
  if (!open_) return {};
  std::string rest = content_.substr(pos_);
  // A second call gives an empty string, and readLine then gives nullopt.
  pos_ = content_.size();
  return rest;
}

std::optional<std::string> ReadOnlyFile::readLine() {
  if (!open_ || pos_ >= content_.size()) return std::nullopt;
  size_t end = content_.find('\n', pos_);
  if (end == std::string::npos) end = content_.size();
  std::string line = content_.substr(pos_, end - pos_);
  // Steps past the newline, so text ending in "\n" yields no extra empty line. "a\r\nb" gives "a",
  // then "b".
  pos_ = end < content_.size() ? end + 1 : end;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<ReadOnlyFile> io::open(std::string_view path, std::optional<std::string_view> mode) {
  if (!isInGameDirectory(path)) throw Error("Refusing open file that not in game directory");
  if (mode && *mode != "r" && *mode != "rb") throw Error("Cannot open a file with read-only mode");
  std::optional<std::string> content = hostServices().readFile(path);
  if (!content) return std::nullopt;
  return ReadOnlyFile(std::move(*content));
}

void registerContentUnit(std::string_view path, ContentUnit unit) {
  units().insert_or_assign(unitKey(path), std::move(unit));
}

void unregisterContentUnit(std::string_view path) {
  auto it = units().find(unitKey(path));
  // Removing a path that was never registered does nothing.
  if (it != units().end()) units().erase(it);
}

ValueList dofile(std::string_view path) {
  if (!isInGameDirectory(path)) throw Error("Refusing dofile that not in game directory");
  auto it = units().find(unitKey(path));
  if (it == units().end()) throw Error("cannot open " + std::string(path));
  // Copy first: a unit may register or remove units while it runs.
  ContentUnit unit = it->second;
  return unit();
}

int64_t os::time() { return static_cast<int64_t>(std::time(nullptr)); }

double os::clock() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double os::difftime(int64_t t2, int64_t t1) { return static_cast<double>(t2 - t1); }

std::string os::date(std::string_view format, std::optional<int64_t> time) {
  std::time_t t = time ? static_cast<std::time_t>(*time) : std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::string fmt(format);
  std::string out(64, '\0');
  for (int tries = 0; tries < 4; ++tries) {
    size_t n = std::strftime(out.data(), out.size(), fmt.c_str(), &tm);
    // strftime gives 0 both when the buffer is too small and when the result is empty. An empty
    // format is settled at once; otherwise the buffer grows from 64 through 256 and 1024 to 4096
    // bytes, after which the text is given up as empty.
    if (n > 0 || fmt.empty()) {
      out.resize(n);
      return out;
    }
    out.resize(out.size() * 4);
  }
  return {};
}

int64_t os::getms() { return hostServices().GetMicroSecond(); }

}  // namespace qd
