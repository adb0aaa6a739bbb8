// The role game mode: record, rules, settings form, logic and role deal.
#include "packages/standard/role_mode.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ovra/core/extension.h"

namespace qd::standard {

namespace {

// A dead player with a positive rest count is only out for a while and is not treated as lost to
// his side.
bool isDeadForGood(const PlayerBase& p) {
  return p.property("dead").truthy() && p.property("rest").intOr(0) <= 0;
}
bool restsNow(const PlayerBase& p) { return p.property("rest").intOr(0) > 0; }
bool hasSurrendered(const PlayerBase& p) { return p.property("surrendered").truthy(); }
bool isRebel(const PlayerBase& p) { return p.role() == "rebel" || p.role() == "rebel_chief"; }

// A room owner's switch: only a true boolean is on.
bool switchOn(const RoomBase& room, std::string_view key) {
  // Absent values, numbers and texts such as "true" all read as off.
  const Value v = room.getSettings(key);
  return v.isBool() && v.asBool();
}
// A player who is not in a room has no settings to read, and every switch counts as off for him.
bool switchOn(const PlayerBase& player, std::string_view key) {
  const auto* p = playerOf(player);
  return p && p->room() && switchOn(p->room()->roomBase(), key);
}

// Civilians are added to every list made here, so they share the win of whichever side it names.
// Whether a player is alive is not asked: dead members win with their side.
Winners playersOfRoles(const RoomBase& room, std::vector<std::string_view> roles) {
  roles.push_back("civilian");
  Winners winners;
  for (PlayerBase* p : room.players())
    if (std::find(roles.begin(), roles.end(), p->role()) != roles.end())
      winners.players.push_back(p);
  return winners;
}

// Judges the game after a victim falls or surrenders; an empty result means that nobody has won
// yet. The order of the tests matters, because a sole survivor is settled before the victim's role
// is considered.
Winners roleWinner(const GameMode& mode, const RoomBase& room, const PlayerBase& victim) {
  // A resting victim will come back, so his fall decides nothing, unless he has surrendered.
  if (!hasSurrendered(victim) && restsNow(victim)) return {};
  SeatArray<const PlayerBase*> counted;
  // Resting players still count as standing. Civilians do not, so a civilian can neither be the
  // last survivor nor keep a game open.
  for (const PlayerBase* p : room.players())
    if (!hasSurrendered(*p) && !isDeadForGood(*p) && p->role() != "civilian") counted.push_back(p);

  // The last survivor wins with every friend, dead or alive, before the
  // victim's role is looked at.
  if (counted.size() == 1) {
    const PlayerBase& last = *counted[0];
    Winners winners;
    // This goes through roleFriends: a last renegade takes other renegades with him only under
    // RenegadeTogether, and a last wild player wins alone.
    for (PlayerBase* p : room.players())
      if (mode.friendEnemyJudge(last, *p)) winners.players.push_back(p);
    return winners;
  }
  auto anyCounted = [&](auto&& test) { return std::any_of(counted.begin(), counted.end(), test); };
  if (victim.role() == "lord") {
    // A successor took the lord's place.
    if (anyCounted([](const PlayerBase* p) { return p->role() == "lord"; })) return {};
    // Two renegades left after the lord's death win together only with the switch on. With it off
    // the rebels win, even if all of them are dead.
    const bool renegadesOnly = std::all_of(counted.begin(), counted.end(), [](const PlayerBase* p) {
      return p->role() == "renegade";
    });
    if (switchOn(room, "RenegadeTogether") && renegadesOnly)
      return playersOfRoles(room, {"renegade"});
    return playersOfRoles(room, {"rebel", "rebel_chief"});
  }
  // A loyalist's death takes no opponent away from the lord, so it cannot complete the lord's win
  // and the check is left out.
  if (victim.role() != "loyalist") {
    const bool opponentLeft = anyCounted([](const PlayerBase* p) {
      return isRebel(*p) || p->role() == "renegade" || p->role() == "wild";
    });
    if (!opponentLeft) return playersOfRoles(room, {"lord", "loyalist"});
  }
  return {};
}

// Returns the conditions with their current state. Loyalists and civilians get a single row that
// never passes; the others get one for the time played and one for standing alone against a united
// side.
std::vector<SurrenderCondition> roleSurrender(const GameMode& mode, int64_t playedTime,
                                              const PlayerBase& player) {
  if (player.role() == "loyalist" || player.role() == "civilian")
    return {{.text = player.role() + " never surrender", .passed = false}};
  const auto* self = playerOf(player);
  SeatArray<const PlayerBase*> living;
  if (self && self->room()) {
    // Resting players are included, since they can still return to the fight.
    for (const PlayerBase* p : self->room()->roomBase().players())
      if (!p->property("dead").truthy() || restsNow(*p)) living.push_back(p);
  }
  // With at most one other player left there is no need to compare sides.
  bool alone = living.size() <= 2;
  if (!alone) {
    // Any one of the others serves as the reference. If A asks while B, C and D live, B must be
    // A's enemy and C and D must both be B's friends; if D is against B, the fight still has more
    // than two sides and the condition fails.
    const auto other = std::find_if(living.begin(), living.end(),
                                    [&](const PlayerBase* p) { return p != &player; });
    if (other != living.end() && !mode.friendEnemyJudge(**other, player)) {
      alone = std::none_of(living.begin(), living.end(), [&](const PlayerBase* p) {
        return p != &player && !mode.friendEnemyJudge(**other, *p);
      });
    }
  }
  // The time is compared in seconds: 299 fails and 300 passes.
  return {{.text = "time limitation: 5 min", .passed = playedTime >= 300},
          {.text = "left you alive", .passed = alone}};
}

// Games with two to four seats are not counted.
bool roleCounted(const GameMode&, const RoomBase& room) { return room.players().size() >= 5; }

bool roleFriends(const GameMode& mode, const PlayerBase& a, const PlayerBase& b) {
  // Identity comes first so that a wild player, who has no other friend, is still his own;
  // roleWinner relies on this to list a wild last survivor among the winners.
  if (&a == &b) return true;
  // Two renegades are settled here by the switch and never reach the default rule.
  if (a.role() == "renegade" && b.role() == "renegade") return switchOn(a, "RenegadeTogether");
  if (a.role() == "wild" || b.role() == "wild") return false;
  return GameMode::defaultFriendEnemyJudge(mode, a, b);
}

// ---- the settings form ----

int64_t playerNum(const Value& settings) { return settings.get("playerNum").intOr(0); }
// The mode value of the room being created: true or false when stored as
// such, else absent.
std::optional<bool> modeValue(const Value& settings, std::string_view key) {
  const Value mode = settings.get("_mode");
  if (!mode.isMap()) return std::nullopt;
  const Value v = mode.get(key);
  if (!v.isBool()) return std::nullopt;
  return v.asBool();
}

// One string serves as both title and settings key, and it must be the same key that switchOn
// reads when the game starts.
Value switchRow(std::string key, FormField enabled = {}) {
  return W::SwitchRow({.title = key, ._settingsKey = key, .enabled = std::move(enabled)});
}

// Builds the rows once; the functions passed as enabled work out from the current settings whether
// a row can be used. MakeCivilian and DoubleRenegade shut each other out, and RenegadeTogether
// depends on DoubleRenegade.
Value settingsForm() {
  auto atEight = [](const Value& s) { return Value(playerNum(s) >= 8); };
  return Value::list({
      W::PreferenceGroup({.title = "role_misc_change"},
                         {W::ComboRow({.title = "LordIsWhat",
                                       ._settingsKey = "LordIsWhat",
                                       .model = Value::list(
                                           {"False", "lord", "loyalist", "rebel", "renegade"})})}),
      W::PreferenceGroup({.title = "m_korvath_enhance"},
                         {switchRow("KorvathBattleRoyal"), switchRow("KorvathFourEmblems")}),
      W::PreferenceGroup({.title = "tovash_role_change"}, {switchRow("DesignateHeir", atEight),
                                                           switchRow("RenegadeLoyalty", atEight),
                                                           switchRow("RenegadeWild", atEight)}),
      W::PreferenceGroup(
          {.title = "role_double_renegade"},
          {switchRow("MakeCivilian",
                     [](const Value& s) {
                       // The comparison is with an optional: a value that is absent is not equal
                       // to false, so this row opens only once DoubleRenegade is stored as false.
                       return Value(playerNum(s) > 5 && modeValue(s, "DoubleRenegade") == false);
                     }),
           switchRow("DoubleRenegade",
                     [](const Value& s) {
                       return Value(playerNum(s) > 5 && modeValue(s, "MakeCivilian") == false);
                     }),
           switchRow("RenegadeTogether",
                     [](const Value& s) {
                       return Value(playerNum(s) > 5 && modeValue(s, "DoubleRenegade") == true);
                     })}),
  });
}

// Must list the same choices as the LordIsWhat row of the form; a choice missing here would be
// ignored by assignRoles.
constexpr std::array<std::string_view, 5> kLordIsWhat = {"False", "lord", "loyalist", "rebel",
                                                         "renegade"};

}  // namespace

// Every listed row has exactly one lord and at least one rebel, which the replacement in
// assignRoles turns into another role. Any other seat count gives an empty row, and then no role
// is dealt.
std::vector<std::string> roleRow(int seats) {
  switch (seats) {
    case 2:
      return {"lord", "rebel"};
    case 3:
      return {"lord", "rebel", "renegade"};
    case 4:
      return {"lord", "loyalist", "rebel", "renegade"};
    case 5:
      return {"lord", "loyalist", "rebel", "rebel", "renegade"};
    case 6:
      return {"lord", "loyalist", "rebel", "rebel", "rebel", "renegade"};
    case 7:
      return {"lord", "loyalist", "loyalist", "rebel", "rebel", "rebel", "renegade"};
    case 8:
      return {"lord", "loyalist", "loyalist", "rebel", "rebel", "rebel", "rebel", "renegade"};
    default:
      return {};
  }
}

// Builds the row for the seat count, adjusts it, shuffles it and writes it to the players. Entry i
// of the returned row belongs to players[i].
std::vector<std::string> assignRoles(RoomActions& room, std::span<Player* const> players) {
  const RoomBase& state = room.state().roomBase();
  std::vector<std::string> row = roleRow(static_cast<int>(players.size()));
  // Only the first rebel is replaced, before the shuffle. Six seats with DoubleRenegade become a
  // lord, a loyalist, two rebels and two renegades. If both switches are on, MakeCivilian wins.
  if (auto rebel = std::find(row.begin(), row.end(), "rebel"); rebel != row.end()) {
    if (switchOn(state, "MakeCivilian"))
      *rebel = "civilian";
    else if (switchOn(state, "DoubleRenegade"))
      *rebel = "renegade";
  }
  // Fisher–Yates from the back, as the room shuffles its own lists.
  for (size_t i = row.size(); i > 1; --i) {
    // The draw counts from 1, so one is taken off to get an index: with i = 8, entry 7 changes
    // places with one of entries 0 to 7.
    const int64_t j = room.flow().random(static_cast<int64_t>(i)) - 1;
    std::swap(row[i - 1], row[static_cast<size_t>(j)]);
  }
  // A value outside the five choices counts as "False".
  const Value wished = state.getSettings("LordIsWhat");
  const std::string_view role = wished.isText() ? std::string_view(wished.asText()) : "False";
  if (role != "False" &&
      std::find(kLordIsWhat.begin(), kLordIsWhat.end(), role) != kLordIsWhat.end()) {
    // The wish goes to the first player with a positive id. It is met by a swap, so the number of
    // each role stays the same, and a role missing from the row, such as loyalist at three seats,
    // leaves the shuffle as it was.
    const auto human =
        std::find_if(players.begin(), players.end(), [](const Player* p) { return p->id() > 0; });
    const auto slot = std::find(row.begin(), row.end(), role);
    if (human != players.end() && slot != row.end())
      std::swap(row[static_cast<size_t>(human - players.begin())], *slot);
  }
  // The host's single-machine preset, if any.
  room.seats().quickSetPlayerRole(row, players);
  // With an unsupported seat count the row is empty, dealt is 0 and neither loop touches a player.
  const size_t dealt = std::min(players.size(), row.size());
  // The lord is marked as shown in a pass of its own, before any role is written, so his role is
  // already public when its value is set.
  for (size_t i = 0; i < dealt; ++i)
    if (row[i] == "lord") room.board().setPlayerProperty(*players[i], "role_shown", true);
  for (size_t i = 0; i < dealt; ++i)
    room.board().setPlayerProperty(*players[i], "role", Value(row[i]));
  return row;
}

namespace {

// The logic's step: the deal over its seating.
void dealRoles(CardLogicSteps& logic) {
  std::span<Player* const> order = logic.seatOrder();
  // Without a seating from the logic, the room's own player list gives the order.
  if (order.empty()) order = logic.actions().state().cardPlayers();
  assignRoles(logic.actions(), order);
}

// Takes the lord's offer out of the general pile: up to maxLords generals
// with a lord skill from the top, then perSeat from the top.
std::vector<std::string> takeLordOffer(CardLogicSteps& logic, size_t maxLords, int perSeat) {
  // The names are gathered before findGeneral takes any out, so the pile does not change while it
  // is walked. The ordinary generals are drawn last and so cannot repeat a lord already offered:
  // two lords and a perSeat of 3 make an offer of five.
  RoomActions& room = logic.actions();
  const std::vector<std::string>& lords = rulesetEngine().lords;
  std::vector<std::string> offer;
  for (const std::string& name : logic.generalPile()) {
    if (offer.size() >= maxLords) break;
    if (std::find(lords.begin(), lords.end(), name) != lords.end()) offer.push_back(name);
  }
  for (const std::string& name : offer) room.seats().findGeneral(name);
  std::vector<std::string> rest = room.seats().getNGenerals(perSeat);
  offer.insert(offer.end(), rest.begin(), rest.end());
  return offer;
}

// Tells every client the lord's skills that may attach to him.
void announceLordSkills(CardLogicSteps& logic, Player& lord) {
  const Engine& engine = rulesetEngine();
  // Shared by both generals, so a skill that the general and the deputy have in common is
  // announced once.
  std::vector<std::string> names;
  for (const std::string& general : {lord.general(), lord.deputyGeneral()}) {
    const General* g = general.empty() ? nullptr : engine.getGeneral(general);
    if (!g) continue;
    // Its own skills, then the names it takes from other generals, unknown
    // ones included so that they are reported.
    std::vector<std::string> own;
    for (const Skill* skill : g->skills)
      if (skill) own.push_back(skill->name);
    own.insert(own.end(), g->other_skills.begin(), g->other_skills.end());
    for (const std::string& name : own)
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  for (const std::string& name : names) {
    auto it = engine.skills.find(name);
    if (it == engine.skills.end()) {
      hostServices().log(LogLevel::Critical, "Skill: " + name + " doesn't exist!");
      continue;
    }
    // Skills that may not attach to this lord are left out without a log entry, unlike unknown
    // names.
    if (logic.mayAttach(lord, *it->second))
      logic.doBroadcastNotify("AddSkill", Value::list({int64_t{lord.id()}, name}));
  }
}

// The room's fake skill for the player; a name without a skill is logged
// and skipped.
void giveFakeSkill(CardLogicSteps& logic, Player& player, std::string_view name) {
  if (!rulesetEngine().skills.contains(name)) {
    hostServices().log(LogLevel::Critical, "Skill: " + std::string(name) + " doesn't exist!");
    return;
  }
  logic.addFakeSkill(player, name);
}

// The logic's step: the lord's choice, then everybody else's.
void chooseRoleGenerals(CardLogicSteps& logic) {
  RoomActions& room = logic.actions();
  const RoomBase& state = room.state().roomBase();
  Player* lord = room.queries().getLord();
  // Nothing below works without a lord, so the game ends with no winners.
  if (!lord) return room.flow().gameOver(Winners{});
  logic.setCurrent(lord);
  // Seats whose generals the host's preset deals choose nothing.
  const std::vector<Player*> preset = room.seats().quickSetPlayerGeneral();
  auto isPreset = [&preset](const Player* p) {
    return std::find(preset.begin(), preset.end(), p) != preset.end();
  };
  // Absent, the least the form allows.
  const int64_t perSeat = boundedSetting(state, "generalNum").value_or(3);
  // Every seat is counted, preset ones included: eight seats at three generals each need 24.
  const int64_t needed = static_cast<int64_t>(state.players().size()) * perSeat;
  const int64_t left = room.queries().generalPileCount();
  if (left < needed) {
    room.media().sendLog(
        {.type = "#NoEnoughGeneralDraw", .arg = left, .arg2 = needed, .toast = true});
    return room.flow().gameOver(Winners{});
  }
  const bool deputy = switchOn(state, "enableDeputy");

  if (!isPreset(lord)) {
    // Lord generals come only out of the surplus, so the other seats can still be served: 25 left
    // with 24 needed allows one, 24 left allows none, and three is the most. The check above has
    // made sure that the difference is not negative.
    AskToChooseIniticalGeneralParams forLord{
        .targets = {lord},
        .generals = takeLordOffer(logic, static_cast<size_t>(std::min<int64_t>(left - needed, 3)),
                                  static_cast<int>(perSeat)),
        .needDeputy = deputy,
        .returnPile = true,
    };
    room.asks().askToChooseIniticalGeneral(*lord, forLord);
  }
  // The dialog told the lord alone; everybody sees the lord's kingdom.
  room.board().setPlayerProperty(*lord, "kingdom", Value(lord->kingdom()));
  announceLordSkills(logic, *lord);

  if (switchOn(state, "KorvathFourEmblems")) {
    std::vector<std::string> emblems{"qinglong_emblem&", "baihu_emblem&", "zhuque_emblem&",
                                     "xuanwu_emblem&"};
    const auto at = emblems.begin() + (room.flow().random(4) - 1);
    // Copied before the erase, which invalidates the iterator and moves the later names forward.
    const std::string picked = *at;
    emblems.erase(at);
    Value banner = Value::list();
    for (const std::string& e : emblems) banner.asList().push_back(Value(e));
    // The banner keeps the three emblems that the lord did not get.
    room.board().setBanner("KorvathFourEmblems", banner);
    if (rulesetEngine().skills.contains(picked))
      room.board().handleAddLoseSkills(*lord, std::span<const std::string>(&picked, 1),
                                       {.sendlog = false, .no_trigger = true});
    else
      hostServices().log(LogLevel::Critical, "Skill: " + picked + " doesn't exist!");
  }
  if (switchOn(state, "DesignateHeir")) giveFakeSkill(logic, *lord, "lord_designating_heir&");

  // Built only after the lord has chosen, because the request below carries his general and deputy
  // to the others.
  std::vector<Player*> others;
  for (Player* p : room.state().cardPlayers())
    if (p != lord && !isPreset(p)) others.push_back(p);
  if (others.empty()) return;
  AskToChooseIniticalGeneralParams forOthers{
      .targets = others,
      .lordGeneral = lord->general(),
      .lordDeputy = lord->deputyGeneral(),
      .needDeputy = deputy,
      .num = static_cast<int>(perSeat),
  };
  // One request covers all the remaining players through its targets; the first of them merely
  // stands as the player it is addressed to.
  room.asks().askToChooseIniticalGeneral(*others.front(), forOthers);
  for (Player* p : others) {
    // The optional renegade skills are given out after the generals are chosen, and each has its
    // own switch, so one renegade can receive both.
    if (p->role() != "renegade") continue;
    if (switchOn(state, "RenegadeLoyalty")) giveFakeSkill(logic, *p, "renegade_loyalty&");
    if (switchOn(state, "RenegadeWild")) giveFakeSkill(logic, *p, "renegade_wild&");
  }
}

}  // namespace

// The deal has to come before the choice of generals, which looks up the lord and the renegades by
// the roles dealt.
CardLogicHooks roleLogicHooks() {
  return {.name = "role_logic", .assignRoles = &dealRoles, .chooseGenerals = &chooseRoleGenerals};
}

LogicFactory roleLogicFactory() { return cardLogicFactory(roleLogicHooks()); }

// Ties the functions above into one mode. roleWinner and roleSurrender judge friendship through
// the mode they are given, so friend_enemy_judge must stay set to roleFriends for their results to
// hold.
std::unique_ptr<GameMode> createRoleMode(Engine& engine) {
  GameModeSpec spec{
      .name = std::string(kRoleModeName),
      .minPlayer = 2,
      .maxPlayer = 8,
      .minComp = 0,
      .maxComp = -1,
      .main_mode = "role_mode",
      .winner_getter = &roleWinner,
      .surrender_func = &roleSurrender,
      .is_counted = &roleCounted,
      .friend_enemy_judge = &roleFriends,
  };
  spec.logic = roleLogicFactory();
  std::unique_ptr<GameMode> mode = CreateGameMode(engine, spec);
  mode->ui_settings = settingsForm();
  // Its zh_CN table loads with the package tables, after the generals
  // (packages/standard/i18n), so its texts win there.
  return mode;
}

}  // namespace qd::standard
