// The child-process entry: host services that talk to the parent, the
// inbound methods, and `quendrel rpc`'s start order and serve loop.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/host/host_services.h"
#include "framework/host/local_host_services.h"
#include "framework/startup.h"
#include "framework/server/rpc/link.h"

namespace qd::rpc {

inline constexpr const char* kDisabledPacksVariable = "QD_DISABLED_PACKS";

// Host services of the child: log lines and print go to the parent as calls
// ("qDebug" … "qCritical" with [text], "print" with [text]); the clock, the
// working directory and files are this machine's; the disabled list is
// QD_DISABLED_PACKS ("[]" when unset).
class ChildHostServices final : public HostServices {
 public:
  explicit ChildHostServices(Caller& caller);

  void log(LogLevel level, std::string_view text) override;
  void print(std::string_view text) override;
  int64_t GetMicroSecond() override { return local_.GetMicroSecond(); }
  std::string pwd() override { return local_.pwd(); }
  void cd(std::string_view path) override { local_.cd(path); }
  std::vector<std::string> ls(std::string_view path) override { return local_.ls(path); }
  bool exists(std::string_view path) override { return local_.exists(path); }
  bool isDir(std::string_view path) override { return local_.isDir(path); }
  std::optional<std::string> readFile(std::string_view path) override {
    return local_.readFile(path);
  }
  std::string GetDisabledPacks() override;

 private:
  Caller* caller_;
  LocalHostServices local_;
};

// The inbound methods on the process's scheduler: "ping", "bye",
// "ResumeRoom", "HandleRequest", "SetPlayerState", "AddObserver" and
// "RemoveObserver". A "ResumeRoom" for a room whose resume is still running
// (nested inside one of its calls) is answered false and run once that
// resume has returned.
class Dispatchers {
 public:
  explicit Dispatchers(Link& link);
  Dispatchers(const Dispatchers&) = delete;
  Dispatchers& operator=(const Dispatchers&) = delete;

 private:
  void runDeferred();

  Link* link_;
  std::deque<std::pair<int, std::optional<std::string>>> deferred_;
  bool draining_ = false;
};

// `quendrel rpc`: takes standard output for the link, starts the system with
// the child's host services, installs the watchdog, starts the scheduler on
// proxies, says "hello" and serves until the end of input or "bye". Gives
// the exit status: non-zero when start-up failed or the CBOR input could not
// be resynchronised.
// options: how to start the system (its host is set here).
int runRpcChild(StartupOptions options);
// The same over a given transport and framing, standard output untouched.
int serveChild(StartupOptions options, Transport& transport, Framing framing);

}  // namespace qd::rpc
