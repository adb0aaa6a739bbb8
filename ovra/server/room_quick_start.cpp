// The host's quick-start preset of a single-machine game: roles and
// generals by seat, counted from the human's seat, and the starting state
// each seat gets at the start of round 1. Entries are taken in the order of
// the configuration text, so a preset replays alike.
#include <algorithm>
#include <charconv>

#include "framework/core/error.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/server/room.h"
#include "ovra/server/room_seats.h"
#include "ovra/server/server_player.h"

namespace qd {

namespace {

// The entries of the host's preset by their member names; nil without one.
Value presetEntries() {
  const std::optional<Value>& config = rulesetEngine().quickStartConfig;
  // A preset that is no map, or whose players are no map, counts as no preset, and the three
  // quick-start steps then do nothing.
  if (!config || !config->isMap()) return {};
  Value players = config->get("players");
  return players.isMap() ? players : Value();
}

// A key counts when present with anything but false or null (0 counts).
bool has(const Value& entry, std::string_view key) {
  return entry.isMap() && entry.get(key).truthy();
}

// The index a member name (or a "targets" item) gives; nullopt for no
// number, which stands for the human's own seat.
std::optional<int64_t> indexOf(const Value& key) {
  if (key.isInt()) return key.asInt();
  if (!key.isText()) return std::nullopt;
  const std::string& text = key.asText();
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be a number: "12" gives 12, while "2a" stops early and " 2" fails at the
  // blank, so both give nullopt.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

Value keyValue(const MapKey& key) { return key.isInt() ? Value(key.asInt()) : Value(key.asText()); }

// A non-owning handle of the card: the engine and the room outlive the use.
std::shared_ptr<Card> handleOf(int id) {
  const Card* card = rulesetEngine().getCardById(id);
  QD_CHECK(card != nullptr);
  // The handle shares an empty owner, so it never deletes the card, however many copies of it are
  // made.
  return std::shared_ptr<Card>(std::shared_ptr<Card>(), const_cast<Card*>(card));
}

}  // namespace

// Turns an index counted from the human, who is 1, into a position in the list. The result is
// nullopt only when the list holds no player with a positive id. An empty list argument means the
// room's card players.
std::optional<size_t> RoomSeats::getIndexFromHuman(std::optional<int64_t> idx,
                                                   std::span<Player* const> list) const {
  if (list.empty()) list = room_.cardPlayers();
  const auto human =
      std::find_if(list.begin(), list.end(), [](const Player* p) { return p->id() > 0; });
  if (human == list.end()) return std::nullopt;
  const auto h = static_cast<size_t>(human - list.begin());
  const auto n = static_cast<int64_t>(list.size());
  const int64_t i = idx.value_or(1);
  // Anything outside 2 to n falls back to the human's own seat, so two different keys can name the
  // same position.
  if (i <= 1 || i > n) return h;
  // Counting wraps round the table: with 5 seats, the human at position 3 and index 3, the result
  // is (3 + 2) % 5 = 0.
  return (h + static_cast<size_t>(i - 1)) % list.size();
}

// Deals in two passes: preset roles are taken out of the pool first, then the open positions draw
// from what is left. The caller's list is rewritten in place and also returned; it stays untouched
// without a preset.
std::vector<std::string> RoomSeats::quickSetPlayerRole(std::vector<std::string>& roles,
                                                       std::span<Player* const> players) {
  const Value entries = presetEntries();
  if (entries.isNil()) return roles;
  std::vector<std::string> pool = roles;
  std::vector<std::optional<std::string>> given(roles.size());
  for (const auto& [key, entry] : entries.asMap()) {
    if (!has(entry, "role")) continue;
    const std::optional<size_t> at = getIndexFromHuman(indexOf(keyValue(key)), players);
    if (!at) throw Error("Index doesn't exist!");
    const std::string role = entry.get("role").textOr("");
    // The pool holds each role as often as it was dealt, so a role dealt twice can be preset for
    // two seats and a third request finds none.
    auto free = std::find(pool.begin(), pool.end(), role);
    // A role not dealt, already taken, or a position already preset: the
    // seat takes a free role below.
    if (free == pool.end() || *at >= given.size() || given[*at]) continue;
    given[*at] = role;
    pool.erase(free);
  }
  for (size_t i = 0; i < roles.size(); ++i) {
    if (!given[i]) {
      // The pool has exactly as many roles as there are open positions: with 5 roles and 2 preset,
      // 3 remain for 3 positions, so it is never empty here. The room's random counts from 1,
      // hence the -1.
      const int64_t pick = room_.random(static_cast<int64_t>(pool.size())) - 1;
      given[i] = pool[static_cast<size_t>(pick)];
      pool.erase(pool.begin() + pick);
    }
    roles[i] = *given[i];
  }
  return roles;
}

// Returns the players given a general here, in the order of the configuration. A player named by
// two entries is in the list twice and keeps the later general.
std::vector<Player*> RoomSeats::quickSetPlayerGeneral() {
  std::vector<Player*> preset;
  const Value entries = presetEntries();
  if (entries.isNil()) return preset;
  const std::span<Player* const> list = room_.cardPlayers();
  for (const auto& [key, entry] : entries.asMap()) {
    if (!has(entry, "general")) continue;
    // No list is passed, so the position refers to the room's card players, the same order as the
    // list it is used on below.
    const std::optional<size_t> at = getIndexFromHuman(indexOf(keyValue(key)));
    if (!at) throw Error("Index doesn't exist!");
    Player& player = *list[*at];
    const std::string general = entry.get("general").textOr("");
    if (has(entry, "deputyGeneral")) {
      room_.prepareGeneral(player, general, entry.get("deputyGeneral").textOr(""));
    } else {
      room_.prepareGeneral(player, general, std::string(), /*broadcast=*/true);
    }
    // The entry's kingdom comes first, then the general's, then "wei" when the general is unknown
    // or has none.
    std::string kingdom = entry.get("kingdom").textOr("");
    if (kingdom.empty()) {
      const General* g = rulesetEngine().getGeneral(general);
      kingdom = g && !g->kingdom.empty() ? g->kingdom : "wei";
    }
    // Must come after prepareGeneral, which sets the kingdom of the resulting general and would
    // overwrite this one.
    player.setKingdom(kingdom);
    room_.notifyOwnerProperty(player, "kingdom");
    preset.push_back(&player);
  }
  return preset;
}

// Each entry is applied in full before the next one starts, and its steps build on one another:
// the maximum is set before hp, and skills, cards and equipment are in place before any card is
// used.
void RoomSeats::handleQuickStart() {
  const Value entries = presetEntries();
  if (entries.isNil()) return;
  const std::span<Player* const> list = room_.cardPlayers();
  // The topmost card of that exact name in the draw pile, else a printed
  // diamond 1 of it.
  auto cardNamed = [this](const Value& name) {
    // The pile is searched afresh for every name, after the card before it was handled, so a name
    // listed twice looks for a second card once the first has left the pile.
    const std::string text = name.textOr("");
    for (int id : room_.cards().draw_pile()) {
      const Card* card = rulesetEngine().getCardById(id);
      if (card && card->name == text) return id;
    }
    return room_.printCard(text, Suit::Diamond, 1).id;
  };
  // A missing key or a value that is no list gives an empty list, so the loops below simply do not
  // run.
  auto listOf = [](const Value& entry, std::string_view key) {
    const Value v = entry.get(key);
    return v.isList() ? v.asList() : std::vector<Value>{};
  };
  bool controlTaken = false;
  for (const auto& [key, entry] : entries.asMap()) {
    const std::optional<size_t> at = getIndexFromHuman(indexOf(keyValue(key)));
    if (!at) throw Error("Index doesn't exist!");
    Player& p = *list[*at];
    if (has(entry, "maxHp")) {
      // The preset names a target while changeMaxHp takes a difference: a preset of 6 on a maximum
      // of 4 gives +2. A value that is no integer falls back to the present one, so the difference
      // is 0 and nothing runs. Hp and shield work the same way.
      const int64_t diff = entry.get("maxHp").intOr(p.maxHp()) - p.maxHp();
      if (diff != 0) (void)room_.hp().changeMaxHp(p, static_cast<int>(diff));
    }
    if (has(entry, "hp")) {
      // Hp is read again here, since the change of maximum above may already have moved it.
      const int64_t diff = entry.get("hp").intOr(p.hp()) - p.hp();
      if (diff != 0) (void)room_.hp().changeHp(p, static_cast<int>(diff), {}, "quick_debug");
    }
    if (has(entry, "shield")) {
      const int64_t diff = entry.get("shield").intOr(p.shield()) - p.shield();
      if (diff != 0) (void)room_.hp().changeShield(p, static_cast<int>(diff));
    }
    for (const Value& skill : listOf(entry, "skills")) {
      const std::string name = skill.textOr("");
      // The span points at the local name, which must live until the call returns. The skill is
      // given without log or trigger.
      room_.board().handleAddLoseSkills(p, std::span<const std::string>(&name, 1),
                                        {.sendlog = false, .no_trigger = true});
    }
    for (const Value& name : listOf(entry, "cards")) {
      const int id = cardNamed(name);
      room_.obtainCard(p, std::span<const int>(&id, 1),
                       {.visible = false, .reason = ReasonJustMove, .skillName = "quick_debug"});
    }
    for (const Value& name : listOf(entry, "equips"))
      room_.moves().moveCardIntoEquip(p, {Value(int64_t{cardNamed(name)})}, "quick_debug");
    for (const Value& use : listOf(entry, "useCard")) {
      CardUseData data{.from = &p, .card = handleOf(cardNamed(use.get("card")))};
      std::vector<Player*> tos;
      // Without a "targets" list the user is its own target; an empty list means no target at all.
      // An item that is no number stands for the human.
      if (use.get("targets").isList()) {
        for (const Value& target : use.get("targets").asList()) {
          const std::optional<size_t> to = getIndexFromHuman(indexOf(target));
          if (!to) throw Error("Index doesn't exist!");
          tos.push_back(list[*to]);
        }
        // The targets are put in action order from the user, whatever order the preset gives them
        // in.
        room_.queries().sortByAction(tos, &p);
      } else {
        tos.push_back(&p);
      }
      for (Player* to : tos) data.addTarget(*to);
      room_.uses().useCard(data);
    }
    if (has(entry, "chained")) room_.hp().setChainState(p, true);
    if (has(entry, "drank")) {
      // An integer is taken as the count, 0 included; any other value that counts as present, such
      // as true, gives 1.
      const Value drank = entry.get("drank");
      p.setDrank(drank.isInt() ? static_cast<int>(drank.asInt()) : 1);
    }
    // Null for a player of another type; turning over and taking control are then skipped.
    auto* seat = dynamic_cast<ServerPlayer*>(&p);
    if (has(entry, "turnOver") && seat) seat->turnOver();
    if (entry.get("marks").isMap()) {
      for (const auto& [mark, value] : entry.get("marks").asMap())
        if (mark.isText()) room_.setPlayerMark(p, mark.asText(), value, CardViewer::everyone());
    }
    if (has(entry, "controlOther")) {
      // One seat at most may control the others, over all entries. A second one raises only when
      // its turn comes, after the earlier entries have been applied.
      if (controlTaken) throw Error("Already had another \"controlOther\" player!");
      controlTaken = true;
      for (Player* other : room_.queries().getOtherPlayers(p))
        if (auto* target = dynamic_cast<ServerPlayer*>(other); target && seat)
          seat->control(*target);
    }
  }
}

}  // namespace qd
