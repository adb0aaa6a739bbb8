// The shared steps of the "ToBeDecided" widget protocol.
#include "ovra/core/skill_type/decided_widget.h"

#include <algorithm>
#include <string>

#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/button_skill.h"
#include "ovra/core/skill_type/widget_specs.h"

namespace qd::decided {
namespace {

// Turns each widget event into the state of a two-step choice, first cards and then a card name,
// and builds the data the client shows next. The kept spec's map is the shared state: update
// writes "UIrequest", "result" and "pendings" into it, and the refresh steps read them. A "result"
// map, even an empty one, means the name step has begun. restoreTargets has to run before
// refreshNames, which erases the event that holds the stored targets.
Value okOnly(bool ok) { return ok ? Value::list({"OK"}) : Value::list(); }

}  // namespace

void update(const ButtonSkill& skill, const Player& player, std::span<const int> selected_cards,
            std::span<const int64_t> selected_targets, UpdateRules rules) {
  if (!skill.interaction) return;
  const Value spec = skill.interactionSpec(player);
  if (spec.get("type").textOr("") != "ToBeDecided") return;
  ValueMap& kept = spec.asMap();
  const Value event = skill.interactionData(player);
  // The copy keeps the two maps apart: further down, "selected_targets" goes only into the stored
  // copy and "autoTarget" only into the event itself.
  kept.set("UIrequest", event.copy());
  SkillRequestUI* ui = skillRequestUI(player);

  const std::string elem = event.get("elemType").textOr("");
  if (elem == "OptionBox") {
    const std::string option = event.get("option").textOr("");
    if (option == "Cancel") {
      if (ui) ui->clearSelectedCards();
      kept.erase("result");
    } else {
      // "OK" stores an empty map, which opens the name step without a name; with optionNames, an
      // option "slash" would store {name: "slash"} at once.
      Value result = Value::map();
      if (rules.optionNames && option != "OK") result.asMap().set("name", option);
      kept.set("result", result);
    }
  } else if (elem == "ExpandItem") {
    if (!kept.get("result").isMap()) kept.set("result", Value::map());
    ValueMap& result = kept.get("result").asMap();
    // Picking the same name twice takes it back: a first pick with cid 2 gives pendings [2], the
    // second erases the name and empties pendings. The result stays a map, so the name step
    // remains open.
    if (result.contains("name") && result.get("name") == event.get("name")) {
      result.erase("name");
      kept.set("pendings", Value::list());
    } else {
      result.set("name", event.get("name"));
      kept.set("pendings", Value::list({event.get("cid")}));
    }
  }

  const Value result = kept.get("result");
  if (result.isMap() && !selected_targets.empty() && rules.recheckTargets) {
    // The filter runs while the skill's value is nil, so it sees neither the raw event nor the
    // name just picked; the name is stored only at the end.
    skill.setInteractionData(player, Value());
    const AbstractRoom* room = player.room();
    std::vector<int64_t> accepted;
    bool all = true;
    for (int64_t id : selected_targets) {
      const Player* to = room ? room->playerById(id) : nullptr;
      // Each target is tested against those accepted before it, so the order of selection matters.
      // One failure drops the whole list: with 3 accepted and 5 refused, neither is stored.
      if (!to ||
          !skill.targetFilter(player, *to, accepted, selected_cards, nullptr, skill.extraData())) {
        all = false;
        break;
      }
      accepted.push_back(id);
    }
    if (all) {
      ValueList ids;
      for (int64_t id : accepted) ids.emplace_back(id);
      if (const Value& request = kept.get("UIrequest"); request.isMap())
        request.asMap().set("selected_targets", Value(std::move(ids)));
      if (event.isMap()) event.asMap().set("autoTarget", false);
    }
  }
  skill.setInteractionData(player, result.get("name"));
}

std::vector<int64_t> restoreTargets(const Player& player, std::span<const int64_t> selected,
                                    const Value& spec) {
  std::vector<int64_t> targets(selected.begin(), selected.end());
  if (!targets.empty()) return targets;
  const Value& kept = spec.get("UIrequest").get("selected_targets");
  SkillRequestUI* ui = skillRequestUI(player);
  // Without a request handler the stored ids are not returned either, so the answer holds no
  // target that was not also selected there.
  if (!kept.isList() || !ui) return targets;
  for (const Value& id : kept.asList()) {
    if (!id.isInt()) continue;
    targets.push_back(id.asInt());
    ui->selectTarget(id.asInt());
  }
  return targets;
}

Value directSendBox(const Player& player, const std::function<bool()>& ready) {
  SkillRequestUI* ui = skillRequestUI(player);
  if (!ui || ui->handlerClassName() != "ReqActiveSkill") return Value();
  return UI::OptionBox(Value::map({{"all_options", Value::list({"OK"})},
                                   {"options", okOnly(ready())},
                                   {"direct_send", true},
                                   {"cancelable", true}}));
}

Value refreshNames(const Player& player, std::span<const int> selected_cards, const Value& spec,
                   const Value& widget, const NameRules& rules) {
  ValueMap& kept = spec.asMap();
  ValueMap out;
  const auto chosen = static_cast<int64_t>(selected_cards.size());
  Value event = kept.get("UIrequest");
  // At the most cards the widget moves on to the names by itself.
  if (event.isNil() && chosen == rules.maxNum && !kept.get("result").isMap()) {
    // This event stays local, and the stored result keeps the step from repeating. With maxNum 2
    // it happens at the second card; with maxNum 0 it happens at once with no card chosen. After
    // "Cancel" the event is not nil, so that refresh does not jump back to the names.
    kept.set("result", Value::map());
    event = Value::map({{"elemType", "OptionBox"}, {"option", "OK"}});
  }

  const std::string elem = event.get("elemType").textOr("");
  if (elem == "OptionBox") {
    ValueList items;
    if (event.get("option").textOr("") != "Cancel") {
      const Value& choices = widget.get("choices");
      // Names in all_choices but not in choices are still shown, only not selectable: all [a, b,
      // c] with choices [a, c] shows b greyed by selectable false.
      const Value& all = widget.get("all_choices").isList() ? widget.get("all_choices") : choices;
      const Engine& engine = rulesetEngine();
      if (all.isList()) {
        for (const Value& name : all.asList()) {
          if (!name.isText() || !engine.hasCardKind(name.asText())) continue;
          const bool selectable =
              choices.isList() && std::any_of(choices.asList().begin(), choices.asList().end(),
                                              [&](const Value& c) { return c == name; });
          std::shared_ptr<Card> card = rules.cardOf(name.asText());
          Value prop = Value::map({{"type", "card"},
                                   {"card", Value(std::shared_ptr<Object>(std::move(card)))},
                                   {"additional_prop", Value::map({{"selectable", selectable}})}});
          // The cid counts from 1 over the names actually listed, so a skipped unregistered name
          // leaves no gap. It comes back in the "ExpandItem" event and ends up in pendings.
          items.push_back(Value::map(
              {{"prop", prop}, {"name", name}, {"cid", static_cast<int64_t>(items.size() + 1)}}));
        }
      }
    }
    // After "Cancel" the list is empty but still sent.
    out.set("expandItems", Value(std::move(items)));
  } else if (elem == "ExpandItem") {
    out.set("pendings", kept.get("pendings"));
  }

  if (rules.maxNum > 0) {
    if (!kept.get("result").isMap()) {
      if (chosen >= rules.minNum)
        out.set("optionBox", UI::OptionBox(Value::map({{"options", Value::list({"OK"})}})));
    } else {
      out.set("optionBox", directSendBox(player, rules.ready));
    }
  }
  // An event serves one refresh; left in place, it would be handled again by the next one.
  kept.erase("UIrequest");
  return Value(std::move(out));
}

}  // namespace qd::decided
