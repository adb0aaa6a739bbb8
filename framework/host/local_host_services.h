// Host services of one machine: the real file system, the system clock, the
// log written to a stream. The working directory is kept here rather than
// changed for the whole process, so one host moving it leaves others alone.
#pragma once

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/host/host_services.h"

namespace qd {

struct LocalHostOptions {
  // Where log texts go, unchanged, one text per write; null drops them.
  std::FILE* log = stderr;
  // Texts below this level are dropped.
  LogLevel minLevel = LogLevel::Debug;
  // Where print writes.
  std::FILE* out = stdout;
  // The starting working directory; empty takes the process's.
  std::string workingDirectory{};
  // The disabled-package list as a JSON text.
  std::string disabledPacks = "[]";
};

class LocalHostServices : public HostServices {
 public:
  explicit LocalHostServices(LocalHostOptions options = {});

  void log(LogLevel level, std::string_view text) override;
  void print(std::string_view text) override;
  int64_t GetMicroSecond() override;
  std::string pwd() override;
  void cd(std::string_view path) override;
  std::vector<std::string> ls(std::string_view path) override;
  bool exists(std::string_view path) override;
  bool isDir(std::string_view path) override;
  std::optional<std::string> readFile(std::string_view path) override;
  std::string GetDisabledPacks() override;

  // The absolute, normalised form of a path taken from the working directory.
  std::string resolve(std::string_view path) const;

 private:
  LocalHostOptions options_;
  std::string cwd_;
  // Answers of exists and ls by the path as asked, from the working
  // directory at the time: the host writes no files and the folders it reads
  // (packages and their media) do not change while it runs, so each is asked
  // of the file system once. Emptied when the working directory changes;
  // rooms on several threads may share the host, hence the lock.
  std::mutex fileAnswersLock_;
  std::map<std::string, bool, std::less<>> existsAnswers_;
  std::map<std::string, std::vector<std::string>, std::less<>> lsAnswers_;
};

}  // namespace qd
