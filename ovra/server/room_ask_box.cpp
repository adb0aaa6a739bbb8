// The room's card box, from which players take face-up cards one after
// another, and the requests that choose two players and move one card
// between their boards. Boxes stack in the room tag "AGrecord" (newest last), each record
// [player ids, card ids, disabled ids or nil, {card id as text: taker id}];
// closing the newest box for its last player shows the older one again.
// Every reply is checked against what was offered; a refused one counts as
// no answer, so the random default applies.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/server/request.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/server/room.h"
#include "ovra/server/room_asker.h"

namespace qd {
namespace {

constexpr std::string_view kAgRecord = "AGrecord";
constexpr std::string_view kAskForAG = "AskForAG";
constexpr std::string_view kMoveInBoard = "AskForMoveCardInBoard";

// Positions in a box record.
enum AgField : size_t { AgPlayers = 0, AgCards = 1, AgDisabled = 2, AgTaken = 3 };

Value idValues(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(int64_t{id}));
  return out;
}

// The integers of a list value, in order; other elements are skipped.
std::vector<int> intsOf(const Value& list) {
  // A value that is no list gives an empty vector, so a box record whose disabled ids are nil
  // simply rules out no cards.
  std::vector<int> out;
  if (!list.isList()) return out;
  for (const Value& v : list.asList())
    if (v.isInt()) out.push_back(static_cast<int>(v.asInt()));
  return out;
}

// The id is taken as int64_t so that a client's number is compared at full width: 4294967301 does
// not match card 5, as it could if it were narrowed to int first.
bool holds(std::span<const int> ids, int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The card id of a taken-map key, written as text.
int takenId(const std::string& key) {
  // The inverse of std::to_string in takeAG. The result stays 0 when the text does not start with
  // a number.
  int id = 0;
  std::from_chars(key.data(), key.data() + key.size(), id);
  return id;
}

}  // namespace

// ---- the card box ----

namespace {

// The stack of shown boxes; the tag holds it (made when unset).
ValueList& agStack(ValueMap& tag) {
  // Creating the list on demand lets callers test it for empty or push to it without checking the
  // tag first. The reference points into the tag itself, so changes made through it are changes to
  // the stored stack.
  if (!tag.get(kAgRecord).isList()) tag.set(kAgRecord, Value::list());
  return tag.get(kAgRecord).asList();
}

}  // namespace

void RoomAsker::fillAG(std::span<Player* const> players, const Value& id_list,
                       const Value& disable_ids) {
  const std::vector<int> ids = Card::getIdList(id_list);
  ValueList& stack = agStack(record_.tag);
  // One player after another with the same cards: one box that collects them.
  const bool joins = players.size() == 1 && !stack.empty() && !ids.empty() &&
                     stack.back().at(AgCards).at(0) == Value(int64_t{ids.front()});
  // Calls for player 1 and then player 2, each alone and with cards {5, 8}, leave one record with
  // players [1, 2], so closeAG drops it only after both have closed. Two separate records would
  // make the second player's box hide the first one's takers. A call that names several players at
  // once starts a new record.
  if (joins) {
    stack.back().at(AgPlayers).asList().push_back(Value(players.front()->id()));
  } else {
    Value playerIds = Value::list();
    for (const Player* p : players) playerIds.asList().push_back(Value(p->id()));
    stack.push_back(Value::list({playerIds, idValues(ids), disable_ids, Value::map()}));
  }
  std::vector<ServerPlayerBase*> seats;
  for (const Player* p : players)
    if (ServerPlayerBase* seat = record_.toSeat(p)) seats.push_back(seat);
  // takeAG passes an empty seat list when it was given no notify list, so a player list that
  // resolves to no seats must send nothing here and not fall into that case.
  if (!seats.empty())
    record_.doBroadcastNotify("FillAG", Value::list({idValues(ids), disable_ids}), seats);
}

std::optional<int> RoomAsker::askToAG(Player& player, AskToAGParams& params) {
  const std::vector<int> ids = Card::getIdList(params.id_list);
  // The caller's params are rewritten too: whatever form id_list came in, it leaves as a plain
  // list of integer ids, which is also what the request sends.
  params.id_list = idValues(ids);
  const bool cancelable = params.cancelable.value_or(false);
  // A forced choice of one card is answered without a request and without a look at the box
  // record.
  if (ids.size() == 1 && !cancelable) return ids.front();

  // What the newest box rules out: its frozen and its taken cards.
  std::vector<int> closed;
  // The tag is read directly, not through agStack, so that asking while no box is shown does not
  // create the tag.
  if (const Value& stack = record_.tag.get(kAgRecord); stack.isList() && !stack.asList().empty()) {
    const Value& newest = stack.asList().back();
    closed = intsOf(newest.at(AgDisabled));
    const Value& taken = newest.at(AgTaken);
    if (taken.isMap())
      for (const auto& [key, taker] : taken.asMap())
        if (key.isText()) closed.push_back(takenId(key.asText()));
  }
  // With ids {3, 5, 7} and 5 taken, open is {3, 7} and the forced pick comes from those two. When
  // all three are closed, open is empty and the pick falls back to the full list, so there is
  // still something to draw from.
  std::vector<int> open;
  for (int id : ids)
    if (!holds(closed, id)) open.push_back(id);

  Value result;
  if (ServerPlayerBase* seat = record_.toSeat(&player)) {
    Request request(*seat, std::string(kAskForAG));
    request.focus_text = params.skill_name;
    // An unset cancelable is sent as nil, distinct from an explicit false, although the logic here
    // treats both as a forced choice.
    request.setData(
        *seat, Value::list({params.id_list, params.cancelable ? Value(*params.cancelable) : Value(),
                            params.skill_name}));
    // The lists are captured by copy, so a reply is judged against the box as it stood when the
    // question was put.
    request.setValidator(*seat, [ids, closed](const Value& reply) -> std::optional<std::string> {
      if (!reply.isInt()) return "the reply is not a card id";
      if (!holds(ids, reply.asInt()))
        return fmt::format("card {} is not in the box", reply.asInt());
      if (holds(closed, reply.asInt()))
        return fmt::format("card {} is disabled or taken", reply.asInt());
      return std::nullopt;
    });
    result = request.getResult(*seat);
  }
  if (result.isInt()) return static_cast<int>(result.asInt());
  // Reached when the player has no seat, gave no answer or had the reply refused. An empty result
  // tells the caller that nothing was picked.
  if (cancelable) return std::nullopt;
  // A card that is gone or frozen is never the forced pick while another
  // remains.
  return record_.tableRandomPick(open.empty() ? ids : open);
}

// Only announces and records the pick; moving the card is left to the caller. The notify list
// limits who gets the message, while the newest box records the taker either way.
void RoomAsker::takeAG(Player& taker, int id, std::optional<std::span<Player* const>> notify_list) {
  const Value payload = Value::list({taker.id(), int64_t{id}});
  if (!notify_list) {
    record_.doBroadcastNotify("TakeAG", payload, {});
  } else {
    std::vector<ServerPlayerBase*> seats;
    for (const Player* p : *notify_list)
      if (ServerPlayerBase* seat = record_.toSeat(p)) seats.push_back(seat);
    if (!seats.empty()) record_.doBroadcastNotify("TakeAG", payload, seats);
  }
  ValueList& stack = agStack(record_.tag);
  if (stack.empty()) return;
  Value& taken = stack.back().asList()[AgTaken];
  if (!taken.isMap()) taken = Value::map();
  // The key is the card id as decimal text, which askToAG and closeAG turn back into a number
  // through takenId.
  taken.asMap().set(std::to_string(id), Value(taker.id()));
}

// Sends a message only. The disabled ids in the box record stay as they are, so askToAG goes on
// judging replies by the record.
void RoomAsker::disableAG(Player* player) {
  if (!player)
    record_.doBroadcastNotify("DisableAG", Value(std::string()), {});
  else if (ServerPlayerBase* seat = record_.toSeat(player))
    seat->doNotify("DisableAG", Value(std::string()));
}

// Without a player the newest box is dropped at once, whoever is still listed. With one, only that
// player's entry goes: for players [1, 2], closing for 1 leaves [2] and returns early, and closing
// for 2 empties the list and removes the box.
void RoomAsker::closeAG(Player* player) {
  if (!player)
    record_.doBroadcastNotify("CloseAG", Value(std::string()), {});
  else if (ServerPlayerBase* seat = record_.toSeat(player))
    seat->doNotify("CloseAG", Value(std::string()));
  ValueList& stack = agStack(record_.tag);
  if (stack.empty()) return;
  if (player) {
    ValueList& ids = stack.back().at(AgPlayers).asList();
    auto it = std::find(ids.begin(), ids.end(), Value(player->id()));
    if (it != ids.end()) ids.erase(it);
    if (!ids.empty()) return;
  }
  stack.pop_back();
  if (stack.empty()) return;
  // The older box again, with what was taken from it, in the order taken.
  const Value& older = stack.back();
  // The record stores player ids, not pointers, so they are looked up afresh and those without a
  // seat are passed over.
  std::vector<ServerPlayerBase*> seats;
  for (int id : intsOf(older.at(AgPlayers)))
    if (ServerPlayerBase* seat = record_.findSeat(id)) seats.push_back(seat);
  if (seats.empty()) return;
  // FillAG goes out before the TakeAG messages, the same order in which the box was first shown
  // and then taken from.
  record_.doBroadcastNotify("FillAG", Value::list({older.at(AgCards), older.at(AgDisabled)}),
                            seats);
  const Value& taken = older.at(AgTaken);
  if (!taken.isMap()) return;
  for (const auto& [key, taker] : taken.asMap())
    if (key.isText())
      record_.doBroadcastNotify("TakeAG", Value::list({taker, int64_t{takenId(key.asText())}}),
                                seats);
}

// ---- one card between two boards ----

std::optional<MoveCardInBoardResult> RoomAsker::askToMoveCardInBoard(
    Player& player, const AskToMoveCardInBoardParams& params) {
  if (!params.target_one || !params.target_two)
    throw Error("askToMoveCardInBoard: both targets are required");
  if (params.flag && *params.flag != "e" && *params.flag != "j")
    throw Error(fmt::format("askToMoveCardInBoard: invalid flag \"{}\"", *params.flag));
  Player& one = *params.target_one;
  Player& two = *params.target_two;

  struct Offer {
    int id;
    int pos;
    CardSubtype subtype;
  };
  std::vector<Offer> offers;
  // The movable cards of one area of `from`, which sits at `pos`.
  auto collect = [&](Player& from, Player& to, PlayerCardArea area, int pos) {
    // An unset move_from lets cards go either way; a set one keeps only the cards lying with that
    // player.
    if (params.move_from && params.move_from != &from) return;
    for (int id : from.getCardIds(area)) {
      if (holds(params.exclude_ids, id) || !from.canMoveCardInBoardTo(to, id)) continue;
      // The virtual equip held under this id comes before the engine's card, so the sub-type used
      // for sorting is that of the card as it counts on this board. With neither found, the card
      // is still offered, as SubtypeNone.
      const Card* card = from.getVirtualEquip(id);
      if (!card) card = rulesetEngine().getCardById(id);
      offers.push_back({id, pos, card ? card->sub_type : CardSubtype::SubtypeNone});
    }
  };
  // An unset optional differs from every string, so without a flag both this block and the next
  // one run, while "e" runs only this one and "j" only the next.
  if (params.flag != "j") {
    collect(one, two, PlayerCardArea::Equip, 0);
    collect(two, one, PlayerCardArea::Equip, 1);
    // Equal sub-types keep target one's order, then target two's.
    std::stable_sort(offers.begin(), offers.end(),
                     [](const Offer& a, const Offer& b) { return a.subtype < b.subtype; });
  }
  // Judge cards are added after the sort, so they follow all equips and keep their own order.
  if (params.flag != "e") {
    collect(one, two, PlayerCardArea::Judge, 0);
    collect(two, one, PlayerCardArea::Judge, 1);
  }
  if (offers.empty()) return std::nullopt;

  // The two lists run in parallel: card 12 on target one's board and card 30 on target two's give
  // cards [12, 30] and positions [0, 1].
  Value cards = Value::list();
  Value positions = Value::list();
  for (const Offer& o : offers) {
    cards.asList().push_back(Value(int64_t{o.id}));
    positions.asList().push_back(Value(int64_t{o.pos}));
  }
  std::optional<Offer> chosen;
  if (ServerPlayerBase* seat = record_.toSeat(&player)) {
    Request request(*seat, std::string(kMoveInBoard));
    request.setData(*seat, Value::map({{"cards", cards},
                                       {"cardsPosition", positions},
                                       {"playerIds", Value::list({one.id(), two.id()})}}));
    request.setValidator(*seat, [offers](const Value& reply) -> std::optional<std::string> {
      const Value& id = reply.get("cardId");
      const Value& pos = reply.get("pos");
      if (!id.isInt() || !pos.isInt()) return "the reply is no {cardId, pos} of integers";
      for (const Offer& o : offers)
        if (o.id == id.asInt())
          return o.pos == pos.asInt()
                     ? std::nullopt
                     : std::optional<std::string>(fmt::format(
                           "card {} is offered at position {}, not {}", o.id, o.pos, pos.asInt()));
      return fmt::format("card {} is not offered", id.asInt());
    });
    const Value result = request.getResult(*seat);
    if (result.isMap() && result.get("cardId").isInt())
      for (const Offer& o : offers)
        if (o.id == result.get("cardId").asInt()) chosen = o;
  }
  // The offers are known not to be empty here, so a missing seat or answer still yields a card.
  // This choice cannot be declined.
  if (!chosen) chosen = record_.tableRandomPick(offers);

  Player& from = chosen->pos == 0 ? one : two;
  Player& to = chosen->pos == 0 ? two : one;
  const Player* owner = actions_.queries().getCardOwner(chosen->id);
  const Card* card = owner ? owner->getVirtualEquip(chosen->id) : nullptr;
  if (!card) card = rulesetEngine().getCardById(chosen->id);
  // With skip set nothing moves and the result only names the card and the two players.
  if (!params.skip && card)
    actions_.moveCardTo(
        *card, card->type == CardType::TypeEquip ? CardArea::PlayerEquip : CardArea::PlayerJudge,
        &to,
        {.reason = ReasonPut,
         .skillName = params.skill_name,
         .visible = true,
         .proposer = &player});
  return MoveCardInBoardResult{.card = card, .from = &from, .to = &to};
}

namespace {

Value playerIds(std::span<Player* const> players) {
  Value out = Value::list();
  for (const Player* p : players) out.asList().push_back(Value(p->id()));
  return out;
}

}  // namespace

// The flag may be "ej" or "je" here, but askToMoveCardInBoard throws on both; there, an unset flag
// stands for both areas.
std::vector<Player*> RoomAsker::askToChooseToMoveCardInBoard(
    Player& player, AskToChooseToMoveCardInBoardParams& params) {
  std::optional<std::string_view> flag;
  if (params.flag) {
    // The view points into params.flag, which must stay unchanged until the last firstPair call.
    flag = *params.flag;
    if (*flag != "e" && *flag != "j" && *flag != "ej" && *flag != "je")
      throw Error(
          fmt::format("askToChooseToMoveCardInBoard: flag \"{}\" is none of e, j, ej, je", *flag));
  }
  if (params.prompt.empty())
    params.prompt = fmt::format("#AskToChooseToMoveCardInBoard:::{}", params.skill_name);
  const PlayerList alive = actions_.queries().getAlivePlayers();
  if (!params.froms) params.froms.emplace(alive.begin(), alive.end());
  if (!params.tos) params.tos.emplace(alive.begin(), alive.end());
  // The fallback looks at every living player, whatever froms and tos say.
  auto firstPair = [&] { return room_.canMoveCardInBoard(flag, std::nullopt, params.exclude_ids); };
  // A forced choice with nothing to move returns empty without asking, whereas a cancelable one is
  // put to the player regardless.
  if (!params.cancelable && firstPair().empty()) return {};

  // The copy keeps the caller's extra_data free of the keys added below.
  Value extra = params.extra_data.isMap() ? params.extra_data.copy() : Value::map();
  if (flag) extra.asMap().set("flag", std::string(*flag));
  extra.asMap().set("skillName", params.skill_name);
  Value excluded = Value::list();
  for (int id : params.exclude_ids) excluded.asList().push_back(Value(int64_t{id}));
  extra.asMap().set("excludeIds", std::move(excluded));
  extra.asMap().set("froms", playerIds(*params.froms));
  extra.asMap().set("tos", playerIds(*params.tos));
  AskToUseActiveSkillParams ask{.skill_name = "choose_players_to_move_card_in_board",
                                .prompt = params.prompt,
                                .cancelable = params.cancelable,
                                .no_indicate = params.no_indicate,
                                .extra_data = std::move(extra)};
  const std::optional<ActiveSkillAnswer> answer = askToUseActiveSkill(player, ask);
  // Only an answer with exactly two targets counts. Anything else means no choice when cancelable;
  // otherwise the pair is looked up again, after the request.
  if (answer && answer->targets.size() == 2) return answer->targets;
  if (params.cancelable) return {};
  return firstPair();
}

}  // namespace qd
