// A started instance with the built-in content folders, the engine it
// leaves, and fixture generals installed after start-up.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/config.h"
#include "framework/host/memory_host_services.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"

namespace qd::testing {

class BuiltinTest : public ::testing::Test {
 protected:
  void TearDown() override { setConfig(Value::map({{"language", kDefaultLanguage}})); }

  const Engine& engine() const { return rulesetEngine(); }

  struct FixtureGeneral {
    std::string name, kingdom;
    std::optional<std::string> subkingdom{};
  };
  // A general package of these generals, installed into the started engine.
  void installGenerals(std::string pkgName, const std::vector<FixtureGeneral>& generals) {
    auto pkg = std::make_unique<Package>(std::move(pkgName));
    for (const FixtureGeneral& g : generals) {
      General::create(*pkg, g.name, g.kingdom, 4).subkingdom = g.subkingdom;
    }
    installAfterStartUp(instance_->engine(), [&](EngineBase& e) { pkg->install(e); });
    fixtures_.push_back(std::move(pkg));
  }

  // Before the instance, whose engine refers to them to its end.
  std::vector<std::unique_ptr<Package>> fixtures_;
  MemoryHostServices host_{"/game"};
  std::unique_ptr<Instance> instance_ =
      startup(withRuleset({.host = &host_, .packages = &builtinPackageRegistry()}));
};

}  // namespace qd::testing
