// Test fixture of the request handlers: the card-game room of RoomTest, an
// active skill whose hooks each test gives, the auxiliary skills the room's
// requests run on (discard, choose players, choose a number), and click
// helpers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/request_type/req_active_skill.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/widget_specs.h"
#include "tests/ovra/core/skill_type/skill_fixture.h"

namespace qd::testing {

using Targets = std::vector<int64_t>;

class ScriptedActive : public ActiveSkill {
 public:
  using ActiveSkill::ActiveSkill;
  bool cardFilter(const Player& p, int id, std::span<const int> selected,
                  std::span<const int64_t> targets) const override {
    return cards ? cards(p, id, selected, targets) : false;
  }
  bool targetFilter(const Player& p, const Player& to, std::span<const int64_t> selected,
                    std::span<const int> cardIds, const Card*, const Value&) const override {
    return players && players(p, to, selected, cardIds);
  }
  bool feasible(const Player& p, std::span<const int64_t> selected,
                std::span<const int> cardIds) const override {
    return ok ? ok(p, selected, cardIds) : ButtonSkill::feasible(p, selected, cardIds);
  }
  std::function<bool(const Player&, int, std::span<const int>, std::span<const int64_t>)> cards;
  std::function<bool(const Player&, const Player&, std::span<const int64_t>, std::span<const int>)>
      players;
  std::function<bool(const Player&, std::span<const int64_t>, std::span<const int>)> ok;
};

// Makes one chosen card into a card of the name of the one offered card
// chosen in the second choice.
class OfferedNameViewAs : public ViewAsSkill {
 public:
  using ViewAsSkill::ViewAsSkill;
  bool cardFilter(const Player&, int, std::span<const int> selected,
                  std::span<const int64_t>) const override {
    return selected.empty();
  }
  bool feasible(const Player&, std::span<const int64_t>, std::span<const int> cards,
                const Card*) const override {
    return cards.size() == 1;
  }
  std::shared_ptr<Card> viewAs(const Player&, std::span<const int> cards,
                               std::span<const Card* const> subs) const override {
    if (cards.size() != 1 || subs.size() != 1) return nullptr;
    auto c = rulesetEngine().cloneCard(subs[0]->name, std::nullopt, std::nullopt);
    c->addSubcards(cards);
    return c;
  }
};

// A card skill aimed at one other player.
class OtherPlayerCardSkill : public CardSkill {
 public:
  explicit OtherPlayerCardSkill(std::string name) : CardSkill(std::move(name)) {
    min_target_num = 1;
    max_target_num = 1;
  }
  bool targetFilter(const Player& p, const Player& to, std::span<const int64_t> sel,
                    std::span<const int>, const Card&, const Value&) const override {
    return sel.empty() && to.id() != p.id();
  }
};

// Records the UI commands a client handler sends.
struct RecordingSink : UiSink {
  std::vector<std::pair<std::string, Value>> sent;
  void notifyUI(std::string_view command, const Value& data) override {
    sent.emplace_back(std::string(command), data);
  }
};

class HandlerTest : public SkillTest {
 protected:
  HandlerTest() {
    // Discard: exactly two of the player's own hand or equipment cards.
    discard.min_card_num = 2;
    discard.max_card_num = 2;
    discard.max_target_num = 0;
    discard.include_equip = true;
    discard.cards = [](const Player& p, int id, std::span<const int> selected,
                       std::span<const int64_t>) {
      const auto own = p.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip});
      return selected.size() < 2 && std::find(own.begin(), own.end(), id) != own.end();
    };
    // Choose players: one of the ids the request lists under "targets".
    choose.max_card_num = 0;
    choose.min_target_num = 1;
    choose.max_target_num = 1;
    choose.players = [](const Player&, const Player& to, std::span<const int64_t> selected,
                        std::span<const int>) {
      const Value list = rulesetSkillExtra("choose_players_skill").get("targets");
      if (!selected.empty() || !list.isList()) return false;
      for (const Value& id : list.asList())
        if (id == Value(to.id())) return true;
      return false;
    };
    // A number from 1 to 5.
    number.max_card_num = 0;
    number.max_target_num = 0;
    number.interaction = [](const Skill&, const Player&) {
      return UI::Spin(Value::map({{"from", 1}, {"to", 5}}));
    };
    for (Skill* s : {static_cast<Skill*>(&discard), static_cast<Skill*>(&choose),
                     static_cast<Skill*>(&number), static_cast<Skill*>(&scripted)})
      engine.addSkill(s);
  }

  // The extra data the current room keeps for a skill.
  static Value rulesetSkillExtra(const std::string& name) {
    auto* room = dynamic_cast<AbstractRoom*>(currentRoom());
    if (!room) return Value();
    auto it = room->skill_request_states.find(name);
    return it == room->skill_request_states.end() ? Value() : it->second.extra_data;
  }

  // The request data of "AskForUseActiveSkill".
  static Value request(std::string skill, bool cancelable = true, Value extra = Value::map(),
                       std::string prompt = "") {
    return Value::list({std::move(skill), std::move(prompt), cancelable, std::move(extra)});
  }
  // A handler of the room for player 1, set up.
  std::unique_ptr<ReqActiveSkill> open(const Value& data, Player* who = nullptr) {
    auto h = std::make_unique<ReqActiveSkill>(*room, who ? *who : player(1), data);
    h->setup();
    return h;
  }

  static void click(RequestHandler& h, std::string_view kind, int64_t id, bool selected = true,
                    Value extra = Value()) {
    Value data = ReqActiveSkill::selectedData(selected);
    if (extra.isMap())
      for (const auto& [k, v] : extra.asMap()) data.asMap().set(k, v);
    h.update(kind, id, "click", data);
  }
  static bool enabled(const RequestHandler& h, std::string_view kind, const Value& id) {
    const Item* item = h.scene().item(kind, id);
    return item && item->enabled();
  }
  static bool selected(const RequestHandler& h, std::string_view kind, const Value& id) {
    const Item* item = h.scene().item(kind, id);
    return item && item->selected();
  }

  ScriptedActive discard{"discard_skill"};
  ScriptedActive choose{"choose_players_skill"};
  ScriptedActive number{"number_skill"};
  ScriptedActive scripted{"scripted_skill"};
};

}  // namespace qd::testing
