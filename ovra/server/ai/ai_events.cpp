// The simulated events: hp changes, damage, hp loss, recovery, skill
// effects, card moves, card use, card effects and judgements. Each runs the
// steps of the real event on its real record, with its timing points going
// to the simulation and its changes only scored. The events live on the
// stack of the action that runs them.
#include <algorithm>
#include <array>

#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/usecard.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/ai/ai_game_logic.h"

namespace qd {
namespace {

// In this and the following events exec returns true when the event stops early and false when it
// reaches its last step. The actions at the end of the file negate that, so for their callers true
// means it went through.
class SimChangeHp final : public AIGameEvent {
 public:
  SimChangeHp(BenefitSimulation& logic, const RecordRef<HpChangedData>& data)
      : AIGameEvent(logic), d_(data) {}
  std::string_view name() const override { return "AIGameEvent.ChangeHp"; }
  bool exec() override {
    HpChangedData& d = *d_;
    Player& who = *d.who;
    // The strategies may change num or set prevented on the record, so the test below has to come
    // after this call.
    logic_.triggerOn(BeforeHpChanged(), &who, d_);
    // A change of 0 hp still counts when shield was lost, so that HpChanged fires for a hit the
    // shield took whole.
    if (d.prevented || (d.num == 0 && d.shield_lost == 0)) return true;
    // Only the upper end is capped: hp 3 of 4 with num 2 gives 4, while hp 1 with num -3 gives -2,
    // with no floor at 0.
    logic_.setPlayerProperty(who, "hp", Value(int64_t{std::min(who.hp() + d.num, who.maxHp())}));
    logic_.triggerOn(HpChanged(), &who, d_);
    return false;
  }

 private:
  // A reference to the caller's RecordRef, not a share of its own: the caller must keep it alive
  // while the event runs. The actions below do so by holding it in a local or a parameter.
  const RecordRef<HpChangedData>& d_;
};

class SimDamage final : public AIGameEvent {
 public:
  SimDamage(BenefitSimulation& logic, const RecordRef<DamageData>& data)
      : AIGameEvent(logic), d_(data) {}
  std::string_view name() const override { return "AIGameEvent.Damage"; }
  bool exec() override {
    DamageData& d = *d_;
    if (!d.to) return true;
    // Every chained player besides the target is listed, chained target or
    // not: a coarse estimate of what the chain passes on.
    if (!d.chain && d.chain_table.empty() &&
        rulesetEngine().canChain(DamageNatureId(int64_t{d.damageType})).value_or(false)) {
      // Reached only for damage that did not itself come through a chain, with no list given, and
      // of a nature the engine says can chain; an unknown nature counts as one that cannot. The
      // list is made before the stages below, so they can still change it.
      for (Player* p : logic_.getOtherPlayers(*d.to))
        if (p->chained()) d.chain_table.push_back(p);
    }
    // Virtual damage skips the stages that could change it and the hp change, but still fires the
    // three closing points and passes along the chain.
    if (!d.isVirtualDMG) {
      // The flag names the side asked: true asks the source, false the target. The source's points
      // come first, so the target answers the amount the source has settled.
      const std::array<std::pair<const TriggerEventClass*, bool>, 5> stages = {{
          {&PreDamage(), true},
          {&DamageCaused(), true},
          {&DetermineDamageCaused(), true},
          {&DamageInflicted(), false},
          {&DetermineDamageInflicted(), false},
      }};
      for (const auto& [stage, atSource] : stages) {
        logic_.triggerOn(*stage, atSource ? d.from : d.to, d_);
        // Tested after every stage, since each may prevent the damage or lower it. If
        // DamageInflicted brings 1 down to 0, DetermineDamageInflicted, the closing points and the
        // chain are all left out.
        if (d.prevented || d.damage < 1) return true;
      }
      (void)logic_.changeHp(*d.to, -d.damage, "damage", d.skillName, d_);
    }
    // The result of the hp change is dropped, so these points fire even when BeforeHpChanged
    // stopped it.
    logic_.triggerOn(Damage(), d.from, d_);
    logic_.triggerOn(Damaged(), d.to, d_);
    logic_.triggerOn(DamageFinished(), d.to, d_);
    // The amount passed on is the one the stages left: 1 raised to 2 gives each listed player 2.
    // Each gets a record of its own, run through the full damage event, and chain = true keeps
    // that event from listing chained players again.
    for (Player* p : d.chain_table) {
      auto chained = logic_.newRecord<DamageData>(DamageDataSpec{.from = d.from,
                                                                 .to = p,
                                                                 .damage = d.damage,
                                                                 .card = d.card,
                                                                 .chain = true,
                                                                 .damageType = d.damageType,
                                                                 .skillName = d.skillName});
      (void)logic_.damage(chained);
    }
    return false;
  }

 private:
  const RecordRef<DamageData>& d_;
};

class SimLoseHp final : public AIGameEvent {
 public:
  SimLoseHp(BenefitSimulation& logic, const RecordRef<HpLostData>& data)
      : AIGameEvent(logic), d_(data) {}
  std::string_view name() const override { return "AIGameEvent.LoseHp"; }
  bool exec() override {
    HpLostData& d = *d_;
    // A loss below 1 ends here before any strategy is asked.
    if (d.num < 1) return true;
    logic_.triggerOn(PreHpLost(), d.who, d_);
    // PreHpLost may have lowered num, so it is tested again. Setting prevented leaves the outcome
    // on the record for whoever holds it.
    if (d.num < 1) d.prevented = true;
    if (d.prevented) return true;
    // The empty argument is the damage record, as this change comes from a loss. Anything but
    // true, an empty result included, means the hp did not change, and HpLost must not fire.
    if (logic_.changeHp(*d.who, -d.num, "loseHp", d.skillName, {}, d_) != true) return true;
    logic_.triggerOn(HpLost(), d.who, d_);
    return false;
  }

 private:
  const RecordRef<HpLostData>& d_;
};

class SimRecover final : public AIGameEvent {
 public:
  SimRecover(BenefitSimulation& logic, const RecordRef<RecoverData>& data)
      : AIGameEvent(logic), d_(data) {}
  std::string_view name() const override { return "AIGameEvent.Recover"; }
  bool exec() override {
    RecoverData& d = *d_;
    if (!d.who) return true;
    logic_.triggerOn(PreHpRecover(), d.who, d_);
    // Marks a recovery that the strategies brought to 0 as prevented, so the record shows why it
    // ended.
    if (d.num == 0) d.prevented = true;
    if (d.prevented) return true;
    // Cut to the hp that is missing, after the strategies had their say: hp 3 of 4 with num 2
    // recovers 1. At full hp this gives 0 and the next line stops, without marking the record as
    // prevented.
    d.num = std::min(d.num, d.who->maxHp() - d.who->hp());
    if (d.num < 1) return true;
    if (logic_.changeHp(*d.who, d.num, "recover", d.skillName) != true) return true;
    logic_.triggerOn(HpRecover(), d.who, d_);
    return false;
  }

 private:
  const RecordRef<RecoverData>& d_;
};

class SimSkillEffect final : public AIGameEvent {
 public:
  SimSkillEffect(BenefitSimulation& logic, const RecordRef<SkillEffectData>& data)
      : AIGameEvent(logic), d_(data) {}
  std::string_view name() const override { return "AIGameEvent.SkillEffect"; }
  bool exec() override {
    SkillEffectData& d = *d_;
    logic_.triggerOn(SkillEffect(), d.who, d_);
    // The callback's answer goes to the record, not to the result of exec: AfterSkillEffect fires
    // even when it asks for a break, and useSkill hands the record back for the caller to read.
    // Without a callback trigger_break keeps its value.
    if (d.skill_cb) d.trigger_break = d.skill_cb();
    logic_.triggerOn(AfterSkillEffect(), d.who, d_);
    return false;
  }

 private:
  const RecordRef<SkillEffectData>& d_;
};

// The effect step of a card skill when no strategy watches the timing
// points: nothing can read a skill-effect record then, so the card-skill
// strategy's onEffect runs without one.
class SimUnwatchedCardSkillEffect final : public AIGameEvent {
 public:
  SimUnwatchedCardSkillEffect(BenefitSimulation& logic, const CardSkill& skill,
                              CardEffectData& effect)
      : AIGameEvent(logic), skill_(skill), effect_(effect) {}
  std::string_view name() const override { return "AIGameEvent.SkillEffect"; }
  bool exec() override {
    // The same call that the callback in handleCardEffect makes on the watched path; the two must
    // stay alike, or scores would depend on whether a strategy is watching.
    logic_.advisor().onEffect(logic_, skill_.name, effect_);
    return false;
  }

 private:
  const CardSkill& skill_;
  CardEffectData& effect_;
};

class SimMoveCards final : public AIGameEvent {
 public:
  SimMoveCards(BenefitSimulation& logic, const RecordRef<CardsMoveBatch>& data)
      : AIGameEvent(logic), d_(data) {}
  std::string_view name() const override { return "AIGameEvent.MoveCards"; }
  bool exec() override {
    // Fires before the loop, so the moves scored are the batch as the strategies left it. No
    // player is named, as one batch may concern several.
    logic_.triggerOn(BeforeCardsMove(), nullptr, d_);
    for (const MoveCardsData& move : d_->moves)
      for (const MoveInfo& info : move.moveInfo) logic_.applyMoveInfo(move, info);
    logic_.triggerOn(AfterCardsMove(), nullptr, d_);
    return false;
  }

 private:
  const RecordRef<CardsMoveBatch>& d_;
};

// The same when no strategy watches the moves' timing points: nothing can
// read the batch, so the caller's moves are scored as they are, in the same
// order, without building it.
class SimUnwatchedMoves final : public AIGameEvent {
 public:
  SimUnwatchedMoves(BenefitSimulation& logic, std::span<const CardsMoveInfo> moves)
      : AIGameEvent(logic), moves_(moves) {}
  std::string_view name() const override { return "AIGameEvent.MoveCards"; }
  bool exec() override {
    // A move without ids adds nothing here, which matches the watched path, where such moves are
    // left out of the batch.
    for (const CardsMoveInfo& move : moves_)
      for (int id : move.ids)
        logic_.applyMoveInfo(
            move, MoveInfo{.cardId = id, .fromArea = logic_.state().cards().getCardArea(id)});
    return false;
  }

 private:
  // Only a view: the moves belong to the parameter of moveCards, which outlives the event.
  std::span<const CardsMoveInfo> moves_;
};

class SimUseCard final : public AIGameEvent {
 public:
  SimUseCard(BenefitSimulation& logic, const RecordRef<CardUseRecord>& data)
      : AIGameEvent(logic), d_(data) {}
  std::string_view name() const override { return "AIGameEvent.UseCard"; }
  bool exec() override {
    CardUseData& use = *d_;
    if (!use.from || !use.card) return true;
    Player& from = *use.from;
    const Card& card = *use.card;
    const CardSkill* skill = card.getSkill(&from);
    // Targets are filled in only when the use names none. Each fixed target must pass the skill's
    // filter and not be prohibited, so the list may stay empty; the stages below are then skipped
    // unless the use aims at a card.
    if (use.tos.empty() && skill) {
      if (auto fixed = card.getFixedTargets(from, use.extra_data)) {
        for (Player* p : *fixed)
          if (p && skill->modTargetFilter(from, *p, {}, card, use.extra_data) &&
              !from.isProhibited(*p, card))
            use.addTarget(*p);
      }
    }
    // Comes after the fixed targets are in, so the strategy sees the final list, and before the
    // first timing point.
    if (skill) logic_.advisor().onUse(logic_, skill->name, use);
    logic_.triggerOn(PreCardUse(), use.from, d_);
    // Reads use.card anew instead of the reference above, so a card that a strategy put on the
    // record at PreCardUse is the one moved.
    logic_.moveCardTo(*use.card, CardArea::Processing, nullptr, {.reason = ReasonUse});
    const std::array<const TriggerEventClass*, 3> stages = {
        &AfterCardUseDeclared(), &AfterCardTargetDeclared(), &CardUsing()};
    for (const TriggerEventClass* stage : stages) {
      // Asked before every stage, since a strategy may have taken the last target away. It leaves
      // only the loop: CardUseFinished still fires and the cards still leave the processing area.
      if (!use.toCard && use.tos.empty()) break;
      logic_.triggerOn(*stage, use.from, d_);
      // The effect runs after the strategies of CardUsing, so their last changes to the targets
      // count.
      if (stage == &CardUsing()) logic_.doCardUseEffect(d_);
    }
    logic_.triggerOn(CardUseFinished(), use.from, d_);
    // Out of the processing area without players: worth nothing, so the
    // move is made only for the strategies that watch moves.
    if (logic_.movesWatched())
      (void)logic_.moveCards({CardsMoveInfo{.ids = logic_.getSubcardsByRule(*use.card),
                                            .toArea = CardArea::DiscardPile,
                                            .moveReason = ReasonUse}});
    return false;
  }

 private:
  const RecordRef<CardUseRecord>& d_;
};

class SimCardEffect final : public AIGameEvent {
 public:
  SimCardEffect(BenefitSimulation& logic, const RecordRef<CardEffectRecord>& data)
      : AIGameEvent(logic), d_(data) {}
  std::string_view name() const override { return "AIGameEvent.CardEffect"; }
  bool exec() override {
    CardEffectData& e = *d_;
    if (!e.card) return true;
    // A skill set on the record goes before the card's own. handleCardEffect picks by the same
    // rule, so the skill asked here is the one that takes effect.
    const CardSkill* skill = e.skill ? e.skill : e.card->getSkill(e.from);
    // The skill can end the effect itself, before any timing point fires.
    if (skill && skill->aboutToEffect(logic_, e)) return true;
    const std::array<const TriggerEventClass*, 3> stages = {&PreCardEffect(), &BeforeCardEffect(),
                                                            &CardEffecting()};
    // The check runs on both sides of the trigger: before it, for what the step before has
    // changed, and after it, so that handleCardEffect never runs on an effect the strategies have
    // just stopped.
    for (const TriggerEventClass* stage : stages) {
      if (stops()) return true;
      // PreCardEffect is asked of the user, the other two of the target.
      logic_.triggerOn(*stage, stage == &PreCardEffect() ? e.from : e.to, d_);
      if (stops()) return true;
      logic_.handleCardEffect(*stage, d_);
    }
    return false;
  }

 private:
  // The check around each timing: cancelled out and not restored, no
  // living target left, or nullified.
  bool stops() {
    CardEffectData& e = *d_;
    // The flag is read again after the trigger because a strategy may clear it there, and the
    // effect then goes on. The check is thus more than a test: each call that finds the flag set
    // fires the timing point.
    if (e.isCancellOut) {
      logic_.triggerOn(CardEffectCancelledOut(), e.from, d_);
      if (e.isCancellOut) return true;
    }
    // An effect aimed at a card needs no living player. Otherwise the current target must be alive
    // and so must someone in the target list; an empty list stops the effect as well.
    if (!e.toCard) {
      if (!e.to || !e.to->isAlive()) return true;
      const auto targets = e.targets();
      if (std::none_of(targets.begin(), targets.end(),
                       [](const Player* p) { return p && p->isAlive(); }))
        return true;
    }
    return e.isNullified();
  }

  const RecordRef<CardEffectRecord>& d_;
};

class SimJudge final : public AIGameEvent {
 public:
  SimJudge(BenefitSimulation& logic, const RecordRef<JudgeData>& data)
      : AIGameEvent(logic), d_(data) {}
  std::string_view name() const override { return "AIGameEvent.Judge"; }
  bool exec() override {
    JudgeData& d = *d_;
    Player* who = d.who();
    logic_.triggerOn(StartJudge(), who, d_);
    // The id used when the record brings no card and the draw pile is empty.
    int id = 1;
    if (const Card* given = d.card()) {
      id = given->id;
    } else {
      const std::vector<int>& pile = logic_.state().cards().draw_pile();
      // The top card is only looked at here; the pile is read through a const reference.
      if (!pile.empty()) id = pile.front();
      if (const Card* card = rulesetEngine().getCardById(id)) d.setCard(card);
    }
    // Fixed before the retrial points, so both moves below concern the card picked here, whatever
    // card the record holds later.
    const int ids[] = {id};
    logic_.moveCardTo(ids, CardArea::Processing, nullptr, {.reason = ReasonJudge});
    logic_.triggerOn(AskForRetrial(), who, d_);
    logic_.triggerOn(FinishRetrial(), who, d_);
    // A strategy that breaks FinishJudge ends the event before the discard, so the card is not
    // scored as going to the discard pile.
    if (logic_.triggerOn(FinishJudge(), who, d_).broken) return true;
    logic_.moveCardTo(ids, CardArea::DiscardPile, nullptr, {.reason = ReasonJudge});
    return false;
  }

 private:
  const RecordRef<JudgeData>& d_;
};

}  // namespace

// ---- the actions that run them ----

std::optional<bool> BenefitSimulation::changeHp(Player& player, int num, std::string_view reason,
                                                std::string_view skillName,
                                                RecordRef<DamageData> damage,
                                                RecordRef<HpLostData> hpLost) {
  // At most one of the two causes is given by the events above: damage passes its record first, hp
  // loss passes its own last, and recovery passes neither.
  auto data = newRecord<HpChangedData>(HpChangedDataSpec{.who = &player,
                                                         .num = num,
                                                         .reason = std::string(reason),
                                                         .skillName = std::string(skillName),
                                                         .damageEvent = std::move(damage),
                                                         .hpLostEvent = std::move(hpLost)});
  SimChangeHp event(*this, data);
  return !event.getBenefit();
}

std::optional<bool> BenefitSimulation::damage(const RecordRef<DamageData>& data) {
  if (!data) return false;
  SimDamage event(*this, data);
  return !event.getBenefit();
}

std::optional<bool> BenefitSimulation::loseHp(Player& player, int num, std::string_view skillName,
                                              Player* proposer) {
  // Without a proposer the player counts as the one who caused the loss.
  auto data = newRecord<HpLostData>(HpLostDataSpec{.who = &player,
                                                   .num = num,
                                                   .skillName = std::string(skillName),
                                                   .proposer = proposer ? proposer : &player});
  SimLoseHp event(*this, data);
  return !event.getBenefit();
}

std::optional<bool> BenefitSimulation::recover(const RecordRef<RecoverData>& data) {
  if (!data) return false;
  SimRecover event(*this, data);
  return !event.getBenefit();
}

RecordRef<SkillEffectData> BenefitSimulation::useSkill(Player& player, const Skill& skill,
                                                       const std::function<bool()>& effect,
                                                       SkillUseData& data) {
  // The record points at the caller's data and is handed back, so data must live for as long as
  // anyone reads skill_data from it.
  auto record = newRecord<SkillEffectData>(SkillEffectDataSpec{
      .who = &player, .skill = &skill, .skill_cb = effect, .skill_data = &data});
  SimSkillEffect event(*this, record);
  (void)event.getBenefit();
  return record;
}

std::optional<bool> BenefitSimulation::moveCards(std::vector<CardsMoveInfo> moves) {
  // Also true for an empty vector, so a call with no moves at all ends here too.
  if (std::all_of(moves.begin(), moves.end(),
                  [](const CardsMoveInfo& spec) { return spec.ids.empty(); }))
    return false;
  // The cheap path: no batch is built and the specs are scored directly.
  if (!movesWatched()) {
    SimUnwatchedMoves event(*this, moves);
    return !event.getBenefit();
  }
  auto batch = newRecord<CardsMoveBatch>(CardsMoveBatchSpec{});
  batch->moves.reserve(moves.size());
  for (CardsMoveInfo& spec : moves) {
    if (spec.ids.empty()) continue;
    // The caller's record becomes the move: its ids turn into moveInfo. The
    // simulation leaves the caller's virtual card and extra data out.
    const std::vector<int> ids = std::move(spec.ids);
    // The ids were taken out first, since this line empties spec as a whole.
    MoveCardsData move = std::move(spec);
    // A vector that was moved from is valid but need not be empty, so it is cleared explicitly.
    move.ids.clear();
    move.virtualEquip.reset();
    move.extra_data = Value();
    move.moveInfo.reserve(ids.size());
    for (int id : ids) {
      MoveInfo info{.cardId = id, .fromArea = state().cards().getCardArea(id)};
      // The name of a player's own pile is looked up only for a move that has a player it comes
      // from; otherwise fromSpecialName stays unset.
      if (move.from) {
        if (auto pile = state().cards().getPileNameOfId(*move.from, id))
          info.fromSpecialName = std::string(*pile);
      }
      move.moveInfo.push_back(std::move(info));
    }
    batch->moves.push_back(std::move(move));
  }
  SimMoveCards event(*this, batch);
  return !event.getBenefit();
}

std::vector<int> BenefitSimulation::recastCard(std::span<const int> ids, Player& player,
                                               std::string_view skillName, const Value&) {
  (void)moveCards({CardsMoveInfo{.ids = std::vector<int>(ids.begin(), ids.end()),
                                 .from = &player,
                                 .toArea = CardArea::DiscardPile,
                                 .moveReason = ReasonRecast,
                                 .proposer = &player,
                                 .skillName = std::string(skillName)}});
  // Draws one card for each recast id, after the discard is scored, so recasting 2 cards draws 2.
  // The draw does not depend on how the discard went.
  return drawCards(player, static_cast<int>(ids.size()),
                   DrawCardsOptions{.skillName = std::string(skillName)});
}

bool BenefitSimulation::useCard(const RecordRef<CardUseRecord>& use) {
  if (!use) return false;
  SimUseCard event(*this, use);
  return !event.getBenefit();
}

void BenefitSimulation::useCard(CardUseData& use) {
  // The event works on a copy, because strategies need a shared record; the result is written back
  // below, so the caller sees added targets and other changes.
  auto record = newRecord<CardUseRecord>(use);
  (void)useCard(record);
  // Nothing else holds the record when only this reference is left: its
  // fields can move back.
  if (record.use_count() == 1)
    use = std::move(static_cast<CardUseData&>(*record));
  else
    use = *record;
}

void BenefitSimulation::doCardEffect(const RecordRef<CardEffectRecord>& effect) {
  if (!effect) return;
  SimCardEffect event(*this, effect);
  (void)event.getBenefit();
}

void BenefitSimulation::handleCardEffect(const TriggerEventClass& event,
                                         const RecordRef<CardEffectRecord>& effect) {
  // The card effect event calls this after each of its stages, but only CardEffecting does
  // anything; the earlier two return here.
  if (&event != &CardEffecting() || !effect || !effect->card) return;
  const CardSkill* skill = effect->skill ? effect->skill : effect->card->getSkill(effect->from);
  if (!skill) return;
  if (!watchesTimingPoints()) {
    SimUnwatchedCardSkillEffect nested(*this, *skill, *effect);
    (void)nested.getBenefit();
    return;
  }
  // This and call below are locals that the record refers to, so its callback and skill_data hold
  // good only until this function returns.
  SkillUseData use{.from = effect->from};
  // One pointer captured, so the callback needs no heap of its own.
  struct Call {
    BenefitSimulation& logic;
    const CardSkill& skill;
    CardEffectData& effect;
  } call{*this, *skill, *effect};
  auto record = newRecord<SkillEffectData>(
      SkillEffectDataSpec{.who = effect->from,
                          .skill = skill,
                          .skill_cb =
                              [c = &call]() {
                                // Returning false leaves trigger_break false: a card's effect
                                // never asks for a break.
                                c->logic.advisor().onEffect(c->logic, c->skill.name, c->effect);
                                return false;
                              },
                          .skill_data = &use});
  SimSkillEffect nested(*this, record);
  (void)nested.getBenefit();
}

void BenefitSimulation::judge(const RecordRef<JudgeData>& data) {
  if (!data) return;
  SimJudge event(*this, data);
  (void)event.getBenefit();
}

}  // namespace qd
