// What the scenes of the area and delayed tricks share: deck cards by name,
// seats' hp at a glance, and a log of every damage dealt.
#pragma once

#include <fmt/format.h>

#include <string>
#include <vector>

#include "ovra/core/events/hp.h"
#include "tests/ovra/server/events/card_move_fixture.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {

using SeatIds = std::vector<int64_t>;

inline std::shared_ptr<Card> virtualCard(std::string_view name) {
  return rulesetEngine().cloneCard(name, std::nullopt, std::nullopt);
}

// The ids of the deck's cards of the name, in id order; with a suit and
// number, only those.
inline std::vector<int> deckIds(std::string_view name, std::optional<Suit> suit = std::nullopt,
                                std::optional<int> number = std::nullopt) {
  std::vector<int> out;
  for (int id = 1; id <= 108; ++id) {
    const Card* c = rulesetEngine().getCardById(id);
    if (!c || (!name.empty() && c->name != name)) continue;
    if ((suit && c->suit != *suit) || (number && c->number != *number)) continue;
    out.push_back(id);
  }
  return out;
}

inline SeatIds hps(ScriptedRoom& room) {
  SeatIds out;
  for (const Player* p : room.cardPlayers()) out.push_back(p->hp());
  return out;
}

// Each damage as "from>to amount nature skill", from 0 without a source.
struct DamageLog {
  std::vector<std::string> lines;
  RecordHook<DamageData> hook{
      "fixture_damage_log", Damaged(), [this](DamageData& d) {
        const char* nature = d.damageType == kThunderDamage  ? "thunder"
                             : d.damageType == kNormalDamage ? "normal"
                                                             : "other";
        lines.push_back(fmt::format("{}>{} {} {} {}", d.from ? d.from->id() : 0,
                                    d.to ? d.to->id() : 0, d.damage, nature, d.skillName));
      }};
};

}  // namespace qd::testing
