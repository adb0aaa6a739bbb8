// The registration of the card game as the board game "sennovra": the
// ruleset engine, the server room's and the client's classes, the settings
// form, the skills' self-test runner and the maker of the game modes' card
// game logic.
#include "ovra/init.h"

#include "framework/core/error.h"
#include "framework/core/settings_form.h"
#include "ovra/client/client.h"
#include "ovra/core/card_logic_hooks.h"
#include "ovra/core/engine.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/card_game_logic.h"
#include "ovra/server/room.h"
#include "ovra/skill_self_test.h"

namespace qd {

Value sennovraSettingsForm() {
  std::vector<Value> spins;
  // One row for each entry of the bounds table, in table order, so a setting added there appears
  // in the form without a change here.
  for (const SettingBounds& b : kSennovraSpinSettings) {
    spins.push_back(W::SpinRow({.title = Value(b.title),
                                ._settingsKey = std::string(b.key),
                                .from = Value(b.from),
                                .to = Value(b.to)}));
  }
  // The key is the name the setting is stored under and the title is only its label, so a title
  // can change freely while a key cannot.
  auto sw = [](std::string_view key, std::string_view title) {
    return W::SwitchRow({.title = Value(title), ._settingsKey = std::string(key)});
  };
  return Value::list({
      W::PreferenceGroup({.title = "Properties"}, std::move(spins)),
      W::PreferenceGroup({.title = "Game Rule"},
                         {sw("enableFreeAssign", "Enable free assign"),
                          sw("enableDeputy", "Enable deputy general"),
                          sw("disableSameConvert", "Disable same convert")}),
      W::PreferenceGroup({.title = "Observe"},
                         {sw("enableObserverViewCard", "Observer can view card")}),
  });
}

void registerSennovra(EngineBase& engine, const RoomClass* room_klass,
                      const ClientClass* client_klass) {
  QD_CHECK(&engine == currentEngine());
  // The fallbacks and the entry below get the same two pointers, so a lookup by either way finds
  // the same classes. A null class is passed on as null in both places.
  engine.fallback_room_klass = room_klass;
  engine.fallback_client_klass = client_klass;
  engine.addBoardGame({
      .name = std::string(kSennovra),
      .engine = &engine,
      .room_klass = room_klass,
      .client_klass = client_klass,
      .page = QmlComponent{.uri = "SennOvra.Pages", .name = "Room"},
      .ui_settings = sennovraSettingsForm(),
  });
}

StartupOptions withRuleset(StartupOptions options) {
  // The three installs run on every call, even when the caller has set both factories; only
  // makeEngine and registerBoardGames give way to values already there.
  installSkillSelfTestRunner(&runSkillSelfTest);
  installSelfTestReplies(&setSelfTestReplies);
  installCardLogicMaker(&makeCardGameLogic);
  if (!options.makeEngine) options.makeEngine = [] { return std::make_unique<Engine>(); };
  if (!options.registerBoardGames)
    options.registerBoardGames = [](EngineBase& engine) {
      // The classes are asked for when the start-up calls this function, not while the options are
      // being put together.
      registerSennovra(engine, &roomClass(), &clientClass());
    };
  return options;
}

}  // namespace qd
