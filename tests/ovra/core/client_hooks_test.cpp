// Tests of how an add-on installs its functions on the client classes'
// hook lists: once per add-on and hook set, never on a class without hooks.
#include "ovra/core/client_hooks.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/client/client_base.h"

namespace qd::testing {
namespace {

void logFollower(ClientHooks& h) { h.appendLog.emplace_back([](CardClient&, const Value&) {}); }
void pileFollower(ClientHooks& h) {
  h.appendLog.emplace_back([](CardClient&, const Value&) {});
  h.shuffleDrawPile.emplace_back([](CardClient&, const Value&) {});
}

ClientClass hookedClass(const char* name) {
  return ClientClass{.name = name, .create = {}, .hooks = std::make_shared<ClientHooks>()};
}

TEST(ClientAddons, EachAddOnInstallsOncePerHookSet) {
  ClientClass a = hookedClass("A");
  ClientClass b = hookedClass("B");
  EXPECT_TRUE(installClientAddon(&a, &logFollower));
  EXPECT_FALSE(installClientAddon(&a, &logFollower));
  // Another add-on on the same class is no repeat.
  EXPECT_TRUE(installClientAddon(&a, &pileFollower));
  EXPECT_TRUE(installClientAddon(&b, &logFollower));
  EXPECT_EQ(a.hooks->appendLog.size(), 2u);
  EXPECT_EQ(a.hooks->shuffleDrawPile.size(), 1u);
  EXPECT_EQ(b.hooks->appendLog.size(), 1u);

  // A class that took a fresh hook set (it may sit where the old one was)
  // takes the add-on again.
  a.hooks.reset();
  a.hooks = std::make_shared<ClientHooks>();
  EXPECT_TRUE(installClientAddon(&a, &logFollower));
  EXPECT_EQ(a.hooks->appendLog.size(), 1u);
}

TEST(ClientAddons, AClassWithoutHooksTakesNothing) {
  ClientClass bare{.name = "Bare", .create = {}};
  EXPECT_FALSE(installClientAddon(&bare, &logFollower));
  EXPECT_FALSE(installClientAddon(nullptr, &logFollower));
  ClientClass a = hookedClass("A");
  EXPECT_FALSE(installClientAddon(&a, nullptr));
  EXPECT_TRUE(a.hooks->appendLog.empty());
}

}  // namespace
}  // namespace qd::testing
