// The strategic answers of a seat's computer player: active skills, the
// play phase by strategy priority, card use by the friend rules, skill
// invocation, card and legacy choices.
#include <fmt/format.h>

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <charconv>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/debug_log.h"
#include "framework/core/skill.h"
#include "ovra/core/card.h"
#include "ovra/core/request_type/req_active_skill.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/ai/seat_ai.h"
#include "ovra/core/strategy/active.h"
#include "ovra/core/strategy/thin_kinds.h"
#include "ovra/server/ai/strategy_book.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

namespace {

// The player whose id the text is; none for an empty or foreign text.
Player* playerOfText(RoomActions& room, std::string_view text) {
  int64_t id = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, id);
  if (text.empty() || ec != std::errc() || ptr != end) return nullptr;
  return room.queries().getPlayerById(id);
}

// A skill reply names the skill its strategy was registered on, which is
// not always the skill the request is about: the strategy of a skill whose
// cost is paid, or one borrowed through a reuse marker. The reply is made
// the named skill's, or the request's check would refuse it.
void replyForSkill(Value& reply, const std::string& skill) {
  if (!reply.isMap()) return;
  Value card = reply.get("card");
  if (!card.isMap() || !card.get("skill").isText() || card.get("skill").asText() == skill) return;
  card = card.copy();
  card.asMap().set("skill", Value(skill));
  reply.asMap().set("card", std::move(card));
}

}  // namespace

SmartSeatAI::SmartSeatAI(ServerPlayer& seat)
    : TrustAI(seat), smart_(std::make_unique<DashboardAI>(*this)) {
  auto on = [this](std::string_view cmd, Value (SmartSeatAI::*answer)(const Value&)) {
    setHandler(cmd, [answer](AI& ai, const Value& data) {
      return (static_cast<SmartSeatAI&>(ai).*answer)(data);
    });
  };
  setHandler("AskForUseActiveSkill", [](AI& ai, const Value&) {
    return static_cast<SmartSeatAI&>(ai).answerActiveSkill();
  });
  setHandler("PlayCard",
             [](AI& ai, const Value&) { return static_cast<SmartSeatAI&>(ai).answerPlayCard(); });
  on("AskForUseCard", &SmartSeatAI::answerUseCard);
  on("AskForSkillInvoke", &SmartSeatAI::answerSkillInvoke);
  on("AskForCardChosen", &SmartSeatAI::answerCardChosen);
  on("AskForChoice", &SmartSeatAI::answerChoice);
}

void SmartSeatAI::useBook(StrategyBook& book) {
  smart_ = std::make_unique<DashboardAI>(*this, book);
}

void SmartSeatAI::beginAnswer() { smart_->mem = {}; }

Value SmartSeatAI::answerActiveSkill() {
  auto* h = dynamic_cast<ReqActiveSkill*>(handler());
  const std::string asked = h ? h->skillName() : payloadText(AI::data, 0);
  ActiveStrategy* strategy = nullptr;
  if (const Skill* current = currentSkill())
    strategy = smart_->findStrategyOfSkill<ActiveStrategy>(current->name);
  if (!strategy) strategy = smart_->findStrategyOfSkill<ActiveStrategy>(asked);
  if (!strategy) return Value("");
  StrategyReply reply = strategy->makeReply(*smart_);
  if (_debug)
    verboseText(1, fmt::format("{} by {}: value {}", command, strategy->skill_name, reply.value));
  // The current skill's strategy decides for the skill asked about (a
  // discard while its cost is paid, say) but names its own skill.
  replyForSkill(reply.reply, asked);
  return std::move(reply.reply);
}

Value SmartSeatAI::answerPlayCard() {
  struct Candidate {
    ActiveStrategy* strategy;
    std::string skill;  // the button to press; empty for a card skill
    double priority;
  };
  // Inline: a hand and a general's buttons give a few candidates.
  boost::container::small_vector<Candidate, 8> candidates;
  // The card skills met, each once; a hand holds a few kinds of card, so
  // they are found by a walk. The names are the skills' own, which outlive
  // the answer.
  boost::container::small_vector<std::string_view, 8> cardSkills;
  for (int id : getEnabledCards()) {
    const Card* card = lookAtCard(id, &player());
    if (!card || !card->skill) continue;
    const std::string_view name = card->skill->name;
    if (std::find(cardSkills.begin(), cardSkills.end(), name) != cardSkills.end()) continue;
    cardSkills.push_back(name);
    if (auto* s = smart_->findStrategyOfSkill<CardSkillStrategy>(card->skill->name))
      candidates.push_back({s, {}, 0});
  }
  for (const std::string& skill : getEnabledSkills())
    if (auto* s = smart_->findStrategyOfSkill<ActiveStrategy>(skill))
      candidates.push_back({s, skill, 0});
  for (Candidate& c : candidates) c.priority = c.strategy->usePriority(*smart_);

  // Each step takes the first remaining candidate of the highest priority;
  // the visit usually stops early, so the list is never sorted whole.
  StrategyReply best{Value(""), -1};
  boost::container::small_vector<bool, 8> visited(candidates.size(), false);
  for (size_t step = 0; step < candidates.size(); ++step) {
    size_t next = candidates.size();
    for (size_t i = 0; i < candidates.size(); ++i)
      if (!visited[i] &&
          (next == candidates.size() || candidates[i].priority > candidates[next].priority))
        next = i;
    visited[next] = true;
    const Candidate& c = candidates[next];
    if (!c.skill.empty()) selectSkill(c.skill, true);
    StrategyReply reply = c.strategy->makeReply(*smart_);
    if (!c.skill.empty()) replyForSkill(reply.reply, c.skill);
    if (_debug)
      verboseText(1, fmt::format("PlayCard: {} (priority {}) is worth {}", c.strategy->skill_name,
                                 c.priority, reply.value));
    if (reply.value > best.value) best = std::move(reply);
    unSelectAll();
    if (best.value >= 0) break;
  }
  if (best.reply.isNil()) return Value("");
  return best.reply;
}

Value SmartSeatAI::useForFriend(Player* target) {
  return target && smart_->isFriend(*target) ? useFirstCard() : Value("");
}

Value SmartSeatAI::answerUseCard(const Value& data) {
  const std::string pattern = payloadText(data, 1);
  const std::string prompt = payloadText(data, 2);
  if (pattern == "jink") return useFirstCard();
  if (pattern == "nullification") {
    const Value& extra = payloadItem(data, 4);
    Player* user = nullptr;
    Card* trick = nullptr;
    if (extra.isMap() && extra.get("effectFrom").isInt()) {
      user = room().queries().getPlayerById(extra.get("effectFrom").asInt());
      if (extra.get("effectCardId").isInt())
        trick = lookAtCard(static_cast<int>(extra.get("effectCardId").asInt()), user);
    }
    const bool withoutTo = prompt.starts_with("#AskForNullificationWithoutTo");
    Player* target = playerOfText(room(), promptField(prompt, withoutTo ? 2 : 3));
    if (user && target && trick) {
      const double benefit = smart_->getBenefitOfEvents([&](AIGameLogic& sim) {
        CardUseData use{.from = user,
                        .card = std::shared_ptr<Card>(std::shared_ptr<Card>(), trick)};
        use.tos.push_back(target);
        sim.uses().useCard(use);
      });
      return benefit < 0 ? useFirstCard() : Value("");
    }
    return useForFriend(target);
  }
  if (pattern.starts_with("peach")) {
    Player* saved = prompt.starts_with("#AskForPeachesSelf")
                        ? &player()
                        : playerOfText(room(), promptField(prompt, 2));
    return useForFriend(saved);
  }
  return Value("");
}

Value SmartSeatAI::answerSkillInvoke(const Value& data) {
  auto* strategy = smart_->findStrategyOfSkill<InvokeStrategy>(payloadText(data, 0));
  if (!strategy) return Value("");
  const Value reply = strategy->makeReply(*smart_).reply;
  return reply.isBool() && reply.asBool() ? Value("1") : Value("");
}

Value SmartSeatAI::answerCardChosen(const Value& data) {
  const std::string prompt = payloadText(data, 2);
  if (promptFieldCount(prompt) < 4) return Value("");
  auto* strategy = smart_->findStrategyOfSkill<ChooseCardStrategy>(promptField(prompt, 4));
  if (!strategy) return Value("");
  return strategy->makeReply(*smart_).reply;
}

Value SmartSeatAI::answerChoice(const Value& data) {
  const Value& choices = payloadItem(data, 0);
  const Value first = choices.isList() && !choices.asList().empty() ? choices.at(0) : Value("");
  auto* strategy = smart_->findStrategyOfSkill<ChoiceStrategy>(payloadText(data, 2));
  if (!strategy) return first;
  Value reply = strategy->makeReply(*smart_).reply;
  return reply.isNil() || (reply.isText() && reply.asText().empty()) ? first : reply;
}

}  // namespace qd
