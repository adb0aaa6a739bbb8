// The judgement executor's steps.
#include "ovra/server/events/judge.h"

#include <algorithm>

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/move_notifier.h"
#include "ovra/server/ruleset_parts.h"

namespace qd {
namespace {

// Turns a judge card over into the processing area, lets hooks act at the retrial points, and
// matches the card that then stands against the record's patterns to get the results. The triggers
// all receive the same live record, so main reads the card again after them. The clean-up step
// discards a card still in processing and seals the record after an interruption.
Value cardArg(const Card* card) { return Value::ref(const_cast<Card*>(card)); }

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

void holdFilteredJudgeCard(RoomActions& actions, const AbstractRoom& zones, JudgeData::Fields& f,
                           int id) {
  f.card = actions.queries().filterCard(id, f.who, true);
  const auto it = zones.filtered_cards.find(id);
  // The handle is kept only if the zone's entry is the very card now judged; otherwise it is
  // emptied, so no earlier filtered form lingers.
  f.filtered = it != zones.filtered_cards.end() && it->second.get() == f.card ? it->second : nullptr;
}

JudgeExecutor::JudgeExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass),
      zones_(rulesetPartsOf(logic).zones),
      actions_(rulesetPartsOf(logic).actions),
      sender_(rulesetPartsOf(logic).record) {}

Value JudgeExecutor::main() {
  JudgeData::Fields& f = record().live();
  const Value data = Value::ref(&record());
  // Emptied before the first trigger; results that a hook adds later make the pattern matching
  // below step aside.
  f.results = std::vector<std::string>{};
  actions_.flow().trigger(StartJudge(), f.who, data);

  if (!f.card) {
    const std::vector<int> top = actions_.queries().getNCards(1);
    // With "SkipNoCardDraw" an empty pile leaves nothing to turn over: the
    // judgement ends broken, with no result, before any log or move.
    if (top.empty()) {
      logic().breakEvent();
      return {};
    }
    f.card = zones_.cards().realCard(top.front());
  }
  const int64_t who = f.who ? f.who->id() : 0;
  if (!f.reason.empty())
    actions_.media().sendLog({.type = "#StartJudgeReason", .from = who, .arg = Value(f.reason)});
  // Turned over before it is named: a card id never reaches the views
  // while its card still lies face down in the draw pile.
  actions_.moveCardTo(*f.card, CardArea::Processing, nullptr, {.reason = ReasonJudge});
  actions_.media().sendLog({.type = "#InitialJudge", .from = who, .arg = cardArg(f.card)});

  const Value note = Value::map({{"type", "##JudgeCard"}, {"arg", Value(f.reason)}});
  if (std::optional<int> id = f.card->getEffectiveId()) {
    notifyCardFootnote(sender_, *id, note);
    if (zones_.cards().getCardArea(*id) == CardArea::Processing)
      holdFilteredJudgeCard(actions_, zones_, f, *id);
  }

  actions_.flow().trigger(AskForRetrial(), f.who, data);
  actions_.flow().trigger(FinishRetrial(), f.who, data);

  actions_.media().sendLog({.type = "#JudgeResult", .from = who, .arg = cardArg(f.card)});
  // Looked up again because the retrial points may have put another card in place or moved it.
  const std::optional<int> id = f.card->getEffectiveId();
  const bool inProcessing = id && zones_.cards().getCardArea(*id) == CardArea::Processing;
  if (inProcessing) {
    notifyCardFootnote(sender_, *id, note);
    actions_.media().delay(300);
  }

  if (f.results->empty()) {
    for (const auto& [pattern, results] : f.pattern) {
      // Every matching pattern adds its results without repeats: "good" from one and "good", "bad"
      // from another give "good", "bad".
      if (pattern == "else" || !f.card->matchPattern(pattern)) continue;
      for (const std::string& r : results)
        if (!contains(*f.results, r)) f.results->push_back(r);
    }
  }
  // The "else" entry counts only when neither a hook nor a matching pattern gave a result.
  if (f.results->empty()) {
    for (const auto& [pattern, results] : f.pattern)
      if (pattern == "else") *f.results = results;
  }

  if (inProcessing) {
    const auto emotion = [&](std::string_view name) {
      actions_.media().doAnimate(
          "Emotion", Value::map({{"player", *id}, {"emotion", name}, {"is_card", true}}));
    };
    // With both results present, "good" wins the animation.
    if (contains(*f.results, "good")) {
      emotion("judgegood");
    } else if (contains(*f.results, "bad")) {
      emotion("judgebad");
    }
    actions_.media().delay(900);
  }

  if (actions_.flow().trigger(FinishJudge(), f.who, data).broken) logic().breakEvent();
  return {};
}

void JudgeExecutor::clear() {
  JudgeData& data = record();
  const JudgeData::Fields& f = data.outcome();
  const std::optional<int> id = f.card ? f.card->getEffectiveId() : std::nullopt;
  // skipDrop leaves the card in processing only after a normal end; an interrupted judgement drops
  // it regardless.
  if (id && zones_.cards().getCardArea(*id) == CardArea::Processing &&
      (interrupted() || !f.skipDrop)) {
    const int ids[] = {*id};
    actions_.moveCardTo(ids, CardArea::DiscardPile, nullptr, {.reason = ReasonJudge});
  }
  // Sealed last, once the card and skipDrop have been read from the record.
  if (interrupted()) data.seal();
}

}  // namespace qd
