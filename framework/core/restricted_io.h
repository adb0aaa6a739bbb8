// What content may touch: opening files for reading inside the game
// directory, running a registered content unit by its path, and the
// operating-system clock and date. Content is given nothing else (no
// writing, no processes, no environment, no change of working directory).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"

namespace qd {

// Whether a path stays inside the game directory: it may not begin with "/"
// or "..", contain ":", or have ".." as any folder component.
bool isInGameDirectory(std::string_view path);

// A file opened for reading; its content is read at open.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string content) : content_(std::move(content)) {}

  // The rest of the file.
  std::string readAll();
  // The next line without its line break; nullopt at the end.
  std::optional<std::string> readLine();
  void close() {
    content_.clear();
    pos_ = 0;
    open_ = false;
  }
  bool isOpen() const { return open_; }

 private:
  std::string content_;
  size_t pos_ = 0;
  bool open_ = true;
};

namespace io {
// Opens a file for reading. The path is checked first ("Refusing open file
// that not in game directory"), then the mode: anything but none, "r" or
// "rb" raises "Cannot open a file with read-only mode". A file that cannot
// be opened gives nullopt.
std::optional<ReadOnlyFile> open(std::string_view path,
                                 std::optional<std::string_view> mode = std::nullopt);
}  // namespace io

// A content unit that can be run by path; it gives its results.
using ContentUnit = std::function<ValueList()>;

// Content units by path (as content names them, from the game directory;
// "./" and repeated "/" do not matter). A later unit for a path replaces
// the earlier one.
void registerContentUnit(std::string_view path, ContentUnit unit);
void unregisterContentUnit(std::string_view path);

// Runs the unit registered for the path and gives its results. A refused
// path raises "Refusing dofile that not in game directory"; a path without
// a unit raises "cannot open <path>".
ValueList dofile(std::string_view path);

// The operating-system functions left to content.
namespace os {
// Seconds since the epoch.
int64_t time();
// Processor time used, in seconds.
double clock();
double difftime(int64_t t2, int64_t t1);
// strftime of the local time (now when absent); "%c" by default.
std::string date(std::string_view format = "%c", std::optional<int64_t> time = std::nullopt);
// The host clock in microseconds since the epoch, despite the name.
int64_t getms();
}  // namespace os

}  // namespace qd
