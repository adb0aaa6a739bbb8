// The soak games: the plan over the registry, the checker that runs after
// every packet and every event's end, and the random replies of a fuzz seat.
#include "tests/soak/soak_driver.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <exception>
#include <random>
#include <set>
#include <utility>

#include "framework/core/codec.h"
#include "framework/core/game_mode.h"
#include "framework/client/client_entry.h"
#include "framework/host/local/client_recorder.h"
#include "framework/host/local/game_signature.h"
#include "framework/host/local/local_room.h"
#include "framework/host/local/local_store.h"
#include "framework/host/local/local_game_host.h"
#include "framework/host/memory_host_services.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "framework/server/request.h"
#include "framework/server/server_player_base.h"
#include "framework/startup.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/player.h"
#include "ovra/client/client.h"
#include "ovra/init.h"
#include "ovra/core/card_encoding.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/events/hp.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "packages/builtin_packages.h"
#include "tests/soak/legal_replies.h"
#include "tests/soak/card_rules_check.h"

namespace qd::soak {

namespace {

// The luck time a luck game gets.
constexpr int kLuckTime = 2;

std::vector<int> seatCountsOf(const GameMode& mode) {
  if (mode.playerNums) return *mode.playerNums;
  std::vector<int> counts;
  for (int n = mode.minPlayer; n <= mode.maxPlayer; ++n) counts.push_back(n);
  return counts;
}

bool isHpEvent(const EventClass& klass) {
  namespace e = executor;
  for (const EventClass* k : {&e::ChangeHp(), &e::Damage(), &e::LoseHp(), &e::Recover(),
                              &e::ChangeMaxHp(), &e::Dying(), &e::Death(), &e::Revive(),
                              &e::ChangeProperty()})
    if (&klass == k) return true;
  return false;
}

// A random value within the decoder's bounds: any shape, card ids of the
// deck and beyond, seat ids and unknown player ids, texts, deep nesting.
class ReplyFuzzer {
 public:
  explicit ReplyFuzzer(uint64_t seed) : rng_(seed) {}

  std::string nextReply() { return encodeCbor(value(0)); }
  // Whether the next reply is to be a legal one.
  bool legalNext() { return pick(0, 1) == 1; }

 private:
  int64_t pick(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }

  Value scalar() {
    switch (pick(0, 9)) {
      case 0: return Value();
      case 1: return Value(pick(0, 1) == 1);
      case 2: return Value(pick(-3, 200));            // card ids, printed ones too
      case 3: return Value(pick(1, 10));              // seat ids
      case 4: return Value(pick(11, 1'000'000));      // unknown players
      case 5: return Value(static_cast<double>(pick(-1000, 1000)) / 7.0);
      case 6: return Value(pick(INT64_MIN / 2, INT64_MAX / 2));
      case 7: {
        static constexpr const char* kWords[] = {
            "slash", "jink", "peach", "OK", "Cancel", "", "1", "{}", "[1,2]", "hp", "analeptic"};
        return Value(std::string(kWords[pick(0, std::size(kWords) - 1)]));
      }
      default: {
        std::string text(static_cast<size_t>(pick(0, 24)), ' ');
        for (char& c : text) c = static_cast<char>(pick(1, 255));
        // "__" opens the host's own reply words; a seat never sends them.
        if (text.size() >= 2 && text[0] == '_' && text[1] == '_') text[0] = 'x';
        return Value(std::move(text));
      }
    }
  }

  Value value(int depth) {
    const int64_t kind = pick(0, 9);
    if (depth > 6 && kind < 9) return scalar();
    if (kind == 9 && depth == 0) {
      // A chain close to the decoder's depth bound.
      Value v = scalar();
      const int64_t levels = pick(kMaxValueDepth / 2, kMaxValueDepth - 2);
      for (int64_t i = 0; i < levels; ++i)
        v = pick(0, 1) ? Value::list({v}) : Value::map({{"v", v}});
      return v;
    }
    if (kind < 5) return scalar();
    if (kind < 7) {
      Value list = Value::list({});
      for (int64_t n = pick(0, 6); n > 0; --n) list.asList().push_back(value(depth + 1));
      return list;
    }
    Value map = Value::map({});
    static constexpr const char* kKeys[] = {"cards", "targets", "interaction_data", "card",
                                            "skill", "subcards", "ids", "choice"};
    for (int64_t n = pick(0, 5); n > 0; --n) {
      if (pick(0, 2) == 0) {
        map.asMap().set(pick(-2, 12), value(depth + 1));
      } else {
        map.asMap().set(std::string(kKeys[pick(0, std::size(kKeys) - 1)]), value(depth + 1));
      }
    }
    return map;
  }

  std::mt19937_64 rng_;
};

}  // namespace

std::vector<SoakGame> planSoak(const Engine& engine, const SoakOptions& options) {
  struct Pair {
    std::string mode;
    int seats;
  };
  std::vector<Pair> pairs;
  for (const auto& [name, mode] : engine.game_modes) {
    if (!mode) continue;
    if (!options.modes.empty() &&
        std::find(options.modes.begin(), options.modes.end(), name) == options.modes.end())
      continue;
    for (int n : seatCountsOf(*mode)) {
      if (!options.seats.empty() &&
          std::find(options.seats.begin(), options.seats.end(), n) == options.seats.end())
        continue;
      pairs.push_back({name, n});
    }
  }
  std::vector<SoakGame> games;
  if (pairs.empty()) return games;
  const size_t count = std::max(static_cast<size_t>(std::max(options.games, 0)), pairs.size());
  for (size_t i = 0; i < count; ++i) {
    const Pair& pair = pairs[i % pairs.size()];
    SoakGame g;
    g.mode = pair.mode;
    g.seats = pair.seats;
    g.seed = options.seed + static_cast<int64_t>(i);
      const uint64_t s = static_cast<uint64_t>(g.seed);
    g.luck = s % 3 == 1;
    // Half the games follow a seat's client, the others an outside
    // observer, who sees the watched seat's cards every other time.
    if (s % 2 == 0) {
      g.view = 1 + static_cast<int>((s / 2) % static_cast<uint64_t>(pair.seats));
    } else {
      g.observerSeesCards = (s / 2) % 2 == 1;
    }
    // Every fifth role-mode game plays with the mode's options on.
    if (g.mode == "aaa_role_mode" && s % 5 == 2)
      g.modeSettings = Value::map({{"KorvathBattleRoyal", true}, {"KorvathFourEmblems", true},
                                   {"DesignateHeir", true}, {"RenegadeLoyalty", s % 2 == 0},
                                   {"RenegadeWild", s % 2 == 1}, {"MakeCivilian", s % 4 == 2},
                                   {"DoubleRenegade", true}, {"RenegadeTogether", true},
                                   {"LordIsWhat", "renegade"}});
    games.push_back(std::move(g));
  }
  return games;
}

std::vector<std::string> hiddenMoveFaults(std::string_view moveCardsData) {
  // Cards decode to their tag content, so the sub-cards of an entry's
  // virtual cards stay readable.
  CborTagTable tags;
  tags.set(kCardCborTag, [](uint64_t, const Value& content) { return content; });
  tags.set(kVirtualCardCborTag, [](uint64_t, const Value& content) { return content; });
  CborDecodeOptions options;
  options.tags = &tags;
  std::vector<std::string> faults;
  const std::optional<Value> payload = decodeCbor(moveCardsData, options);
  if (!payload || !payload->isList() || !payload->at(0).isList()) return faults;
  for (const Value& move : payload->at(0).asList()) {
    if (!move.get("moveInfo").isList()) continue;
    for (const Value& entry : move.get("moveInfo").asList()) {
      if (entry.get("cardId").intOr(0) != -1) continue;
      for (const char* key : {"beforeCard", "virtualEquip"})
        if (!entry.get(key).isNil()) faults.push_back(fmt::format("hidden entry with {}", key));
    }
  }
  return faults;
}

std::string replayCommand(const SoakGame& game) {
  std::string command = fmt::format("quendrel play --seed {} --mode {} --seats {}", game.seed,
                                    game.mode, game.seats);
  for (const auto& [key, value] : game.modeSettings.isMap() ? game.modeSettings.asMap() : ValueMap())
    command += fmt::format(" --set {}={}", key.toString(), value.isText() ? value.asText() : toJson(value));
  return command;
}

std::string describeFailure(const SoakGame& game, const SoakFailure& failure) {
  std::string setup;
  if (game.luck) setup += fmt::format(", luck cards (luckTime {})", kLuckTime);
  if (game.view) setup += fmt::format(", client of seat {}", *game.view);
  if (!game.view)
    setup += game.observerSeesCards ? ", observer who sees cards (enableObserverViewCard)"
                                    : ", observer";
  if (game.fuzzSeat) setup += fmt::format(", fuzzed seat {}", *game.fuzzSeat);
  if (game.lordGeneral)
    setup += fmt::format(", the lord fuzzed as {} {}", *game.lordGeneral, game.lordEquip);
  if (game.fullView) setup += ", full view";
  return fmt::format("seed {}, mode {}, {} seats{}, step {}: {} failed: {}\n  replay: {}",
                     game.seed, game.mode, game.seats, setup, failure.step, failure.check,
                     failure.detail, replayCommand(game));
}

// ---- the checker ----

namespace {

std::string placeText(CardArea area, std::optional<int64_t> owner) {
  return owner ? fmt::format("area {} of seat {}", static_cast<int>(area), *owner)
               : fmt::format("area {}", static_cast<int>(area));
}

// Each real id of the client's list stands there on the server (in the
// named pile, for a private pile).
std::string placed(const Room& room, const std::vector<int>& ids, CardArea area,
                   std::optional<int64_t> owner, const std::string& who,
                   std::optional<std::string_view> pile = std::nullopt) {
  for (int id : ids) {
    if (id < 1) continue;
    const CardArea at = room.cards().getCardArea(id);
    const std::optional<int64_t> by = room.cards().getCardOwnerId(id);
    if (at != area || by != owner)
      return fmt::format("{} places card {} in {}, the server in {}", who, id,
                         placeText(area, owner), placeText(at, by));
    if (pile && room.queries().getCardOwner(id)->getPileNameOfId(id) != pile)
      return fmt::format("{} places card {} in pile {} of seat {}, the server elsewhere", who, id,
                         *pile, *owner);
  }
  return {};
}

// Empty when the client's copy agrees with the server room: the counts of
// every list, and every id it names stands where it names it on the
// server; a list may hold -1 for a card this client may not name, but the
// viewer's own hand names every card. `viewer` is a seat id, or an
// observer's, who has no hand; `who` names the client in the message.
std::string compareCopy(const Room& room, const Client& client, int64_t viewer,
                        const std::string& who) {
  auto count = [&](std::string_view what, size_t mine, size_t server) -> std::string {
    if (mine == server) return {};
    return fmt::format("{} counts {} {}, the server {}", who, mine, what, server);
  };
  std::string wrong =
      count("in the draw pile", client.cards().draw_pile().size(), room.cards().draw_pile().size());
  if (wrong.empty())
    wrong = count("in the discard pile", client.cards().discard_pile().size(),
                  room.cards().discard_pile().size());
  if (wrong.empty())
    wrong = placed(room, client.cards().draw_pile(), CardArea::DrawPile, std::nullopt, who);
  if (!wrong.empty()) return wrong;
  for (const Player* server : room.cardPlayers()) {
    const Player* mine = client.playerById(server->id());
    if (!mine) return fmt::format("{} has no seat {}", who, server->id());
    for (PlayerCardArea area :
         {PlayerCardArea::Hand, PlayerCardArea::Equip, PlayerCardArea::Judge}) {
      const std::vector<int>& ids = mine->areaCards(area);
      wrong =
          count(fmt::format("cards in area {} of seat {}", static_cast<int>(area), server->id()),
                ids.size(), server->areaCards(area).size());
      if (!wrong.empty()) return wrong;
      wrong = placed(room, ids, toCardArea(area), server->id(), who);
      if (!wrong.empty()) return wrong;
      if (area == PlayerCardArea::Hand && server->id() == viewer &&
          std::find(ids.begin(), ids.end(), -1) != ids.end())
        return fmt::format("{} cannot name a card of its own hand", who);
    }
    for (const auto& [name, ids] : server->special_cards()) {
      const std::vector<int>* pile = mine->findPile(name);
      wrong = count(fmt::format("cards in pile {} of seat {}", name, server->id()),
                    pile ? pile->size() : 0, ids.size());
      if (!wrong.empty()) return wrong;
      if (pile) wrong = placed(room, *pile, CardArea::PlayerSpecial, server->id(), who, name);
      if (!wrong.empty()) return wrong;
    }
  }
  return placed(room, client.cards().discard_pile(), CardArea::DiscardPile, std::nullopt, who);
}

// A client on each seat's connection, fed every packet that connection gets,
// and compared with the server: the counts of every area, and each real id
// it names where it stands on the server.
class Mirror {
 public:
  Mirror(Room& room, const SoakGame& game, Value settings)
      : room_(room), game_(game), settings_(std::move(settings)) {}

  void onPacket(int recipient, bool request, std::string_view command, std::string_view data) {
    // The seats exist from the room's first resume on, before any packet.
    if (clients_.empty()) enter();
    for (Seat& s : clients_) {
      if (s.native->getId() != recipient) continue;
      if (request) {
        s.client->onRequest(*s.native, command, data);
      } else {
        s.client->onNotify(*s.native, command, data);
      }
    }
  }

  // Empty when every client agrees, else what the first one got wrong.
  std::string compare() {
    for (Seat& s : clients_) {
      ClientEntryScope scope(s.client->native());
      const auto* client = dynamic_cast<const Client*>(&scope.client());
      if (!client) return fmt::format("the client of seat {} is no card-game client", s.native->getId());
      std::string wrong =
          compareCopy(room_, *client, s.native->getId(), fmt::format("the client of seat {}", s.native->getId()));
      if (!wrong.empty()) return wrong;
    }
    return {};
  }

  // The seat reconnects: empty when its client's copy after the summary
  // equals the copy before, else both copies.
  std::string reconnect(int seatId) {
    Seat* seat = nullptr;
    for (Seat& s : clients_)
      if (s.native->getId() == seatId) seat = &s;
    if (!seat) return {};
    const std::string before = copyOf(*seat);
    const std::set<std::pair<int64_t, int>> known = otherHandIds(*seat);
    room_.playerReconnect(seatId);
    const std::string after = copyOf(*seat);
    if (before != after)
      return fmt::format("seat {} reconnects: its client held\n    {}\n  and holds\n    {}",
                         seatId, before, after);
    // The summary may not show another hand's card the seat neither saw
    // arrive there nor may see.
    const NotifyView view{.seat = room_.findSeat(seatId)};
    for (const auto& [owner, id] : otherHandIds(*seat))
      if (!known.count({owner, id}) && !room_.visibleTo(view, id))
        return fmt::format("seat {} reconnects: the summary shows card {} in seat {}'s hand",
                           seatId, id, owner);
    return {};
  }

  static constexpr int kTimeout = 15;

 private:
  struct Seat {
    LocalServerPlayer* native;
    std::unique_ptr<ClientRecorder> client;
  };

  void enter() {
    const SoakGame& game = game_;
    const Value& settings = settings_;
    for (ServerPlayerBase* seat : room_.serverPlayers()) {
      auto* native = dynamic_cast<LocalServerPlayer*>(seat->serverplayer);
      if (!native) continue;
      const int id = native->getId();
      auto client = std::make_unique<ClientRecorder>(id, fmt::format("seat {}", id),
                                                      [](const std::string&) {});
      // Entered as the lobby has a seat's client enter before play.
      client->feed("Setup", Value::list({id, fmt::format("seat {}", id), "", false}));
      client->feed("EnterRoom", Value::list({game.seats, kTimeout, settings}));
      for (int other = 1; other <= game.seats; ++other)
        if (other != id)
          client->feed("AddPlayer", Value::list({other, fmt::format("seat {}", other), "", false, 0}));
      clients_.push_back({native, std::move(client)});
    }
  }

  // The real ids the client places in the other seats' hands.
  std::set<std::pair<int64_t, int>> otherHandIds(Seat& seat) const {
    std::set<std::pair<int64_t, int>> ids;
    ClientEntryScope scope(seat.client->native());
    const auto* client = dynamic_cast<const Client*>(&scope.client());
    if (!client) return ids;
    for (const Player* p : client->cardPlayers())
      if (p->id() != seat.native->getId())
        for (int id : p->areaCards(PlayerCardArea::Hand))
          if (id > 0) ids.emplace(p->id(), id);
    return ids;
  }

  // The client's copy of the cards, as its seat sees them: its own hand and
  // piles id by id, every other hand and pile by its length (the client may
  // still hold ids it saw arrive there), equips, judge areas and the discard
  // pile id by id, the draw pile by its length.
  std::string copyOf(Seat& seat) const {
    ClientEntryScope scope(seat.client->native());
    const auto* client = dynamic_cast<const Client*>(&scope.client());
    if (!client) return "no card-game client";
    const int viewer = seat.native->getId();
    std::string out = fmt::format("draw {} discard [{}]", client->cards().draw_pile().size(),
                                  fmt::join(client->cards().discard_pile(), ","));
    for (const Player* p : client->cardPlayers()) {
      const bool own = p->id() == viewer;
      const std::vector<int>& hand = p->areaCards(PlayerCardArea::Hand);
      out += fmt::format("; seat {} hand ", p->id());
      out += own ? fmt::format("[{}]", fmt::join(hand, ",")) : std::to_string(hand.size());
      out += fmt::format(" equip [{}] judge [{}]",
                         fmt::join(p->areaCards(PlayerCardArea::Equip), ","),
                         fmt::join(p->areaCards(PlayerCardArea::Judge), ","));
      for (const auto& [name, ids] : p->special_cards()) {
        if (ids.empty()) continue;
        out += fmt::format(" {} ", name);
        out += own ? fmt::format("[{}]", fmt::join(ids, ",")) : std::to_string(ids.size());
      }
    }
    return out;
  }

  Room& room_;
  const SoakGame& game_;
  Value settings_;
  std::vector<Seat> clients_;
};

// An outside observer that joins the running game: its connection, its
// client and their stores. Kept by the caller of the game, since the
// host's room lists the connection until it goes.
class LateObserver {
 public:
  // Above the seats and the host's own observer.
  static constexpr int kId = 2000;

  bool joined() const { return connection_ != nullptr; }

  void join(Room& room) {
    auto* native = dynamic_cast<LocalRoom*>(room.room);
    if (!native) return;
    connection_ = std::make_unique<LocalServerPlayer>(kId, "late observer",
                                                      LocalServerPlayer::Kind::Observer, save_, global_);
    client_ = std::make_unique<ClientRecorder>(kId, "late observer", [](const std::string&) {});
    connection_->setRouter(client_.get());
    native->addObserver(*connection_);
    room.addObserver(kId);
  }

  // Empty when its client agrees with the server's public state. With
  // `justJoined`, every real id the joining summary put in a hand is one
  // the observer's view may see (a card seen arriving in a hand keeps its id
  // there later, so only the summary is judged).
  std::string compare(const Room& room, bool justJoined) {
    ClientEntryScope scope(client_->native());
    const auto* client = dynamic_cast<const Client*>(&scope.client());
    if (!client) return "the late observer has no card-game client";
    std::string wrong = compareCopy(room, *client, kId, "the late observer");
    if (!wrong.empty() || !justJoined) return wrong;
    NotifyView view{.observer = true};
    for (const ObserverEntry& entry : room.observers)
      if (entry.connectionId == kId) view.seat = room.findSeat(entry.watchedId);
    for (const Player* p : client->cardPlayers())
      for (int id : p->areaCards(PlayerCardArea::Hand))
        if (id > 0 && !room.visibleTo(view, id))
          return fmt::format(
              "the joining summary shows card {} in seat {}'s hand to the late "
              "observer of seat {}, whose view may not see it",
              id, p->id(), view.seat ? view.seat->id() : 0);
    return {};
  }

 private:
  LocalStore save_;
  LocalStore global_;
  std::unique_ptr<LocalServerPlayer> connection_;
  std::unique_ptr<ClientRecorder> client_;
};

class Checker {
 public:
  static constexpr int64_t kReconnects = 4;
  static constexpr uint64_t kReconnectOneIn = 97;

  Checker(Room& room, Checks checks, const SoakGame& game, SoakResult& out, LateObserver& late)
      : room_(room), checks_(checks), game_(game), out_(out), late_(late) {
    if (has(checks, Check::CardIds)) audit_ = std::make_unique<CardIdAudit>(room);
    if (has(checks, Check::Mirror) || has(checks, Check::Reconnect))
      mirror_ = std::make_unique<Mirror>(room, game, settingsOf(game));
    if (has(checks, Check::CardRules)) cardRules_ = std::make_unique<CardRulesCheck>();
  }

  // The room's settings as the local host makes them.
  static Value settingsOf(const SoakGame& game) {
    Value settings = Value::map({{"gameMode", game.mode},
                                 {"generalNum", 3},
                                 {"generalTimeout", Mirror::kTimeout},
                                 {"luckTime", game.luck ? kLuckTime : 0}});
    if (game.observerSeesCards) settings.asMap().set("enableObserverViewCard", true);
    if (!game.modeSettings.isNil()) settings.asMap().set("_mode", game.modeSettings);
    return settings;
  }

  // The room may be gone by now: what needs it ran at game over.
  ~Checker() {
    if (has(checks_, Check::AiReplies) && rejected_ != 0 && !aiReported_)
      fail("computer-player replies", fmt::format("{} replies refused", rejected_));
    if (audit_)
      for (const std::string& f : audit_->failures()) fail("card ids", f);
    if (cardRules_) out_.cardUsesByRule = cardRules_->byRule();
  }

  void afterPacket(int recipient, bool request, std::string_view command, std::string_view data) {
    ++out_.packets;
    if (mirror_) mirror_->onPacket(recipient, request, command, data);
    if (audit_ && !request && command == "MoveCards")
      for (const std::string& f : hiddenMoveFaults(data))
        fail("card ids", fmt::format("MoveCards to {}: {}", recipient, f));
    hookEvents();
    check(fmt::format("after {} to {}", command, recipient));
    if (cardRules_) {
      const std::string wrong = cardRules_->afterPacket(room_, request, command, data);
      out_.cardUses = cardRules_->judged();
      if (!wrong.empty()) {
        ++out_.cardRuleFaults;
        fail("card rules", wrong);
      }
    }
    if (command == "GameOver" && !over_) gameOver();
  }

  void afterEvent(const GameEvent& event) {
    ++out_.events;
    recordEffect(event, out_.coverage);
    if (&event.event() == &executor::ChangeHp()) {
      const auto& d = executor::recordIn<HpChangedData>(event);
      if (d.preventDying && d.who) excused_.insert(d.who->id());
    }
    const std::string where = fmt::format("at the end of {} #{}", event.event().name(), event.id());
    check(where);
    // A few reconnects a game, at event ends the seed picks.
    if (mirror_ && has(checks_, Check::Reconnect) && out_.reconnects < kReconnects &&
        (static_cast<uint64_t>(out_.events) * 2654435761u + static_cast<uint64_t>(game_.seed)) %
                kReconnectOneIn == 0) {
      ++out_.reconnects;
      const int seat = 1 + static_cast<int>(out_.events % game_.seats);
      const std::string wrong = mirror_->reconnect(seat);
      if (!wrong.empty()) fail("reconnect round trip", fmt::format("{}: {}", where, wrong));
    }
    bool justJoined = false;
    // The late observer joins at an event end the seed picks among the
    // first hundred after the first round began.
    if (has(checks_, Check::LateObserver) && !late_.joined() &&
        room_.getBanner("RoundCount").intOr(0) > 0 && !over_) {
      if (joinAt_ == 0) joinAt_ = out_.events + 1 + game_.seed % 100;
      if (out_.events >= joinAt_) {
        late_.join(room_);
        justJoined = true;
      }
    }
    if (late_.joined() && !lateFailed_ && !over_) {
      ++out_.lateObserverChecks;
      const std::string wrong = late_.compare(room_, justJoined);
      if (!wrong.empty()) {
        lateFailed_ = true;
        fail("late observer", fmt::format("{}: {}", where, wrong));
      }
    }
    // At an event's end every packet of its changes has gone out.
    if (mirror_ && !mirrorFailed_) {
      ++out_.mirrorChecks;
      const std::string wrong = mirror_->compare();
      if (!wrong.empty()) {
        mirrorFailed_ = true;
        fail("mirror", fmt::format("{}: {}", where, wrong));
      }
    }
  }

 private:
  // The first failure of each check tells; the ones after it follow from it.
  void fail(std::string check, std::string detail) {
    for (const SoakFailure& f : out_.failures)
      if (f.check == check) return;
    out_.failures.push_back({std::move(check), out_.steps, std::move(detail)});
  }

  // The first "GameOver" packet: the seats as they end, and no request
  // left asking.
  void gameOver() {
    over_ = true;
    if (has(checks_, Check::Requests) && room_.current_request)
      fail("requests", fmt::format("request {} still pending at game over",
                                   room_.current_request->command));
    rejected_ = std::max(rejected_, room_.rejected_ai_replies);
    for (const Player* p : room_.cardPlayers()) {
      out_.generals.push_back(p->general());
      if (!p->deputyGeneral().empty()) out_.generals.push_back(p->deputyGeneral());
    }
    for (const Player* p : room_.cardPlayers())
      out_.seatsAtEnd.push_back(fmt::format("{} {} {}/{}{}", p->id(), p->general(), p->hp(),
                                            p->maxHp(), p->dead() ? " dead" : ""));
  }

  void hookEvents() {
    if (!room_.logic || room_.logic.get() == hooked_) return;
    hooked_ = room_.logic.get();
    hooked_->setEventEndHook([this](const GameEvent& e) { afterEvent(e); });
  }

  bool hpEventRunning() const {
    const auto& stack = room_.logic->game_event_stack();
    for (int i = 0; i < stack.p; ++i)
      if (isHpEvent(stack.t[i]->event())) return true;
    return false;
  }

  void check(const std::string& where) {
    const int64_t step = ++out_.steps;
    if (game_.beforeCheck) game_.beforeCheck(room_, step);
    if (has(checks_, Check::CardPlaces)) {
      if (!allPlaced_ && !room_.cards().draw_pile().empty()) allPlaced_ = true;
      try {
        room_.cards().checkCardPlaces({.everyCardPlaced = allPlaced_});
      } catch (const std::exception& e) {
        fail("card places", fmt::format("{}: {}", where, e.what()));
      }
    }
    // From the first round on: before it the seats get their generals and
    // then their hp.
    if (has(checks_, Check::HpBounds) && room_.logic && !hpEventRunning() &&
        room_.getBanner("RoundCount").intOr(0) > 0) {
      for (const Player* p : room_.cardPlayers()) {
        if (p->hp() >= 1) excused_.erase(p->id());
        if (p->hp() > p->maxHp())
          fail("hp bounds", fmt::format("{}: seat {} has hp {} over maxHp {}", where, p->id(),
                                        p->hp(), p->maxHp()));
        if (p->hp() < 1 && !p->dead() && !p->dying() && !excused_.count(p->id()))
          fail("hp bounds", fmt::format("{}: seat {} lives with hp {} and is not dying", where,
                                        p->id(), p->hp()));
      }
    }
    if (has(checks_, Check::AiReplies) && room_.rejected_ai_replies > rejected_) {
      rejected_ = room_.rejected_ai_replies;
      aiReported_ = true;
      const Request* r = room_.last_request ? room_.last_request : room_.current_request;
      fail("computer-player replies",
           fmt::format("{}: a reply to {} was refused by its validator", where,
                       r ? r->command : std::string("a request")));
    }
    // The first ten steps, then every power of two.
    if (has(checks_, Check::Snapshots) && (step <= 10 || (step & (step - 1)) == 0)) {
      ++out_.snapshots;
      // The room's own snapshot, every card in it as the server has it.
      const std::string first = encodeCborFor(room_.serialize(), CardViewer::everyone());
      CborDecodeOptions options;
      options.tags = &room_.cborTags();
      const std::optional<Value> back = decodeCbor(first, options);
      if (!back) {
        fail("snapshot round trip", fmt::format("{}: the snapshot does not decode", where));
      } else if (encodeCborFor(*back, CardViewer::everyone()) != first) {
        fail("snapshot round trip",
             fmt::format("{}: encode, decode, encode changes the {} bytes", where, first.size()));
      }
    }
  }

  Room& room_;
  Checks checks_;
  const SoakGame& game_;
  SoakResult& out_;
  LateObserver& late_;
  bool lateFailed_ = false;
  std::unique_ptr<CardIdAudit> audit_;
  std::unique_ptr<Mirror> mirror_;
  bool mirrorFailed_ = false;
  std::unique_ptr<CardRulesCheck> cardRules_;
  GameLogic* hooked_ = nullptr;
  bool allPlaced_ = false;
  uint64_t rejected_ = 0;
  bool aiReported_ = false;
  bool over_ = false;
  int64_t joinAt_ = 0;
  // Seats whose hp change below 1 a skill kept from dying.
  std::set<int64_t> excused_;
};

}  // namespace

struct SoakRunner::State {
  VirtualClock clock;
  MemoryHostServices memory{"/game"};
  ClockedHostServices host{memory, clock};
  std::unique_ptr<Instance> instance =
      startup(withRuleset({.host = &host, .packages = &builtinPackageRegistry()}));
};

SoakRunner::SoakRunner() : state_(std::make_unique<State>()) {}
SoakRunner::~SoakRunner() {
  state_->host.setLogTap({});
}

const Engine& SoakRunner::engine() const { return rulesetEngine(); }

SoakResult SoakRunner::play(const SoakGame& game, Checks checks) {
  SoakResult out;
  GameSignature signature;
  GameSignature logSignature;
  uint64_t criticals = 0;
  std::string firstCritical;
  LegalReplier legal(static_cast<uint64_t>(game.seed) * 40503u + 11);
  state_->host.setLogTap([&](LogLevel level, std::string_view text) {
    legal.noteLog(text);
    signature.addLogLine(text);
    logSignature.addLogLine(text);
    if (level == LogLevel::Critical && criticals++ == 0) firstCritical = std::string(text);
  });

  LocalGameOptions options;
  options.mode = game.mode;
  options.seats = game.seats;
  options.seed = game.seed;
  options.view = game.view;
  options.fullView = game.fullView;
  if (game.luck) options.settings.set("luckTime", kLuckTime);
  if (game.observerSeesCards) options.settings.set("enableObserverViewCard", true);
  if (!game.modeSettings.isNil()) options.settings.set("_mode", game.modeSettings);
  if (game.fuzzSeat) options.scripts[*game.fuzzSeat] = {};
  if (game.lordGeneral) {
    state_->instance->engine().quickStartConfig = lordPreset(*game.lordGeneral, game.lordEquip);
    for (int id = 1; id <= game.seats; ++id) options.scripts[id] = {};
  }

  Room* room = nullptr;
  Checker* checker = nullptr;
  // Before the host: the room lists its connection to the end.
  LateObserver late;
  ReplyFuzzer fuzzer(static_cast<uint64_t>(game.seed) * 2654435761u + 7);
  options.onRoomMade = [&](ServerRoomBase& made) -> std::shared_ptr<void> {
    room = dynamic_cast<Room*>(&made);
    if (!room) return nullptr;
    auto owned = std::make_shared<Checker>(*room, checks, game, out, late);
    checker = owned.get();
    return owned;
  };
  options.onPacket = [&](const LocalServerPlayer& to, bool request, std::string_view command,
                         std::string_view data) {
    signature.addPacket(to.getId(), request, command, data);
    const Player* lord = game.lordGeneral && room ? room->queries().getLord() : nullptr;
    const bool fuzzed =
        game.fuzzSeat ? to.getId() == *game.fuzzSeat : lord && lord->id() == to.getId();
    if (request && room && fuzzed) {
      // The seat's next reply, made for the request it is just sent.
      for (ServerPlayerBase* seat : room->serverPlayers()) {
        auto* native = dynamic_cast<LocalServerPlayer*>(seat->serverplayer);
        if (native && native->getId() == to.getId()) {
          std::optional<std::string> reply;
          if (fuzzer.legalNext()) reply = legal.reply(*room, to.getId(), command);
          if (!reply) legal.replyElsewhere();
          if (!reply) reply = fuzzer.nextReply();
          native->setScript({ScriptEntry{std::string(command), *reply}});
          ++out.fuzzReplies;
        }
      }
    }
    if (checker) checker->afterPacket(to.getId(), request, command, data);
  };

  // A host of its own per game, with empty stores, and the clock at its
  // start: neither what one game saves nor the time it took reaches the
  // next, so each plays as `quendrel play` plays its seed.
  state_->clock = VirtualClock();
  LocalGameHost local(state_->host);
  const LocalGameResult r = local.play(options, [](const std::string&) {});
  state_->instance->engine().quickStartConfig.reset();
  state_->host.setLogTap({});
  state_->memory.clearCaptured();
  // The checker reports when the game's companion goes, inside play; what
  // it found joins the failures already there.
  out.finished = r.finished;
  out.error = r.error;
  out.winners = r.winners;
  if (!r.finished)
    out.failures.insert(out.failures.begin(), {"game end", out.steps, "the game broke off: " + r.error});
  if (has(checks, Check::NoCriticals) && criticals > 0)
    out.failures.push_back({"no critical log", out.steps,
                            fmt::format("{} critical lines, the first: {}", criticals,
                                        firstCritical.substr(0, firstCritical.find('\n')))});
  if (!legal.refusals().empty())
    out.failures.push_back({"legal replies", out.steps,
                            fmt::format("{} refused, the first: {}", legal.refusals().size(),
                                        legal.refusals().front())});
  out.signature = signature.hex();
  out.logSignature = logSignature.hex();
  return out;
}

}  // namespace qd::soak
