// The room actions written against the action interfaces alone: the
// card-move operations that the server room and the computer players'
// simulation share, and the forms that only reshape their arguments.
#include "ovra/core/room_actions.h"

#include <algorithm>

#include "framework/core/error.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/player.h"

namespace qd {
namespace {

// These four areas belong to a single player, so a move into one of them needs a target. The other
// areas are shared, and moveCardTo drops the target for them.
bool isPlayerArea(CardArea area) {
  return area == CardArea::PlayerHand || area == CardArea::PlayerEquip ||
         area == CardArea::PlayerJudge || area == CardArea::PlayerSpecial;
}

// The card's real cards, viewed in the card itself (nothing copied).
std::span<const int> idsOf(const Card& card) {
  // The returned span points into the card, either at its subcards or at its own id field, so the
  // card must outlive the span and keep its subcards unchanged meanwhile. A virtual card without
  // subcards gives an empty span.
  if (card.isVirtual()) return card.subcards;
  return {&card.id, 1};
}

}  // namespace

void RoomActions::moveCardTo(std::span<const int> ids, CardArea toArea, Player* target,
                             const MoveCardToOptions& options) {
  // Clearing the target for shared areas means a caller may pass one regardless of the area, and
  // it never reaches the move.
  if (isPlayerArea(toArea))
    QD_CHECK(target != nullptr);
  else
    target = nullptr;
  // Groups by current owner, in the order of their first cards.
  std::vector<CardsMoveInfo> batch;
  // Owners are looked up before anything moves, so the groups describe the state at the call. With
  // cards 1, 2, 4 of A, card 3 of B and card 5 without owner, the ids 1 2 3 4 5 give A {1, 2, 4},
  // B {3} and null {5}.
  for (size_t i = 0; i < ids.size(); ++i) {
    const int id = ids[i];
    Player* owner = queries().getCardOwner(id);
    auto group = std::find_if(batch.begin(), batch.end(),
                              [owner](const CardsMoveInfo& m) { return m.from == owner; });
    if (group == batch.end()) {
      batch.push_back(CardsMoveInfo{.from = owner,
                                    .to = target,
                                    .toArea = toArea,
                                    .moveReason = options.reason,
                                    .proposer = options.proposer,
                                    .skillName = options.skillName,
                                    .moveVisible = options.visible,
                                    .specialName = options.specialName,
                                    .moveMark = options.moveMark,
                                    .visiblePlayers = options.visiblePlayers});
      // The push_back may have reallocated the batch, so the iterator from find_if is taken anew.
      group = batch.end() - 1;
      // Room for the rest: mostly all the cards have one owner.
      group->ids.reserve(ids.size() - i);
    }
    group->ids.push_back(id);
  }
  (void)moves().moveCards(std::move(batch));
}

void AskActions::fillAG(Player& player, const Value& id_list, const Value& disable_ids) {
  // The array lives only for this call; the overload taking several players sees a span of one.
  Player* const one[] = {&player};
  fillAG(one, id_list, disable_ids);
}

void RoomActions::moveCardTo(const Card& card, CardArea toArea, Player* target,
                             const MoveCardToOptions& options) {
  moveCardTo(idsOf(card), toArea, target, options);
}

void RoomActions::obtainCard(Player& player, std::span<const int> ids,
                             const ObtainCardOptions& options) {
  // Without a proposer in the options the receiving player proposes the move.
  moveCardTo(ids, CardArea::PlayerHand, &player,
             {.reason = options.reason,
              .skillName = options.skillName,
              .visible = options.visible,
              .proposer = options.proposer ? options.proposer : &player,
              .moveMark = options.moveMark,
              .visiblePlayers = options.visiblePlayers});
}

std::vector<int> RoomActions::drawCards(Player& player, int num, const DrawCardsOptions& options) {
  if (num < 1) return {};
  auto data = makeRecord<DrawData>(DrawDataSpec{
      .who = &player, .num = num, .fromPlace = options.fromPlace, .skillName = options.skillName});
  // The hooks change the shared record in place, so count, place and drawer are read from it only
  // after the trigger. A count of 2 raised to 3 takes three ids.
  flow().trigger(BeforeDrawCard(), &player, recordValue(data));
  // A hook may have lowered the count to nothing; then the pile is left untouched.
  if (data->num <= 0) return {};
  Player* drawer = data->who ? data->who : &player;
  std::vector<int> ids = queries().getNCards(data->num, data->fromPlace);
  (void)moves().moveCards({CardsMoveInfo{.ids = ids,
                                         .to = drawer,
                                         .toArea = CardArea::PlayerHand,
                                         .moveReason = ReasonDraw,
                                         .proposer = drawer,
                                         .skillName = options.skillName,
                                         .moveMark = options.moveMark}});
  return ids;
}

void RoomActions::throwCard(std::span<const int> ids, Player* owner,
                            const ThrowCardOptions& options) {
  // Every card is checked before the one move is built, so a wrong owner among the last ids still
  // leaves the earlier cards where they are.
  for (int id : ids)
    if (queries().getCardOwner(id) != owner) throw Error("Attempt to throw card from false owner!");
  (void)moves().moveCards({CardsMoveInfo{.ids = std::vector<int>(ids.begin(), ids.end()),
                                         .from = owner,
                                         .toArea = CardArea::DiscardPile,
                                         .moveReason = ReasonDiscard,
                                         .proposer = options.thrower ? options.thrower : owner,
                                         .skillName = options.skillName}});
}

std::vector<int> MoveActions::cancelMove(CardsMoveBatch& batch, std::optional<std::vector<int>> ids,
                                         const CancelMoveTest& test) const {
  std::vector<int> cancelled;
  for (MoveCardsData& move : batch.moves) {
    // An absent id list lets every card through to the test, while a present but empty list
    // cancels nothing. The test should judge by info and the move's other fields, because erase_if
    // is shifting move.moveInfo while it runs. A move that loses all its cards stays in the batch.
    std::erase_if(move.moveInfo, [&](const MoveInfo& info) {
      if (ids && std::find(ids->begin(), ids->end(), info.cardId) == ids->end()) return false;
      if (test && !test(move, info)) return false;
      cancelled.push_back(info.cardId);
      return true;
    });
  }
  return cancelled;
}

RecordRef<SkillEffectData> UseActions::useSkill(Player& player, const Skill& skill,
                                                const std::function<bool()>& effect) {
  // This use data lives on the stack, so the record's pointer to it is cleared before the record
  // is handed out.
  SkillUseData data{.from = &player};
  RecordRef<SkillEffectData> record = useSkill(player, skill, effect, data);
  record->skill_data = nullptr;
  return record;
}

void BoardActions::handleAddLoseSkills(Player& player, std::string_view skill_names,
                                       const AddLoseSkillsOptions& options) {
  std::vector<std::string> names;
  size_t start = 0;
  // Empty pieces are skipped: "a||b|" gives a and b. The last piece sets bar to the size and start
  // to one past it, which ends the loop.
  while (start <= skill_names.size()) {
    size_t bar = skill_names.find('|', start);
    if (bar == std::string_view::npos) bar = skill_names.size();
    if (bar > start) names.emplace_back(skill_names.substr(start, bar - start));
    start = bar + 1;
  }
  if (!names.empty()) handleAddLoseSkills(player, std::span<const std::string>(names), options);
}

const AbstractRoom& RoomActions::state() const {
  QD_CHECK(parts_.state != nullptr);
  return *parts_.state;
}

}  // namespace qd
