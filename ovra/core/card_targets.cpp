// A card's fixed, available and default targets, and its view-as pattern:
// the pattern covering every card a conversion could make of it.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/core/table_helpers.h"
#include "framework/lib/rand.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/card_presets.h"
#include "ovra/core/engine.h"
#include "ovra/core/engine_room.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"

namespace qd {

namespace {

// Works out whom a card can be used on, and keeps a pattern text for the forms a converted card
// can take. getFixedTargets settles forced targets, getAvailableTargets narrows these or the
// living players, and getDefaultTarget picks from that result. The user must be seated in a room
// once targets are looked up. setVSPattern stores its pattern in a mark of the card under this
// key; getVSPattern and matchVSPattern read it back.
constexpr std::string_view kVSPatternMark = "Global_VS_Pattern";

// The room of the card's user.
AbstractRoom& targetRoom(const Player& user) {
  AbstractRoom* r = user.room();
  if (!r) throw Error("card targets need the user seated in a card-game room");
  return *r;
}

// Keeps the order of the ids and drops those the room does not know, so the result can be shorter
// than the input.
std::vector<Player*> playersOf(const AbstractRoom& room, std::span<const int64_t> ids) {
  std::vector<Player*> out;
  for (int64_t id : ids)
    if (Player* p = room.playerById(id)) out.push_back(p);
  return out;
}

std::vector<int64_t> idsOfValue(const Value& v) {
  std::vector<int64_t> ids;
  if (v.isList())
    for (const Value& e : v.asList())
      if (e.isNumeric()) ids.push_back(e.asInt());
  return ids;
}

// n distinct players drawn on the running server room's generator, else
// on the process-wide one.
std::vector<Player*> drawPlayers(const std::vector<Player*>& list, int n) {
  EngineRoom* server = asEngineRoom(RoomInstance());
  Rand* gen = server ? server->roomRandom() : nullptr;
  return table::random(list, n, gen ? *gen : globalRandom());
}

// The second target of a two-target card after P, or null.
Player* secondTarget(const AbstractRoom& room, const CardSkill& skill, const Player& user,
                     const Player& first, const Card& card, const Value& extra) {
  // The filter sees the first target as already selected, so it can judge the pair; the first
  // living player it accepts is the answer.
  const int64_t firstId[] = {first.id()};
  for (PlayerBase* base : room.alive_players()) {
    Player* q = room.asPlayer(base);
    if (q == &first) continue;
    if (skill.targetFilter(user, *q, firstId, {}, card, extra)) return q;
  }
  return nullptr;
}

}  // namespace

// Sources are asked in order: extra_data, target-mod skills, the card's skill, then the rule for
// cards that need no chosen target. No value means that nothing fixes the targets; an empty list
// means they are fixed to nobody.
std::optional<std::vector<Player*>> Card::getFixedTargets(const Player& player,
                                                          const Value& extra_data) const {
  AbstractRoom& room = targetRoom(player);
  const Value fix = extra_data.get("fix_targets");
  if (fix.isList()) return playersOf(room, idsOfValue(fix));
  const CardSkill& skill = *getSkill(&player);
  // The first target-mod skill with an answer wins.
  std::optional<std::vector<int64_t>> modFixed;
  anyStatusSkill<TargetModSkill>(&room, [&](const TargetModSkill& s) {
    modFixed = s.getFixedTargets(player, skill, *this, extra_data);
    return modFixed.has_value();
  });
  if (modFixed) return playersOf(room, *modFixed);
  if (auto ids = skill.fixTargets(player, {}, *this, extra_data)) return playersOf(room, *ids);
  if (skill.getMinTargetNum(player) == 0 && !is_passive) {
    // The const_cast is needed because the list holds mutable players while the user comes in as
    // const.
    if (!multiple_targets) return std::vector<Player*>{const_cast<Player*>(&player)};
    std::vector<Player*> out;
    for (PlayerBase* base : room.alive_players()) {
      Player* p = room.asPlayer(base);
      if (skill.modTargetFilter(player, *p, {}, *this, Value())) out.push_back(p);
    }
    return out;
  }
  return std::nullopt;
}

std::vector<Player*> Card::getAvailableTargets(const Player& player,
                                               const Value& extra_data) const {
  // Comes before the room lookup, so a refused use answers empty without needing a seated user.
  if (!player.canUse(*this, extra_data) || player.prohibitUse(*this)) return {};
  AbstractRoom& room = targetRoom(player);
  std::vector<Player*> list;
  if (auto fixed = getFixedTargets(player, extra_data)) {
    list = *fixed;
  } else {
    for (PlayerBase* base : room.alive_players()) list.push_back(room.asPlayer(base));
  }
  // The lists narrow one after another: from players 1, 2, 3, must_targets {2, 3} and then
  // include_targets {3} leave player 3. A missing or empty list narrows nothing.
  for (std::string_view key : {"exclusive_targets", "must_targets", "include_targets"}) {
    const Value field = extra_data.get(std::string(key));
    if (!field.isList() || field.size() == 0) continue;
    const std::vector<int64_t> ids = idsOfValue(field);
    std::erase_if(list, [&](const Player* p) {
      return std::find(ids.begin(), ids.end(), p->id()) == ids.end();
    });
  }
  if (list.empty()) return {};
  const CardSkill& skill = *getSkill(&player);
  std::erase_if(list, [&](const Player* p) {
    return player.isProhibited(*p, *this) ||
           !util::CardTargetFilter(skill, player, *p, {}, subcards, *this, extra_data);
  });
  const int n = skill.getMinTargetNum(player);
  if (n == 2) {
    // Walks backwards so that erasing an entry does not shift those still to be visited.
    for (size_t i = list.size(); i-- > 0;)
      if (!secondTarget(room, skill, player, *list[i], *this, extra_data))
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  } else if (n >= 3) {
    // From three targets on, the answer is a random draw of n players and not the whole candidate
    // list, so repeated calls can differ.
    if (static_cast<int>(list.size()) < n) return {};
    return drawPlayers(list, n);
  }
  return list;
}

std::vector<Player*> Card::getDefaultTarget(const Player& player, const Value& extra_data) const {
  std::vector<Player*> available = getAvailableTargets(player, extra_data);
  if (available.empty()) return {};
  const CardSkill& skill = *getSkill(&player);
  const int n = skill.getMinTargetNum(player);
  if (n == 0) return available;
  if (n == 2) {
    AbstractRoom& room = targetRoom(player);
    // Starts from the end, so the last candidate that has a partner becomes the first target.
    for (size_t i = available.size(); i-- > 0;)
      if (Player* q = secondTarget(room, skill, player, *available[i], *this, extra_data))
        return {available[i], q};
    return {};
  }
  // Draws one player when n is 1. For three or more, getAvailableTargets has already cut the list
  // to n.
  return drawPlayers(available, n);
}

// A given pattern is stored with this card's true name. Otherwise the view-as skill is asked:
// sub-cards in its record are added and no pattern is stored, else the skill's own pattern is
// narrowed to this card.
void Card::setVSPattern(std::optional<std::string_view> skillName, const Player* player,
                        std::optional<std::string_view> pattern) {
  if (skillName) setSkillName(std::string(*skillName));
  if (pattern) {
    // A copy of the parsed form kept by text: it is changed below.
    Exppattern exp = *Exppattern::ParseCached(*pattern);
    for (Matcher& m : exp.matchers) m.trueName = PatternWords{{trueName}, {}};
    setMark(kVSPatternMark, exp.toString());
    return;
  }
  const Engine& engine = rulesetEngine();
  // A missing skill name is handled like an unknown one and raises, but only when no pattern was
  // given.
  auto it = skillName ? engine.skills.find(*skillName) : engine.skills.end();
  if (it == engine.skills.end())
    throw Error(fmt::format("setVSPattern: no skill named \"{}\"", skillName.value_or("")));
  const auto* vs = dynamic_cast<const ViewAsSkill*>(it->second);
  if (!vs) return;
  std::optional<ViewAsPattern> record;
  if (player) record = vs->filterPattern(*player, name, subcards);
  if (record && record->subcards) {
    addSubcards(*record->subcards);
    return;
  }
  Exppattern exp = *Exppattern::ParseCached(vs->pattern.empty() ? "." : vs->pattern);
  std::optional<Exppattern> vsExp;
  // Set exactly when there is a record; admits dereferences it, so it may be called only after the
  // record check in the loop.
  if (record) vsExp = Exppattern::Parse(record->pattern);
  const auto admits = [&](const std::string& text) { return vsExp->matchExp(text); };
  const auto lists = [](const std::optional<PatternWords>& l, const std::string& v) {
    return !l || std::find(l->items.begin(), l->items.end(), v) != l->items.end();
  };
  for (Matcher& m : exp.matchers) {
    // A matcher that cannot stand for this card's names stays unchanged; an unset list accepts any
    // name.
    if (!lists(m.name, name) || !lists(m.trueName, trueName)) continue;
    m.name = PatternWords{{name}, {}};
    m.trueName = PatternWords{{trueName}, {}};
    if (!record) continue;
    std::vector<std::string> S, C;
    std::vector<int64_t> N;
    const auto addWord = [](std::vector<std::string>& l, std::string v) {
      if (std::find(l.begin(), l.end(), v) == l.end()) l.push_back(std::move(v));
    };
    const auto addNum = [&](int64_t v) {
      if (std::find(N.begin(), N.end(), v) == N.end()) N.push_back(v);
    };
    const int k = static_cast<int>(subcards.size());
    // i is a possible final number of sub-cards and cannot be below the k already chosen. With k =
    // 1, min_num 1 and max_num 2, the first round adds the card's own suit, colour and number, and
    // the second adds no suit, number 0 and the possible colours.
    for (int i = std::max(record->min_num, k); i <= record->max_num; ++i) {
      if (i == 0) {
        addWord(S, "nosuit");
        addWord(C, "nocolor");
        addNum(0);
      } else if (i == 1) {
        if (k == 1) {
          addWord(S, getSuitString());
          addWord(C, std::string(getColorString()));
          addNum(number);
        } else {
          // One sub-card is still to be chosen, so the record's pattern is tested with each
          // colour, suit and number.
          for (const char* c : {"black", "red", "nocolor"})
            if (admits(fmt::format(".|.|{}", c))) addWord(C, c);
          for (const char* s : {"spade", "club", "heart", "diamond", "nosuit"})
            if (admits(fmt::format(".|.|{}", s))) addWord(S, s);
          if (N.empty() && admits(".|0")) addNum(0);
          for (int num = 1; num <= 13; ++num)
            if (admits(fmt::format(".|{}", num))) addNum(num);
        }
      } else {
        addWord(S, "nosuit");
        addNum(0);
        // Starts from the colours the record admits, then adds those of the sub-cards already
        // chosen.
        bool red = admits(".|.|red"), black = admits(".|.|black"), other = false;
        for (int id : subcards) {
          const Card* sub = rulesetEngine().getCardById(id);
          // An id without a card counts as an unknown colour, which makes the whole result
          // colourless.
          const Color c = sub ? sub->color : Color::Unknown;
          if (c == Color::Red)
            red = true;
          else if (c == Color::Black)
            black = true;
          else
            other = true;
          if (other) break;
        }
        if (other) {
          addWord(C, "nocolor");
          break;
        }
        if (red) addWord(C, "red");
        if (black) addWord(C, "black");
        // Red and black sub-cards together make a colourless card, so that outcome has to be
        // listed too.
        if ((red && black) || admits(".|.|nocolor")) addWord(C, "nocolor");
        // Leaves the loop over i: nothing in this branch depends on i, so one round covers all
        // larger counts.
        break;
      }
    }
    // A suit limit already in the skill's pattern is kept. Suits and colours share this one list.
    if (!m.suit) {
      PatternWords suit;
      suit.items = S;
      suit.items.insert(suit.items.end(), C.begin(), C.end());
      m.suit = suit;
    }
    // Fourteen entries are 0 to 13, so a full list would restrict nothing and the number stays
    // unset.
    if (!m.number && N.size() < 14) m.number = PatternNumbers{N, {}};
  }
  setMark(kVSPatternMark, exp.toString());
}

std::optional<std::string> Card::getVSPattern() const {
  const Value mark = getMark(kVSPatternMark);
  if (mark.isText()) return mark.asText();
  return std::nullopt;
}

// With a stored pattern two patterns are compared, so the card can match through a form it does
// not have yet; without one the card itself is matched.
bool Card::matchVSPattern(std::string_view pattern) const {
  if (std::optional<std::string> vs = getVSPattern())
    return Exppattern::ParseCached(*vs)->matchExp(pattern);
  return Exppattern::ParseCached(pattern)->match(*this);
}

}  // namespace qd
