// Scenes with the standard deck's equipment: deck cards found by name and
// colour, put into equipment areas, slashes between seats, and probes that
// look at a timing point as it passes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/util.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/usecard.h"
#include "ovra/core/mark_enum.h"
#include "tests/ovra/server/events/card_move_fixture.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {

// The id of the n-th deck card of that name (and colour, when given).
inline int deckCard(std::string_view name, std::optional<Color> color = std::nullopt, int nth = 0) {
  for (const Card* card : rulesetEngine().allCards()) {
    if (card->name != name || (color && card->color != *color)) continue;
    if (nth-- == 0) return card->id;
  }
  ADD_FAILURE() << "no " << name;
  return 0;
}

inline void equip(ScriptedRoom& room, Player& player, int id) {
  room.moves().moveCardIntoEquip(player, {Value(int64_t{id})});
  ASSERT_EQ(player.getCardIds(PlayerCardArea::Equip).back(), id);
}

// A slash of `from` at the targets: the real card of the id, or a
// virtual one without colour for 0.
inline CardUseData slash(ScriptedRoom& room, Player& from, std::vector<Player*> tos, int id = 0,
                         bool extraUse = false) {
  CardUseData use{.from = &from,
                  .card = id ? ScriptedRoom::realCard(id)
                             : rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt),
                  .extraUse = extraUse};
  for (Player* to : tos) use.addTarget(*to);
  room.uses().useCard(use);
  return use;
}

// How many notifications reached the connection with the text somewhere
// in their payload.
inline int notified(const FakeServerPlayer& connection, std::string_view text) {
  int n = 0;
  for (const auto& packet : connection.notifications())
    if (packet.data.find(text) != std::string::npos) ++n;
  return n;
}

// Not `requested`: the room scenes' inline of that name gives the requests'
// data, and two inlines of one signature are one function to the linker.
inline int countRequests(const FakeServerPlayer& connection, std::string_view command) {
  int n = 0;
  for (const auto& request : connection.requests())
    if (request.command == command) ++n;
  return n;
}

inline int64_t nullifiedMark(const Player& player) {
  return player.getMark(MarkEnum::MarkArmorNullified).intOr(0);
}

}  // namespace qd::testing
