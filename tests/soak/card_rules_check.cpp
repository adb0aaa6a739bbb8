// The card-rules check: a table of target rules, the card names mapped onto
// them, and the verdict on a use's targets from plain queries of the room
// (who lives, distances, attack ranges, areas, prohibitions).
#include "tests/soak/card_rules_check.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/core/codec.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "ovra/core/card.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/death.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"

namespace qd::soak {

namespace {

// One rule kind: its name in failures, what it asks, and how many players
// the user may choose before target-mod skills add any (0: not chosen).
struct RuleRow {
  // Key that rowOf compares. The first row with a matching rule wins, so each rule should keep a
  // single row.
  TargetRule rule;
  std::string_view name;
  std::string_view text;
  // Upper bound that extraTargets is added to. Collateral has 2 because its target and that
  // target's victim are both counted. Rows with 0 are decided in fault before this number is read.
  int chosen;
};

// rowOf falls back to the first row, so the position of UserOnly matters; the order of the others
// does not.
constexpr RuleRow kRows[] = {
    {TargetRule::UserOnly, "user only",
     "exactly the user, or some of the players that a fixing rule names (fix_targets, a "
     "target-mod skill, the rescue of a dying player), each once",
     0},
    {TargetRule::Equipment, "equipment",
     "the user, or one player that a fixing rule names, with a free slot", 0},
    {TargetRule::Answer, "answer", "no player: the card answers a card", 0},
    {TargetRule::AreaOthers, "area, others",
     "every living player but the user whom the user may target, each once", 0},
    {TargetRule::AreaAll, "area, all",
     "every living player, the user included, whom the user may target, each once", 0},
    {TargetRule::Slash, "slash",
     "up to the maximum target count, each once, never the user, each within the user's attack "
     "range (the slash's own cards left out) unless distances are bypassed",
     1},
    {TargetRule::OtherHolding, "other holding a card",
     "another player with a card in hand, equipment or judge area", 1},
    {TargetRule::Snatch, "snatch",
     "another player with a card in hand, equipment or judge area, at distance 1 (corrected) "
     "unless distances are bypassed",
     1},
    {TargetRule::Collateral, "collateral",
     "another player wielding a weapon, with one victim within his attack range (the "
     "collateral's own cards left out)",
     2},
    {TargetRule::FireAttack, "fire attack", "a player with a hand card, the user included", 1},
    {TargetRule::Other, "other", "another player", 1},
    {TargetRule::SupplyShortage, "supply shortage",
     "another player at distance 1 (corrected) unless distances are bypassed", 1},
    {TargetRule::IronChain, "iron chain", "one or two players, the user included", 2},
};

// Cards whose true name is "slash" and equipment cards are ruled by those;
// every other known card by its name.
constexpr std::pair<std::string_view, TargetRule> kCards[] = {
    {"peach", TargetRule::UserOnly},
    {"analeptic", TargetRule::UserOnly},
    {"ex_nihilo", TargetRule::UserOnly},
    {"lightning", TargetRule::UserOnly},
    {"jink", TargetRule::Answer},
    {"nullification", TargetRule::Answer},
    {"savage_assault", TargetRule::AreaOthers},
    {"archery_attack", TargetRule::AreaOthers},
    {"god_salvation", TargetRule::AreaAll},
    {"amazing_grace", TargetRule::AreaAll},
    {"dismantlement", TargetRule::OtherHolding},
    {"snatch", TargetRule::Snatch},
    {"collateral", TargetRule::Collateral},
    {"fire_attack", TargetRule::FireAttack},
    {"duel", TargetRule::Other},
    {"indulgence", TargetRule::Other},
    {"supply_shortage", TargetRule::SupplyShortage},
    {"iron_chain", TargetRule::IronChain},
};

// The reference points into the static table, so callers may keep it for as long as they like.
const RuleRow& rowOf(TargetRule rule) {
  for (const RuleRow& row : kRows)
    if (row.rule == rule) return row;
  // Reached only by a rule without a row; it would then be reported under the name and text of the
  // first one.
  return kRows[0];
}

// Keeps the order and any repeats of the list, which the duplicate check in fault relies on.
std::vector<int64_t> idsOf(const TargetList& players) {
  std::vector<int64_t> ids;
  for (const Player* p : players) ids.push_back(p->id());
  return ids;
}

// A value that is not a list gives no ids, and entries that are not integers are skipped silently.
std::vector<int64_t> idsOf(const Value& list) {
  std::vector<int64_t> ids;
  if (list.isList())
    for (const Value& v : list.asList())
      if (v.isInt()) ids.push_back(v.asInt());
  return ids;
}

bool holds(const std::vector<int64_t>& ids, int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The ids a card is made of or refers to: equipment given up for it lends
// no range.
std::vector<int> ownIdsOf(const Card& card) {
  std::vector<int> own;
  // A virtual card stands for its subcards, so their ids are taken in place of its own; the fake
  // subcards are added in both cases.
  if (card.isVirtual()) {
    own = card.subcards;
  } else {
    own.push_back(card.id);
  }
  own.insert(own.end(), card.fake_subcards.begin(), card.fake_subcards.end());
  return own;
}

// What the rules of one use read, gathered once.
class Judge {
 public:
  // Requires use.from and use.card to be non-null, as both are dereferenced here; targetRuleFault
  // checks that first. Room and use are held by reference and must outlive the Judge.
  Judge(Room& room, const CardUseData& use)
      : room_(room),
        use_(use),
        user_(*use.from),
        card_(*use.card),
        skill_(card_.getSkill(&user_)),
        own_(ownIdsOf(card_)) {}

  // Returns what is wrong with the use, or an empty string when it fits the rule. Repeated targets
  // are ruled out before the switch, so the helpers below can compare ids without counting them.
  std::string fault(const RuleRow& row) {
    const std::vector<int64_t> targets = idsOf(use_.tos);
    // Targets 3, 5, 3 stop at the first 3, which occurs twice.
    for (size_t i = 0; i < targets.size(); ++i)
      if (std::count(targets.begin(), targets.end(), targets[i]) > 1)
        return fmt::format("seat {} is a target twice", targets[i]);
    switch (row.rule) {
      case TargetRule::UserOnly:
      case TargetRule::Equipment:
        return fixedFault(row.rule);
      // An answer is the one rule where having targets at all is the fault, so it must be settled
      // before the check for an empty list further down.
      case TargetRule::Answer:
        return targets.empty() ? std::string() : std::string("it names players");
      case TargetRule::AreaOthers:
      case TargetRule::AreaAll:
        return areaFault(row.rule);
      default:
        break;
    }
    // The chosen rows: a count, then each target.
    const int most = row.chosen + extraTargets();
    // Each collateral target brings a victim, so one target counts as 2 and fits the base limit of
    // 2, while two targets count as 4 and exceed it. Whether the victim is really there is checked
    // per target in targetFault.
    const size_t chosen = row.rule == TargetRule::Collateral ? 2 * targets.size() : targets.size();
    if (targets.empty()) return "it has no target";
    if (static_cast<int>(chosen) > most)
      return fmt::format("{} players chosen, at most {} allowed", chosen, most);
    // The index ties each target to its own sub-targets, so both must be read with the same i. The
    // first faulty target ends the check.
    for (size_t i = 0; i < use_.tos.size(); ++i) {
      std::string wrong = targetFault(row.rule, *use_.tos[i], use_.subTosAt(i));
      if (!wrong.empty()) return fmt::format("seat {}: {}", use_.tos[i]->id(), wrong);
    }
    return {};
  }

 private:
  // The players a fixing rule names: fix_targets of the use, else the first
  // target-mod skill that answers, else the rescue; none when nothing
  // fixes them.
  std::optional<std::vector<int64_t>> fixedIds() const {
    const Value fix = use_.extra_data.get("fix_targets");
    // An empty list still counts as fixing: the result then holds no ids, and fixedFault rejects
    // every target.
    if (fix.isList()) return idsOf(fix);
    std::optional<std::vector<int64_t>> fixed;
    if (skill_)
      anyStatusSkill<TargetModSkill>(&room_, [&](const TargetModSkill& mod) {
        // Overwritten by each skill asked; returning true once a value is present is what keeps
        // the first answer.
        fixed = mod.getFixedTargets(user_, *skill_, card_, use_.extra_data);
        return fixed.has_value();
      });
    // The rescue is looked up only when neither of the earlier sources has answered, so it can't
    // override them.
    if (const Player* dying = fixed ? nullptr : rescued())
      fixed = std::vector<int64_t>{dying->id()};
    return fixed;
  }

  // The player a peach or an analeptic rescues: the rescue asks for it with
  // the dying player as fix_targets, but the use made of the reply carries
  // no extra data of the request, and the game rule aims it at him itself.
  // So a use inside the nearest dying event, while its player is below 1 hp.
  const Player* rescued() const {
    // Compares the true name, whereas the card table is matched by name.
    if (card_.trueName != "peach" && card_.trueName != "analeptic") return nullptr;
    if (!room_.logic) return nullptr;
    const auto& stack = room_.logic->game_event_stack();
    // Walks from the top of the stack down: with p at 3 it visits 2, 1, 0, and with p at 0
    // nothing.
    for (int i = stack.p; i-- > 0;) {
      if (&stack.t[i]->event() != &executor::Dying()) continue;
      const auto* dying = recordOf<DyingData>(stack.t[i]->data());
      const Player* who = dying ? dying->who : nullptr;
      // The nearest dying event decides alone. If its player is dead or back at 1 hp or more, the
      // answer is null and outer dying events are not tried.
      return who && !who->dead() && who->hp() < 1 ? who : nullptr;
    }
    return nullptr;
  }

  // Judges the rules where the user picks nobody: the targets must be the user alone, or come from
  // the ids that fixedIds gives.
  std::string fixedFault(TargetRule rule) const {
    const bool equipment = rule == TargetRule::Equipment;
    const std::vector<int64_t> targets = idsOf(use_.tos);
    const std::optional<std::vector<int64_t>> fixed = fixedIds();
    if (targets.empty()) return "it has no target";
    if (equipment && targets.size() > 1) return "an equipment card goes to one player";
    if (!fixed) {
      // Compares the whole list, so for user 2 only [2] passes; [3] and [2, 3] both fail.
      if (targets != std::vector<int64_t>{user_.id()})
        return fmt::format("nothing fixes other targets than the user, seat {}", user_.id());
    } else {
      // Asks for a subset, not equality: with [1, 4] fixed, a use on [4] alone passes.
      for (int64_t id : targets)
        if (!holds(*fixed, id))
          return fmt::format("seat {} is not among the fixed targets [{}]", id,
                             fmt::join(*fixed, ", "));
    }
    // Being named by a fixing rule does not exempt a player from being alive and open to the card.
    for (const Player* to : use_.tos) {
      if (to->dead()) return fmt::format("seat {} is dead", to->id());
      if (user_.isProhibited(*to, card_))
        return fmt::format("the user may not target seat {} with it", to->id());
    }
    return {};
  }

  // The area tricks take every eligible player: none left out, nobody else.
  std::string areaFault(TargetRule rule) const {
    // Compares the targets with the eligible players in both directions. No check for an empty
    // list is needed: no targets is right exactly when nobody is eligible.
    const bool withUser = rule == TargetRule::AreaAll;
    std::vector<int64_t> eligible;
    for (Player* p : room_.cardPlayers())
      if (p->isAlive() && (withUser || p != &user_) && !user_.isProhibited(*p, card_))
        eligible.push_back(p->id());
    // Sorting only puts the ids in the message in ascending order; the order of the targets is not
    // judged. With 1, 2, 4 eligible and targets 2, 1, the message lists 4 as left out.
    std::sort(eligible.begin(), eligible.end());
    std::vector<int64_t> targets = idsOf(use_.tos);
    std::sort(targets.begin(), targets.end());
    std::vector<int64_t> missing, extra;
    for (int64_t id : eligible)
      if (!holds(targets, id)) missing.push_back(id);
    for (int64_t id : targets)
      if (!holds(eligible, id)) extra.push_back(id);
    if (missing.empty() && extra.empty()) return {};
    return fmt::format("eligible [{}]; left out [{}], not eligible [{}]", fmt::join(eligible, ", "),
                       fmt::join(missing, ", "), fmt::join(extra, ", "));
  }

  // Adds up what all target-mod skills grant, unlike fixedIds, where the first answer wins.
  // Without a card skill there is nothing to ask them about, so the result is 0.
  int extraTargets() const {
    int extra = 0;
    if (!skill_) return extra;
    forEachStatusSkill<TargetModSkill>(&room_, [&](const TargetModSkill& mod) {
      extra += mod.getExtraTargetNum(user_, *skill_, &card_);
    });
    return extra;
  }

  // Depends on the target, so it is asked again for each one: a mark on him or a skill may lift
  // the limit for one target and not for another.
  bool bypassesDistance(const Player& to) const {
    if (use_.extra_data.get("bypass_distances").truthy()) return true;
    if (card_.hasMark(MarkEnum::BypassDistancesLimit) ||
        user_.hasMark(MarkEnum::BypassDistancesLimit) ||
        to.hasMark(MarkEnum::BypassDistancesLimitTo))
      return true;
    // Skills are asked last, and a card without a skill can't get a bypass from them.
    return skill_ && anyStatusSkill<TargetModSkill>(&room_, [&](const TargetModSkill& mod) {
             return mod.bypassDistancesCheck(user_, *skill_, &card_, to);
           });
  }

  // Used for every distance and range question, so that the verdict and the distance shown in a
  // message are measured in the same way.
  RangeQuery range() const { return {.excludeIds = own_, .cardForUsing = &card_}; }

  // `from`'s attack range reaches `to`, the card's own cards left out.
  bool reaches(const Player& from, const Player& to) const {
    // The lower bound of 1 makes a distance of 0 or less count as out of reach, whatever the
    // attack range says.
    const RangeQuery query = range();
    return from.distanceTo(to, {.range = query}) >= 1 && from.inMyAttackRange(to, 0, query);
  }

  // Within the distance limit 1 and the target-mod corrections towards `to`.
  bool withinOne(const Player& to) const {
    // Corrections add up: a single skill giving 1 raises the limit to 2, so a target at distance 2
    // passes.
    int limit = 1;
    if (skill_)
      forEachStatusSkill<TargetModSkill>(&room_, [&](const TargetModSkill& mod) {
        limit += mod.getDistanceLimit(user_, *skill_, &card_, to);
      });
    const int distance = user_.distanceTo(to, {.range = range()});
    return distance >= 1 && distance <= limit;
  }

  // Judges one target of a chosen rule. The checks shared by all these rules come first, so the
  // switch holds only what is particular to each.
  std::string targetFault(TargetRule rule, const Player& to, const SubTargetList& subs) const {
    if (to.dead()) return "dead";
    if (user_.isProhibited(to, card_)) return "the user may not target him with it";
    // Compares addresses, which identifies the user as long as both references lead to the same
    // Player object.
    const bool self = &to == &user_;
    const bool selfAllowed = rule == TargetRule::FireAttack || rule == TargetRule::IronChain;
    if (self && !selfAllowed) return "the user himself";
    switch (rule) {
      case TargetRule::Slash:
        if (!bypassesDistance(to) && !reaches(user_, to))
          return fmt::format("out of the user's attack range (distance {})",
                             user_.distanceTo(to, {.range = range()}));
        break;
      case TargetRule::Snatch:
        if (!bypassesDistance(to) && !withinOne(to))
          return fmt::format("at distance {}", user_.distanceTo(to, {.range = range()}));
        // Snatch also needs a card to take, so it goes on into the holding check once the distance
        // is settled.
        [[fallthrough]];
      case TargetRule::OtherHolding:
        if (to.isAllNude()) return "no card in hand, equipment or judge area";
        break;
      case TargetRule::Collateral: {
        if (to.getEquipments(CardSubtype::SubtypeWeapon).empty()) return "wields no weapon";
        // Must stay ahead of front(), which is undefined on an empty list.
        if (subs.size() != 1) return fmt::format("{} victims, not one", subs.size());
        const Player& victim = *subs.front();
        if (victim.dead()) return fmt::format("victim seat {} is dead", victim.id());
        // Measured from the target, who wields the weapon, not from the user of the card.
        if (!reaches(to, victim))
          return fmt::format("victim seat {} out of his attack range", victim.id());
        break;
      }
      case TargetRule::FireAttack:
        if (to.isKongcheng()) return "no hand card";
        break;
      case TargetRule::SupplyShortage:
        if (!bypassesDistance(to) && !withinOne(to))
          return fmt::format("at distance {}", user_.distanceTo(to, {.range = range()}));
        break;
      // Other and IronChain end here: the shared checks above and the count in fault are all they
      // ask.
      default:
        break;
    }
    return {};
  }

  // Members are initialised in the order declared here. The initialisers of skill_ and own_ read
  // card_ and user_, so those two must stay above them.
  Room& room_;
  const CardUseData& use_;
  const Player& user_;
  const Card& card_;
  // May be null, so each query of the target-mod skills tests it before dereferencing.
  const CardSkill* skill_;
  std::vector<int> own_;
};

// Whether the log announces a use: "#UseCard", "#UseCardToTargets" or
// "#UseCardToCard".
bool announcesUse(const Room& room, std::string_view data) {
  // The decoder is given the room's own tags. Data that does not decode, or is not a map, counts
  // as no announcement.
  CborDecodeOptions options;
  options.tags = &room.cborTags();
  const std::optional<Value> log = decodeCbor(data, options);
  if (!log || !log->isMap()) return false;
  const std::string type = log->get("type").textOr("");
  return type == "#UseCard" || type == "#UseCardToTargets" || type == "#UseCardToCard";
}

}  // namespace

std::string_view ruleName(TargetRule rule) { return rowOf(rule).name; }

// Slash and equipment are tested before the table, so a slash with another name still gets the
// slash rule. No value means that the card has no rule here and is not judged.
std::optional<TargetRule> targetRuleOf(const Card& card) {
  if (card.trueName == "slash") return TargetRule::Slash;
  if (card.type == CardType::TypeEquip) return TargetRule::Equipment;
  for (const auto& [name, rule] : kCards)
    if (card.name == name) return rule;
  return std::nullopt;
}

// An empty result means either that the use fits its rule or that there was nothing to judge: no
// user, no card or no rule for the card.
std::string targetRuleFault(Room& room, const CardUseData& use) {
  if (!use.from || !use.card) return {};
  const std::optional<TargetRule> rule = targetRuleOf(*use.card);
  if (!rule) return {};
  const RuleRow& row = rowOf(*rule);
  const std::string wrong = Judge(room, use).fault(row);
  if (wrong.empty()) return {};
  return fmt::format("{} (card {}) used by seat {} on [{}]: {}; the {} rule asks {}",
                     use.card->name, use.card->id, use.from->id(), fmt::join(idsOf(use.tos), ", "),
                     wrong, row.name, row.text);
}

// Waits for the log that announces a use, and judges the use while its event is still the current
// one. Returns the fault, or an empty string for every packet that leads to no verdict.
std::string CardRulesCheck::afterPacket(Room& room, bool request, std::string_view command,
                                        std::string_view data) {
  if (request || command != "GameLog" || !room.logic) return {};
  GameEvent* top = room.logic->getCurrentEvent();
  // Only the innermost event counts, so a log sent from an event nested in the use is passed over.
  // An event already judged is skipped, which gives one verdict per use even if several logs
  // announce it.
  if (!top || &top->event() != &executor::UseCard() || judgedEvents_.count(top->id())) return {};
  const auto* use = recordOf<CardUseRecord>(top->data());
  if (!use || !announcesUse(room, data)) return {};
  // Recorded only after the log has proved to be an announcement; done earlier, an unrelated log
  // within the same event would use up its one verdict.
  judgedEvents_.insert(top->id());
  ++judged_;
  if (use->card) {
    const std::optional<TargetRule> rule = targetRuleOf(*use->card);
    // Cards without a rule get a tally of their own, so uses that passed unjudged can be told from
    // those that were checked.
    ++byRule_[rule ? std::string(ruleName(*rule)) : std::string("no rule")];
  }
  return targetRuleFault(room, *use);
}

}  // namespace qd::soak
