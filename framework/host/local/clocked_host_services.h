// Host services whose clock is the local host's virtual clock: everything
// else goes to the services it wraps. It also keeps the last critical text,
// by which the local host tells a game that broke off from one that ended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/host/host_services.h"
#include "framework/host/local/virtual_clock.h"

namespace qd {

class ClockedHostServices final : public HostServices {
 public:
  // Both must outlive this.
  ClockedHostServices(HostServices& inner, VirtualClock& clock) : inner_(inner), clock_(clock) {}

  void log(LogLevel level, std::string_view text) override;
  void print(std::string_view text) override { inner_.print(text); }
  int64_t GetMicroSecond() override { return clock_.now(); }
  std::string pwd() override { return inner_.pwd(); }
  void cd(std::string_view path) override { inner_.cd(path); }
  std::vector<std::string> ls(std::string_view path) override { return inner_.ls(path); }
  bool exists(std::string_view path) override { return inner_.exists(path); }
  bool isDir(std::string_view path) override { return inner_.isDir(path); }
  std::optional<std::string> readFile(std::string_view path) override {
    return inner_.readFile(path);
  }
  std::string GetDisabledPacks() override { return inner_.GetDisabledPacks(); }

  // Sees every log line before the wrapped services do; empty for none.
  using LogTap = std::function<void(LogLevel level, std::string_view text)>;
  void setLogTap(LogTap tap) { logTap_ = std::move(tap); }

  VirtualClock& clock() const { return clock_; }
  uint64_t criticals() const { return criticals_; }
  uint64_t warnings() const { return warnings_; }
  const std::string& lastCritical() const { return lastCritical_; }

 private:
  HostServices& inner_;
  VirtualClock& clock_;
  uint64_t criticals_ = 0;
  uint64_t warnings_ = 0;
  std::string lastCritical_;
  LogTap logTap_;
};

}  // namespace qd
