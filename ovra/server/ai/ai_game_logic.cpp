// The benefit simulation's reads of the live room, its timing points and
// the two scores every simulated event adds up: property changes and card
// moves.
#include "ovra/server/ai/ai_game_logic.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>

#include "framework/core/game_mode.h"
#include "framework/lib/rand.h"
#include "framework/server/game_logic.h"
#include "framework/server/simulation_depth.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/actions/parts_of.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"

namespace qd {

namespace {

// Answers a simulated event's questions from the live room and turns its effects into one running
// number, benefit_, instead of changing any player. Reads are passed on to the live queries, while
// property changes and card moves are priced and added through sided, which turns the sign for an
// enemy of self_. Since the players stay as they are, each price is measured against the live
// state, not against earlier steps of the same simulation. Timing points ask only skills for which
// the advisor has advice, and AIGameEvent::getBenefit keeps events that start one another from
// nesting without end.
const GameMode* modeOf(const Player& player) {
  const AbstractRoom* room = player.room();
  return room ? room->getGameMode() : nullptr;
}

}  // namespace

bool BenefitAdvisor::isEnemy(const GameMode* mode, const Player& self, const Player& other) {
  if (mode) return !mode->friendEnemyJudge(self, other);
  // Built once, on the first call without a mode, and then shared by later ones.
  static const GameMode kTwoCamps("", 1, 1);
  return !GameMode::defaultFriendEnemyJudge(kTwoCamps, self, other);
}

bool BenefitAdvisor::isEnemy(const Player& self, const Player& other) {
  return isEnemy(modeOf(self), self, other);
}

void BenefitAdvisor::onUse(BenefitSimulation&, std::string_view, CardUseData&) {}
void BenefitAdvisor::onEffect(BenefitSimulation&, std::string_view, CardEffectData&) {}
const TriggerSkillAdvice* BenefitAdvisor::triggerAdvice(std::string_view) const { return nullptr; }

BenefitSimulation::BenefitSimulation(RoomActions& live, const GameLogic* liveLogic, Player& self,
                                     BenefitAdvisor& advisor, double benefit)
    : AIGameLogic(partsOf(&live.state(), *this)),
      live_(live),
      liveLogic_(liveLogic),
      pool_(liveLogic ? &liveLogic->recordPool() : nullptr),
      self_(self),
      advisor_(advisor),
      benefit_(benefit) {
  // Balanced by simulationEnds in the destructor. DashboardAI counts the two calls to know how
  // long it may remember strategies, so neither may be dropped alone.
  advisor_.simulationStarts();
}

// A friend going from 3 hp to 2 scores -200; the same loss on an enemy scores +200.
double BenefitSimulation::sided(const Player& who, double value) const {
  return BenefitAdvisor::isEnemy(gameMode(), self_, who) ? -value : value;
}

const GameMode* BenefitSimulation::gameMode() const {
  // This tests whether the optional is filled, not whether the mode is null. A room without a mode
  // leaves a stored null, which counts as an answer and is not looked up again.
  if (!mode_) mode_ = modeOf(self_);
  return *mode_;
}

// ---- reads of the live room ----

Player* BenefitSimulation::getCardOwner(int cardId) const {
  return live_.queries().getCardOwner(cardId);
}
Player* BenefitSimulation::getPlayerById(int64_t id) const {
  return live_.queries().getPlayerById(id);
}

std::vector<int> BenefitSimulation::getSubcardsByRule(const Card& card,
                                                      std::span<const CardArea>) const {
  // A virtual card stands for its subcards, so one made of none gives an empty list; a real card
  // stands for itself.
  if (card.isVirtual()) return card.subcards;
  return {card.id};
}

std::vector<int> BenefitSimulation::getNCards(int num, std::string_view) {
  // A negative count must become 0 before the cast, which would otherwise turn it into a huge
  // size. The parentheses matter too: they ask for that many copies of 1, where braces would list
  // two elements.
  return std::vector<int>(static_cast<size_t>(std::max(num, 0)), 1);
}

void BenefitSimulation::sortByAction(std::vector<Player*>& players, const Player* player) const {
  live_.queries().sortByAction(players, player);
}
PlayerList BenefitSimulation::getAlivePlayers(bool sortBySeat) const {
  return live_.queries().getAlivePlayers(sortBySeat);
}
PlayerList BenefitSimulation::getOtherPlayers(const Player& player, bool sortBySeat,
                                              bool includeDead) const {
  return live_.queries().getOtherPlayers(player, sortBySeat, includeDead);
}
Player* BenefitSimulation::getLord() const { return live_.queries().getLord(); }
std::vector<const Card*> BenefitSimulation::getEquipCards(const Player& player) const {
  return live_.queries().getEquipCards(player);
}
bool BenefitSimulation::hasRoomSkill(std::string_view skillName) const {
  return live_.queries().hasRoomSkill(skillName);
}

const Card* BenefitSimulation::filterCard(int id, const Player*, bool) {
  return rulesetEngine().getCardById(id);
}

// Null entries are dropped along with the dead, so callers may use the result without checking.
std::vector<Player*> BenefitSimulation::deadPlayerFilter(std::span<Player* const> players) const {
  std::vector<Player*> alive;
  for (Player* p : players)
    if (p && p->isAlive()) alive.push_back(p);
  return alive;
}

// ---- timing points ----

bool BenefitSimulation::advised(const TriggerEventClass& event) const {
  // Has to come first: it also covers a null liveLogic_, which the loop dereferences.
  if (!watchesTimingPoints()) return false;
  for (const TriggerSkill* skill : liveLogic_->skill_table(event))
    if (skill && advisor_.triggerAdvice(skill->name)) return true;
  return false;
}

bool BenefitSimulation::movesWatched() const {
  return advised(BeforeCardsMove()) || advised(AfterCardsMove());
}

// The target is handed to each piece of advice unchanged while the seat varies. A true answer
// gives a result marked broken; every other way out gives a default result.
TriggerResult BenefitSimulation::trigger(const TriggerEventClass& event, Player* target, Value data,
                                         TriggerOptions) {
  if (!watchesTimingPoints()) return {};
  const std::span<const TriggerSkill* const> skills = liveLogic_->skill_table(event);
  if (skills.empty()) return {};
  // The advice of each skill is looked up once, not once a seat; most
  // skills have none, and then no seat needs a visit.
  boost::container::small_vector<const TriggerSkillAdvice*, 16> advices;
  for (const TriggerSkill* skill : skills)
    if (const TriggerSkillAdvice* advice = skill ? advisor_.triggerAdvice(skill->name) : nullptr)
      advices.push_back(advice);
  if (advices.empty()) return {};
  // The cast gives null when there is no current player or it is not a Player; the walk then
  // starts at the first seat.
  Player* start = dynamic_cast<Player*>(state().getCurrent());
  if (!start && !state().cardPlayers().empty()) start = state().cardPlayers().front();
  Player* seat = start;
  // Goes once round the table by next() and stops on returning to the start or when a seat has no
  // successor. It relies on the chain leading back to the start or ending. No seat is tested for
  // being alive here, so advice that cares must check that itself.
  while (seat) {
    for (const TriggerSkillAdvice* advice : advices)
      if (advice->getCorrect(*this, event, target, *seat, data))
        return TriggerResult{.broken = true};
    seat = seat->next() ? state().asPlayer(seat->next()) : nullptr;
    if (seat == start) break;
  }
  return {};
}

// ---- the two scores ----

void BenefitSimulation::setPlayerProperty(const Player& player, std::string_view key,
                                          const Value& value) {
  // The value is the new state, not the difference: hp set to 2 on a player with 4 gives (2 - 4) *
  // 200 = -400. A key not named below leaves the change at 0.
  double change = 0;
  if (key == "hp") {
    change = static_cast<double>(value.asInt() - player.hp()) * 200;
  } else if (key == "shield") {
    change = static_cast<double>(value.asInt() - player.shield()) * 150;
  } else if (key == "chained") {
    change = value.truthy() ? -80 : 80;
  } else if (key == "faceup") {
    // Only a real turn counts; setting the side that already shows scores nothing.
    const bool up = value.truthy();
    if (up && !player.faceup()) change = 330;
    if (!up && player.faceup()) change = -330;
  }
  benefit_ += sided(player, change);
}

void BenefitSimulation::applyMoveInfo(const MoveCardsData& move, const MoveInfo& info) {
  // Used when the card does not come from a hand or equip area. Those cases replace it with the
  // owner's keep value, and the receiving side below then reuses that figure. With a keep value of
  // 4 the worth is 100, so a card taken from an enemy's hand into one's own scores 90 + 90 = 180,
  // while passing it between friends' hands scores -90 + 90 = 0.
  double worth = 100;
  if (move.from) {
    double part = 0;
    switch (info.fromArea) {
      case CardArea::PlayerHand:
        worth = 25 * advisor_.keepValue(*move.from, info.cardId);
        // A card in hand counts 10 below its worth and an equipped one 10 above, so moving a card
        // from one's own hand to one's own equip area, other than by use, gains 20.
        part = -(worth - 10);
        break;
      case CardArea::PlayerEquip:
        worth = 25 * advisor_.keepValue(*move.from, info.cardId);
        part = -(worth + 10);
        break;
      case CardArea::PlayerJudge:
        // Cards in the judge area count as a burden: losing one is a gain for its holder, and
        // receiving one below is a loss.
        part = worth;
        break;
      default:
        break;
    }
    // Sided before the use case replaces it, so the random tie-breaker is never turned round for
    // an enemy.
    part = sided(*move.from, part);
    // A use costs the card anyway; a small random amount breaks ties
    // between otherwise equal options.
    if (move.moveReason == ReasonUse) part = 0.5 - globalRandom().random();
    benefit_ += part;
  }
  // Scored even for a use, with the worth found above: equipping from hand a card with a keep
  // value of 4 adds 110 for a friend, besides the small random amount.
  if (move.to) {
    double part = 0;
    switch (move.toArea) {
      case CardArea::PlayerHand:
        part = worth - 10;
        break;
      case CardArea::PlayerEquip:
        part = worth + 10;
        break;
      case CardArea::PlayerJudge:
        part = -worth;
        break;
      case CardArea::PlayerSpecial:
        part = worth / 2;
        break;
      default:
        break;
    }
    benefit_ += sided(*move.to, part);
  }
}

void BenefitSimulation::drawCards(PlayerBase& player, int num, std::string_view skillName) {
  // A player that asPlayer cannot resolve draws nothing.
  if (Player* p = state().asPlayer(&player))
    (void)drawCards(*p, num, DrawCardsOptions{.skillName = std::string(skillName)});
}

// ---- nesting ----

namespace {

// Raises the nesting for the life of one simulated event, whichever way it
// ends.
struct DepthScope {
  DepthScope() { ++simulationDepth(); }
  ~DepthScope() { --simulationDepth(); }
  // A copy would lower the counter a second time for a single raise.
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;
};

}  // namespace

bool AIGameEvent::getBenefit() {
  const DepthScope depth;
  // The scope has already counted this event, so the twentieth nested one still runs and the
  // twenty-first is refused. True means stopped, so callers see a refusal just like an event that
  // broke off.
  if (simulationDepth() > kMaxDepth) return true;
  return exec();
}

int aiEventDepth() { return simulationDepth(); }

}  // namespace qd
