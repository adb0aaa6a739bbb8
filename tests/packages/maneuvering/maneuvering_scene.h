// Scenes with the maneuvering cards: their ids in the deck, deck cards to
// the top of the draw pile, and a log of every damage with its nature.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovra/core/events/hp.h"
#include "tests/packages/standard_cards/equip_scene.h"

namespace qd::testing {

// One card of each maneuvering kind (the first of its kind in the deck),
// and the standard deck's cards the scenes need.
inline constexpr int kThunderSlash = 109;    // club 5
inline constexpr int kThunderSlash2 = 110;   // club 6
inline constexpr int kFireSlash = 118;       // heart 4
inline constexpr int kAnaleptic = 123;       // spade 3
inline constexpr int kAnaleptic2 = 124;      // spade 9
inline constexpr int kIronChain = 128;       // spade J
inline constexpr int kFireAttack = 134;      // heart 2
inline constexpr int kSupplyShortage = 137;  // spade 10
inline constexpr int kGudingBlade = 139;     // spade A
inline constexpr int kFan = 140;             // diamond A
inline constexpr int kVine = 141;            // spade 2
inline constexpr int kSilverLion = 143;      // club A
inline constexpr int kHualiu = 144;          // diamond K
inline constexpr int kSlash = 1;             // spade 7
inline constexpr int kSlash2 = 2;            // spade 8
inline constexpr int kRedSlash = 22;         // heart 10
inline constexpr int kJink = 31;             // heart 2
inline constexpr int kPeach = 46;            // heart 3
inline constexpr int kDiamondJink = 34;      // diamond 2
inline constexpr int kSavageAssault = 78;    // spade 7
inline constexpr int kArcheryAttack = 81;    // heart A
inline constexpr int kCrossbow = 90;         // club A
inline constexpr int kEightDiagram = 100;    // spade 2

// The card of the id to the top of the draw pile.
inline void onTop(ScriptedRoom& room, int id) {
  std::vector<int> pile = room.cards().draw_pile();
  pile.erase(std::find(pile.begin(), pile.end(), id));
  pile.insert(pile.begin(), id);
  room.moves().changeCardArea(std::vector<int>{id}, CardArea::DrawPile, pile);
  ASSERT_EQ(room.cards().draw_pile().front(), id);
}

// Each damage dealt as "from>to amount nature", from 0 without a source.
struct NatureLog {
  std::vector<std::string> lines;
  RecordHook<DamageData> hook{"fixture_nature_log", Damaged(), [this](DamageData& d) {
                                const char* nature = d.damageType == kThunderDamage ? "thunder"
                                                     : d.damageType == kFireDamage  ? "fire"
                                                                                    : "normal";
                                lines.push_back(
                                    fmt::format("{}>{} {} {}", d.from ? d.from->id() : 0,
                                                d.to ? d.to->id() : 0, d.damage, nature));
                              }};
};

// The engine's global trigger effects hooked into the room's logic, as a
// game's logic takes them in before it starts.
inline void takeInGlobalSkills(ScriptedRoom& room) {
  for (const TriggerSkill* skill : rulesetEngine().global_trigger)
    room.logic->addTriggerSkill(skill);
}

// A use of the real card from `from` at the targets.
inline CardUseData useCard(ScriptedRoom& room, Player& from, int id, std::vector<Player*> tos,
                           Value extra = Value()) {
  CardUseData use{.from = &from, .card = ScriptedRoom::realCard(id), .extra_data = extra};
  for (Player* to : tos) use.addTarget(*to);
  room.uses().useCard(use);
  return use;
}

}  // namespace qd::testing
