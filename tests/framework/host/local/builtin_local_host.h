// An instance of the built-in content on the local host's clocked services,
// for tests that play whole games on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/host/local/clocked_host_services.h"
#include "framework/host/local/virtual_clock.h"
#include "framework/host/memory_host_services.h"
#include "framework/startup.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"

namespace qd::testing {

class BuiltinLocalHost : public ::testing::Test {
 protected:
  VirtualClock clock_;
  MemoryHostServices memory_{"/game"};
  ClockedHostServices host_{memory_, clock_};
  std::unique_ptr<Instance> instance_ =
      startup(withRuleset({.host = &host_, .packages = &builtinPackageRegistry()}));
};

}  // namespace qd::testing
