// How an add-on's functions reach the hook lists of the client classes.
#include "ovra/core/client_hooks.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "framework/client/client_base.h"
#include "framework/core/engine_base.h"

namespace qd {
namespace {

// The hook sets each installer ran on, without keeping their classes alive.
using Installed = std::pair<std::weak_ptr<ClientHooks>, ClientAddonInstall>;

std::vector<Installed>& installedAddons() {
  static std::vector<Installed> installed;
  return installed;
}

}  // namespace

bool installClientAddon(const ClientClass* klass, ClientAddonInstall install) {
  if (!klass || !klass->hooks || !install) return false;
  std::vector<Installed>& installed = installedAddons();
  std::erase_if(installed, [](const Installed& i) { return i.first.expired(); });
  const bool again = std::any_of(installed.begin(), installed.end(), [&](const Installed& i) {
    return i.second == install && i.first.lock() == klass->hooks;
  });
  if (again) return false;
  installed.emplace_back(klass->hooks, install);
  install(*klass->hooks);
  return true;
}

void installClientAddonEverywhere(const ClientClass& client, ClientAddonInstall install) {
  installClientAddon(&client, install);
  for (const auto& [name, game] : Qd().boardgames) installClientAddon(game.client_klass, install);
  if (const ClientBase* c = currentClient()) installClientAddon(c->klass(), install);
}

}  // namespace qd
