// The registration of the card game as the board game "sennovra" and the
// clamped reading of its bounded settings.
#include "ovra/init.h"

#include <algorithm>
#include <cmath>

#include "framework/core/error.h"
#include "framework/core/room_base.h"
#include "framework/core/settings_form.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/client/client.h"
#include "ovra/core/engine.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/room.h"

namespace qd {

Value sennovraSettingsForm() {
  std::vector<Value> spins;
  for (const SettingBounds& b : kSennovraSpinSettings) {
    spins.push_back(W::SpinRow({.title = Value(b.title),
                                ._settingsKey = std::string(b.key),
                                .from = Value(b.from),
                                .to = Value(b.to)}));
  }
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

std::optional<int64_t> boundedSetting(const RoomBase& room, std::string_view key) {
  const Value v = room.getSettings(key);
  int64_t n = 0;
  if (v.isInt()) {
    n = v.asInt();
  } else if (v.isNumber() && std::isfinite(v.asNumber())) {
    // Rounded toward zero, then clamped; a huge real clamps like a huge
    // integer.
    double d = std::trunc(v.asNumber());
    n = d >= 9.0e18 ? INT64_MAX : d <= -9.0e18 ? INT64_MIN : static_cast<int64_t>(d);
  } else {
    return std::nullopt;
  }
  for (const SettingBounds& b : kSennovraSpinSettings) {
    if (b.key == key) return std::clamp(n, b.from, b.to);
  }
  return n;
}

namespace {

// A skill's self-test plays the first seat of a server room of two seats,
// seated in a ring, in the first seat's turn.
void runSkillSelfTest(const EffectSkeleton&, const SkillSelfTest& test) {
  QdTest harness(
      {.seats = 2, .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
  harness.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->seat = static_cast<int>(i) + 1;
      players[i]->next = players[(i + 1) % players.size()];
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    test(room, *players[0]);
  });
}

}  // namespace

StartupOptions withRuleset(StartupOptions options) {
  installSkillSelfTestRunner(&runSkillSelfTest);
  installSelfTestReplies([](Player& seat, std::vector<Value> replies) {
    QdTest::setNextReplies(dynamic_cast<ServerPlayerBase&>(seat), std::move(replies));
  });
  if (!options.makeEngine) options.makeEngine = [] { return std::make_unique<Engine>(); };
  if (!options.registerBoardGames)
    options.registerBoardGames = [](EngineBase& engine) {
      registerSennovra(engine, &roomClass(), &clientClass());
    };
  return options;
}

}  // namespace qd
