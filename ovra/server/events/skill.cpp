// The skill-effect executor: its bookkeeping and its main step.
#include "ovra/server/events/skill.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/lib/rand.h"
#include "framework/server/game_logic.h"
#include "ovra/core/engine.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/skill_type/button_skill.h"
#include "ovra/core/skill_use_data.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/room_media.h"
#include "ovra/server/ruleset_parts.h"

namespace qd {
namespace {

// A cost-data value overrides the skill's own unless absent or false (0
// counts as set).
bool overrides(const Value& v) { return v.truthy(); }

// The voice line to play: a list gives one of its entries by the room's
// generator, anything else stays as it is.
Value pickAudioIndex(EngineRoom& room, const Value& index) {
  // Text, numbers and nil pass through untouched; only a list is drawn from.
  if (!index.isList()) return index;
  const ValueList& choices = index.asList();
  // An empty list becomes nil, which is not zero, so keepBooks still sends the sound event, with
  // -1 as its index.
  if (choices.empty()) return Value();
  // The draw counts from one, so one is subtracted before indexing: with three entries, draws 1, 2
  // and 3 pick positions 0, 1 and 2.
  const int64_t at = room.roomRandom()->random(static_cast<int64_t>(choices.size()));
  return choices[static_cast<size_t>(at - 1)];
}

// Nil is not zero here. The difference matters in keepBooks, where zero silences the voice while
// nil leaves it on with index -1.
bool isZero(const Value& v) {
  return (v.isInt() && v.asInt() == 0) || (v.isNumber() && v.asNumber() == 0);
}

}  // namespace

SkillEffectExecutor::SkillEffectExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass),
      zones_(rulesetPartsOf(logic).zones),
      actions_(rulesetPartsOf(logic).actions),
      media_(rulesetPartsOf(logic).media) {}

const Skill* SkillEffectExecutor::effectSkill() const {
  // data() fills itself on first asking; this only reads it.
  auto* self = const_cast<SkillEffectExecutor*>(this);
  // Null when the event carries no skill-effect record; the caller then gets no skill.
  const SkillEffectData* effect = recordOf<SkillEffectData>(self->data());
  return effect ? effect->skill : nullptr;
}

// Fields the record lacks are left out of the log, and without any record the bare
// "#GameEventSkill" type is returned.
LogMessage SkillEffectExecutor::desc() const {
  auto* self = const_cast<SkillEffectExecutor*>(this);
  const SkillEffectData* effect = recordOf<SkillEffectData>(self->data());
  LogMessage log{.type = "#GameEventSkill"};
  if (!effect) return log;
  if (effect->who) log.from = effect->who->id();
  if (effect->skill) log.arg = Value(effect->skill->name);
  if (effect->skill_data && !effect->skill_data->tos.empty()) {
    log.type = "#GameEventSkillTos";
    for (const Player* p : effect->skill_data->tos) log.to.push_back(p->id());
  }
  return log;
}

// The bookkeeping runs before the SkillEffect point, so an effect prevented there has already been
// announced and counted. AfterSkillEffect fires whether or not the effect ran.
Value SkillEffectExecutor::main() {
  SkillEffectData& effect = record();
  QD_CHECK(effect.skill != nullptr);
  QD_CHECK(effect.skill_data != nullptr);
  if (effect.who && !effect.skill->cardSkill) keepBooks(effect);
  const Value self = data();
  actions_.flow().trigger(SkillEffect(), effect.who, self);
  // The flag is read only after the SkillEffect point, which lets a handler there stop the effect.
  // When it is prevented or has no callback, trigger_break keeps what it held before, and an unset
  // one is answered as false.
  if (!effect.prevented && effect.skill_cb) effect.trigger_break = effect.skill_cb();
  actions_.flow().trigger(AfterSkillEffect(), effect.who, self);
  return Value(effect.trigger_break.value_or(false));
}

// Relies on main() having checked the skill, its data and the user. The order counts: the switch
// state is recorded before its mark changes, and the history branch is settled before the
// histories that read it are written.
void SkillEffectExecutor::keepBooks(SkillEffectData& effect) {
  Player& who = *effect.who;
  const Skill& skill = *effect.skill;
  SkillUseData& use = *effect.skill_data;
  const SkillSkeleton* skel = skill.skeleton;
  const Value& cost = use.cost_data;
  // A nil cost is treated like an empty map: the branch step below then clears the branch and does
  // not ask the skill for its own.
  const bool costIsMap = cost.isMap() || cost.isNil();
  // Gives nil for a cost that is not a map, so the lookups below need no check of its kind.
  auto costField = [&](std::string_view key) { return cost.isMap() ? cost.get(key) : Value(); };

  // A sub-skill is revealed under the name of its main skill; a delayed effect reveals nothing.
  if (!skill.is_delay_effect)
    actions_.seats().revealBySkillName(who, skill.main_skill ? skill.main_skill->name : skill.name);

  SeatArray<int64_t> tos;
  for (const Player* p : use.tos) tos.push_back(p->id());

  bool mute = skill.mute;
  bool noIndicate = skill.no_indicate;
  Value audioIndex = skill.audio_index;
  std::optional<std::string> animType;
  // Only truthy values override, so a cost can switch mute or no_indicate on but cannot switch off
  // what the skill itself sets.
  if (const Value v = costField("mute"); overrides(v)) mute = v.truthy();
  if (const Value v = costField("no_indicate"); overrides(v)) noIndicate = v.truthy();
  if (const Value v = costField("audio_index"); overrides(v)) audioIndex = v;
  // A value that is not text is ignored, and the skill's own anim_type is used further down.
  if (const Value v = costField("anim_type"); overrides(v) && v.isText()) animType = v.asText();
  // This span points into tos, which therefore has to stay alive and unchanged until the last use
  // below.
  const std::span<const int64_t> shownTos =
      noIndicate ? std::span<const int64_t>() : std::span<const int64_t>(tos.begin(), tos.end());

  if (!mute) {
    const Card* equip =
        skel && skel->attached_equip ? rulesetEngine().getCardKind(*skel->attached_equip) : nullptr;
    const auto* button = dynamic_cast<const ButtonSkill*>(&skill);
    // A skill attached to an equipment uses the card's sound and animation instead of a skill
    // voice. If the card kind is not found, nothing is announced, since the voice branch is tied
    // to the outer condition.
    if (skel && skel->attached_equip) {
      if (equip) {
        // An equipment without a package is looked up under "standard", giving paths such as
        // ./packages/standard/audio/card/ followed by the card's name.
        const std::string ext = equip->package ? equip->package->extensionName : "standard";
        media_.broadcastPlaySound(
            fmt::format("./packages/{}/audio/card/{}", ext, equip->name));
        LogMessage log{.type = shownTos.empty() ? "#InvokeSkill" : "#InvokeSkillTo",
                       .from = who.id(),
                       .to = std::vector<int64_t>(shownTos.begin(), shownTos.end()),
                       .arg = Value(skill.name)};
        media_.sendLog(log);
        media_.setEmotion(who,
                                  fmt::format("./packages/{}/image/anim/{}", ext, equip->name));
      }
    } else if (!(button && button->click_count)) {
      const Value index = pickAudioIndex(zones_, audioIndex);
      // Zero drops only the voice; the invocation notice below is still sent.
      if (!isZero(index)) {
        media_.sendLogEvent("PlaySkillSound",
                                    Value::map({{"name", skel ? skel->name : skill.name},
                                                {"i", index.isNil() ? Value(-1) : index},
                                                {"general", who.general()},
                                                {"deputy", who.deputyGeneral()}}));
      }
      media_.notifySkillInvoked(who, skill.name, animType.value_or(skill.anim_type),
                                        shownTos);
    }
  }

  // Independent of mute: a silent skill still points at its targets.
  if (!noIndicate && !tos.empty()) media_.doIndicate(who.id(), shownTos);

  // State and mark are kept under the skeleton's name, so skills of one skeleton share a single
  // switch.
  const std::string_view skelName = skel ? std::string_view(skel->name) : skill.name;
  // This tag records the state without writing a mark.
  if (skill.hasTag(SkillTag::Rhyme)) use.switch_state = who.getSwitchSkillState(skelName);
  // A switch skill records its state even when its cost keeps it.
  if (skill.hasTag(SkillTag::Switch) && !skill.is_delay_effect) {
    // Read before the mark is written, so the effect sees the side that was in force when the
    // skill was used.
    use.switch_state = who.getSwitchSkillState(skelName);
    if (!costField("no_switch").truthy()) {
      actions_.board().setPlayerMark(who, fmt::format("{}{}", MarkEnum::SwithSkillPreName, skelName),
                           Value(who.getSwitchSkillState(skelName, true)));
    }
  }

  if (costIsMap) {
    // Assigned in either case: a missing or non-text value clears any branch the use already
    // carried.
    const Value branch = costField("history_branch");
    use.history_branch =
        branch.isText() ? std::optional<std::string>(branch.asText()) : std::nullopt;
  } else if (const auto* usable = dynamic_cast<const UsableSkill*>(&skill);
             usable && usable->history_branch) {
    // The skill's own branch is either a fixed text or a function, which is asked with this very
    // use.
    if (const auto* text = std::get_if<std::string>(&*usable->history_branch)) {
      use.history_branch = *text;
    } else {
      use.history_branch = std::get<1>(*usable->history_branch)(skill, who, use, use.extra_data);
    }
  }

  who.addSkillUseHistory(skill.name);
  // A delayed effect, or a skill without a skeleton, is counted under its own name only and gets
  // no branch count.
  if (skill.is_delay_effect || !skel) return;
  const std::optional<std::string>& branch = use.history_branch;
  // A use of a sub-skill also counts for its skeleton: one use of "#x_a" from skeleton "x" adds
  // one to "#x_a" and one to "x", and a branch is booked under "x".
  if (skill.name != skel->name) {
    who.addSkillUseHistory(skel->name);
    if (branch) who.addSkillBranchUseHistory(skel->name, *branch);
  } else {
    // When the skill bears the skeleton's name, the second count goes to the first effect name, or
    // for a skill "x" without effect names to "#x_main_skill".
    if (!skel->effect_names.empty()) {
      who.addSkillUseHistory(skel->effect_names.front());
    } else {
      who.addSkillUseHistory(fmt::format("#{}_main_skill", skill.name));
    }
    if (branch) who.addSkillBranchUseHistory(skill.name, *branch);
  }
}

}  // namespace qd
