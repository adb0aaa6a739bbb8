// Test fixture of the card request handlers: every card of CardWorld carries
// one card skill whose use and target rules each test gives, view-as skills
// that turn one card into a card of a given name, a recast-like active skill,
// and a prohibit skill of the room.
//   hand of player 1: 1 slash, 2 jink (passive), 3 peach, 10 slash
//   hand of player 2: 9 fire slash; draw pile: 8
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ovra/core/card.h"
#include "ovra/core/request_type/req_invoke.h"
#include "ovra/core/request_type/req_play_card.h"
#include "ovra/core/skill_type/card_skill.h"
#include "tests/ovra/core/checks_fixture.h"
#include "tests/ovra/core/request_type/handler_fixture.h"

namespace qd::testing {

// A card skill whose use check and target rule the test gives; by default
// every card may be used, on one other player.
class RuleCardSkill : public CardSkill {
 public:
  using CardSkill::CardSkill;
  bool canUse(const Player& p, const Card& c, const Value&) const override {
    return !usable || usable(p, c);
  }
  int getMinTargetNum(const Player&) const override { return minTargets; }
  int getMaxTargetNum(const Player&, const Card&) const override { return maxTargets; }
  bool targetFilter(const Player& p, const Player& to, std::span<const int64_t> selected,
                    std::span<const int>, const Card&, const Value&) const override {
    if (static_cast<int>(selected.size()) >= maxTargets) return false;
    return aim ? aim(p, to, selected) : to.id() != p.id();
  }
  std::function<bool(const Player&, const Card&)> usable;
  std::function<bool(const Player&, const Player&, std::span<const int64_t>)> aim;
  int minTargets = 1;
  int maxTargets = 1;
};

// Turns one card into a card named `makes`, enabled as the test says.
class OneCardViewAs : public ViewAsSkill {
 public:
  OneCardViewAs(std::string name, std::string makes) : ViewAsSkill(std::move(name)) {
    pattern = makes;
    makes_ = std::move(makes);
  }
  bool cardFilter(const Player&, int, std::span<const int> selected,
                  std::span<const int64_t>) const override {
    return selected.empty();
  }
  std::shared_ptr<Card> viewAs(const Player&, std::span<const int> cards,
                               std::span<const Card* const>) const override {
    if (cards.size() != 1) return nullptr;
    std::shared_ptr<Card> c = rulesetEngine().cloneCard(makes_, std::nullopt, std::nullopt);
    c->setSkillName(name);
    c->addSubcards(cards);
    return c;
  }
  bool enabledAtResponse(const Player&, std::optional<bool>) const override { return atResponse; }
  bool enabledAtPlay(const Player&) const override { return atPlay; }
  bool atResponse = true;
  bool atPlay = true;

 private:
  std::string makes_;
};

class CardHandlerTest : public HandlerTest {
 protected:
  CardHandlerTest() {
    for (Card* c : engine.cards) c->skill = &cardSkill;
    for (auto& [name, kind] : engine.all_card_types) kind->skill = &cardSkill;
    engine.getCardById(2)->is_passive = true;
    recast.max_target_num = 0;
    recast.card_num = 1;
    recast.cards = [](const Player&, int, std::span<const int> sel, std::span<const int64_t>) {
      return sel.empty();
    };
    for (Skill* s : {static_cast<Skill*>(&jinkMaker), static_cast<Skill*>(&peachMaker),
                     static_cast<Skill*>(&recast)})
      engine.addSkill(s);
    room->addStatusSkill(&prohibit);
    place(CardArea::PlayerHand, {1, 2, 3, 10}, &player(1));
    place(CardArea::PlayerHand, {9}, &player(2));
    place(CardArea::DrawPile, {8});
  }
  ~CardHandlerTest() override {
    for (Card* c : engine.cards) c->special_skills.reset();
  }

  template <typename Handler>
  std::unique_ptr<Handler> openCard(const Value& data, Player* who = nullptr) {
    auto h = std::make_unique<Handler>(*room, who ? *who : player(1), data);
    h->setup();
    return h;
  }
  // The data of "AskForResponseCard" and "AskForUseCard".
  static Value cardRequest(std::string pattern, bool cancelable = true, Value extra = Value::map(),
                           Value disabled = Value::list()) {
    return Value::list(
        {"reason", std::move(pattern), "#Ask", cancelable, std::move(extra), std::move(disabled)});
  }
  static void press(ReqActiveSkill& h, const std::string& skill, bool pressed = true) {
    h.update("SkillButton", skill, "click", ReqActiveSkill::selectedData(pressed));
  }

  RuleCardSkill cardSkill{"rule_card_skill"};
  OneCardViewAs jinkMaker{"jink_maker", "jink"};
  OneCardViewAs peachMaker{"peach_maker", "peach"};
  ScriptedActive recast{"recast"};
  TestProhibit prohibit{"test_prohibit"};
};

}  // namespace qd::testing
