// "game_rule": the basic rules the dying and death executors leave open. It
// marks the game prepared, asks the savers of a dying player for peaches,
// kills an unsaved one, asks the game mode for winners at a death and buries
// the dead with the mode's reward and punishment. Every effect replaces the
// whole trigger step (no cost, no invocation, no use record) and acts for the
// point's target or, for a point without one, at every seat.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "ovra/core/extension.h"

namespace qd::standard::game_rule {

namespace {

constexpr std::string_view kSkipGameRule = "SkipGameRule";

bool forTargetOrAll(const Skill&, TriggerCall& call) {
  return call.target == nullptr || call.target == &call.player;
}

// Another content's one-shot switch: the next effect that starts uses it up
// and does nothing.
bool skipped(RoomActions& room) {
  if (!room.queries().getTag(kSkipGameRule).truthy()) return false;
  room.board().setTag(kSkipGameRule, false);
  return true;
}

bool prepared(const Skill&, TriggerCall& call) {
  if (skipped(call.room)) return false;
  call.room.board().setTag("FirstRound", true);
  call.room.board().setTag("RoundCount", 0);
  return false;
}

// Whether the saver may use a card of the name on the dying player. A kind
// the deck lacks has no card to be barred; its name stays in the pattern,
// which then matches nothing.
bool mayUseOn(const Player& saver, const Player& dying, const std::string& name) {
  const Engine& engine = rulesetEngine();
  if (!engine.hasCardKind(name)) return true;
  std::shared_ptr<Card> card = engine.cloneCard(name, std::nullopt, std::nullopt);
  if (!card) return true;
  card->setVSPattern(std::nullopt, &saver, ".");
  return !saver.prohibitUse(*card) && !saver.isProhibited(dying, *card);
}

// One card at a time while both live and the dying player is below 1 hp;
// the point's own break rule ends the pass once he is saved.
bool askForPeaches(const Skill&, TriggerCall& call) {
  if (skipped(call.room)) return false;
  Player& saver = call.player;
  Player* dying = call.data<DyingData>().who;
  if (!dying) return false;
  while (!saver.dead() && !dying->dead() && dying->hp() < 1) {
    std::vector<std::string> names{"peach"};
    if (&saver == dying) names.emplace_back("analeptic");
    const int missing = 1 - dying->hp();
    const std::string prompt = &saver == dying
                                   ? fmt::format("#AskForPeachesSelf:::{}", missing)
                                   : fmt::format("#AskForPeaches:{}::{}", dying->id(), missing);
    std::string pattern;
    for (const std::string& name : names) {
      if (!mayUseOn(saver, *dying, name)) continue;
      if (!pattern.empty()) pattern += ',';
      pattern += name;
    }
    if (pattern.empty()) return false;
    const Value target = Value::list({dying->id()});
    RecordRef<CardUseRecord> use = call.room.asks().askToUseCard(
        saver, {.skill_name = "peach",
                .pattern = pattern,
                .prompt = prompt,
                .cancelable = true,
                .extra_data = Value::map({{"analepticRecover", true},
                                          {"must_targets", target},
                                          {"fix_targets", target.copy()}})});
    if (!use) return false;
    use->removeAllTargets();
    use->addTarget(*dying);
    if (use->card && use->card->trueName == "analeptic") {
      if (!use->extra_data.isMap()) use->extra_data = Value::map();
      use->extra_data.asMap().set("analepticRecover", true);
    }
    call.room.uses().useCard(*use);
  }
  return false;
}

bool rescueDone(const Skill&, TriggerCall& call) {
  if (skipped(call.room)) return false;
  const DyingData& d = call.data<DyingData>();
  if (!d.who || d.who->hp() >= 1 || d.ignoreDeath) return false;
  call.room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{
      .who = d.who, .killer = d.damage ? d.damage->from : nullptr, .damage = d.damage}));
  return false;
}

// A resting victim comes back, so it decides nothing; that test comes before
// the skip switch.
bool gameOverJudge(const Skill&, TriggerCall& call) {
  const Player* victim = call.data<DeathData>().who;
  if (!victim || victim->rest() > 0) return false;
  if (skipped(call.room)) return false;
  const GameMode* mode = call.room.state().getGameMode();
  if (!mode) return false;
  Winners winners = mode->getWinner(call.room.state().roomBase(), *victim);
  if (!winners.none()) call.room.flow().gameOver(winners);
  return false;
}

bool buryVictim(const Skill&, TriggerCall& call) {
  if (skipped(call.room)) return false;
  const DeathData& d = call.data<DeathData>();
  if (!d.who) return false;
  call.room.hp().bury(*d.who);
  if (call.room.queries().getTag("SkipNormalDeathProcess").truthy() || d.who->rest() > 0)
    return false;
  if (d.extra_data.isMap() && d.extra_data.get("skip_reward_punish").truthy()) return false;
  if (const GameMode* mode = call.room.state().getGameMode())
    mode->deathRewardAndPunish(call.room.moves(), *d.who, d.killer);
  return false;
}

TriggerSpec ruleEffect(TriggerHookFn action) {
  return TriggerSpec{
      .can_trigger = &forTargetOrAll, .on_trigger = std::move(action), .priority = 0};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "game_rule"});
  skel->addEffect(GamePrepared(), ruleEffect(&prepared));
  skel->addEffect(AskForPeaches(), ruleEffect(&askForPeaches));
  skel->addEffect(AskForPeachesDone(), ruleEffect(&rescueDone));
  skel->addEffect(GameOverJudge(), ruleEffect(&gameOverJudge));
  skel->addEffect(BuryVictim(), ruleEffect(&buryVictim));
  return skel;
}

}  // namespace qd::standard::game_rule
