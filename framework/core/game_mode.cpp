// GameMode: seat clamping, computer-player limits and the default rules of
// the role game.
#include "framework/core/game_mode.h"

#include <algorithm>

#include "framework/core/player_base.h"
#include "framework/core/room_base.h"
#include "framework/core/seat_array.h"

namespace qd {

namespace {

bool isDead(const PlayerBase& p) { return p.property("dead").truthy(); }
// A "rest" that is not an integer reads as 0, so the rules below treat such a player as not
// resting.
int64_t restRounds(const PlayerBase& p) { return p.property("rest").intOr(0); }
bool hasSurrendered(const PlayerBase& p) { return p.property("surrendered").truthy(); }

bool roleIn(const PlayerBase& p, std::string_view a, std::string_view b) {
  return p.role() == a || p.role() == b;
}

}  // namespace

// The parameter is moved into the member first, so main_mode has to be copied from this->name;
// plain name would read the moved-from parameter. Members are initialised in declaration order,
// which is why name must stay declared before main_mode.
GameMode::GameMode(std::string name, int minPlayer, int maxPlayer)
    : name(std::move(name)),
      minPlayer(std::max(minPlayer, 1)),
      maxPlayer(std::min(maxPlayer, kMaxDealtSeats)),
      main_mode(this->name) {}

GameMode::ComputerRange GameMode::computerRange(int capacity) const {
  auto resolve = [capacity](int count) {
    // The upper bound is kept at 0 or more because std::clamp is undefined when its upper bound is
    // below its lower one. With capacity 8, a count of -1 resolves to 7, and -10 gives -2 and is
    // raised to 0.
    return std::clamp(count < 0 ? capacity + count : count, 0, std::max(capacity, 0));
  };
  ComputerRange range{resolve(minComp), resolve(maxComp)};
  // With capacity 8, limits of 5 and 2 resolve to {2, 2}: the most wins over the least.
  range.min = std::min(range.min, range.max);
  return range;
}

// The mode passes itself along, so a replacement can read its fields or fall back on the default
// rule. The other rule methods below dispatch in the same way.
Winners GameMode::getWinner(const RoomBase& room, const PlayerBase& victim) const {
  return rules.winner_getter ? rules.winner_getter(*this, room, victim)
                             : defaultGetWinner(*this, room, victim);
}

std::vector<SurrenderCondition> GameMode::surrenderFunc(int64_t playedTime,
                                                        const PlayerBase& player) const {
  return rules.surrender_func ? rules.surrender_func(*this, playedTime, player)
                              : defaultSurrenderFunc(*this, playedTime, player);
}

bool GameMode::countInFunc(const RoomBase& room) const {
  return rules.is_counted ? rules.is_counted(*this, room) : defaultCountInFunc(*this, room);
}

bool GameMode::feasible(const Value& settings) const {
  return rules.feasible ? rules.feasible(*this, settings) : defaultFeasible(*this, settings);
}

DrawPile GameMode::buildDrawPile(const CardCatalog& cards) const {
  return rules.build_draw_pile ? rules.build_draw_pile(*this, cards)
                               : defaultBuildDrawPile(*this, cards);
}

ValueMap GameMode::getAdjustedProperty(const RoomBase& room, const PlayerBase& player) const {
  return rules.get_adjusted ? rules.get_adjusted(*this, room, player)
                            : defaultGetAdjustedProperty(*this, room, player);
}

// The killer may be null and is handed on unchecked, so a replacement rule has to handle null as
// the default does.
void GameMode::deathRewardAndPunish(KillRewardActions& actions, const PlayerBase& victim,
                                    PlayerBase* killer) const {
  if (rules.reward_punish)
    rules.reward_punish(*this, actions, victim, killer);
  else
    defaultDeathRewardAndPunish(*this, actions, victim, killer);
}

bool GameMode::friendEnemyJudge(const PlayerBase& a, const PlayerBase& b) const {
  return rules.friend_enemy_judge ? rules.friend_enemy_judge(*this, a, b)
                                  : defaultFriendEnemyJudge(*this, a, b);
}

Winners GameMode::defaultGetWinner(const GameMode& mode, const RoomBase& room,
                                   const PlayerBase& victim) {
  if (!hasSurrendered(victim) && restRounds(victim) > 0) return {};
  SeatArray<const PlayerBase*> remaining;
  // A dead player with rest rounds left still counts here: a dead rebel with rest 1 keeps a living
  // lord from winning.
  for (const PlayerBase* p : room.players())
    if (!hasSurrendered(*p) && !(isDead(*p) && restRounds(*p) <= 0)) remaining.push_back(p);
  // This return is needed because all_of over an empty list is true, which would make every player
  // a winner.
  if (remaining.empty()) return {};
  // Every pair, not only the first player with the others: a civilian is
  // everybody's friend, so a civilian met first would end a game whose lord
  // and rebels are both still playing.
  for (const PlayerBase* a : remaining)
    for (const PlayerBase* b : remaining)
      if (a != b && !mode.friendEnemyJudge(*a, *b)) return {};
  Winners winners;
  // This walks the whole room again, not just the remaining players, so a loyalist who died or
  // surrendered still wins beside a lord who is the last one left.
  for (PlayerBase* p : room.players()) {
    bool friendOfAll = std::all_of(remaining.begin(), remaining.end(), [&](const PlayerBase* r) {
      // Friendship is asked through the mode, so replacing friend_enemy_judge alone also changes
      // who wins. The remaining player goes first, which matters if a replacement judge is not
      // symmetric.
      return mode.friendEnemyJudge(*r, *p);
    });
    if (friendOfAll) winners.players.push_back(p);
  }
  return winners;
}

std::vector<SurrenderCondition> GameMode::defaultSurrenderFunc(const GameMode&, int64_t,
                                                               const PlayerBase&) {
  return {};
}

bool GameMode::defaultCountInFunc(const GameMode&, const RoomBase&) { return true; }

bool GameMode::defaultFeasible(const GameMode& mode, const Value& settings) {
  Value num = settings.get("playerNum");
  if (!num.isNumeric()) return false;
  double n = num.asNumber();
  // When the list is given, the seat limits are not consulted, and a list that is present but
  // empty allows no count at all.
  if (mode.playerNums)
    return std::any_of(mode.playerNums->begin(), mode.playerNums->end(),
                       [n](int allowed) { return allowed == n; });
  return mode.minPlayer <= n && n <= mode.maxPlayer;
}

DrawPile GameMode::defaultBuildDrawPile(const GameMode&, const CardCatalog& cards) {
  std::vector<int> ids = cards.getAllCardIds();
  DrawPile pile;
  pile.drawPile.reserve(ids.size());
  // Walking backwards gives the void its reversed order: ids 1 to 5 with 2 and 4 derived give
  // voidPile {4, 2} and drawPile {1, 3, 5}.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    if (cards.isDerived(*it)) pile.voidPile.push_back(*it);
  for (int id : ids)
    if (!cards.isDerived(id)) pile.drawPile.push_back(id);
  return pile;
}

ValueMap GameMode::defaultGetAdjustedProperty(const GameMode&, const RoomBase& room,
                                              const PlayerBase& player) {
  // The map holds just the properties to change and stays empty when there are none; the player
  // itself is const here and is not touched.
  ValueMap adjusted;
  if (player.role() == "lord" && player.property("role_shown").truthy() &&
      room.players().size() > 4) {
    // A lord with hp 3 and maxHp 4 yields 4 and 5. A value that is not an integer counts as 0 and
    // so yields 1.
    adjusted.set("hp", Value(player.property("hp").intOr(0) + 1));
    adjusted.set("maxHp", Value(player.property("maxHp").intOr(0) + 1));
  }
  return adjusted;
}

void GameMode::defaultDeathRewardAndPunish(const GameMode&, KillRewardActions& actions,
                                           const PlayerBase& victim, PlayerBase* killer) {
  if (!killer || isDead(*killer)) return;
  // The first matching branch decides, so the order matters: a "wild" who kills a civilian draws
  // 3, not 2, and one who kills a loyalist also draws 3. A loyalist who kills a loyalist matches
  // no branch, and nothing happens.
  if (roleIn(victim, "rebel", "rebel_chief") || killer->role() == "wild")
    actions.drawCards(*killer, 3, "kill");
  else if (victim.role() == "loyalist" && killer->role() == "lord")
    actions.throwAllCards(*killer, "he");
  else if (victim.role() == "civilian")
    actions.drawCards(*killer, 2, "kill");
}

bool GameMode::defaultFriendEnemyJudge(const GameMode&, const PlayerBase& a, const PlayerBase& b) {
  if (&a == &b) return true;
  // This makes friendship non-transitive: lord and rebel are both friends of a civilian but not of
  // each other, so callers can't infer one pair from two others.
  if (a.role() == "civilian" || b.role() == "civilian") return true;
  if (roleIn(a, "lord", "loyalist") && roleIn(b, "lord", "loyalist")) return true;
  if (roleIn(a, "rebel", "rebel_chief") && roleIn(b, "rebel", "rebel_chief")) return true;
  return a.role() == b.role();
}

}  // namespace qd
