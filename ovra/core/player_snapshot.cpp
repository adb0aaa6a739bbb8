// Player: the ruleset layer of the player snapshot written for a view and
// read back, the marks that went to the owner alone, and the player's text
// forms and UI description.
#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/player.h"

namespace qd {

namespace {

// Turns a player into a snapshot for one viewer and back, and builds the player's text and UI
// forms. Writing starts from the base layer, drops marks and properties meant for the owner alone,
// masks card ids for the viewer and adds the ruleset's own fields. Reading takes two steps:
// readSnapshot checks and converts each ruleset field into a Layer, throwing through this helper
// on bad data, and applySnapshot then moves that Layer into the player. The keys and the order of
// counts written must match those read.
[[noreturn]] void malformed(int64_t id, std::string_view what) {
  throw Error(fmt::format("malformed snapshot of player {}: {}", id, what));
}

// Masks each id but keeps the length and order, so a viewer still learns how many cards there are.
Value maskedList(const std::vector<int>& ids, const CardViewer& viewer) {
  ValueList out;
  out.reserve(ids.size());
  for (int id : ids) out.push_back(Value(viewer.maskId(id)));
  return Value(std::move(out));
}

// Writes the counts in slot order, the same order in which readHistory fills them.
Value historyValue(const HistoryMap& history) {
  ValueMap out;
  out.reserve(history.size());
  for (const auto& [name, record] : history)
    out.set(name, Value::list({record[0], record[1], record[2], record[3]}));
  return Value(std::move(out));
}

// Checked before each narrowing to int, which would otherwise change the value: 2147483648 is
// refused, 2147483647 passes.
bool isInt32(const Value& v) {
  return v.isInt() && v.asInt() >= std::numeric_limits<int>::min() &&
         v.asInt() <= std::numeric_limits<int>::max();
}

// The player id and the field description serve only the error text.
std::vector<int> readIdList(const Value& list, int64_t player, std::string_view what) {
  if (!list.isList()) malformed(player, fmt::format("{} is not a list", what));
  std::vector<int> out;
  out.reserve(list.size());
  for (const Value& e : list.asList()) {
    if (!isInt32(e)) malformed(player, fmt::format("{} holds something that is no card id", what));
    out.push_back(static_cast<int>(e.asInt()));
  }
  return out;
}

HistoryMap readHistory(const Value& map, int64_t player, std::string_view what) {
  if (!map.isMap()) malformed(player, fmt::format("{} is not a map", what));
  HistoryMap out;
  for (const auto& [key, counts] : map.asMap()) {
    if (!key.isText()) malformed(player, fmt::format("{} holds a name that is no text", what));
    // A record has exactly four slots, so a shorter list would be read past its end and a longer
    // one would lose counts.
    if (!counts.isList() || counts.size() != 4)
      malformed(player, fmt::format("{} of {} are not four counts", what, key.asText()));
    HistoryRecord record{};
    for (size_t i = 0; i < 4; ++i) {
      const Value& c = counts.asList()[i];
      if (!isInt32(c))
        malformed(player,
                  fmt::format("{} of {} hold a count that is no number", what, key.asText()));
      record[i] = static_cast<int>(c.asInt());
    }
    out.emplace(key.asText(), record);
  }
  return out;
}

}  // namespace

// ---- marks that went to the owner alone ----

namespace {

// The list holds only the names restricted to the owner; being absent means everyone. Repeating a
// call changes nothing, so a name is listed at most once and one erase is enough.
void setAudience(std::vector<std::string>& ownerOnly, std::string_view name,
                 MarkAudience audience) {
  auto it = std::find(ownerOnly.begin(), ownerOnly.end(), name);
  if (audience == MarkAudience::Owner && it == ownerOnly.end())
    ownerOnly.emplace_back(name);
  else if (audience == MarkAudience::Everyone && it != ownerOnly.end())
    ownerOnly.erase(it);
}

bool ownerOnly(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void Player::setMarkAudience(std::string_view name, MarkAudience audience) {
  setAudience(ownerOnlyMarks_, name, audience);
}

// A name that was never set counts as meant for everyone.
MarkAudience Player::markAudience(std::string_view name) const {
  return ownerOnly(ownerOnlyMarks_, name) ? MarkAudience::Owner : MarkAudience::Everyone;
}

void Player::setPropertyAudience(std::string_view name, MarkAudience audience) {
  setAudience(ownerOnlyProperties_, name, audience);
}

// ---- snapshot ----

Value Player::serialize() const { return serializeFor(CardViewer::everyone()); }

// A viewer who sees everything gets the base layer's properties and marks as they are. Any other
// viewer gets the marks written again, and loses the owner-only entries unless that viewer may see
// this player's secrets.
Value Player::serializeFor(const CardViewer& viewer) const {
  Value out = PlayerBase::serialize(viewer);
  ValueMap& layer = out.asMap();
  if (!viewer.seesEverything()) {
    // The base layer holds every property and mark as everybody may see
    // them: this view loses what went to the owner alone, and the marks are
    // written again for it.
    if (!viewer.seesSecretsOf(id())) {
      ValueMap& properties = layer.get("properties").asMap();
      for (const std::string& name : ownerOnlyProperties_) properties.erase(name);
    }
    ValueMap marks;
    marks.reserve(mark().size());
    // Keys that are not text are kept, because only text names can be restricted to the owner.
    for (const auto& [key, value] : mark())
      if (!key.isText() || !ownerOnly(ownerOnlyMarks_, key.asText()) || viewer.seesSecretsOf(id()))
        marks.set(key, value);
    // The marks are a nested block of encoded bytes, not a map, so one mark cannot be erased from
    // it as a property can. The whole block is replaced.
    layer.set("mark", Value::bytes(encodeCbor(Value(std::move(marks)), viewer)));
  }
  layer.set("card_history", historyValue(cardUsedHistory_));
  layer.set("skill_history", historyValue(skillUsedHistory_));
  ValueList skills;
  skills.reserve(playerSkills_.size());
  for (const Skill* s : playerSkills_) skills.push_back(Value(s->name));
  layer.set("skills", Value(std::move(skills)));
  // Areas are keyed 1 for the hand, 2 for equips and 3 for judges; readSnapshot relies on the same
  // numbers.
  layer.set(
      "player_cards",
      Value::map({{1, maskedList(hand(), viewer)}, {2, maskedList(equips(), viewer)}, {3, maskedList(judges(), viewer)}}));
  ValueMap piles;
  // Private piles go through the same masking as the three areas.
  for (const auto& [name, ids] : specialCards_) piles.set(name, maskedList(ids, viewer));
  layer.set("special_cards", Value(std::move(piles)));
  ValueList buddies;
  buddies.reserve(buddy_list().size());
  for (int64_t other : buddy_list()) buddies.push_back(Value(other));
  layer.set("buddy_list", Value(std::move(buddies)));
  ValueList virtuals;
  virtuals.reserve(virtualEquips_.size());
  for (const std::shared_ptr<Card>& card : virtualEquips_) virtuals.push_back(Value(card));
  layer.set("virtual_equips", Value(std::move(virtuals)));
  // Every client is told each branch count as it changes, so a client that
  // rebuilds the player from the record needs them as well.
  ValueMap branches;
  for (const auto& [skill, history] : skillBranchUsedHistory_)
    branches.set(skill, historyValue(history));
  layer.set("skill_branch_history", Value(std::move(branches)));
  return out;
}

// Collects the ruleset fields in locals, so an error among them is thrown before the player's own
// fields change. The result takes effect only through applySnapshot.
std::unique_ptr<PlayerBase::SnapshotLayer> Player::readSnapshot(const Value& snapshot,
                                                                const RoomBase& room) {
  if (!snapshot.isMap()) malformed(id(), "not a map");
  auto layer = std::make_unique<Layer>();
  HistoryMap cards = readHistory(snapshot.get("card_history"), id(), "card_history");
  HistoryMap skillHistory = readHistory(snapshot.get("skill_history"), id(), "skill_history");
  Value branchMap = snapshot.get("skill_branch_history");
  if (!branchMap.isMap()) malformed(id(), "skill_branch_history is not a map");
  BranchHistoryMap branches;
  for (const auto& [key, history] : branchMap.asMap()) {
    if (!key.isText()) malformed(id(), "skill_branch_history holds a name that is no text");
    branches.emplace(key.asText(), readHistory(history, id(), "skill_branch_history"));
  }

  Value skillNames = snapshot.get("skills");
  if (!skillNames.isList()) malformed(id(), "skills are not a list");
  std::vector<Skill*> skills;
  for (const Value& name : skillNames.asList()) {
    if (!name.isText()) malformed(id(), "skills hold a name that is no text");
    auto it = Qd().skills.find(name.asText());
    // Skills travel by name and are resolved in this engine's registry, so both sides need the
    // same skills registered.
    if (it == Qd().skills.end())
      malformed(id(), fmt::format("skill {} is not registered", name.asText()));
    skills.push_back(it->second);
  }

  Value areas = snapshot.get("player_cards");
  if (!areas.isMap()) malformed(id(), "player_cards are not a map");
  std::array<std::vector<int>, 3> areaLists;
  for (const auto& [key, list] : areas.asMap()) {
    if (!key.isInt() || key.asInt() < 1 || key.asInt() > 3)
      malformed(id(), fmt::format("player_cards name no area {}", key.toString()));
    // Key 1 fills slot 0 and key 3 slot 2. The range test above keeps the index inside the array,
    // and an area that is not named stays empty.
    areaLists[key.asInt() - 1] = readIdList(list, id(), "an area");
  }
  Value piles = snapshot.get("special_cards");
  if (!piles.isMap()) malformed(id(), "special_cards are not a map");
  std::map<std::string, std::vector<int>, std::less<>> special;
  for (const auto& [key, list] : piles.asMap()) {
    if (!key.isText()) malformed(id(), fmt::format("pile name {} is not a text", key.toString()));
    special.emplace(key.asText(), readIdList(list, id(), "a private pile"));
  }

  Value buddyValues = snapshot.get("buddy_list");
  if (!buddyValues.isList()) malformed(id(), "buddy_list is not a list");
  std::vector<int64_t> buddies;
  for (const Value& other : buddyValues.asList()) {
    if (!other.isInt()) malformed(id(), "buddy_list holds something that is no player id");
    buddies.push_back(other.asInt());
  }

  Value virtualValues = snapshot.get("virtual_equips");
  if (!virtualValues.isList()) malformed(id(), "virtual_equips are not a list");
  std::vector<std::shared_ptr<Card>> virtuals;
  for (const Value& v : virtualValues.asList()) {
    // A value that is no object, or an object that is no Card, gives null and is refused below, as
    // is a card that is not virtual.
    std::shared_ptr<Card> card =
        v.isObject() ? std::dynamic_pointer_cast<Card>(v.objectHandle()) : nullptr;
    if (!card || !card->isVirtual())
      malformed(id(), "virtual_equips hold something that is no virtual card");
    virtuals.push_back(std::move(card));
  }

  // The base fields are read into the same layer once the ruleset fields have passed their checks.
  readBaseLayer(snapshot, room, *layer);
  layer->cardHistory = std::move(cards);
  layer->skillHistory = std::move(skillHistory);
  layer->branchHistory = std::move(branches);
  layer->skills = std::move(skills);
  layer->areas = std::move(areaLists);
  layer->specialCards = std::move(special);
  layer->buddies = std::move(buddies);
  layer->virtualEquips = std::move(virtuals);
  return layer;
}

// The argument must be a layer made by readSnapshot, since the static_cast does not check its
// type. Its contents are moved out, so a layer can be applied only once.
void Player::applySnapshot(SnapshotLayer& base) {
  PlayerBase::applySnapshot(base);
  Layer& layer = static_cast<Layer&>(base);
  cardUsedHistory_ = std::move(layer.cardHistory);
  skillUsedHistory_ = std::move(layer.skillHistory);
  skillBranchUsedHistory_ = std::move(layer.branchHistory);
  // The new counts have not been searched, so each scope must be marked as possibly used;
  // hasUseCounts lowers the bits that prove empty.
  useCountsMaybe_ = 0b1111;
  // The record names the owned skills; their derivatives are rebuilt.
  playerSkills_.clear();
  // Both lists must be empty before addSkill runs, because it asks hasSkill whether a skill is
  // new, and old entries would pass for held ones.
  derivativeSkills_.clear();
  // Added without a source, so each becomes an owned skill, brings its related skills along as
  // derivatives, and is registered with the room if newly gained.
  for (Skill* s : layer.skills) addSkill(*s);
  playerCards_ = std::move(layer.areas);
  specialCards_ = std::move(layer.specialCards);
  buddy_list_ = std::move(layer.buddies);
  virtualEquips_ = std::move(layer.virtualEquips);
}

// ---- text forms ----

std::string Player::toLogString() const {
  const EngineBase& engine = Qd();
  auto generals = [&engine](const Player& p) {
    std::string text = engine.translate(p.general());
    if (!p.deputyGeneral().empty()) text += "/" + engine.translate(p.deputyGeneral());
    return text;
  };
  std::string text = generals(*this);
  if (const AbstractRoom* room = ownRoom()) {
    for (PlayerBase* base : room->roomBase().players()) {
      const Player* other = room->asPlayer(base);
      if (other != this && generals(*other) == text)
        return engine.translate("seat#") + std::to_string(seat());
    }
  }
  return text;
}

// Describes a photo component and its model for the UI. The state and the selectable flag are
// fixed; the avatar and screen name come from the caller.
Value Player::toQml(std::string_view avatar, std::string_view screenName) const {
  Value prop = Value::map({
      {"playerid", id()},
      {"avatar", avatar},
      {"screenName", screenName},
      {"general", general()},
      {"deputyGeneral", deputyGeneral()},
      {"role", role()},
      {"state", "candidate"},
      {"kingdom", kingdom()},
      {"seatNumber", seat() == 0 ? 1 : seat()},
      {"selectable", true},
  });
  return Value::map({
      {"uri", "SennOvra.Components"},
      {"name", "PhotoBase"},
      {"prop", Value::map({{"scale", 0.55}})},
      {"model", Value::map({{"uri", "SennOvra.Models"}, {"name", "PhotoModel"}, {"prop", prop}})},
  });
}

std::string Player::toString() const {
  // Negative ids mark bots and are printed without the sign: -3 gives "<Bot 3>" and 7 gives
  // "<Player 7>".
  return fmt::format("<{} {}>", id() < 0 ? "Bot" : "Player", id() < 0 ? -id() : id());
}

}  // namespace qd
