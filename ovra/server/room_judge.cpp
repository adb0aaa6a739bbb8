// Judgements: the judge executor's steps and retrials.
#include <algorithm>

#include "framework/server/game_logic.h"
#include "ovra/core/events/judge.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"

namespace qd {
namespace {

Value cardArg(const Card* card) { return Value::ref(const_cast<Card*>(card)); }

// Turns the judge card in the processing area into its filtered form and
// holds that form with the judgement.
void judgeFiltered(Room& room, JudgeData::Fields& f, int id) {
  f.card = room.filterCard(id, f.who, true);
  const auto it = room.filtered_cards.find(id);
  f.filtered = it != room.filtered_cards.end() && it->second.get() == f.card ? it->second : nullptr;
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

void Room::judge(const RecordRef<JudgeData>& data) {
  (void)runAction(*logic, executor::Judge(), data);
}

void Room::runJudge(JudgeData& data) {
  JudgeData::Fields& f = data.live();
  const Value record = Value::ref(&data);
  f.results = std::vector<std::string>{};
  trigger(StartJudge(), f.who, record);

  if (!f.card) {
    const std::vector<int> top = getNCards(1);
    // With "SkipNoCardDraw" an empty pile leaves nothing to turn over: the
    // judgement ends broken, with no result, before any log or move.
    if (top.empty()) {
      logic->breakEvent();
      return;
    }
    f.card = realCard(top.front());
  }
  const int64_t who = f.who ? f.who->id : 0;
  if (!f.reason.empty())
    sendLog({.type = "#StartJudgeReason", .from = who, .arg = Value(f.reason)});
  // Turned over before it is named: a card id never reaches the views
  // while its card still lies face down in the draw pile.
  moveCardTo(*f.card, CardArea::Processing, nullptr, {.reason = ReasonJudge});
  sendLog({.type = "#InitialJudge", .from = who, .arg = cardArg(f.card)});

  const Value footnote = Value::map({{"type", "##JudgeCard"}, {"arg", Value(f.reason)}});
  if (std::optional<int> id = f.card->getEffectiveId()) {
    sendFootnote({*id}, footnote);
    if (getCardArea(*id) == CardArea::Processing) judgeFiltered(*this, f, *id);
  }

  trigger(AskForRetrial(), f.who, record);
  trigger(FinishRetrial(), f.who, record);

  sendLog({.type = "#JudgeResult", .from = who, .arg = cardArg(f.card)});
  const std::optional<int> id = f.card->getEffectiveId();
  const bool inProcessing = id && getCardArea(*id) == CardArea::Processing;
  if (inProcessing) {
    sendFootnote({*id}, footnote);
    delay(300);
  }

  if (f.results->empty()) {
    for (const auto& [pattern, results] : f.pattern) {
      if (pattern == "else" || !f.card->matchPattern(pattern)) continue;
      for (const std::string& r : results)
        if (!contains(*f.results, r)) f.results->push_back(r);
    }
  }
  if (f.results->empty()) {
    for (const auto& [pattern, results] : f.pattern)
      if (pattern == "else") *f.results = results;
  }

  if (inProcessing) {
    if (contains(*f.results, "good")) {
      setCardEmotion(*id, "judgegood");
    } else if (contains(*f.results, "bad")) {
      setCardEmotion(*id, "judgebad");
    }
    delay(900);
  }

  if (trigger(FinishJudge(), f.who, record).broken) logic->breakEvent();
}

void Room::clearJudge(JudgeData& data, bool interrupted) {
  const JudgeData::Fields& f = data.outcome();
  const std::optional<int> id = f.card ? f.card->getEffectiveId() : std::nullopt;
  if (id && getCardArea(*id) == CardArea::Processing && (interrupted || !f.skipDrop))
    moveCardTo(std::vector<int>{*id}, CardArea::DiscardPile, nullptr, {.reason = ReasonJudge});
  if (interrupted) data.seal();
}

void Room::changeJudge(const RetrialParams& params) {
  if (!params.card || !params.data) return;
  JudgeData::Fields& f = params.data->live();
  const std::optional<int> newId = params.card->getEffectiveId();
  const std::optional<int> oldId = f.card ? f.card->getEffectiveId() : std::nullopt;
  if (newId && getCardArea(*newId) != CardArea::Processing) {
    moveCardTo(*params.card, CardArea::Processing, nullptr,
               {.reason = params.response ? ReasonResponse : ReasonJustMove,
                .skillName = params.skillName});
  }
  if (f.filtered.get() != params.card) f.filtered.reset();
  f.card = params.card;
  sendLog({.type = "#ChangedJudge",
           .from = params.player ? std::optional<int64_t>(params.player->id) : std::nullopt,
           .to = {f.who ? f.who->id : 0},
           .arg = Value(params.skillName),
           .arg2 = cardArg(params.card)});
  if (newId && getCardArea(*newId) == CardArea::Processing) judgeFiltered(*this, f, *newId);
  if (oldId && getCardArea(*oldId) == CardArea::Processing) {
    const std::vector<int> old{*oldId};
    if (params.exchange && params.player && params.player->isAlive()) {
      moveCardTo(old, CardArea::PlayerHand, params.player,
                 {.reason = ReasonJustMove, .skillName = params.skillName});
    } else {
      moveCardTo(old, CardArea::DiscardPile, nullptr,
                 {.reason = ReasonJudge, .skillName = params.skillName});
    }
  }
}

}  // namespace qd
