// The room's requests that let a player arrange cards in rows: the plain
// arrangement, stargazing (cards back on top of or beneath the draw pile)
// and the exchange between piles. Every reply is checked at poll time
// against the offer: the same cards, each row within its bounds, and only
// movable cards out of the first row. A refused reply counts as no answer,
// so the default applies; a forged reply can thus neither bring a card into
// the draw pile that was not offered nor leave an offered one out.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/error.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/room_asker.h"

namespace qd {
namespace {

constexpr std::string_view kArrange = "AskForArrangeCards";
// More rows or cards than this in a reply are refused before any look.
constexpr size_t kMaxReplyRows = 64;
constexpr size_t kMaxReplyIds = 1000;

Value rowValue(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(int64_t{id}));
  return out;
}
Value rowsValue(const CardRows& rows) {
  Value out = Value::list();
  for (const auto& row : rows) out.asList().push_back(rowValue(row));
  return out;
}
Value intsValue(std::span<const int> ns) { return rowValue(ns); }
Value textsValue(std::span<const std::string> texts) {
  Value out = Value::list();
  for (const std::string& t : texts) out.asList().push_back(Value(t));
  return out;
}

// The ids of a row value; none when it is no list of integers.
std::optional<std::vector<int>> idRow(const Value& v) {
  if (!v.isList() || v.asList().size() > kMaxReplyIds) return std::nullopt;
  std::vector<int> out;
  for (const Value& e : v.asList()) {
    if (!e.isInt()) return std::nullopt;
    out.push_back(static_cast<int>(e.asInt()));
  }
  return out;
}

// The rows of a reply; none when it is no list of id lists.
std::optional<CardRows> replyRows(const Value& v) {
  if (!v.isList() || v.asList().size() > kMaxReplyRows) return std::nullopt;
  CardRows out;
  for (const Value& row : v.asList()) {
    std::optional<std::vector<int>> ids = idRow(row);
    if (!ids) return std::nullopt;
    out.push_back(std::move(*ids));
  }
  return out;
}

bool holds(std::span<const int> ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

int limitAt(const std::vector<int>& limits, size_t i, int otherwise) {
  return i < limits.size() ? limits[i] : otherwise;
}

// Why the reply is no arrangement of the offered rows; nullopt when it is.
std::optional<std::string> arrangementFault(const CardRows& offer, const CardRows& reply,
                                            const AskToArrangeCardsParams& params) {
  if (reply.size() > offer.size())
    return fmt::format("{} rows, not at most {}", reply.size(), offer.size());
  std::vector<int> offered, given;
  for (const auto& row : offer) offered.insert(offered.end(), row.begin(), row.end());
  for (const auto& row : reply) given.insert(given.end(), row.begin(), row.end());
  std::sort(offered.begin(), offered.end());
  std::sort(given.begin(), given.end());
  if (offered != given) return std::string("the cards are not those offered");
  const std::vector<int>& maxLimit = *params.max_limit;
  const std::vector<int>& minLimit = *params.min_limit;
  for (size_t i = 0; i < offer.size(); ++i) {
    const auto size = static_cast<int>(i < reply.size() ? reply[i].size() : 0);
    if (size > limitAt(maxLimit, i, size))
      return fmt::format("row {} holds {} cards, more than {}", i + 1, size, maxLimit[i]);
    if (size < limitAt(minLimit, i, 0))
      return fmt::format("row {} holds {} cards, fewer than {}", i + 1, size, minLimit[i]);
  }
  if (params.pattern != "." && !offer.empty()) {
    for (int id : offer[0]) {
      if (!reply.empty() && holds(reply[0], id)) continue;
      const Card* card = rulesetEngine().getCardById(id);
      if (!card || !card->matchPattern(params.pattern))
        return fmt::format("card {} may not leave the first row", id);
    }
  }
  if (!params.poxi_type.empty()) {
    const auto& methods = rulesetEngine().poxi_methods;
    auto it = methods.find(params.poxi_type);
    const std::vector<int> first = reply.empty() ? std::vector<int>{} : reply[0];
    if (it != methods.end() && it->second.feasible &&
        !it->second.feasible(first, rowsValue(offer), Value()))
      return fmt::format("the arrangement is not feasible for {}", params.poxi_type);
  }
  return std::nullopt;
}

// The default of an unanswered arrangement whose rows miss their minimums:
// all cards in row 1, each further row takes its minimum off row 1's end,
// then row 1's excess beyond its capacity goes to the further rows in
// order while they have room.
CardRows rebuildRows(const CardRows& rows, const std::vector<int>& minLimit,
                     const std::vector<int>& maxLimit) {
  std::vector<int> first;
  for (const auto& row : rows) first.insert(first.end(), row.begin(), row.end());
  if (minLimit.size() < 2) return {first};
  CardRows out(minLimit.size());
  for (size_t i = 1; i < minLimit.size(); ++i) {
    const auto take = std::min(first.size(), static_cast<size_t>(std::max(minLimit[i], 0)));
    out[i].assign(first.end() - static_cast<std::ptrdiff_t>(take), first.end());
    first.resize(first.size() - take);
  }
  const auto capacity = static_cast<size_t>(std::max(limitAt(maxLimit, 0, 0), 0));
  for (size_t i = 1; i < out.size() && first.size() > capacity; ++i) {
    while (first.size() > capacity && static_cast<int>(out[i].size()) < limitAt(maxLimit, i, 0)) {
      out[i].push_back(first[capacity]);
      first.erase(first.begin() + static_cast<std::ptrdiff_t>(capacity));
    }
  }
  out[0] = std::move(first);
  return out;
}

}  // namespace

CardRows RoomAsker::askToArrangeCards(Player& player, AskToArrangeCardsParams& params) {
  // Area names, and the rows out of the card map.
  CardRows rows;
  std::vector<std::string> texts;
  const Value& map = params.card_map;
  if (map.isList() && !map.asList().empty() && map.asList().front().isInt()) {
    rows.push_back(idRow(map).value_or(std::vector<int>{}));
  } else if (map.isList()) {
    for (const Value& e : map.asList()) {
      if (e.isText())
        texts.push_back(e.asText());
      else
        rows.push_back(idRow(e).value_or(std::vector<int>{}));
    }
  }
  if (!params.names) {
    if (!texts.empty())
      params.names = std::move(texts);
    else
      params.names = std::vector<std::string>{params.skill_name, "toObtain"};
  }
  if (rows.empty()) rows.emplace_back();
  if (!params.max_limit) {
    const auto first = static_cast<int>(rows[0].size());
    params.max_limit =
        std::vector<int>{first, rows.size() >= 2 ? static_cast<int>(rows[1].size()) : first};
  }
  if (!params.min_limit) params.min_limit = std::vector<int>{0, 0};
  while (rows.size() < params.min_limit->size()) rows.emplace_back();
  params.card_map = rowsValue(rows);

  const bool cancelable =
      (params.pattern != "." || !params.poxi_type.empty()) && !params.default_choice;
  const Value payload = Value::map({
      {"cards", params.card_map},
      {"names", textsValue(*params.names)},
      {"prompt", params.prompt},
      {"size", int64_t{params.box_size}},
      {"capacities", intsValue(*params.max_limit)},
      {"limits", intsValue(*params.min_limit)},
      {"is_free", params.free_arrange},
      {"pattern", params.pattern},
      {"poxi_type", params.poxi_type},
      {"cancelable", cancelable},
  });

  ServerPlayerBase* seat = record_.toSeat(&player);
  Value result;
  if (seat) {
    Request request(*seat, std::string(kArrange));
    request.focus_text = params.skill_name;
    request.setData(*seat, payload);
    request.setValidator(
        *seat, [offer = rows, checked = params](const Value& reply) -> std::optional<std::string> {
          std::optional<CardRows> got = replyRows(reply);
          if (!got) return "the reply is not a list of card-id rows";
          return arrangementFault(offer, *got, checked);
        });
    result = request.getResult(*seat);
  }
  if (std::optional<CardRows> got = replyRows(result); got && !got->empty()) return *got;

  if (params.default_choice) return *params.default_choice;
  const std::vector<int>& minLimit = *params.min_limit;
  bool filled = true;
  for (size_t i = 0; i < minLimit.size() && i < rows.size(); ++i)
    if (static_cast<int>(rows[i].size()) < minLimit[i]) filled = false;
  if (filled) return rows;
  return rebuildRows(rows, minLimit, *params.max_limit);
}

GuanxingResult RoomAsker::askToGuanxing(Player& player, AskToGuanxingParams& params) {
  const auto n = static_cast<int>(params.cards.size());
  if (!params.top_limit) params.top_limit = std::pair{0, n};
  if (!params.bottom_limit) params.bottom_limit = std::pair{0, n};
  const auto [topLeast, topMost] = *params.top_limit;
  const auto [bottomLeast, bottomMost] = *params.bottom_limit;
  if (topLeast < 0 || topMost < 0 || bottomLeast < 0 || bottomMost < 0)
    throw Error("limits error: The lower limit should be greater than 0");
  if (topLeast > topMost || bottomLeast > bottomMost)
    throw Error("limits error: The lower limit should be less than the upper limit");
  if (n < topLeast + bottomLeast || n > topMost + bottomMost)
    throw Error("limits Error: No enough space");
  if (params.area_names.empty()) throw Error("area_names error: Should have elements");

  if (!params.skip) {
    std::vector<int> inPile;
    for (int id : params.cards)
      if (cards_.cards().getCardArea(id) == CardArea::DrawPile) inPile.push_back(id);
    if (!inPile.empty())
      actions_.moveCardTo(inPile, CardArea::Processing, nullptr,
                          {.reason = ReasonPut,
                           .skillName = params.skill_name,
                           .visible = false,
                           .proposer = &player,
                           .visiblePlayers = {player.id()}});
  }

  // The rows: the top one when cards may go on top, the bottom one when
  // cards may go beneath.
  AskToArrangeCardsParams arrange{.prompt = params.prompt,
                                  .box_size = std::min(n, 7),
                                  .max_limit = std::vector<int>{},
                                  .min_limit = std::vector<int>{},
                                  .free_arrange = true,
                                  .skill_name = params.skill_name};
  arrange.names = std::vector<std::string>{};
  CardRows rows;
  const auto split = static_cast<size_t>(std::min(topMost, n));
  if (topMost > 0) {
    rows.emplace_back(params.cards.begin(),
                      params.cards.begin() + static_cast<std::ptrdiff_t>(split));
    arrange.names->push_back(params.area_names.front());
    arrange.max_limit->push_back(topMost);
    arrange.min_limit->push_back(topLeast);
  }
  if (bottomMost > 0) {
    rows.emplace_back(topMost > 0 ? params.cards.begin() + static_cast<std::ptrdiff_t>(split)
                                  : params.cards.begin(),
                      params.cards.end());
    arrange.names->push_back(params.area_names.size() > 1 ? params.area_names[1]
                                                          : params.area_names.back());
    arrange.max_limit->push_back(bottomMost);
    arrange.min_limit->push_back(bottomLeast);
  }
  arrange.card_map = rowsValue(rows);
  const auto defaultSplit =
      static_cast<std::ptrdiff_t>(std::max(0, std::min(topMost, n - bottomLeast)));
  // Without a top row the answer's only row is the bottom: all cards as given.
  if (topMost > 0)
    arrange.default_choice = CardRows{{params.cards.begin(), params.cards.begin() + defaultSplit},
                                      {params.cards.begin() + defaultSplit, params.cards.end()}};
  else
    arrange.default_choice = CardRows{params.cards};

  const CardRows answer = askToArrangeCards(player, arrange);
  GuanxingResult out;
  if (topMost == 0) {
    out.bottom = answer.empty() ? params.cards : answer[0];
  } else {
    if (!answer.empty()) out.top = answer[0];
    if (answer.size() > 1) out.bottom = answer[1];
  }

  if (!params.skip) {
    std::vector<CardsMoveInfo> moves;
    const auto moveOf = [&](int id, int position) {
      return CardsMoveInfo{.ids = {id},
                           .from = actions_.queries().getCardOwner(id),
                           .toArea = CardArea::DrawPile,
                           .moveReason = ReasonPut,
                           .proposer = &player,
                           .skillName = params.skill_name,
                           .moveVisible = false,
                           .drawPilePosition = position,
                           .visiblePlayers = {player.id()}};
    };
    // Each top card goes on top in reverse order, so the first ends on top.
    for (auto it = out.top.rbegin(); it != out.top.rend(); ++it) moves.push_back(moveOf(*it, 1));
    for (int id : out.bottom) moves.push_back(moveOf(id, -1));
    if (!moves.empty()) actions_.moves().moveCards(std::move(moves));
  }
  return out;
}

CardRows RoomAsker::askToExchange(Player& player, const AskToExchangeParams& params) {
  Value map = rowsValue(params.piles);
  for (const std::string& name : params.piles_name) map.asList().push_back(Value(name));
  AskToArrangeCardsParams arrange{.card_map = std::move(map),
                                  .prompt = params.prompt,
                                  .free_arrange = true,
                                  .skill_name = params.skill_name};
  return askToArrangeCards(player, arrange);
}

}  // namespace qd
