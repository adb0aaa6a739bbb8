// The defaults of button effects and the cost-data and pile rules.
#include "ovra/core/skill_type/button_skill.h"

#include "framework/core/error.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"

namespace qd {
namespace {

// A player given in cost data: the object itself, or its id in the room of
// the skill's user.
Player* playerOf(const Player& user, const Value& v) {
  if (v.isObject()) return dynamic_cast<Player*>(v.asObject());
  if (v.isInt()) {
    const AbstractRoom* room = user.room();
    return room ? room->playerById(v.asInt()) : nullptr;
  }
  return nullptr;
}

}  // namespace

bool ButtonSkill::cardFilter(const Player& player, int, std::span<const int>,
                             std::span<const int64_t>) const {
  return getMaxCardNum(player) > 0;
}

bool ButtonSkill::targetFilter(const Player& player, const Player& to_select,
                               std::span<const int64_t> selected,
                               std::span<const int> selected_cards, const Card* card,
                               const Value& extra_data) const {
  return targetFilterHook &&
         targetFilterHook(*this, player, to_select, selected, selected_cards, card, extra_data);
}

int ButtonSkill::getMinTargetNum(const Player& player) const {
  return evalSkillNumber(target_num ? *target_num : min_target_num, *this, player);
}

int ButtonSkill::getMaxTargetNum(const Player& player) const {
  return evalSkillNumber(target_num ? *target_num : max_target_num, *this, player);
}

int ButtonSkill::getMinCardNum(const Player& player) const {
  return evalSkillNumber(card_num ? *card_num : min_card_num, *this, player);
}

int ButtonSkill::getMaxCardNum(const Player& player) const {
  return evalSkillNumber(card_num ? *card_num : max_card_num, *this, player);
}

bool ButtonSkill::feasible(const Player& player, std::span<const int64_t> selected,
                           std::span<const int> selected_cards) const {
  if (interaction_helper && interactionData().isNil()) return false;
  const auto targets = static_cast<int64_t>(selected.size());
  const auto cards = static_cast<int64_t>(selected_cards.size());
  return targets >= getMinTargetNum(player) && targets <= getMaxTargetNum(player) &&
         cards >= getMinCardNum(player) && cards <= getMaxCardNum(player);
}

std::string ButtonSkill::prompt(const Player&, std::span<const int>, std::span<const int64_t>,
                                const Value&) const {
  return prompt_text.value_or(std::string());
}

Value ButtonSkill::interactionData() const {
  const AbstractRoom::SkillRequestState* state = currentSkillRequestState(name);
  return state ? state->interaction_data : Value();
}

void ButtonSkill::setInteractionData(Value data) const {
  currentSkillRequestStateForWrite(name).interaction_data = std::move(data);
}

Value ButtonSkill::interactionSpec() const {
  const AbstractRoom::SkillRequestState* state = currentSkillRequestState(name);
  return state ? state->interaction_spec : Value();
}

void ButtonSkill::setInteractionSpec(Value spec) const {
  currentSkillRequestStateForWrite(name).interaction_spec = std::move(spec);
}

namespace {

const AbstractRoom::SkillRequestState* stateIn(const Player& player, std::string_view skill) {
  const AbstractRoom* room = player.room();
  if (!room) return nullptr;
  auto it = room->skill_request_states.find(skill);
  return it == room->skill_request_states.end() ? nullptr : &it->second;
}

}  // namespace

Value ButtonSkill::interactionData(const Player& player) const {
  const AbstractRoom::SkillRequestState* state = stateIn(player, name);
  return state ? state->interaction_data : Value();
}

void ButtonSkill::setInteractionData(const Player& player, Value data) const {
  AbstractRoom* room = player.room();
  if (!room) throw Error("setInteractionData: the player sits in no room");
  room->skill_request_states[name].interaction_data = std::move(data);
}

Value ButtonSkill::interactionSpec(const Player& player) const {
  const AbstractRoom::SkillRequestState* state = stateIn(player, name);
  return state ? state->interaction_spec : Value();
}

void ButtonSkill::onUse(RoomActions&, SkillUseData&) const {}

Value ButtonSkill::onCost(Player& player, const SkillUseData& use_spec,
                          const Value& extra_data) const {
  return onCostHook ? onCostHook(*this, player, use_spec, extra_data) : Value();
}

SkillUseData ButtonSkill::handleCostData(Player& player, const SkillUseData& use_spec,
                                         const Value& extra_data) const {
  SkillUseData use = use_spec;
  Value cost = onCost(player, use_spec, extra_data);
  if (!cost.isMap()) cost = Value::map();
  use.cost_data = cost;
  const ValueMap& fields = cost.asMap();

  if (const Value* from = fields.find("from")) {
    if (Player* p = playerOf(player, *from)) use.from = p;
  }
  if (const Value* cards = fields.find("cards"); cards && cards->isList()) {
    use.cards.clear();
    for (const Value& id : cards->asList())
      if (id.isInt()) use.cards.push_back(static_cast<int>(id.asInt()));
  }
  if (const Value* tos = fields.find("tos"); tos && tos->isList()) {
    use.tos.clear();
    for (const Value& to : tos->asList())
      if (Player* p = playerOf(player, to)) use.tos.push_back(p);
  }
  if (const Value* data = fields.find("interaction_data")) use.interaction_data = *data;
  if (const Value* data = fields.find("extra_data")) use.extra_data = *data;

  if (!fields.contains("history_branch") && history_branch) {
    std::optional<std::string> branch;
    if (const std::string* text = std::get_if<std::string>(&*history_branch)) {
      branch = *text;
    } else {
      branch = std::get<1>(*history_branch)(*this, player, use, extra_data);
    }
    if (branch) use.cost_data.asMap().set("history_branch", *branch);
  }
  return use;
}

std::vector<int> ButtonSkill::getPile(const Player* player) const {
  if (!player) return {};
  const std::optional<PileSource> source = expandPile();
  if (!source) return {};
  PileRef pile;
  if (const auto* fn = std::get_if<2>(&*source)) {
    pile = (*fn)(*this, *player);
  } else if (const auto* text = std::get_if<0>(&*source)) {
    pile = *text;
  } else {
    pile = std::get<1>(*source);
  }
  if (const std::string* text = std::get_if<std::string>(&pile)) return player->getPile(*text);
  return std::get<std::vector<int>>(pile);
}

Value ButtonSkill::cardTip(const Player& player, int to_select, std::span<const int> selected,
                           std::span<const int64_t> selected_targets, const Card* card,
                           bool selectable, const Value& extra_data) const {
  if (!cardTipHook) return Value();
  return cardTipHook(*this, player, to_select, selected, selected_targets, card, selectable,
                     extra_data);
}

namespace {

// A pile named by an entry of the request's extra data: a text or a list of
// whole numbers.
std::optional<PileSource> pileOfExtra(const Value& entry) {
  if (entry.isText()) return PileSource(entry.asText());
  if (!entry.isList()) return std::nullopt;
  std::vector<int> ids;
  for (const Value& id : entry.asList()) {
    if (!id.isInt()) return std::nullopt;
    ids.push_back(static_cast<int>(id.asInt()));
  }
  return PileSource(std::move(ids));
}

}  // namespace

std::optional<PileSource> ButtonSkill::expandPile() const {
  return expand_pile ? expand_pile : pileOfExtra(extraField("expand_pile"));
}

std::optional<PileSource> ButtonSkill::visiblePile() const {
  return visible_pile ? visible_pile : pileOfExtra(extraField("visible_pile"));
}

bool ButtonSkill::includeEquip() const {
  return include_equip ? *include_equip : extraField("include_equip").truthy();
}

Value ButtonSkill::targetTip(const Player&, const Player&, std::span<const int64_t>,
                             std::span<const int>, const Card*, bool, const Value&) const {
  return Value();
}

}  // namespace qd
