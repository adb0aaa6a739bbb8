// Handing out cards: the giver picks cards and one receiver per step, each
// step replayed through the distribution skill's handler on the server; what
// is still owed once the steps end is handed out by force, and all the cards
// then move in one batch.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/room_asker.h"

namespace qd {
namespace {

// Serves both as the skill that carries the request and as the skill name when the caller gives
// none.
constexpr std::string_view kDistributionSkill = "distribution_select_skill";
constexpr std::string_view kDistributionMark = "@DistributionTo";
// It only has to exceed real needs, because the sum of allowances is later cut to the number of
// cards.
constexpr int64_t kNoLimit = 9999;

Value idValues(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(int64_t{id}));
  return out;
}

// The allowances keyed by player id as decimal text: a map of single_max
// is copied whole (its other keys too), then every receiver without an
// entry gets single_max when it is a number, else no limit.
Value allowancesOf(const Value& singleMax, std::span<Player* const> receivers) {
  Value out = Value::map();
  ValueMap& map = out.asMap();
  if (singleMax.isMap()) {
    // Integer keys become text so that allowanceOf finds them, and a value that is not an integer
    // becomes 0. With {7: 2} and receivers 7 and 9, player 7 may get two cards and 9 gets
    // kNoLimit.
    for (const auto& [key, value] : singleMax.asMap()) {
      const std::string text = key.isInt() ? std::to_string(key.asInt()) : key.asText();
      map.set(text, value.isInt() ? value : Value(int64_t{0}));
    }
  }
  const int64_t each = singleMax.isInt() ? singleMax.asInt() : kNoLimit;
  for (const Player* p : receivers) {
    const std::string key = std::to_string(p->id());
    if (!map.contains(key)) map.set(key, Value(each));
  }
  return out;
}

// A player without an entry reads as 0 and so may receive nothing.
int64_t allowanceOf(const Value& allowances, const Player& p) {
  return allowances.get(std::to_string(p.id())).intOr(0);
}

}  // namespace

// Params is changed along the way: the skill name, max_num and cancelable may differ after the
// call.
YijiPlan RoomAsker::askToYiji(Player& player, AskToYijiParams& params) {
  std::vector<Player*> ownList;
  if (params.targets.empty()) {
    const PlayerList alive = actions_.queries().getAlivePlayers();
    ownList.assign(alive.begin(), alive.end());
  }
  // This refers to one of the two lists, so given targets are sorted in place in params.
  std::vector<Player*>& receivers = params.targets.empty() ? ownList : params.targets;
  actions_.queries().sortByAction(receivers);
  Value targetIds = Value::list();
  for (const Player* p : receivers) targetIds.asList().push_back(Value(p->id()));

  const std::vector<int> cards =
      params.cards ? *params.cards
                   : player.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip});
  // The full list stays in cards for clearing the marks at the end, while this one shrinks with
  // each step.
  std::vector<int> remaining = cards;
  if (params.skill_name.empty()) params.skill_name = std::string(kDistributionSkill);
  if (!params.max_num) params.max_num = static_cast<int>(cards.size());

  YijiPlan result;
  result.reserve(receivers.size());
  // Every receiver gets an entry, in action order, even if it stays empty.
  for (const Player* p : receivers) result.emplace_back(p->id(), std::vector<int>{});
  // The player must be one of the receivers, since the entry found is dereferenced directly.
  auto listOf = [&](const Player& p) -> std::vector<int>& {
    return std::find_if(result.begin(), result.end(),
                        [&](const auto& e) { return e.first == p.id(); })
        ->second;
  };

  Value allowances = allowancesOf(params.single_max, receivers);
  int64_t sum = 0;
  // Negative allowances count as 0, so they cannot lower what the others may receive.
  for (const Player* p : receivers) sum += std::max<int64_t>(0, allowanceOf(allowances, *p));
  const auto cardCount = static_cast<int64_t>(cards.size());
  // With 5 cards, min_num 2, max_num 10 and three receivers allowed one card each, the sum is 3,
  // so minimum is 2 and maximum is 3.
  int64_t minimum = std::min<int64_t>({params.min_num, cardCount, sum});
  int64_t maximum = std::min<int64_t>({*params.max_num, cardCount, sum});

  const Engine& e = rulesetEngine();
  // A cancelable request asks at least once, even with a maximum of 0. After the first step only
  // the remaining maximum and cards keep the loop going.
  while (params.cancelable || (maximum > 0 && !remaining.empty())) {
    AskToUseActiveSkillParams ask{
        .skill_name = std::string(kDistributionSkill),
        .prompt = params.prompt.empty()
                      ? fmt::format("#AskForDistribution:::{}:{}", minimum, maximum)
                      : params.prompt,
        .cancelable = params.cancelable || minimum == 0,
        .no_indicate = true,
        .extra_data = Value::map({{"cards", idValues(remaining)},
                                  {"max_num", maximum},
                                  {"targets", targetIds},
                                  {"residued_list", allowances},
                                  {"expand_pile", params.expand_pile},
                                  {"visible_pile", params.visible_pile},
                                  {"skillName", params.skill_name}}),
        .skip = true,
    };
    const std::optional<ActiveSkillAnswer> answer = askToUseActiveSkill(player, ask);
    if (!answer || answer->targets.empty() || answer->cards.empty()) break;

    Player& to = *answer->targets.front();
    const General* general = e.getGeneral(to.general());
    // The card is labelled with the receiver's general, or with the seat when the general is
    // "anjiang" or unknown to the engine.
    const std::string shown = to.general() == "anjiang" || !general
                                  ? e.translate(fmt::format("seat#{}", to.seat()))
                                  : e.translate(to.general());
    std::vector<int>& given = listOf(to);
    int64_t count = 0;
    for (int id : answer->cards) {
      auto at = std::find(remaining.begin(), remaining.end(), id);
      // The replay let only remaining cards through.
      if (at == remaining.end()) continue;
      remaining.erase(at);
      given.push_back(id);
      ++count;
      if (Card* card = cards_.cards().realCard(id))
        actions_.board().setCardMark(*card, kDistributionMark, Value(shown));
    }
    // Giving one card with minimum 2 and maximum 3 leaves 1 and 2. The minimum stops at 0 when
    // more than the owed number is given.
    minimum = std::max<int64_t>(0, minimum - count);
    maximum -= count;
    allowances.asMap().set(std::to_string(to.id()), Value(allowanceOf(allowances, to) - count));
    // From the first step on the distribution counts as begun, so whatever minimum is left becomes
    // owed below.
    params.cancelable = false;
  }

  // The marks only show the choice while it is being made, so all cards lose them before the move,
  // given or not.
  for (int id : cards)
    if (Card* card = cards_.cards().realCard(id))
      actions_.board().setCardMark(*card, kDistributionMark, Value(0));

  // A declined first step leaves cancelable set: nothing is owed then.
  if (!params.cancelable) {
    for (Player* p : receivers) {
      if (minimum <= 0 || remaining.empty()) break;
      // With minimum 3, remaining cards 4, 5, 6, 7 and allowances 2 and 9, the first receiver gets
      // 5 and 4 and the second gets 6.
      const int64_t n = std::min<int64_t>(
          {allowanceOf(allowances, *p), minimum, static_cast<int64_t>(remaining.size())});
      std::vector<int>& given = listOf(*p);
      // Taken from the n-th remaining card down to the first.
      for (int64_t i = n - 1; i >= 0; --i) given.push_back(remaining[static_cast<size_t>(i)]);
      // An allowance can be below 0, and the clamp then keeps the erase range and the minimum
      // unchanged.
      remaining.erase(remaining.begin(), remaining.begin() + std::max<int64_t>(0, n));
      minimum -= std::max<int64_t>(0, n);
    }
  }

  // The plan goes over in a single call, even if all its lists are empty; with skip set the caller
  // moves the cards from the returned plan.
  if (!params.skip) actions_.moves().doYiji(result, &player, params.skill_name, params.moveMark);
  return result;
}

}  // namespace qd
