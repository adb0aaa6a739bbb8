// Util converters and their tables, the value switch and the file wrapper.
#include "framework/core/util.h"

#include <array>

#include "framework/core/error.h"
#include "framework/core/room_base.h"
#include "framework/core/move_reason.h"

namespace qd {
namespace {

// Searched in both directions by convertSubtypeAndEquipSlot, so a number or a name may appear in
// one row only.
constexpr std::pair<int, std::string_view> kEquipSlots[] = {
    {3, "WeaponSlot"},        {4, "ArmorSlot"},    {5, "DefensiveRideSlot"},
    {6, "OffensiveRideSlot"}, {7, "TreasureSlot"},
};

// ReasonPrey and ReasonExchange have no row.
constexpr std::pair<std::string_view, int> kMoveReasons[] = {
    {"reason_justmove", ReasonJustMove}, {"reason_draw", ReasonDraw},
    {"reason_discard", ReasonDiscard},   {"reason_give", ReasonGive},
    {"reason_put", ReasonPut},           {"reason_put_in_discard", ReasonPutIntoDiscardPile},
    {"reason_use", ReasonUse},           {"reason_response", ReasonResponse},
    {"reason_judge", ReasonJudge},       {"reason_recast", ReasonRecast},
    {"reason_pindian", ReasonPindian},
};

// Position from 1 is the phase constant.
constexpr std::string_view kPhases[] = {
    "phase_roundstart", "phase_start",  "phase_judge",     "phase_draw",      "phase_play",
    "phase_discard",    "phase_finish", "phase_notactive", "phase_phasenone",
};

}  // namespace

namespace Util {

void ReadOnlyTable::set(const MapKey&, const Value&) const { throw Error(refusal_); }

// The target is nil, and get on anything but a map answers nil, so every lookup here finds
// nothing.
const ReadOnlyTable& DummyTable() {
  static const ReadOnlyTable dummy(Value(), "Cannot assign to dummy table");
  return dummy;
}

// Locks the view, not the map: whoever holds another handle to the same map can still write to it,
// and the view then shows the change.
ReadOnlyTable lockTable(Value t) {
  return ReadOnlyTable(std::move(t), "Cannot assign to locked table");
}

// Repeated elements fall together, as set replaces an existing key: [3, "a", 3] gives {3: true,
// "a": true}. One element of another kind raises, and no partial map is returned.
Value array2hash(const Value& list) {
  QD_CHECK(list.isList());
  ValueMap out;
  for (const Value& v : list.asList()) {
    if (v.isInt()) {
      out.set(v.asInt(), true);
    } else if (v.isText()) {
      out.set(v.asText(), true);
    } else {
      throw Error("array2hash: a key must be an integer or a text, not " +
                  std::string(kindName(v.kind())));
    }
  }
  return Value(std::move(out));
}

// Tag 0 stands for an object without a CBOR form.
bool isCborObject(const Value& v) {
  return v.isObject() && v.asObject() && v.asObject()->cborTag() != 0;
}

std::optional<std::string_view> convertSubtypeAndEquipSlot(int subtype) {
  for (const auto& [n, slot] : kEquipSlots) {
    if (n == subtype) return slot;
  }
  return std::nullopt;
}

std::optional<int> convertSubtypeAndEquipSlot(std::string_view slot) {
  for (const auto& [n, s] : kEquipSlots) {
    if (s == slot) return n;
  }
  return std::nullopt;
}

// Matches anywhere inside the text, and the order of the table decides, not the position in the
// text: "heart_spade" gives 1, because "spade" is tried first.
int getSuitFromString(std::string_view text) {
  constexpr std::pair<std::string_view, int> kSuits[] = {
      {"spade", 1}, {"heart", 3}, {"club", 2}, {"diamond", 4}};
  for (const auto& [word, suit] : kSuits) {
    if (text.find(word) != std::string_view::npos) return suit;
  }
  return 5;
}

int moveReasonMapper(std::string_view text) {
  for (const auto& [t, reason] : kMoveReasons) {
    if (t == text) return reason;
  }
  return ReasonJustMove;
}

std::optional<std::string_view> moveReasonMapper(int reason) {
  for (const auto& [t, r] : kMoveReasons) {
    if (r == reason) return t;
  }
  return std::nullopt;
}

std::optional<std::string_view> PhaseStrMapper(int phase) {
  // Must precede the index below: 0 and 10 are refused, 1 reads kPhases[0] and 9 reads the last
  // text.
  if (phase < 1 || phase > static_cast<int>(std::size(kPhases))) return std::nullopt;
  return kPhases[phase - 1];
}

int PhaseStrMapper(std::string_view text) {
  for (size_t i = 0; i < std::size(kPhases); ++i) {
    // The inverse of the lookup by number: "phase_play" sits at index 4 and gives 5.
    if (kPhases[i] == text) return static_cast<int>(i) + 1;
  }
  return -1;
}

// The id is resolved in whichever room is current at the time of the call, so the same id may give
// another player elsewhere.
PlayerBase* Id2PlayerMapper(int64_t id) {
  RoomBase* room = currentRoom();
  return room ? room->getPlayerById(id) : nullptr;
}

Skill* Name2SkillMapper(std::string_view name) {
  const auto& skills = Qd().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : it->second;
}

std::string TranslateMapper(std::string_view text) { return Qd().translate(text); }

}  // namespace Util

// One pass over the cases in order. The first equal key wins, even when it stands after "default";
// the fallback runs only once the whole list has failed to match.
Value switchOn(const Value& value, const SwitchCases& cases) {
  const std::function<Value()>* fallback = nullptr;
  for (const auto& [key, fn] : cases) {
    // A case with an empty function counts as absent, even if its key matches, so the search goes
    // on to later cases and the default.
    if (!fn) continue;
    if (key == value) return fn();
    // Keeps the first "default" only. The pointer refers into `cases`, which outlives the call.
    if (!fallback && key.isText() && key.asText() == "default") fallback = &fn;
  }
  return fallback ? (*fallback)() : Value();
}

// For the record "Suit" and the names "Spade" and "Heart" it prints "Suit.Spade = 1" and
// "Suit.Heart = 2".
void CreateEnum(std::string_view record, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    printf("%s.%s = %d", record, names[i], static_cast<int>(i + 1));
  }
}

namespace FileIO {
// These wrappers keep no state: each call asks the host services anew, so a change of folder is
// the host's to remember.
std::string pwd() { return hostServices().pwd(); }
std::vector<std::string> ls(std::string_view path) { return hostServices().ls(path); }
void cd(std::string_view path) { hostServices().cd(path); }
bool exists(std::string_view path) { return hostServices().exists(path); }
bool isDir(std::string_view path) { return hostServices().isDir(path); }
}  // namespace FileIO

}  // namespace qd
