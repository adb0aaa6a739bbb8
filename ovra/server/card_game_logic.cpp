// CardGameLogic: starting a game, the round loop and the history queries.
#include "ovra/server/card_game_logic.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/error.h"
#include "framework/host/host_services.h"
#include "framework/server/log_message.h"
#include "framework/server/request.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/general.h"
#include "ovra/core/setting_bounds.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/events/hp.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "ovra/server/ruleset_parts.h"

namespace qd {
namespace {

// Runs a card game from its setup to its last round and answers questions about past damage and
// card moves. run deals out roles, seats, generals, the draw pile and skills in a fixed order,
// each step relying on the ones before it, and then enters the round loop. Hooks may replace the
// role and general steps. The history queries read the recorded events, whose ids grow in start
// order, and change nothing. The role table built first has one row per number of players.
std::vector<std::vector<std::string>> makeRoleTable() {
  // lord, loyalists, rebels, renegade per number of players.
  static constexpr int kCounts[13][3] = {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1},
                                         {1, 2, 1}, {1, 3, 1}, {2, 3, 1}, {2, 4, 1}, {3, 4, 1},
                                         {3, 5, 1}, {4, 5, 1}, {4, 6, 1}};
  // Row 0 stays empty; assignRoles refuses that count before it reads the table.
  std::vector<std::vector<std::string>> table(13);
  for (size_t n = 1; n < table.size(); ++n) {
    std::vector<std::string>& row = table[n];
    // Each row holds exactly as many roles as there are players: for 5 the counts {1, 2, 1} give
    // lord, loyalist, rebel, rebel and renegade.
    row.push_back("lord");
    row.insert(row.end(), static_cast<size_t>(kCounts[n][0]), "loyalist");
    row.insert(row.end(), static_cast<size_t>(kCounts[n][1]), "rebel");
    row.insert(row.end(), static_cast<size_t>(kCounts[n][2]), "renegade");
  }
  return table;
}

Value textList(std::span<const std::string> texts) {
  Value out = Value::list();
  for (const std::string& t : texts) out.asList().push_back(Value(t));
  return out;
}

// The texts of a list value; anything else in it is skipped.
std::vector<std::string> textsOf(const Value& list) {
  std::vector<std::string> out;
  if (!list.isList()) return out;
  for (const Value& v : list.asList())
    if (v.isText()) out.push_back(v.asText());
  return out;
}

const General* generalNamed(std::string_view name) {
  const auto& generals = rulesetEngine().generals;
  auto it = generals.find(name);
  return it == generals.end() ? nullptr : it->second;
}

// Zero stands for damage that was never dealt; the damage queries skip such events.
int64_t dealtNumber(const GameEvent& event) {
  return executor::recordIn<DamageData>(event).dealtRecorderId.value_or(0);
}

}  // namespace

Room& cardRoomOf(RoomBase& room) { return rulesetPartsOf(room).room; }

CardGameLogic::CardGameLogic(Room& room, CardLogicHooks hooks)
    : GameLogic(room), role_table(makeRoleTable()), room_(room), hooks_(std::move(hooks)) {
  // The phase, turn and round events bound the history scopes.
  setRulesetScopes(*this);
}

std::unique_ptr<GameLogic> makeCardGameLogic(RoomBase& room, const CardLogicHooks& hooks) {
  return std::make_unique<CardGameLogic>(cardRoomOf(room), hooks);
}

// The view points into hooks_ when a name is set, so it must not outlive this object.
std::string_view CardGameLogic::className() const {
  return hooks_.name.empty() ? kClassName : std::string_view(hooks_.name);
}

// The order matters: seating looks for the lord's role, the general broadcast requires chosen
// generals, and attaching skills walks the alive players that buildPlayerCircle sets. action comes
// back when the game is over.
void CardGameLogic::run() {
  order_.assign(room_.cardPlayers().begin(), room_.cardPlayers().end());
  room_.shuffleTable(order_);
  prepareGlobalSkills();
  assignRoles();
  seatLordFirst();
  chooseGenerals();
  buildPlayerCircle();
  broadcastGeneral();
  prepareDrawPile();
  attachSkillToPlayers();
  prepareForStart();
  action();
}

// Runs at the start of run and again in prepareForStart, so whatever is added here must bear being
// added twice.
void CardGameLogic::prepareGlobalSkills() {
  const Engine& engine = rulesetEngine();
  // The rule skill goes in before the other global skills; if it is missing or is no trigger
  // skill, it is passed over silently.
  auto it = engine.skills.find("game_rule");
  if (it != engine.skills.end())
    if (auto* rule = dynamic_cast<const TriggerSkill*>(it->second)) addTriggerSkill(rule);
  for (const TriggerSkill* skill : engine.global_trigger) addTriggerSkill(skill);
}

void CardGameLogic::assignRoles() {
  if (hooks_.assignRoles) return hooks_.assignRoles(*this);
  const size_t n = order_.size();
  // The table covers 1 to 12 players; any other number stops the start with an error.
  if (n == 0 || n >= role_table.size()) throw Error(fmt::format("no roles for {} players", n));
  std::vector<std::string> roles = role_table[n];
  room_.shuffleTable(roles);
  for (size_t i = 0; i < n; ++i) {
    Player& p = *order_[i];
    p.setRole(roles[i]);
    if (p.role() == "lord") {
      // Besides showing the role, this flag is what mayAttach asks for: without it the lord would
      // get none of the skills tagged Lord.
      p.setRoleShown(true);
      room_.broadcastProperty(p, "role_shown");
    }
    room_.broadcastProperty(p, "role");
  }
}

void CardGameLogic::seatLordFirst() {
  auto lord = std::find_if(order_.begin(), order_.end(),
                           [](const Player* p) { return p->role() == "lord"; });
  // A rotation keeps the shuffled circle intact: a, b, lord, c becomes lord, c, a, b. Without a
  // lord the order stays as it was shuffled.
  if (lord != order_.end()) std::rotate(order_.begin(), lord, order_.end());
  std::vector<PlayerBase*> seats(order_.begin(), order_.end());
  room_.arrangeSeats(seats);
}

std::vector<std::string> CardGameLogic::askLordGenerals(Player& lord,
                                                        const std::vector<std::string>& offer,
                                                        int n) {
  return room_.asks().askToChooseGeneral(lord, AskToChooseGeneralParams{.generals = offer, .n = n});
}

void CardGameLogic::askKingdoms(std::span<Player* const> players) {
  room_.asks().askToChooseKingdom(std::vector<Player*>(players.begin(), players.end()));
}

// The lord chooses alone and first; the others then answer one shared request. Without a lord
// everybody takes part in the shared request.
void CardGameLogic::chooseGenerals() {
  if (hooks_.chooseGenerals) return hooks_.chooseGenerals(*this);
  const int generalNum = static_cast<int>(boundedSetting(room_, "generalNum").value_or(3));
  const int n = room_.getSettings("enableDeputy").truthy() ? 2 : 1;
  Player* lord = room_.queries().getLord();
  std::vector<Player*> others;
  if (lord) {
    room_.setCurrent(lord);
    std::vector<std::string> offer = room_.seats().getNGenerals(generalNum);
    if (offer.empty()) return;  // the empty pile ended the game
    std::vector<std::string> chosen = askLordGenerals(*lord, offer, n);
    // An empty answer falls back to the first general offered, so chosen[0] exists below.
    if (chosen.empty()) chosen.push_back(offer.front());
    // What the lord did not take goes back to the pile before the others' offers are drawn from
    // it, so those generals can turn up again.
    std::vector<std::string> rest;
    for (const std::string& g : offer)
      if (std::find(chosen.begin(), chosen.end(), g) == chosen.end()) rest.push_back(g);
    room_.seats().returnToGeneralPile(rest);
    room_.prepareGeneral(*lord, chosen[0],
                         chosen.size() > 1 ? std::optional(chosen[1]) : std::nullopt, true);
    Player* const one[] = {lord};
    askKingdoms(one);
    for (Player* p : room_.queries().getOtherPlayers(*lord)) others.push_back(p);
  } else {
    for (Player* p : room_.cardPlayers()) others.push_back(p);
  }
  if (others.empty()) return;

  const std::vector<std::string>& pile = room_.general_pile;
  // One draw serves all seats and is cut into slices below, so no position of the draw is offered
  // to two players.
  std::vector<std::string> picks =
      room_.tableRandomPick(pile, static_cast<int64_t>(others.size()) * generalNum);
  std::vector<ServerPlayerBase*> seats;
  for (Player* p : others) seats.push_back(room_.toSeat(p));
  std::vector<std::vector<std::string>> offers(others.size());
  {
    Request request(seats, "AskForGeneral");
    if (auto seconds = boundedSetting(room_, "generalTimeout"))
      request.timeout = static_cast<int>(*seconds);
    const bool sameConvert = !room_.getSettings("disableSameConvert").truthy();
    for (size_t i = 0; i < others.size(); ++i) {
      // Both ends are capped by what was drawn. With generalNum 3 and only 7 names, the third
      // player gets the single name at index 6 and a fourth gets an empty offer.
      const size_t from = std::min(picks.size(), i * static_cast<size_t>(generalNum));
      const size_t to = std::min(picks.size(), (i + 1) * static_cast<size_t>(generalNum));
      offers[i].assign(picks.begin() + static_cast<std::ptrdiff_t>(from),
                       picks.begin() + static_cast<std::ptrdiff_t>(to));
      request.setData(*seats[i], Value::list({textList(offers[i]), n}));
      // The default is drawn from the player's own offer and is shorter than n when the offer is;
      // an empty offer gives an empty default, which ends the game below.
      request.setDefaultReply(*seats[i], textList(room_.tableRandomPick(
                                             offers[i], std::min<int64_t>(n, offers[i].size()))));
      request.setValidator(
          *seats[i],
          [offer = offers[i], n, sameConvert](const Value& reply) -> std::optional<std::string> {
            // textsOf drops whatever is not text, so the size comparison below also catches mixed
            // replies: a name and a number give one text against a size of 2.
            std::vector<std::string> names = textsOf(reply);
            if (!reply.isList() || names.size() != reply.size() ||
                static_cast<int>(names.size()) != n)
              return fmt::format("the reply is not a list of {} general names", n);
            if (std::set<std::string>(names.begin(), names.end()).size() != names.size())
              return "a general is chosen twice";
            for (const std::string& name : names) {
              if (std::find(offer.begin(), offer.end(), name) != offer.end()) continue;
              // A name outside the offer passes only if conversion is allowed and it has the same
              // trueName as an offered general. An unknown name finds no general and is refused.
              const General* g = sameConvert ? generalNamed(name) : nullptr;
              const bool sameAsOffered =
                  g && std::any_of(offer.begin(), offer.end(), [&](const std::string& o) {
                    const General* offered = generalNamed(o);
                    return offered && offered->trueName == g->trueName;
                  });
              if (!sameAsOffered) return name + " was not offered";
            }
            return std::nullopt;
          });
    }
    // Players get their generals in seat order, whatever order they answered in. The first empty
    // result ends the game, and later players get none.
    for (size_t i = 0; i < others.size(); ++i) {
      std::vector<std::string> names = textsOf(request.getResult(*seats[i]));
      if (names.empty()) {
        // Nothing offered: no general to play with.
        room_.endForNoGeneral();
        return;
      }
      room_.prepareGeneral(*others[i], names[0],
                           names.size() > 1 ? std::optional(names[1]) : std::nullopt);
    }
  }
  // The inner block has closed by now, so the general request is gone before the kingdoms are
  // asked.
  askKingdoms(others);
}

void CardGameLogic::buildPlayerCircle() {
  const auto players = room_.cardPlayers();
  std::vector<PlayerBase*> alive(players.begin(), players.end());
  room_.setAlivePlayers(alive);
  // The last player links back to the first: with three players 0, 1, 2 the links are 1, 2, 0, and
  // a single player follows himself.
  for (size_t i = 0; i < players.size(); ++i)
    players[i]->setNext(players[(i + 1) % players.size()]);
}

void CardGameLogic::broadcastGeneral() {
  for (Player* p : room_.cardPlayers()) broadcastGeneralForPlayer(*p);
}

// Later steps overrule earlier ones: the generals' values, then the game mode's, then a fixed
// maximum, and last the cap on hp. Moving a step changes which value wins.
void CardGameLogic::broadcastGeneralForPlayer(Player& p) {
  const General* main = generalNamed(p.general());
  // The main general must be known to the engine, whereas an unknown deputy name is treated as no
  // deputy.
  QD_CHECK(main != nullptr);
  const General* deputy = p.deputyGeneral().empty() ? nullptr : generalNamed(p.deputyGeneral());
  p.setMaxHp(p.getGeneralMaxHp());
  // Integer division rounds the average down: 4 and 3 give 3.
  p.setHp(deputy ? (main->hp + deputy->hp) / 2 : main->hp);
  // Two shields add up to at most 5, so 3 and 4 give 5.
  p.setShield(std::min(main->shield + (deputy ? deputy->shield : 0), 5));
  if (const GameMode* mode = room_.getGameMode()) {
    // Values that are not integers are ignored. A shield set here replaces the sum and is not held
    // to the cap of 5.
    for (const auto& [key, value] : mode->getAdjustedProperty(room_, p)) {
      if (!value.isInt()) continue;
      if (key == "hp") p.setHp(static_cast<int>(value.asInt()));
      if (key == "maxHp") p.setMaxHp(static_cast<int>(value.asInt()));
      if (key == "shield") p.setShield(static_cast<int>(value.asInt()));
    }
  }
  // With two fixed maxima the smaller wins, so 3 and 4 give 3; with one, that one is used. It
  // replaces the game mode's maxHp.
  std::optional<int> fixed = main->fixMaxHp;
  if (deputy && deputy->fixMaxHp)
    fixed = fixed ? std::min(*fixed, *deputy->fixMaxHp) : deputy->fixMaxHp;
  if (fixed) p.setMaxHp(*fixed);
  // Runs once maxHp is final, so hp 4 with a fixed maximum of 3 starts at 3.
  p.setHp(std::min(p.maxHp(), p.hp()));
  // Sent after all adjustments, so no view is shown a value that is changed again in this method.
  for (std::string_view property : {"general", "deputyGeneral", "kingdom", "maxHp", "hp", "shield"})
    room_.broadcastProperty(p, property);
}

void CardGameLogic::prepareDrawPile() {
  room_.cards().prepareDrawPile();
  std::vector<int> pile = room_.cards().draw_pile();
  // The shuffle works on a copy of the ids, which is then handed back as the new order of the
  // pile.
  room_.shuffleTable(pile);
  room_.cards().shuffleDrawPile(std::move(pile));
  // Every view learns the pile's length only.
  Value hidden = Value::list();
  // One -1 per card: a pile of 3 is sent as -1, -1, -1, which gives away neither ids nor order.
  for (size_t i = 0; i < room_.cards().draw_pile().size(); ++i)
    hidden.asList().push_back(Value(int64_t{-1}));
  room_.doBroadcastNotify("PrepareDrawPile", hidden);
}

void CardGameLogic::attachSkillToPlayers() {
  for (Player* p : room_.queries().getAlivePlayers()) attachGeneralSkillsToPlayer(*p);
}

// Exclusion is checked first, so an excluded name is dropped silently even if no such skill
// exists. Any other unknown name is logged and skipped, and the game goes on.
void CardGameLogic::attachSkillToPlayer(Player& player, std::string_view skillName,
                                        std::span<const std::string> exclusived) {
  if (std::find(exclusived.begin(), exclusived.end(), skillName) != exclusived.end()) return;
  const Engine& engine = rulesetEngine();
  auto it = engine.skills.find(skillName);
  if (it == engine.skills.end()) {
    hostServices().log(LogLevel::Critical, fmt::format("Skill: {} doesn't exist!", skillName));
    return;
  }
  const Skill& skill = *it->second;
  if (!mayAttach(player, skill)) return;
  // The span below needs a real std::string to point at for the length of the call; skillName is
  // just a view.
  const std::string name(skillName);
  // Asks for neither log nor trigger here; the acquire event is raised by hand below, once the
  // skill is on the player.
  room_.board().handleAddLoseSkills(player, std::span<const std::string>(&name, 1),
                                    {.sendlog = false, .no_trigger = true});
  auto data = makeRecord<SkillModifyData>(recordPool(),
                                          SkillModifyDataSpec{.who = &player, .skill = &skill});
  trigger(EventAcquireSkill(), &player, recordValue(data));
}

// The tags add up: a skill with both must pass the lord test and the kingdom test, and one with
// neither is always allowed.
bool CardGameLogic::mayAttach(const Player& player, const Skill& skill) const {
  if (skill.hasTag(SkillTag::Lord) &&
      !(player.role() == "lord" && player.role_shown().value_or(false) &&
        room_.isGameMode("role_mode")))
    return false;
  if (skill.hasTag(SkillTag::AttachedKingdom)) {
    auto* skeleton = dynamic_cast<const SkillSkeleton*>(skill.getSkeleton());
    // Without a skill skeleton the list is empty, so a skill tagged AttachedKingdom is refused to
    // every player.
    const std::vector<std::string> kingdoms =
        skeleton ? skeleton->attached_kingdom : std::vector<std::string>{};
    return std::find(kingdoms.begin(), kingdoms.end(), player.kingdom()) != kingdoms.end();
  }
  return true;
}

RoomActions& CardGameLogic::actions() { return room_; }

const std::vector<std::string>& CardGameLogic::generalPile() const { return room_.general_pile; }

void CardGameLogic::doBroadcastNotify(std::string_view command, const Value& data) {
  room_.doBroadcastNotify(command, data);
}

void CardGameLogic::addFakeSkill(Player& player, std::string_view skillName) {
  // A player without a seat gets nothing, and no error is raised.
  if (ServerPlayerBase* seat = room_.toSeat(&player)) room_.addFakeSkill(*seat, skillName);
}

void CardGameLogic::setCurrent(Player* player) { room_.setCurrent(player); }

void CardGameLogic::attachGeneralSkillsToPlayer(Player& player) {
  std::vector<std::string> excluded;
  std::vector<std::string> extra;
  // The mark is read to its end before any skill is attached, so an exclusion wins wherever it
  // stands: with "a" and "-a" the skill a is not attached, even if a general has it.
  for (const std::string& entry : textsOf(player.getTableMark("ExtraAttachedSkills"))) {
    if (entry.starts_with("-"))
      excluded.push_back(entry.substr(1));
    else
      extra.push_back(entry);
  }
  for (const std::string& name : extra) attachSkillToPlayer(player, name, excluded);
  // The main general's skills come before the deputy's; an empty or unknown general adds none.
  for (const std::string& general : {player.general(), player.deputyGeneral()}) {
    if (general.empty()) continue;
    if (const General* g = generalNamed(general))
      for (const std::string& name : g->getSkillNameList(true))
        attachSkillToPlayer(player, name, excluded);
  }
}

// Later sources win: the player's present generals, then the InitialGeneral mark, then the two
// __heg marks. Each call adds a row of id, general and deputy, so a second call for the same
// player would add a second row.
void CardGameLogic::recordInitialGeneral(Player& player) {
  Value banner = room_.getBanner("InitialGeneral");
  if (!banner.isList()) banner = Value::list();
  std::string general = player.general();
  std::string deputy = player.deputyGeneral();
  const Value initial = player.getTableMark("InitialGeneral");
  // The two places are taken one by one: a mark with a single text replaces the general and leaves
  // the deputy alone.
  if (initial.isList()) {
    if (initial.size() > 0 && initial.at(0).isText()) general = initial.at(0).asText();
    if (initial.size() > 1 && initial.at(1).isText()) deputy = initial.at(1).asText();
  }
  if (const Value m = player.getMark("__heg_general"); m.isText()) general = m.asText();
  if (const Value m = player.getMark("__heg_deputy"); m.isText()) deputy = m.asText();
  banner.asList().push_back(Value::list({player.id(), general, deputy}));
  room_.setBanner("InitialGeneral", banner);
}

void CardGameLogic::prepareForStart() {
  for (Player* p : room_.cardPlayers()) recordInitialGeneral(*p);
  prepareGlobalSkills();
  LogMessage log{.type = "$GameStart"};
  log.arg = room_.getSettings("gameMode");
  room_.sendLog(log);
}

void CardGameLogic::action() {
  // The prepared event runs to its end before the first hands are dealt, and the deal is done
  // before round one.
  trigger(GamePrepared(), nullptr);
  auto deal = makeRecord<DrawInitialData>(
      recordPool(), DrawInitialDataSpec{.who = std::vector<Player*>(room_.cardPlayers().begin(),
                                                                    room_.cardPlayers().end())});
  executor::DrawInitial().create(*this, {recordValue(deal)}).exec();
  for (;;) {
    auto round = makeRecord<RoundData>(recordPool(), RoundDataSpec{});
    executor::Round().create(*this, {recordValue(round)}).exec();
    // Checked straight after the round, so a game that ended inside it is not ended again below.
    if (room_.game_finished) return;
    const auto players = room_.cardPlayers();
    // Dead players with rest left can still come back, so rounds go on for them. An empty player
    // list also counts as all gone, which keeps front() below from being called on nothing.
    const bool allGone = std::all_of(players.begin(), players.end(),
                                     [](const Player* p) { return p->dead() && p->rest() == 0; });
    if (allGone) {
      room_.gameOver("");
      return;
    }
    room_.setCurrent(players.front());
  }
}

// ---- history queries ----

std::vector<GameEvent*> actualDamageEvents(const GameLogic& logic, int n,
                                           const GameEvent::Filter& func,
                                           std::optional<HistoryScope> scope,
                                           std::optional<int64_t> end_id) {
  std::vector<GameEvent*> result;
  if (n < 1) return result;
  // With neither bound given the query covers the current turn. If both are given, the scope
  // decides and end_id is not read.
  if (!scope && !end_id) scope = HistoryScope::Turn;
  const auto accepts = [&](GameEvent& e) { return !func || func(e); };
  std::span<GameEvent* const> damages = logic.event_recorder(executor::Damage());
  std::vector<GameEvent*> group;

  if (scope) {
    GameEvent* start = logic.getScopeEvent(*scope);
    if (!start) return result;
    const int64_t from = start->id();
    // An end id of -1 means that the scope is still running, so the newest event id serves as its
    // limit.
    const int64_t to = start->end_id() == -1 ? logic.current_event_id() : start->end_id();
    // Damage can start inside other damage and be dealt before it, so start order is not the order
    // of dealing. Events within a finished outer damage are collected up to its end and then
    // sorted. If the outer one spans 10 to 30 with dealt number 25, and an inner one starts at 15
    // with number 20, the inner comes first.
    std::optional<int64_t> groupEnd;
    auto emit = [&] {
      if (!group.empty() && static_cast<int>(result.size()) < n) {
        std::stable_sort(group.begin(), group.end(), [](const GameEvent* a, const GameEvent* b) {
          return dealtNumber(*a) < dealtNumber(*b);
        });
        for (GameEvent* e : group) {
          if (static_cast<int>(result.size()) >= n) break;
          result.push_back(e);
        }
      }
      group.clear();
      groupEnd.reset();
    };
    // The recorder holds the damages in start order: begin at the first at
    // or after the scope's start.
    auto it = std::lower_bound(damages.begin(), damages.end(), from,
                               [](const GameEvent* e, int64_t id) { return e->id() < id; });
    for (; it != damages.end(); ++it) {
      GameEvent& e = **it;
      // An open group is not dropped here: it is first handed on by emit, and the next event past
      // the limit then ends the walk.
      if (e.id() > to && !groupEnd) break;
      if (dealtNumber(e) == 0) continue;
      if (groupEnd && e.id() > *groupEnd) {
        emit();
        if (static_cast<int>(result.size()) >= n) return result;
      }
      if (e.id() >= from && e.id() <= to) {
        // A finished damage opens the group even if the filter refuses it, so the accepted ones
        // inside it are still sorted together. One still running has no end to group by and goes
        // straight to the result unless a group is open.
        if (!groupEnd && e.end_id() > e.id()) groupEnd = e.end_id();
        if (accepts(e)) {
          if (groupEnd)
            group.push_back(&e);
          else
            result.push_back(&e);
        }
      }
      if (static_cast<int>(result.size()) >= n) break;
    }
    // Hands on the group still open when the events ran out; emit adds nothing once n is reached.
    emit();
    return result;
  }

  // Without a scope, end_id is surely set, and the walk runs from the newest damage backwards.
  // Groups are therefore sorted the other way round, the highest dealt number first.
  std::optional<int64_t> groupEnd;
  auto emit = [&] {
    if (!group.empty() && static_cast<int>(result.size()) < n) {
      std::stable_sort(group.begin(), group.end(), [](const GameEvent* a, const GameEvent* b) {
        return dealtNumber(*a) > dealtNumber(*b);
      });
      for (GameEvent* e : group) {
        if (static_cast<int>(result.size()) >= n) break;
        result.push_back(e);
      }
    }
    group.clear();
    groupEnd.reset();
  };
  for (auto it = damages.rbegin(); it != damages.rend(); ++it) {
    GameEvent& e = **it;
    // The bound is exclusive: the event with the id end_id is not looked at.
    if (e.id() <= *end_id) break;
    if (dealtNumber(e) == 0) continue;
    if (e.end_id() == -1 || (groupEnd && *groupEnd > e.end_id())) {
      emit();
      if (static_cast<int>(result.size()) >= n) return result;
      if (accepts(e)) result.push_back(&e);
    } else {
      groupEnd = e.end_id();
      if (accepts(e)) group.push_back(&e);
    }
    if (static_cast<int>(result.size()) >= n) break;
  }
  emit();
  return result;
}

std::vector<GameEvent*> CardGameLogic::getActualDamageEvents(int n, const GameEvent::Filter& func,
                                                             std::optional<HistoryScope> scope,
                                                             std::optional<int64_t> end_id) const {
  return actualDamageEvents(*this, n, func, scope, end_id);
}

bool CardGameLogic::damageByCardEffect(bool is_exact) const {
  return executor::damageByCardEffect(*this, is_exact) != nullptr;
}

std::vector<int> cardsNotMovedSince(const GameLogic& logic, std::span<const int> cards,
                                    std::optional<int64_t> end_id) {
  if (cards.empty()) return {};
  // Without a bound the most recent move event becomes the bound and does not count itself. If
  // there is none, the answer is empty, not the full list.
  if (!end_id) {
    GameEvent* move = logic.getMostRecentEvent(executor::MoveCards());
    if (!move) return {};
    end_id = move->id();
  }
  std::vector<int> left(cards.begin(), cards.end());
  std::span<GameEvent* const> moves = logic.event_recorder(executor::MoveCards());
  // Walks from the newest move back and stops early once no card is left to rule out.
  for (auto it = moves.rbegin(); it != moves.rend() && !left.empty(); ++it) {
    GameEvent& e = **it;
    if (e.id() <= *end_id) break;
    // A single move is enough to drop a card, wherever it went. With cards 3 and 5 and the bound
    // 40, a move with id 45 that carries 5 leaves just 3.
    for (const MoveCardsData& move : executor::recordIn<CardsMoveBatch>(e).moves)
      for (const MoveInfo& info : move.moveInfo) std::erase(left, info.cardId);
  }
  return left;
}

std::vector<int> CardGameLogic::moveCardsHoldingAreaCheck(std::span<const int> cards,
                                                          std::optional<int64_t> end_id) const {
  return cardsNotMovedSince(*this, cards, end_id);
}

// Does nothing outside an event or when no turn encloses the current one. The current event itself
// is left out of the search, so a turn event does not find itself here.
void CardGameLogic::breakTurn() {
  GameEvent* current = getCurrentEvent();
  if (!current) return;
  if (GameEvent* turn = getMostRecentEvent(executor::Turn(), {.includeSelf = false}))
    turn->shutdown();
}

}  // namespace qd
