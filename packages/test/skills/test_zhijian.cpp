// Equipping anything: the chosen equipment cards, or a random one from the
// draw and discard piles, go into a player's equipment area (the user's
// without a target).
#include "packages/test/skills/debug_common.h"

namespace qd::test::test_zhijian {
namespace {

// These names link three callbacks: the box offers them, refreshOptions narrows them, and feasible
// compares the pressed one with the selection.
constexpr std::string_view kRandom = "test_zhijian_random";
constexpr std::string_view kPut = "test_zhijian_put";

Value optionBox(const Skill&, const Player&) {
  return UI::OptionBox(
      Value::map({{"options", Value::list({kRandom, kPut})}, {"direct_send", true}}));
}

// Leaves just the option that feasible accepts for the present selection: random without cards,
// put with at least one.
Value refreshOptions(const Skill&, const Player&, std::span<const int> cards,
                     std::span<const int64_t>, const Value&) {
  return Value::list({cards.empty() ? kRandom : kPut});
}

const Card* cardOf(int id) { return rulesetEngine().getCardById(id); }

// Equipment, at most one card of each sub type: one equip operation takes
// cards of different slots only.
bool cardFilter(const Skill&, const Player&, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  const Card* card = cardOf(id);
  if (!card || card->type != CardType::TypeEquip) return false;
  // With a weapon selected, a second weapon is refused while an armor still passes. A selected id
  // the engine does not know blocks nothing.
  return std::none_of(selected.begin(), selected.end(), [&](int other) {
    const Card* c = cardOf(other);
    return c && c->sub_type == card->sub_type;
  });
}

// Without cards the random draw is still open, so any player will do. With cards it is enough that
// one of them can go into the target's equipment area; the others are not required to fit.
bool targetFilter(const Skill&, const Player&, const Player& to, std::span<const int64_t> selected,
                  std::span<const int> cards, const Card*, const Value&) {
  if (!selected.empty()) return false;
  if (cards.empty()) return true;
  return std::any_of(cards.begin(), cards.end(),
                     [&](int id) { return to.canMoveCardIntoEquip(id); });
}

// The option pressed matches whether cards are chosen.
bool feasible(const Skill& skill, const Player& player, std::span<const int64_t> selected,
              std::span<const int> cards, const Card*) {
  if (selected.size() > 1) return false;
  return chosenOption(skill, player) == (cards.empty() ? kRandom : kPut);
}

// The pressed option is not read again: an empty card list alone leads to the random draw.
void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* user = use.from;
  if (!user) return;
  Player& receiver = use.tos.empty() ? *user : *use.tos.front();
  std::vector<int> ids = use.cards;
  // Asks for one card at most. When the piles hold no equipment the list stays empty and the use
  // ends without a move.
  if (ids.empty()) ids = room.queries().getCardsFromPileByRule(".|.|.|.|.|equip", 1, "allPiles");
  if (ids.empty()) return;
  // The move takes its cards as Values, so each id is widened to the 64-bit integer they hold.
  std::vector<Value> cards;
  for (int id : ids) cards.emplace_back(int64_t{id});
  room.moves().moveCardIntoEquip(receiver, cards, "test_zhijian", /*convert=*/true, user);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  loadUnitTexts("test_zhijian");
  auto skel = CreateSkill({.name = "test_zhijian"});
  // Zero is allowed for both cards and targets, since no card means a random one and no target
  // means the user. The number of cards has no limit here; cardFilter bounds it to one per sub
  // type.
  skel->addEffect("active", ActiveSpec{.anim_type = "support",
                                       .min_target_num = 0,
                                       .max_target_num = 1,
                                       .min_card_num = 0,
                                       .interaction = &optionBox,
                                       .refresh_interaction = &refreshOptions,
                                       .card_filter = &cardFilter,
                                       .target_filter = &targetFilter,
                                       .prompt = SkillPrompt(std::string("#test_zhijian")),
                                       .feasible = &feasible,
                                       .on_use = &onUse});
  return skel;
}

}  // namespace qd::test::test_zhijian
