// Host services held in memory for tests: a folder tree with file contents,
// a fake clock, and a log and standard output that are captured.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/host/host_services.h"

namespace qd {

class MemoryHostServices : public HostServices {
 public:
  struct LogEntry {
    LogLevel level;
    std::string text;
  };

  // Starts with the folder tree holding only the working directory.
  explicit MemoryHostServices(std::string workingDirectory = "/game");

  void log(LogLevel level, std::string_view text) override;
  void print(std::string_view text) override;
  int64_t GetMicroSecond() override { return clock_; }
  std::string pwd() override { return cwd_; }
  void cd(std::string_view path) override;
  std::vector<std::string> ls(std::string_view path) override;
  bool exists(std::string_view path) override;
  bool isDir(std::string_view path) override;
  std::optional<std::string> readFile(std::string_view path) override;
  std::string GetDisabledPacks() override { return disabledPacks_; }

  // Tree building; relative paths are taken from the working directory and
  // missing parent folders are created.
  void addDir(std::string_view path);
  void addFile(std::string_view path, std::string content = {});

  void setMicroSecond(int64_t us) { clock_ = us; }
  void advance(int64_t us) { clock_ += us; }
  void setDisabledPacks(std::string json) { disabledPacks_ = std::move(json); }

  const std::vector<LogEntry>& logs() const { return logs_; }
  // The texts logged at one level, in order.
  std::vector<std::string> logsAt(LogLevel level) const;
  const std::vector<std::string>& printed() const { return printed_; }
  void clearCaptured() {
    logs_.clear();
    printed_.clear();
  }

  std::string resolve(std::string_view path) const;

 private:
  struct Node {
    bool isDir = false;
    std::string content{};
  };

  std::map<std::string, Node> nodes_;
  std::string cwd_;
  int64_t clock_ = 0;
  std::string disabledPacks_ = "[]";
  std::vector<LogEntry> logs_;
  std::vector<std::string> printed_;
};

}  // namespace qd
