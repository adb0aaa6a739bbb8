// The UI query module's end-of-game queries: the seats ranked by damage
// dealt and taken, hp regained and kills, and each seat's result row with
// the honour titles it earned.
#include "ovra/client/ui_util_summary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/client/client_base.h"
#include "ovra/client/ui_translator.h"
#include "ovra/client/ui_util_args.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"

namespace qd {

namespace {

// The four ranked values, in the order of the ranking keys.
constexpr std::array<std::string_view, 4> kRankedFields = {"damage", "damaged", "recover", "kill"};
// One index means the same ranked value in kRankedFields, here and in kLeastKeys. Reordering one
// array means reordering all three, and the Flag enumerators with them.
constexpr std::array<std::string_view, 4> kMostKeys = {"maxDamagePlayers", "maxDamagedPlayers",
                                                       "maxRecoverPlayers", "maxKillPlayers"};
constexpr std::array<std::string_view, 4> kLeastKeys = {"leastDamagePlayers", "leastDamagedPlayers",
                                                        "leastRecoverPlayers", "leastKillPlayers"};
// Every seat's value is at most this for the least lists to hold it.
constexpr int64_t kLeastStart = 9999;

// The seats holding the best value so far; ties append.
struct Ranking {
  // Has no default, so it must be set before the first offer; findMosts does that for both
  // directions.
  int64_t best;
  std::vector<int> seats;

  // With higherWins and values 3, 5, 5 from seats 1, 2, 3, the list goes from {1} to {2} to {2,
  // 3}: a better value replaces the list, an equal one adds to it.
  void offer(int seat, int64_t value, bool higherWins) {
    const bool better = higherWins ? value > best : value < best;
    if (better) {
      best = value;
      seats.assign(1, seat);
    } else if (value == best) {
      seats.push_back(seat);
    }
  }
};

// These number the entries of SeatFacts::flags: 0 to 3 are the most lists and 4 to 7 the least
// lists, each in the order of kRankedFields. The enum is unscoped so that it can be used directly
// as an index.
enum Flag : uint8_t {
  kMostDamage,
  kMostDamaged,
  kMostRecover,
  kMostKill,
  kLeastDamage,
  kLeastDamaged,
  kLeastRecover,
  kLeastKill,
};

// Draw is separate because it must satisfy neither win() nor loss().
enum class Result { Win, Loss, Draw };

// The row of a seat without a player.
Value emptyRow() {
  return Value::map({{"honor", ""}, {"general", ""}, {"deputy", ""}, {"role", ""}});
}

// The winner text holds player ids joined by '+', and whole pieces are compared: in "3+12" the ids
// 3 and 12 win, but 1 does not.
Result resultOf(int64_t playerId, std::string_view winner) {
  if (winner.empty()) return Result::Draw;
  const std::string id = std::to_string(playerId);
  size_t start = 0;
  // Taking the last piece sets start to size + 1, which ends the loop before substr could throw. A
  // start equal to the size, as after a trailing '+', is still valid and gives an empty piece that
  // matches no id.
  while (start <= winner.size()) {
    size_t end = winner.find('+', start);
    if (end == std::string_view::npos) end = winner.size();
    if (winner.substr(start, end - start) == id) return Result::Win;
    start = end + 1;
  }
  return Result::Loss;
}

bool listsSeat(const Value& list, int seat) {
  // Anything but a list counts as not holding the seat, so a missing key simply leaves the flag
  // unset.
  if (!list.isList()) return false;
  const ValueList& seats = list.asList();
  return std::any_of(seats.begin(), seats.end(), [&](const Value& v) { return v == Value(seat); });
}

// What the title conditions read of one seat.
struct SeatFacts {
  int64_t turn, damage, damaged, recover, kill;
  // Indexed by Flag; entitle fills both halves in one loop.
  bool flags[8];
  Result result;
  bool alive;
  std::string_view role;
  int64_t players;  // seats of the game
  int64_t aliveCount;
  int64_t round;
  // Whether the game had more than one player of the role and exactly one
  // of them is alive.
  bool loneSurvivorRole;

  bool has(Flag f) const { return flags[f]; }
  bool win() const { return result == Result::Win; }
  bool loss() const { return result == Result::Loss; }
};

struct Title {
  std::string_view key;
  // A plain function pointer, so each condition is a lambda without captures and can read nothing
  // but the facts passed in.
  bool (*holds)(const SeatFacts&);
};

// The titles in the order they are shown; a draw meets no condition on the
// result.
constexpr Title kTitles[] = {
    {"Soy", [](const SeatFacts& s) { return s.turn == 0 && !s.alive; }},
    {"Rapid Victory", [](const SeatFacts& s) { return s.turn <= 1 && s.win() && s.round == 1; }},
    {"Burning Soul", [](const SeatFacts& s) { return s.has(kMostDamage) && s.has(kMostDamaged); }},
    {"Regretful Lose",
     [](const SeatFacts& s) { return s.has(kMostDamage) && s.kill == 0 && s.loss(); }},
    {"Close But No Cigar",
     [](const SeatFacts& s) { return s.kill >= s.players - 2 && s.kill > 0 && s.loss(); }},
    {"Wicked Kill", [](const SeatFacts& s) { return s.has(kLeastDamage) && s.has(kMostKill); }},
    {"Peaceful Watcher",
     [](const SeatFacts& s) { return s.damage == 0 && s.has(kLeastDamaged) && s.recover > 0; }},
    {"MVP",
     [](const SeatFacts& s) {
       return s.has(kMostKill) && s.has(kMostDamage) && s.has(kMostRecover) && s.damage >= 10 &&
              s.recover >= 10 && s.alive && s.win();
     }},
    {"Innocent",
     [](const SeatFacts& s) {
       // All four values must be zero, so this seat can't be in any of the most lists, which take
       // positive values only.
       return s.damage == 0 && s.recover == 0 && s.kill == 0 && s.damaged == 0;
     }},
    {"Awe Prestige",
     [](const SeatFacts& s) {
       // Titles are not exclusive: a winning lord with three kills who leads in kills and damage
       // earns this one and "Fierce Lord".
       return s.has(kMostKill) && s.has(kMostDamage) && s.kill > 2 && s.role == "lord" && s.win();
     }},
    {"Wisely Loyalist",
     [](const SeatFacts& s) {
       return s.damaged == 0 && s.alive && s.win() && s.role == "loyalist";
     }},
    {"Conspiracy",
     [](const SeatFacts& s) {
       return s.damaged == 0 && s.alive && s.win() && s.role == "renegade";
     }},
    {"War Vanguard",
     [](const SeatFacts& s) {
       // Does not read the result, so a living seat can earn it in a win, a loss or a draw.
       return s.has(kMostKill) && s.kill > 1 && s.role != "lord" && s.alive;
     }},
    {"Lose Prestige",
     [](const SeatFacts& s) { return s.kill > 1 && s.role == "lord" && s.loss(); }},
    {"Fierce Lord",
     [](const SeatFacts& s) {
       return s.has(kMostKill) && s.kill > 1 && s.role == "lord" && s.win();
     }},
    // kill >= players / 2 + 0.5 in exact division.
    {"Blood Judgement",
     [](const SeatFacts& s) { return s.has(kMostKill) && 2 * s.kill >= s.players + 1; }},
    {"Rampage", [](const SeatFacts& s) { return s.kill >= s.players - 1 && s.kill > 1; }},
    {"Failed Ambition",
     [](const SeatFacts& s) { return s.has(kMostKill) && s.has(kMostDamage) && s.loss(); }},
    {"Direct Regicide",
     [](const SeatFacts& s) {
       // Exactly one seat of the game is dead: with 5 players, 4 must be alive. Two-player games
       // are excluded.
       return s.kill == 1 && s.role == "rebel" && s.win() && s.players > 2 &&
              s.aliveCount + 1 == s.players;
     }},
    {"Legatus",
     [](const SeatFacts& s) {
       return s.has(kMostDamage) && s.win() && s.role != "lord" && s.alive;
     }},
    {"Frightful Lord",
     [](const SeatFacts& s) { return s.has(kMostDamage) && s.win() && s.role == "lord"; }},
    {"Bloody Warrior",
     [](const SeatFacts& s) { return s.has(kMostDamage) && s.damage >= 10 && s.damage <= 14; }},
    {"Warrior Soul",
     [](const SeatFacts& s) { return s.has(kMostDamage) && s.damage >= 15 && s.damage <= 19; }},
    {"Wrath Warlord", [](const SeatFacts& s) { return s.has(kMostDamage) && s.damage >= 20; }},
    {"Peaceful Healer", [](const SeatFacts& s) { return s.has(kMostRecover) && s.recover >= 10; }},
    {"Brilliant Healer",
     [](const SeatFacts& s) { return s.has(kMostRecover) && s.recover >= 5 && s.recover <= 9; }},
    {"Fodder",
     [](const SeatFacts& s) {
       return s.has(kMostDamaged) && s.damage == 0 && !s.alive && s.role != "lord";
     }},
    {"Fire Target", [](const SeatFacts& s) { return s.has(kMostDamaged) && s.damaged >= 15; }},
    {"Tank",
     [](const SeatFacts& s) {
       // Differs from "War Spirit" only in the result; after a draw neither is earned.
       return s.has(kMostDamaged) && s.damaged >= 10 && s.alive && s.win();
     }},
    {"War Spirit",
     [](const SeatFacts& s) {
       return s.has(kMostDamaged) && s.damaged >= 10 && s.alive && s.loss();
     }},
    {"Priority Honor",
     [](const SeatFacts& s) {
       // The flag says that one player of the role survives, not which one, so the seat's own
       // alive check is needed as well.
       return s.alive && s.win() && s.role == "loyalist" && s.loneSurvivorRole;
     }},
    {"Impasse Strike",
     [](const SeatFacts& s) {
       return s.alive && s.win() && s.role == "rebel" && s.loneSurvivorRole;
     }},
};

}  // namespace

namespace ui_query {

// Has to run before entitle, which reads the lists stored here and finds no most or least flags
// without them. Example: damage of 0, 4 and 4 for seats 1 to 3 gives maxDamagePlayers 2 and 3, and
// leastDamagePlayers 1.
void findMosts() {
  ClientBase* client = currentClient();
  if (!client) return;
  // Kept in a local because records refers into it for the rest of the function.
  const Value summary = client->getBanner("GameSummary");
  if (!summary.isList()) return;
  std::array<Ranking, 4> most, least;
  // Only positive values are offered to the most lists, so the first one offered beats this start.
  for (Ranking& r : most) r.best = 0;
  for (Ranking& r : least) r.best = kLeastStart;
  const ValueList& records = summary.asList();
  // Seats from 1, up to the first seat without a record.
  for (size_t i = 0; i < records.size() && records[i].isMap(); ++i) {
    const int seat = static_cast<int>(i) + 1;
    for (size_t f = 0; f < kRankedFields.size(); ++f) {
      // A missing or unreadable field counts as 0 and so can put the seat in a least list.
      const int64_t value = records[i].get(kRankedFields[f]).intOr(0);
      // Zero is kept out here: when nobody has a positive value the list stays empty instead of
      // naming every seat.
      if (value > 0) most[f].offer(seat, value, /*higherWins=*/true);
      least[f].offer(seat, value, /*higherWins=*/false);
    }
  }
  ValueMap mosts;
  for (size_t f = 0; f < kRankedFields.size(); ++f)
    mosts.set(kMostKeys[f], ui_args::listOf(most[f].seats));
  for (size_t f = 0; f < kRankedFields.size(); ++f)
    mosts.set(kLeastKeys[f], ui_args::listOf(least[f].seats));
  client->setBanner("GameMosts", Value(std::move(mosts)));
}

// Takes the seat counted from 0, while the room and the stored lists count from 1, hence the seat
// + 1 below.
Value entitle(const Value& data, int seat, std::string_view winner) {
  ClientBase* client = currentClient();
  // Casting a null client gives null, so having no client, a client that is not a room and a seat
  // without a player all end in the empty row.
  const AbstractRoom* room = dynamic_cast<const AbstractRoom*>(client);
  const Player* player =
      room ? dynamic_cast<const Player*>(room->roomBase().getPlayerBySeat(seat + 1)) : nullptr;
  if (!player) return emptyRow();

  // The braces zero every field, which the player counters rely on, as they are only incremented
  // below.
  SeatFacts s{};
  s.turn = data.get("turn").intOr(0);
  s.damage = data.get("damage").intOr(0);
  s.damaged = data.get("damaged").intOr(0);
  s.recover = data.get("recover").intOr(0);
  s.kill = data.get("kill").intOr(0);
  s.result = resultOf(player->id(), winner);
  s.alive = !player->dead();
  s.role = player->role();
  s.round = room->roomBase().getBanner("RoundCount").intOr(0);
  const Value mosts = room->roomBase().getBanner("GameMosts");
  // Sets the most flag at f and the least flag at f + 4, matching the order of Flag.
  for (size_t f = 0; f < kMostKeys.size(); ++f) {
    s.flags[f] = mosts.isMap() && listsSeat(mosts.get(kMostKeys[f]), seat + 1);
    s.flags[f + 4] = mosts.isMap() && listsSeat(mosts.get(kLeastKeys[f]), seat + 1);
  }
  int64_t sameRole = 0;
  int64_t sameRoleAlive = 0;
  // Every entry counts as a seat of the game, but one that is not a Player is never counted as
  // alive. The seat's own player is part of the role counts.
  for (const PlayerBase* p : room->roomBase().players()) {
    ++s.players;
    const auto* other = dynamic_cast<const Player*>(p);
    const bool otherAlive = other && !other->dead();
    if (otherAlive) ++s.aliveCount;
    if (p->role() == player->role()) {
      ++sameRole;
      if (otherAlive) ++sameRoleAlive;
    }
  }
  // With two players of the role and one dead the counts are 2 and 1, so this holds. A role that
  // only one player had does not qualify.
  s.loneSurvivorRole = sameRole > 1 && sameRoleAlive == 1;

  const ui_args::Translator tr(rulesetEngine());
  std::string honor;
  // Every title whose condition holds is added in table order. The separator goes before each
  // title but the first, and a seat without titles gets an empty text.
  for (const Title& title : kTitles) {
    if (!title.holds(s)) continue;
    if (!honor.empty()) honor += ", ";
    honor += tr(title.key);
  }
  // Must keep the same keys as emptyRow, so that callers can read either row alike.
  return Value::map({{"honor", honor},
                     {"general", player->general()},
                     {"deputy", player->deputyGeneral()},
                     {"role", player->role()}});
}

}  // namespace ui_query

void addSummaryQueries(UiModule& m) {
  using ui_args::Args;
  namespace q = ui_query;

  m.addMethod("findMosts", [](const UiModule&, Args) {
    q::findMosts();
    return Value();
  });
  m.addMethod("entitle", [](const UiModule&, Args a) {
    // The arguments are the seat's record, the seat from 0 and the winner text.
    std::optional<int64_t> seat = ui_args::integer(a, 1);
    const std::string* winner = ui_args::text(a, 2);
    // The upper bound keeps both the cast to int and the later seat + 1 from overflowing. A
    // refused call is given the same row as an empty seat.
    if (a.empty() || !a[0].isMap() || !seat || !winner || *seat < 0 || *seat >= INT32_MAX)
      return ui_args::refuse("entitle", emptyRow());
    return q::entitle(a[0], static_cast<int>(*seat), *winner);
  });
}

}  // namespace qd
