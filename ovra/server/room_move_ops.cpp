// The server room's card-move operations beyond the shared four: recast,
// distribute, equip, turning cards over from the draw pile and returning
// them, swaps between players and with a pile, private piles.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/util.h"
#include "framework/server/log_message.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/events/movecard.h"
#include "ovra/server/room_media.h"
#include "ovra/server/room_moves.h"

namespace qd {
namespace {

bool holds(std::span<const int> ids, int id) {
  // A linear search, fine for the short hand, equipment and pile lists it is given below.
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Widens the int ids to the 64-bit list that a log message's card field takes.
std::vector<int64_t> idsOf(std::span<const int> ids) { return {ids.begin(), ids.end()}; }

}  // namespace

// The discard, its footnote, sound and log come first and the draw last. The result is the drawn
// ids, not the recast ones. The move mark goes on the draw alone; the discard carries none.
std::vector<int> RoomMoves::recastCard(std::span<const int> idsIn, Player& player,
                                       std::string_view skillName, const Value& moveMark) {
  // A span owns nothing, so the ids are copied once and the footnote, log and draw count after the
  // move all use the same list.
  const std::vector<int> ids(idsIn.begin(), idsIn.end());
  (void)moveCards({CardsMoveInfo{.ids = ids,
                                 .from = &player,
                                 .toArea = CardArea::DiscardPile,
                                 .moveReason = ReasonRecast,
                                 .proposer = &player,
                                 .skillName = std::string(skillName)}});
  refs_.media.sendFootnote(ids, Value::map({{"type", "##RecastCard"}, {"from", player.id()}}));
  refs_.media.broadcastPlaySound("./audio/system/recast");
  // Only the exact name "recast" gets the plain log line; any other skill name selects
  // "#RecastBySkill". The name is passed as the argument in both cases.
  refs_.record.sendLog(LogMessage{.type = skillName == "recast" ? "#Recast" : "#RecastBySkill",
                                  .from = player.id(),
                                  .card = idsOf(ids),
                                  .arg = Value(skillName)});
  // The discard has been carried out by now, and a player found dead after it draws nothing: the
  // result is empty, though the cards stay recast and logged.
  if (player.dead()) return {};
  // The count is that of the ids passed in, whatever the move did with them: recasting 2 cards
  // asks for a draw of 2.
  return refs_.actions.drawCards(player, static_cast<int>(ids.size()),
                                 {.skillName = std::string(skillName), .moveMark = moveMark});
}

// Builds one batch for all receivers and runs it once at the end, so the gifts belong to a single
// move call. The returned ids are those put into the batch, collected before it runs; they do not
// tell whether a card arrived.
std::vector<int> RoomMoves::doYiji(const std::vector<std::pair<int64_t, std::vector<int>>>& list,
                                   Player* proposer, std::string_view skillName,
                                   const Value& moveMark) {
  std::vector<int> result;
  std::vector<CardsMoveInfo> moves;
  for (const auto& [receiverId, ids] : list) {
    Player* receiver = refs_.actions.queries().getPlayerById(receiverId);
    // An unknown receiver fails here while the batch is still being built, so no earlier receiver
    // in the list has got cards yet.
    QD_CHECK(receiver != nullptr);
    // Everything the moves of this receiver share; the copies below differ only in `from` and
    // `ids`.
    const CardsMoveInfo pattern{.to = receiver,
                                .toArea = CardArea::PlayerHand,
                                .moveReason = ReasonGive,
                                .proposer = proposer,
                                .skillName = std::string(skillName),
                                .moveMark = moveMark};
    // Owner groups in the order of their first cards, then the cards
    // without owner.
    std::vector<CardsMoveInfo> groups;
    CardsMoveInfo ownerless = pattern;
    for (int id : ids) {
      Player* owner = refs_.actions.queries().getCardOwner(id);
      // A card already in the receiver's hand would move nowhere, so it is left out of the batch
      // and of the result. A card among the receiver's equipment has the same owner but another
      // area, and so does move to the hand.
      if (owner == receiver && refs_.zones.cards().getCardArea(id) == CardArea::PlayerHand)
        continue;
      result.push_back(id);
      if (!owner) {
        ownerless.ids.push_back(id);
        continue;
      }
      // A move has a single `from`, so cards are grouped by owner. With ids 5 and 7 owned by A, 9
      // by B and 3 by nobody, the list 5, 9, 7, 3 becomes A {5, 7}, B {9} and an ownerless move
      // {3}.
      auto group = std::find_if(groups.begin(), groups.end(),
                                [owner](const CardsMoveInfo& m) { return m.from == owner; });
      if (group == groups.end()) {
        groups.push_back(pattern);
        groups.back().from = owner;
        // The push_back may have reallocated the vector and in any case invalidated the old end
        // iterator, so the new group's position is taken afresh.
        group = groups.end() - 1;
      }
      group->ids.push_back(id);
    }
    // `groups` lives for one receiver only: an owner whose cards go to two receivers appears in
    // two moves, each with its own `to`.
    for (CardsMoveInfo& g : groups) moves.push_back(std::move(g));
    if (!ownerless.ids.empty()) moves.push_back(std::move(ownerless));
  }
  // When every card was already in place there is no batch to run, and the empty result says so.
  if (!moves.empty()) (void)moveCards(std::move(moves));
  return result;
}

// Each given value ends as an equip move, a discard or nothing, and all the moves run as one batch
// after the loop. Only ids with an equip move are returned; refused cards and replaced equipment
// are left out.
std::vector<int> RoomMoves::moveCardIntoEquip(Player& target, const std::vector<Value>& cards,
                                              std::string_view skillName, bool convert,
                                              Player* proposer) {
  const Engine& e = rulesetEngine();
  std::vector<CardsMoveInfo> moves;
  std::vector<int> result;
  const std::string skill(skillName);
  for (const Value& given : cards) {
    int id = 0;
    const Card* card = nullptr;
    std::shared_ptr<Card> virtualCard;
    // A value may be a card id or a card object. `id` is the physical card that moves, `card` the
    // one whose subtype and rules are tested; for a virtual card these differ.
    if (given.isInt()) {
      id = static_cast<int>(given.asInt());
      card = e.getCardById(id);
    } else if (auto* c = given.isObject() ? dynamic_cast<Card*>(given.asObject()) : nullptr) {
      if (c->isVirtual()) {
        // A virtual card without subcards has no physical card that could be moved.
        if (c->subcards.empty()) continue;
        // Shares ownership of the virtual card, so it stays alive inside the move. The cast needs
        // no check, as the dynamic_cast above has already shown the object to be a Card.
        virtualCard = std::static_pointer_cast<Card>(given.objectHandle());
        // The first subcard stands for the virtual card in the move and in the result.
        id = c->subcards.front();
        card = c;
      } else {
        id = c->id;
        // A real card given as an object is looked up again by id, so it is treated exactly like a
        // plain id.
        card = e.getCardById(id);
      }
    }
    // Values that are neither an int nor a card object leave `card` null and are skipped without a
    // move.
    if (!card) continue;
    Player* from = refs_.actions.queries().getCardOwner(id);
    // A card the target may not equip is not left where it was: it goes from its owner, if any, to
    // the discard pile.
    if (!target.canMoveCardIntoEquip(*card, convert)) {
      moves.push_back(CardsMoveInfo{.ids = {id},
                                    .from = from,
                                    .toArea = CardArea::DiscardPile,
                                    .moveReason = ReasonPutIntoDiscardPile,
                                    .proposer = proposer,
                                    .skillName = skill});
      continue;
    }
    // Without a free slot of this subtype, one equipped card of the same subtype has to make room.
    if (!target.hasEmptyEquipSlot(card->sub_type)) {
      const std::vector<int> same = target.getEquipments(card->sub_type);
      int replaced = same.front();
      // A single candidate is replaced without asking. With several, the proposer chooses, or the
      // target when there is no proposer.
      if (same.size() > 1) {
        const auto slot = Util::convertSubtypeAndEquipSlot(static_cast<int>(card->sub_type));
        Value choices = Value::list();
        for (int s : same) choices.asList().push_back(Value(s));
        // The ask expects a list of [area name, ids] pairs, here with just one pair: candidates 12
        // and 15 give [[slot, [12, 15]]]. The slot name is empty if the subtype has no mapping.
        const Value cardData =
            Value::list({Value::list({Value(slot.value_or("")), std::move(choices)})});
        replaced = refs_.actions.asks().askToChooseCard(
            proposer ? *proposer : target, {.target = &target,
                                            .flag = Value::map({{"card_data", cardData}}),
                                            .skill_name = "replaceEquip",
                                            .prompt = "#replaceEquip"});
      }
      // Listed ahead of the equip move in the same batch, so the old card's departure comes before
      // the new card's arrival.
      moves.push_back(CardsMoveInfo{.ids = {replaced},
                                    .from = &target,
                                    .toArea = CardArea::DiscardPile,
                                    .moveReason = ReasonPutIntoDiscardPile,
                                    .proposer = proposer,
                                    .skillName = skill});
    }
    // `virtualEquip` stays null for a real card; for a virtual one it carries the card that the
    // moved subcard is equipped as.
    moves.push_back(CardsMoveInfo{.ids = {id},
                                  .from = from,
                                  .to = &target,
                                  .toArea = CardArea::PlayerEquip,
                                  .moveReason = ReasonPut,
                                  .proposer = proposer,
                                  .skillName = skill,
                                  .virtualEquip = virtualCard});
    result.push_back(id);
  }
  (void)moveCards(std::move(moves));
  return result;
}

namespace {

// Face down without visible players: the actor alone sees the cards.
std::vector<int64_t> faceDownViewers(const Player& player, bool faceUp,
                                     std::optional<std::vector<int64_t>> visiblePlayers) {
  // A given list wins even when it is empty, whichever way the cards face. Without one, face down
  // yields just the actor's id, and face up an empty list, since `moveVisible` already shows the
  // cards.
  if (visiblePlayers) return std::move(*visiblePlayers);
  if (!faceUp) return {player.id()};
  return {};
}

}  // namespace

// The cards wait in the processing area until returnCardsToDrawPile or another move takes them on.
// The move names no `from`, since these cards belong to no player.
void RoomMoves::turnOverCardsFromDrawPile(Player& player, std::span<const int> ids,
                                          std::string_view skillName, bool faceUp,
                                          std::optional<std::vector<int64_t>> visiblePlayers) {
  (void)moveCards({CardsMoveInfo{
      .ids = std::vector<int>(ids.begin(), ids.end()),
      .toArea = CardArea::Processing,
      .moveReason = ReasonJustMove,
      .proposer = &player,
      .skillName = std::string(skillName),
      .moveVisible = faceUp,
      .visiblePlayers = faceDownViewers(player, faceUp, std::move(visiblePlayers))}});
}

void RoomMoves::returnCardsToDrawPile(Player& player, std::span<const int> ids,
                                      std::string_view skillName, std::string_view place,
                                      bool faceUp,
                                      std::optional<std::vector<int64_t>> visiblePlayers) {
  // Only cards still in the processing area go back; one that was taken elsewhere since it was
  // turned over stays where it is.
  std::vector<int> back;
  for (int id : ids)
    if (refs_.zones.cards().getCardArea(id) == CardArea::Processing) back.push_back(id);
  if (back.empty()) return;
  // Any place other than "bottom" means the top. For the top, the ids 4, 8, 2 are reversed to 2,
  // 8, 4, so 4 goes in last and lies uppermost; for the bottom the given order is kept.
  const bool bottom = place == "bottom";
  // Cards go onto the top one by one, so the first given goes in last.
  if (!bottom) std::reverse(back.begin(), back.end());
  (void)moveCards({CardsMoveInfo{
      .ids = std::move(back),
      .toArea = CardArea::DrawPile,
      .moveReason = ReasonJustMove,
      .proposer = &player,
      .skillName = std::string(skillName),
      .moveVisible = faceUp,
      .drawPilePosition = bottom ? std::optional<int>(-1) : std::nullopt,
      .visiblePlayers = faceDownViewers(player, faceUp, std::move(visiblePlayers))}});
}

// Works in two batches: both sides' cards go to the processing area, then each side's cards go to
// the other side's player. What cannot be delivered stays in processing and is discarded at the
// end. A side's player may be null: its cards then have no `from`, and the other side's cards have
// no receiver.
void RoomMoves::swapCards(Player& player, std::pair<Player*, std::vector<int>> first,
                          std::pair<Player*, std::vector<int>> second, std::string_view skillName,
                          CardArea area) {
  const Engine& e = rulesetEngine();
  // Only a swap of hands is hidden; equipment and judge cards move face up.
  const bool faceUp = area != CardArea::PlayerHand;
  const std::string skill(skillName);
  struct Side {
    Player* giver;
    std::vector<int> ids;
    std::vector<std::shared_ptr<Card>> records;  // parallel to ids
  };
  Side sides[2] = {{first.first, std::move(first.second), {}},
                   {second.first, std::move(second.second), {}}};
  std::vector<int> all;
  std::vector<CardsMoveInfo> toProcessing;
  for (Side& side : sides) {
    // The virtual records are looked up through the giver, so this happens before the first batch
    // takes the cards away.
    for (int id : side.ids)
      side.records.push_back(side.giver ? virtualRecordOf(*side.giver, id) : nullptr);
    all.insert(all.end(), side.ids.begin(), side.ids.end());
    // An empty side adds no move here, but its player still receives the other side's cards.
    if (side.ids.empty()) continue;
    toProcessing.push_back(CardsMoveInfo{.ids = side.ids,
                                         .from = side.giver,
                                         .toArea = CardArea::Processing,
                                         .moveReason = ReasonExchange,
                                         .proposer = &player,
                                         .skillName = skill,
                                         .moveVisible = faceUp});
  }
  (void)moveCards(std::move(toProcessing));

  std::vector<CardsMoveInfo> toReceivers;
  for (size_t s = 0; s < 2; ++s) {
    const Side& side = sides[s];
    // With two sides, 1 - s is the other one: the cards of side 0 go to the player of side 1 and
    // the reverse.
    Player* receiver = sides[1 - s].giver;
    // No receiver, or one who died during the first batch: the cards stay in processing for the
    // clean-up below.
    if (!receiver || receiver->dead()) continue;
    const CardsMoveInfo pattern{.to = receiver,
                                .toArea = area,
                                .moveReason = ReasonExchange,
                                .proposer = &player,
                                .skillName = skill,
                                .moveVisible = faceUp,
                                .visiblePlayers = {receiver->id()}};
    CardsMoveInfo together = pattern;
    std::vector<CardsMoveInfo> alone;
    std::vector<std::pair<CardSubtype, size_t>> takenOfType;
    std::vector<std::string> namesTaken;
    for (size_t i = 0; i < side.ids.size(); ++i) {
      const int id = side.ids[i];
      // The first batch may have led to further moves, so a card that has left the processing area
      // is no longer this swap's to give.
      if (refs_.zones.cards().getCardArea(id) != CardArea::Processing) continue;
      // A card that was in play as a virtual card is tested by that card's subtype and name, not
      // by those of the physical card.
      const Card* card = side.records[i] ? side.records[i].get() : e.getCardById(id);
      if (!card) continue;
      bool take = true;
      if (area == CardArea::PlayerEquip) {
        // Counts the cards accepted so far per subtype, because they arrive together and must
        // share the receiver's slots. With one slot and two cards of a subtype, the first passes
        // (0 < 1) and the second does not (1 < 1), so it ends in the discard pile.
        auto count = std::find_if(takenOfType.begin(), takenOfType.end(),
                                  [card](const auto& c) { return c.first == card->sub_type; });
        if (count == takenOfType.end()) {
          takenOfType.emplace_back(card->sub_type, 0);
          count = takenOfType.end() - 1;
        }
        take = count->second < receiver->getAvailableEquipSlots(card->sub_type).size();
        if (take) ++count->second;
      } else if (area == CardArea::PlayerJudge) {
        // Two cards of one name in this batch cannot both enter the judge area unless the card is
        // stackable: the second stays behind. The receiver's prohibitions are tested for each card
        // as well.
        const bool firstOfName =
            std::find(namesTaken.begin(), namesTaken.end(), card->name) == namesTaken.end();
        take = !receiver->isProhibitedTarget(*card) && (card->stackable_delayed || firstOfName);
        if (take) namesTaken.push_back(card->name);
      }
      if (!take) continue;
      // `virtualEquip` holds one card per move, so each virtual card needs a move of its own,
      // while the plain cards share one.
      if (side.records[i]) {
        alone.push_back(pattern);
        alone.back().ids = {id};
        alone.back().virtualEquip = side.records[i];
      } else {
        together.ids.push_back(id);
      }
    }
    if (!together.ids.empty()) toReceivers.push_back(std::move(together));
    for (CardsMoveInfo& m : alone) toReceivers.push_back(std::move(m));
  }
  (void)moveCards(std::move(toReceivers));
  // Empty ids would clear the whole processing area, not only this swap's.
  if (!all.empty()) cleanProcessingArea(all, skillName);
}

void RoomMoves::swapAllCards(Player& player, Player& first, Player& second,
                             std::string_view skillName, std::string_view letter) {
  // Letters other than "e" and "j" fall back to the hand here and in `which` below; the two must
  // agree, or cards of one area would be sent to another.
  const CardArea area = letter == "e"   ? CardArea::PlayerEquip
                        : letter == "j" ? CardArea::PlayerJudge
                                        : CardArea::PlayerHand;
  const std::string_view which = letter == "e" || letter == "j" ? letter : "h";
  swapCards(player, {&first, first.getCardIds(which)}, {&second, second.getCardIds(which)},
            skillName, area);
}

// Three cases by `pile`: "Top" and "Bottom" are the ends of the draw pile, "discardPile" the
// discard pile, and any other name a private pile of the player. The first two pass the cards
// through the processing area; a private pile is filled and read directly.
void RoomMoves::swapCardsWithPile(Player& player, std::vector<int> givenAway,
                                  std::vector<int> taken, std::string_view skillName,
                                  std::string_view pile, bool visible, Player* proposer) {
  Player& actor = proposer ? *proposer : player;
  const std::string skill(skillName);
  // A snapshot taken before any move; the filters below use it to tell the player's own cards from
  // those of the pile.
  const std::vector<int> own = player.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip});
  const std::vector<int64_t> viewers{actor.id()};
  auto intoProcessing = [&](std::vector<int> ids) {
    refs_.actions.moveCardTo(ids, CardArea::Processing, nullptr,
                             {.reason = ReasonExchange,
                              .skillName = skill,
                              .visible = visible,
                              .proposer = &player,
                              .visiblePlayers = viewers});
  };
  auto inProcessing = [this](const std::vector<int>& ids) {
    std::vector<int> out;
    for (int id : ids)
      if (refs_.zones.cards().getCardArea(id) == CardArea::Processing) out.push_back(id);
    return out;
  };
  const CardsMoveInfo toHand{.to = &player,
                             .toArea = CardArea::PlayerHand,
                             .moveReason = ReasonExchange,
                             .proposer = &actor,
                             .skillName = skill,
                             .moveVisible = visible,
                             .visiblePlayers = viewers};
  // Names no proposer, skill or viewers, unlike the hand move above.
  const CardsMoveInfo toDiscard{.toArea = CardArea::DiscardPile,
                                .moveReason = ReasonPutIntoDiscardPile};

  if (pile == "Top" || pile == "Bottom") {
    // A card the player already holds cannot be taken from the pile as well.
    std::erase_if(taken, [&](int id) { return holds(own, id); });
    std::vector<int> both = givenAway;
    both.insert(both.end(), taken.begin(), taken.end());
    intoProcessing(both);
    // Only given cards still in the processing area are put onto the pile.
    std::vector<int> remain = inProcessing(givenAway);
    std::vector<CardsMoveInfo> moves;
    if (!remain.empty()) {
      // Onto the top one by one: reversed, so they lie in the given order.
      if (pile == "Top") std::reverse(remain.begin(), remain.end());
      // Position 1 is the top and -1 the bottom. For "Top" with 3, 6 given, 6 goes in first and 3
      // after it, so 3 lies above 6.
      moves.push_back(CardsMoveInfo{.ids = std::move(remain),
                                    .toArea = CardArea::DrawPile,
                                    .moveReason = ReasonExchange,
                                    .proposer = &actor,
                                    .skillName = skill,
                                    .moveVisible = visible,
                                    .drawPilePosition = pile == "Top" ? 1 : -1,
                                    .visiblePlayers = viewers});
    }
    // If the player died while the cards were in processing, the taken cards go to the discard
    // pile instead of a hand.
    CardsMoveInfo takenMove = player.dead() ? toDiscard : toHand;
    takenMove.ids = taken;
    moves.push_back(std::move(takenMove));
    (void)moveCards(std::move(moves));
    return;
  }
  if (pile == "discardPile") {
    // Both lists are cleaned against the snapshot: only own cards can be given, and only cards not
    // held can be taken.
    std::erase_if(givenAway, [&](int id) { return !holds(own, id); });
    std::erase_if(taken, [&](int id) { return holds(own, id); });
    std::vector<int> both = givenAway;
    both.insert(both.end(), taken.begin(), taken.end());
    intoProcessing(both);
    std::vector<int> remain = inProcessing(taken);
    std::vector<CardsMoveInfo> moves;
    // A living player takes what is still in processing. For a dead one those cards join the given
    // ones, so that a single move discards them all.
    if (!remain.empty() && !player.dead()) {
      moves.push_back(toHand);
      moves.back().ids = std::move(remain);
    } else if (player.dead()) {
      givenAway.insert(givenAway.end(), remain.begin(), remain.end());
    }
    moves.push_back(toDiscard);
    moves.back().ids = std::move(givenAway);
    (void)moveCards(std::move(moves));
    return;
  }
  // A private pile: ids that are not in the player's hand or equipment are dropped before anything
  // moves.
  std::erase_if(givenAway, [&](int id) { return !holds(own, id); });
  if (!givenAway.empty()) {
    addToPile(player, pile, givenAway,
              {.visible = visible, .skillName = skill, .proposer = &player});
    // The cards already put on the pile stay there; only the taking is called off.
    if (player.dead()) return;
  }
  std::vector<int> fromPile;
  // The pile is read after the addition and the cards are taken in pile order. With 7, 9 in the
  // pile and 9, 4 asked for, just 9 is taken: ids the pile lacks are ignored.
  for (int id : player.getPile(pile))
    if (holds(taken, id)) fromPile.push_back(id);
  if (fromPile.empty()) return;
  // The player who receives the cards is the viewer here, even when another player proposes the
  // swap.
  refs_.actions.moveCardTo(fromPile, CardArea::PlayerHand, &player,
                           {.reason = ReasonExchange,
                            .skillName = skill,
                            .visible = visible,
                            .proposer = &actor,
                            .visiblePlayers = {player.id()}});
}

void RoomMoves::addToPile(Player& player, std::string_view pileName, std::span<const int> ids,
                          const AddToPileOptions& options) {
  // A player can have several piles in the special area, so the move carries the pile's name to
  // say which one is meant.
  refs_.actions.moveCardTo(ids, CardArea::PlayerSpecial, &player,
                           {.reason = ReasonJustMove,
                            .skillName = options.skillName,
                            .specialName = std::string(pileName),
                            .visible = options.visible,
                            .proposer = options.proposer ? options.proposer : &player,
                            .visiblePlayers = options.visiblePlayers});
}

}  // namespace qd
