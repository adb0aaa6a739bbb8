// The services that the native host (server or client) offers the system:
// logging at four levels, printing, the microsecond clock, the working
// directory and folder queries, file reading and the disabled-package list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

enum class LogLevel : uint8_t { Debug, Info, Warning, Critical };

std::string_view logLevelName(LogLevel level);

class HostServices {
 public:
  virtual ~HostServices() = default;

  // Writes one finished text to the host's log; callers format it
  // beforehand, and it may hold line breaks (an error and its trace).
  virtual void log(LogLevel level, std::string_view text) = 0;
  void qDebug(std::string_view text) { log(LogLevel::Debug, text); }
  void qInfo(std::string_view text) { log(LogLevel::Info, text); }
  void qWarning(std::string_view text) { log(LogLevel::Warning, text); }
  void qCritical(std::string_view text) { log(LogLevel::Critical, text); }

  // Writes one line to the standard output (banners, debug dumps).
  virtual void print(std::string_view text) = 0;

  // Time since the epoch in microseconds.
  virtual int64_t GetMicroSecond() = 0;

  // The absolute path of the working directory, without a trailing "/".
  virtual std::string pwd() = 0;
  // Changes the working directory (relative paths such as "../.." allowed);
  // raises qd::Error when the path is not a folder.
  virtual void cd(std::string_view path) = 0;
  // The entry names of a folder without "." and "..", in ascending byte
  // order (content folders load in this order); empty for a missing folder.
  virtual std::vector<std::string> ls(std::string_view path) = 0;
  virtual bool exists(std::string_view path) = 0;
  virtual bool isDir(std::string_view path) = 0;

  // The whole content of a file, or nullopt when it cannot be read. Relative
  // paths are taken from the working directory. Unrestricted: content reaches
  // files only through the restricted facilities.
  virtual std::optional<std::string> readFile(std::string_view path) = 0;

  // A JSON text of the list of content folder names the user disabled
  // ("[]" when none).
  virtual std::string GetDisabledPacks() = 0;
};

// The host services of this process: the innermost installed by a
// ScopedHostServices, else a local host that logs to the standard error.
HostServices& hostServices();

// Installs host services for its lifetime and restores the previous ones.
class ScopedHostServices {
 public:
  explicit ScopedHostServices(HostServices& host);
  ~ScopedHostServices();
  ScopedHostServices(const ScopedHostServices&) = delete;
  ScopedHostServices& operator=(const ScopedHostServices&) = delete;

 private:
  HostServices* previous_;
};

}  // namespace qd
