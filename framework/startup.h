// Start-up of a system instance: read the client configuration, create the
// engine, register board games, take the quick-start configuration, load the
// content folders and run each engine's post-load pass, logging each step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/engine_base.h"
#include "framework/core/package_base.h"
#include "framework/host/host_services.h"

namespace qd {

inline constexpr const char* kClientConfigFile = "quendrel.client.config.json";

struct StartupOptions {
  // The host the instance runs on; it must outlive the instance. Null takes
  // the process's current host services.
  HostServices* host = nullptr;
  // The host's quick-start configuration, a JSON text given only in
  // single-machine games.
  std::optional<std::string> quickStartConfig{};
  // Seeds the process-wide generator so that a run reproduces; without it
  // the generator keeps its seed from the operating system.
  std::optional<int64_t> seed{};
  // Creates the one engine; a bare engine base when empty (the ruleset gives
  // its own engine).
  std::function<std::unique_ptr<EngineBase>()> makeEngine{};
  // Registers the board games on the new engine (the ruleset registers
  // "sennovra"); nothing when empty.
  std::function<void(EngineBase&)> registerBoardGames{};
  // The compiled content folders, handed over by the program, which links
  // them; they must hold the built-in folders. Null loads no content at all
  // (neither built-in nor plugin folders).
  const PackageRegistry* packages = nullptr;
};

// A started instance: its engine, installed as Qd(), and its host,
// installed as the process's host services, for the instance's life.
class Instance {
 public:
  explicit Instance(HostServices& host);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  HostServices& host() const { return host_; }
  EngineBase& engine() const { return *engine_; }

 private:
  friend std::unique_ptr<Instance> startup(StartupOptions options);

  HostServices& host_;
  ScopedHostServices hostGuard_;
  std::unique_ptr<EngineBase> engine_;
};

// Runs start-up. Errors outside the content folders' entries (a broken
// configuration or quick-start text, a second engine, a failing built-in
// package or install) are not guarded and reach the caller.
std::unique_ptr<Instance> startup(StartupOptions options = {});

// Whether the framework runs in the in-package layout: the working
// directory ends in "packages/quendrel-core".
bool isInPackageLayout(const std::string& workingDirectory);

}  // namespace qd
