// Taking any card: the user picks a card type, then a card name of that
// type, and gains a random copy of that name from wherever it lies.
#include "packages/test/skills/debug_common.h"

namespace qd::test::cheat {
namespace {

constexpr std::string_view kTypes[] = {"basic", "trick", "equip"};

Value typeBox(const Skill&, const Player&) {
  const Value types = Value::list({"basic", "trick", "equip"});
  return UI::OptionBox(Value::map({{"options", types}, {"direct_send", true}}));
}

std::optional<CardType> typeNamed(std::string_view name) {
  if (name == kTypes[0]) return CardType::TypeBasic;
  if (name == kTypes[1]) return CardType::TypeTrick;
  if (name == kTypes[2]) return CardType::TypeEquip;
  return std::nullopt;
}

// The names of the type in first-sight order over the room's cards (as
// filters show them, in id order), each with the ids not in the hand.
struct Named {
  std::string name;
  std::vector<int> candidates;
};
std::vector<Named> cardsOfType(const Player& user, CardType type) {
  const Engine& engine = rulesetEngine();
  const std::vector<int>& hand = user.areaCards(PlayerCardArea::Hand);
  std::vector<Named> out;
  for (int id : engine.getAllCardIds()) {
    const Card* card = engine.getCardById(id);
    if (!card || card->type != type) continue;
    auto it =
        std::find_if(out.begin(), out.end(), [&](const Named& n) { return n.name == card->name; });
    if (it == out.end()) it = out.insert(out.end(), Named{card->name, {}});
    if (std::find(hand.begin(), hand.end(), id) == hand.end()) it->candidates.push_back(id);
  }
  return out;
}

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* user = use.from;
  const std::optional<CardType> type = typeNamed(use.interaction_data.textOr(""));
  if (!user || !type) return;
  const std::vector<Named> named = cardsOfType(*user, *type);
  if (named.empty()) return;
  std::vector<std::string> names;
  names.reserve(named.size());
  for (const Named& n : named) names.push_back(n.name);
  const std::string picked =
      room.asks().askToChoice(*user, {.choices = names, .skill_name = "cheat"});
  auto it =
      std::find_if(named.begin(), named.end(), [&](const Named& n) { return n.name == picked; });
  if (it == named.end() || it->candidates.empty()) return;
  const int64_t at = room.flow().random(static_cast<int64_t>(it->candidates.size()));
  const int one[] = {it->candidates[static_cast<size_t>(at - 1)]};
  room.moveCardTo(one, CardArea::PlayerHand, user,
                  {.reason = ReasonPrey, .skillName = "cheat", .visible = true, .proposer = user});
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  loadUnitTexts("cheat");
  auto skel = CreateSkill({.name = "cheat"});
  skel->addEffect("active", ActiveSpec{.target_num = 0,
                                       .card_num = 0,
                                       .interaction = &typeBox,
                                       .prompt = SkillPrompt(std::string("#cheat")),
                                       .on_use = &onUse});
  return skel;
}

}  // namespace qd::test::cheat
