// Player: initial values, synced properties by name, the state queries on
// hit points, gender, friends and the states kept in marks.
#include "ovra/core/player.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "framework/core/error.h"
#include "framework/core/game_mode.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/known_cards.h"
#include "ovra/core/mark_enum.h"

namespace qd {

namespace {

// The size must match the list: with fewer names than 19 the rest would be empty keys. "seat" and
// "role" have no branch in this class and fall through to PlayerBase; any other new key needs one
// in both property and writeProperty.
constexpr std::array<std::string_view, 19> kPropertyKeys = {
    "seat",    "role",       "general",     "deputyGeneral", "maxHp",      "hp",    "shield",
    "gender",  "kingdom",    "dead",        "role_shown",    "rest",       "phase", "faceup",
    "chained", "equipSlots", "sealedSlots", "skins",         "surrendered"};

// The range is tested on the 64-bit number before narrowing, so a value too large for int raises
// an error instead of wrapping. For enum properties the bounds also keep the later cast within the
// declared values.
int intIn(const Value& v, int64_t lo, int64_t hi, std::string_view key) {
  int64_t n = v.asInt();
  if (n < lo || n > hi) throw Error(fmt::format("{} {} out of range", key, n));
  return static_cast<int>(n);
}

constexpr int64_t kIntMin = std::numeric_limits<int>::min();
constexpr int64_t kIntMax = std::numeric_limits<int>::max();

Value textList(const std::vector<std::string>& items) {
  ValueList out;
  out.reserve(items.size());
  for (const std::string& s : items) out.push_back(Value(s));
  return Value(std::move(out));
}

// The inverse of textList. The list is complete before it is returned, so one bad element raises
// an error and the caller's field keeps its old content. Slot names are not compared with the
// known ones.
std::vector<std::string> readTextList(const Value& v, std::string_view key) {
  if (!v.isList()) throw Error(fmt::format("{} is not a list", key));
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const Value& e : v.asList()) {
    if (!e.isText()) throw Error(fmt::format("{} holds a value that is not a text", key));
    out.push_back(e.asText());
  }
  return out;
}

// Nil stands for "unset", matching property, which gives an empty Value for an unset role_shown or
// surrendered.
std::optional<bool> optionalBool(const Value& v) {
  if (v.isNil()) return std::nullopt;
  return v.asBool();
}

const GameMode* roomGameMode(const Player& player) {
  const AbstractRoom* room = player.room();
  return room ? room->getGameMode() : nullptr;
}

// The text in `what` opens the error message, as in "getFriends needs the player seated in a
// card-game room".
AbstractRoom& requireRoom(const Player& player, std::string_view what) {
  AbstractRoom* room = player.room();
  if (!room) throw Error(fmt::format("{} needs the player seated in a card-game room", what));
  return *room;
}

}  // namespace

std::optional<PlayerCardArea> toPlayerArea(CardArea area) {
  // The cast works because both enums use the same numbers for these four areas; a new player area
  // has to be added to both and to this list.
  switch (area) {
    case CardArea::PlayerHand:
    case CardArea::PlayerEquip:
    case CardArea::PlayerJudge:
    case CardArea::PlayerSpecial:
      return static_cast<PlayerCardArea>(area);
    default:
      return std::nullopt;
  }
}

Player::Player()
    : equipSlots_{std::string(WeaponSlot), std::string(ArmorSlot), std::string(OffensiveRideSlot),
                  std::string(DefensiveRideSlot), std::string(TreasureSlot)},
      tracker_(std::make_unique<KnownCardTracker>(*this)) {}

// Defined here because the header only forward-declares KnownCardTracker, whose full type the
// unique_ptr needs for deletion.
Player::~Player() = default;

// ---- synced properties ----

std::span<const std::string_view> Player::property_keys() const { return kPropertyKeys; }

Value Player::property(std::string_view key) const {
  if (key == "general") return Value(general_);
  if (key == "deputyGeneral") return Value(deputyGeneral_);
  if (key == "maxHp") return Value(maxHp_);
  if (key == "hp") return Value(hp_);
  if (key == "shield") return Value(shield_);
  if (key == "gender") return Value(static_cast<int>(gender_));
  if (key == "kingdom") return Value(kingdom_);
  if (key == "dead") return Value(dead_);
  if (key == "role_shown") return role_shown_ ? Value(*role_shown_) : Value();
  if (key == "rest") return Value(rest_);
  if (key == "phase") return Value(static_cast<int>(phase_));
  if (key == "faceup") return Value(faceup_);
  if (key == "chained") return Value(chained_);
  // Read for the broadcast that follows each change; no property key, so
  // neither snapshots nor clients set it by name.
  if (key == "drank") return Value(drank_);
  if (key == "equipSlots") return textList(equipSlots_);
  if (key == "sealedSlots") return textList(sealedSlots_);
  if (key == "skins") return skins_;
  if (key == "surrendered") return surrendered_ ? Value(*surrendered_) : Value();
  return PlayerBase::property(key);
}

bool Player::writeProperty(std::string_view key, const Value& value, PropertyWrite write) {
  // Every value is decoded in both modes; only Store keeps it.
  auto put = [write](auto& field, auto decoded) {
    // The decoded value is an argument, so it is worked out before this body runs: a value of the
    // wrong kind or range raises its error with the field untouched, even when nothing is to be
    // stored.
    if (write == PropertyWrite::Store) field = std::move(decoded);
  };
  if (key == "general") {
    put(general_, value.asText());
  } else if (key == "deputyGeneral") {
    put(deputyGeneral_, value.asText());
  } else if (key == "maxHp") {
    put(maxHp_, intIn(value, kIntMin, kIntMax, key));
  } else if (key == "hp") {
    put(hp_, intIn(value, kIntMin, kIntMax, key));
  } else if (key == "shield") {
    put(shield_, intIn(value, kIntMin, kIntMax, key));
  } else if (key == "gender") {
    put(gender_, static_cast<Gender>(intIn(value, 1, 4, key)));
  } else if (key == "kingdom") {
    put(kingdom_, value.asText());
  } else if (key == "dead") {
    put(dead_, value.asBool());
  } else if (key == "role_shown") {
    put(role_shown_, optionalBool(value));
  } else if (key == "rest") {
    put(rest_, intIn(value, kIntMin, kIntMax, key));
  } else if (key == "phase") {
    put(phase_, static_cast<Phase>(intIn(value, 1, 9, key)));
  } else if (key == "faceup") {
    put(faceup_, value.asBool());
  } else if (key == "chained") {
    put(chained_, value.asBool());
  } else if (key == "equipSlots") {
    put(equipSlots_, readTextList(value, key));
  } else if (key == "sealedSlots") {
    put(sealedSlots_, readTextList(value, key));
  } else if (key == "skins") {
    // Stricter than setSkin: a value that is not a map is refused here, while setSkin turns it
    // into an empty map.
    if (!value.isMap()) throw Error("skins are not a map");
    put(skins_, value);
  } else if (key == "surrendered") {
    put(surrendered_, optionalBool(value));
  } else {
    return PlayerBase::writeProperty(key, value, write);
  }
  return true;
}

// ---- hit points, shield, gender ----

int Player::getLostHp() const {
  // Subtracted in 64 bits because hp may be far below 0. With maxHp 4 and hp -2 the difference 6
  // is cut to 4; with hp 5 the result is -1, as there is no lower bound.
  int64_t lost = int64_t{maxHp()} - hp();
  return static_cast<int>(std::min<int64_t>(lost, maxHp()));
}

int Player::getMaxShield() const {
  // An absent mark counts as 0. A mark of -7 gives 5 - 7 = -2, which is raised to 0.
  int64_t changed = getMark(MarkEnum::MaxShieldChanged).intOr(0);
  return static_cast<int>(std::clamp<int64_t>(5 + changed, 0, kIntMax));
}

int Player::getGeneralMaxHp() const {
  const Engine& engine = rulesetEngine();
  Value hegMain = getMark("__heg_general");
  Value hegDeputy = getMark("__heg_deputy");
  // The mark wins over the visible name, which may be just the placeholder of a hidden general.
  const std::string& mainName = hegMain.isText() ? hegMain.asText() : general();
  const std::string& deputyName = hegDeputy.isText() ? hegDeputy.asText() : deputyGeneral();
  const General* main = engine.getGeneral(mainName);
  if (!main) throw Error(fmt::format("general {} is not registered", mainName));
  const General* deputy = engine.getGeneral(deputyName);
  int64_t total = int64_t{main->maxHp} + main->mainMaxHpAdjustedValue;
  // A deputy that is not found is no error, unlike the main general: the main general's total then
  // counts in full, without halving.
  if (!deputy) return static_cast<int>(total);
  // Halved only after both are added: 4 and 3 give 7 / 2 = 3. Integer division rounds toward zero,
  // hence the separate form for negative sums, where -3 gives -2.
  total += int64_t{deputy->maxHp} + deputy->deputyMaxHpAdjustedValue;
  // Rounded down, also for a negative sum.
  return static_cast<int>(total >= 0 ? total / 2 : -((-total + 1) / 2));
}

bool Player::compareGenderWith(const Player& other, bool diff) const {
  // The order of these tests decides the result. Identity comes first, so an Agender player still
  // equals itself; Agender comes before Bigender, so that pair gives false. As a result diff is no
  // plain negation: Male against Agender is false both ways, Male against Bigender true both ways.
  if (&other == this) return !diff;
  if (gender() == Gender::Agender || other.gender() == Gender::Agender) return false;
  if (gender() == Gender::Bigender || other.gender() == Gender::Bigender) return true;
  return diff ? gender() != other.gender() : gender() == other.gender();
}

// ---- friends and enemies ----

bool Player::isFriend(const Player& to) const {
  // A player without a room, or whose room has no mode, is judged by the default rule. The
  // nameless mode is built once, on the first such call, and only serves as that rule's argument.
  if (const GameMode* mode = roomGameMode(*this)) return mode->friendEnemyJudge(*this, to);
  static const GameMode kNoMode("", 1, 1);
  return GameMode::defaultFriendEnemyJudge(kNoMode, *this, to);
}

// There is no neutral state: whoever is not a friend is an enemy. The call is virtual, so a
// derived isFriend changes this answer and both lists below.
bool Player::isEnemy(const Player& to) const { return !isFriend(to); }

std::vector<Player*> Player::getFriends(bool include_self, bool include_dead) const {
  AbstractRoom& room = requireRoom(*this, "getFriends");
  std::vector<Player*> out;
  for (PlayerBase* base : include_dead ? room.roomBase().players() : room.alive_players()) {
    Player* p = room.asPlayer(base);
    // Skipped before the friend test, so include_self = false holds whatever the mode's rule says
    // about a player and itself.
    if (p == this && !include_self) continue;
    if (isFriend(*p)) out.push_back(p);
  }
  return out;
}

std::vector<Player*> Player::getEnemies(bool include_dead) const {
  AbstractRoom& room = requireRoom(*this, "getEnemies");
  std::vector<Player*> out;
  for (PlayerBase* base : include_dead ? room.roomBase().players() : room.alive_players()) {
    Player* p = room.asPlayer(base);
    // The player itself is not tested for separately; it stays out of the list as long as isFriend
    // counts it as its own friend.
    if (isEnemy(*p)) out.push_back(p);
  }
  return out;
}

// ---- states kept in marks ----

int Player::getSwitchSkillState(std::string_view skillName, bool afterUse) const {
  Value mark = getMark(std::string(MarkEnum::SwithSkillPreName) + std::string(skillName));
  // A mark of 0 or none reads as yang, 1 as yin. With afterUse the answer flips, so a mark of 1
  // then gives yang; the mark itself is not changed.
  bool yang = mark.numberOr(0) < 1;
  if (afterUse) yang = !yang;
  return yang ? SwitchYang : SwitchYin;
}

std::string_view Player::getSwitchSkillStateText(std::string_view skillName, bool afterUse) const {
  return getSwitchSkillState(skillName, afterUse) == SwitchYang ? "yang" : "yin";
}

std::optional<std::string> Player::getQuestSkillState(std::string_view skillName) const {
  Value mark = getMark(std::string(MarkEnum::QuestSkillPreName) + std::string(skillName));
  if (!mark.isText()) return std::nullopt;
  return mark.asText();
}

std::string Player::getCurrentExtraTurnReason() const {
  Value reasons = getMark("_extra_turn_count");
  // The empty list must be caught here, since size() - 1 below needs at least one element.
  if (!reasons.isList() || reasons.size() == 0) return "game_rule";
  Value last = reasons.at(reasons.size() - 1);
  return last.isText() ? last.asText() : "game_rule";
}

// Works by comparing the text, so an extra turn whose recorded reason is "game_rule" would count
// as an ordinary one.
bool Player::insideExtraTurn() const { return getCurrentExtraTurnReason() != "game_rule"; }

void Player::setSkin(const Value& newSkins) { skins_ = newSkins.isMap() ? newSkins : Value::map(); }

const Player* asCardGamePlayer(const PlayerBase* player) {
  if (!player) return nullptr;
  if (const AbstractRoom* room = currentAbstractRoom()) {
    // PlayerBase is a virtual base, so the language allows no static_cast down from it. Each seat
    // is converted up instead and the addresses compared; dynamic_cast is left for records not
    // among these seats.
    for (const Player* p : room->cardPlayers())
      if (static_cast<const PlayerBase*>(p) == player) return p;
  }
  return dynamic_cast<const Player*>(player);
}

}  // namespace qd
