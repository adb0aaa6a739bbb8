// Room: construction of the joined room and the actions it carries out.
#include "ovra/server/room.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/server/log_message.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/general.h"
#include "ovra/core/known_cards.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/server/card_game_logic.h"
#include "ovra/server/room_seats.h"
#include "ovra/server/server_player.h"

namespace qd {

// The makers call this while the room is still under construction: its record and card layer are
// built by then, but the RoomActions base and the room's own members are not. Here the references
// are only bound and the lambdas only stored, so a board's constructor must not call through
// `actions` or run `sees` or `toOwner`. The lambdas hold the room by reference, so the board must
// not be used after the room is gone.
RoomBoard::Refs boardRefs(Room& room) {
  return RoomBoard::Refs{
      .record = room,
      .zones = room,
      .actions = room,
      .sees = [&room](const NotifyView& view, int cardId) { return room.visibleTo(view, cardId); },
      .toOwner = [&room](const Player& owner, std::string_view command,
                         const Value& data) {
                    // The value as it is: the owner's views are told what the mark holds.
                    room.notifyOwnerViews(owner, command, data, CardViewer::everyone());
                  }};
}

// `extraTurns` is bound to the room's own queue, not a copy, so a turn queued on `extra_turn_list`
// is the one the flow part finds. The queue is a member built after the parts, so a flow's
// constructor must not read it.
RoomFlow::Refs flowRefs(Room& room) {
  return RoomFlow::Refs{
      .record = room, .zones = room, .actions = room, .extraTurns = room.extra_turn_list};
}

// The lookup part refers to the same `general_pile` that makeGeneralPile assigns to and RoomSeats
// takes from. Replacing the vector's contents keeps this reference valid, but names or iterators
// taken from it earlier do not survive.
RoomLookup::Refs lookupRefs(Room& room) {
  return RoomLookup::Refs{
      .record = room,
      .zones = room,
      .actions = room,
      .generalPile = room.general_pile,
      .sees = [&room](const NotifyView& view, int cardId) { return room.visibleTo(view, cardId); }};
}

// media() only hands out a reference to a member that is constructed after the parts, so a moves
// part may keep it but must not call it in its constructor. `eyes` gives the seat behind a view,
// not a verdict on a card, unlike `sees` of the board and lookup parts.
RoomMoves::Refs movesRefs(Room& room) {
  return RoomMoves::Refs{
      .record = room,
      .zones = room,
      .actions = room,
      .media = room.media(),
      .eyes = [&room](const NotifyView& view) { return room.eyesOf(view); }};
}

namespace {

// The part the maker builds; qd::Error for a maker left empty or a null
// part.
template <typename Maker>
auto made(const Maker& maker, Room& room) {
  // An empty std::function compares equal to nullptr. The check catches a scene that cleared a
  // maker before the call below would throw std::bad_function_call.
  QD_CHECK(maker != nullptr);
  auto part = maker(room);
  // The Room constructor dereferences the parts without testing them, so a null must stop here.
  QD_CHECK(part != nullptr);
  return part;
}

}  // namespace

// Members are initialised in the order RoomParts declares them, whatever the order written here:
// asker, board, seats, flow, moves, lookup. A maker that reaches for another part through the room
// may therefore rely only on those before its own.
RoomParts::RoomParts(Room& room, const RoomMakers& makers)
    : asker(made(makers.asker, room)),
      board(made(makers.board, room)),
      seats(made(makers.seats, room)),
      flow(made(makers.flow, room)),
      moves(made(makers.moves, room)),
      lookup(made(makers.lookup, room)) {}

// The default makers are a temporary that lives until the delegated constructor returns. That is
// enough, because they are called during construction and not kept.
Room::Room(NativeRoom& native) : Room(native, RoomMakers{}) {}

// The bases are built in the order the class lists them, so RoomParts is complete when RoomActions
// dereferences its pointers. `hp_`, `uses_` and `media_` are members and come later still: the
// handle may store references to them here but not use them yet. The `RoomParts::` prefix is
// needed where Room has an accessor of the same name, such as board() or flow(), which would hide
// the pointer.
Room::Room(NativeRoom& native, const RoomMakers& makers)
    : ServerRoomBase(native),
      AbstractRoom(static_cast<RoomBase&>(*this)),
      RoomParts(*this, makers),
      RoomActions(RoomActionParts{.state = this,
                                  .queries = *RoomParts::lookup,
                                  .flow = *RoomParts::flow,
                                  .moves = *RoomParts::moves,
                                  .hp = makers.hp ? *makers.hp : hp_,
                                  .uses = makers.uses ? *makers.uses : uses_,
                                  .asks = *asker,
                                  .board = *RoomParts::board,
                                  .seats = *RoomParts::seats,
                                  .media = media_}) {
  serverplayer_klass = [](NativeServerPlayer& player) {
    return std::make_unique<ServerPlayer>(player);
  };
  logic_klass = [](ServerRoomBase& room) -> std::unique_ptr<GameLogic> {
    return std::make_unique<CardGameLogic>(rulesetPartsOf(room).room);
  };
  // Settings come from outside and may have the wrong shape: anything but a list gives an empty
  // result, and entries that are not text are skipped.
  auto texts = [](const Value& list) {
    std::vector<std::string> out;
    if (!list.isList()) return out;
    for (const Value& v : list.asList())
      if (v.isText()) out.push_back(v.asText());
    return out;
  };
  // This assignment must come before the mode's own disabled packs are appended below, since it
  // replaces the whole list.
  disabled_packs = texts(getSettings("disabledPack"));
  const Engine& e = rulesetEngine();
  const Value mode = getSettings("gameMode");
  // A mode that is missing, not text or unknown to the engine is replaced by the default one.
  // Settings that are not a map are replaced by an empty map first, because asMap() needs one to
  // write into.
  if (!mode.isText() || !findGameMode(mode.asText())) {
    if (!settings.isMap()) settings = Value::map();
    settings.asMap().set("gameMode", "aaa_role_mode");
  }
  // Read again rather than reusing `mode`, so that packs disabled for the default mode also count
  // when the fallback was just applied.
  const Value chosen = getSettings("gameMode");
  if (chosen.isText()) {
    auto off = e.game_mode_disabled.find(chosen.asText());
    if (off != e.game_mode_disabled.end())
      disabled_packs.insert(disabled_packs.end(), off->second.begin(), off->second.end());
  }
  disabled_generals = texts(getSettings("disabledGenerals"));
  // The callbacks capture nothing and find the card-game room again from the room they are handed,
  // through its ruleset parts.
  addCallback("prelight",
              [](ServerRoomBase& room, int64_t sender, std::span<const std::string> fields) {
                rulesetPartsOf(room).room.onPrelight(sender, fields);
              });
  addCallback("changeskin",
              [](ServerRoomBase& room, int64_t sender, std::span<const std::string> fields) {
                rulesetPartsOf(room).room.onChangeSkin(sender, fields);
              });
  addCallback("updatemini",
              [](ServerRoomBase& room, int64_t sender, std::span<const std::string> fields) {
                rulesetPartsOf(room).room.asker->onUpdateMini(sender, fields);
              });
}

// A room that no owner closed (one on a test's stack) unwinds the game's
// frames here, while the card layer, which goes before the server base, is
// still alive.
Room::~Room() { closeMainCoroutine(); }

// Each base has its own seatsChanged, so both must be called by name; leaving one out would leave
// that base with an outdated view of the seats.
void Room::seatsChanged() {
  AbstractRoom::seatsChanged();
  ServerRoomBase::seatsChanged();
}

// ---- room core ----

std::string Room::toString() const { return fmt::format("<Room #{}>", id); }

void Room::run() {
  makeGeneralPile();
  ServerRoomBase::run();
}

// Works in one pass over the engine's generals, with `seen` holding the true names already taken.
// Say A and B share the true name T and A is registered first: A enters the pile and B is skipped.
// If a player already has a general of true name T in a started game, both are skipped. With
// "disableSameConvert" set, `seen` is never consulted and both enter.
bool Room::makeGeneralPile() {
  const bool sameConvert = getSettings("disableSameConvert").truthy();
  const Engine& e = rulesetEngine();
  std::vector<std::string> seen;
  auto noted = [&](const std::string& name) {
    return std::find(seen.begin(), seen.end(), name) != seen.end();
  };
  if (game_started && !sameConvert) {
    for (Player* p : cardPlayers()) {
      if (const General* g = e.getGeneral(p->general())) seen.push_back(g->trueName);
    }
  }
  std::vector<std::string> pile;
  for (const General* g : e.generalsInOrder()) {
    const bool allowed = !g->hidden && !g->total_hidden && !isGeneralDisabled(g->name) &&
                         !(g->package && isPackageDisabled(g->package->name));
    // The test for being allowed comes before the true name is noted, so a disabled general does
    // not block another of the same true name: with A disabled, B enters instead.
    if (!allowed || (!sameConvert && noted(g->trueName))) continue;
    pile.push_back(g->name);
    seen.push_back(g->trueName);
  }
  shuffleTable(pile);
  general_pile = std::move(pile);
  return true;
}

Player* Room::findPlayerFromOutside(const Value& id) const {
  if (!id.isInt()) return nullptr;
  return getPlayerById(id.asInt());
}

// The whole text must be one decimal integer. "12" finds seat id 12, while "", " 12", "+12", "12a"
// and a number too large for 64 bits all give null; the `ptr != end` test is what refuses "12a".
Player* Room::findPlayerFromText(std::string_view idText) const {
  int64_t id = 0;
  const char* end = idText.data() + idText.size();
  auto [ptr, ec] = std::from_chars(idText.data(), end, id);
  if (ec != std::errc() || ptr != end) return nullptr;
  return getPlayerById(id);
}

PlayerList Room::deadPlayerFilter(std::span<Player* const> players) const {
  PlayerList out;
  for (Player* p : players)
    if (!p->dead()) out.push_back(p);
  return out;
}

// ---- general pile ----

std::vector<std::string> RoomSeats::getNGenerals(int n, std::string_view position) {
  // Names come out in the order they are drawn: from a pile [a, b, c], two from the top are [a, b]
  // and two from the bottom [c, b]. A short pile gives fewer than `n`. An empty result takes the
  // no-general draw, and `n` of 0 or less leads there too, so callers should ask for at least one.
  QD_CHECK(position == "top" || position == "bottom");
  std::vector<std::string> out;
  for (int i = 0; i < n && !room_.general_pile.empty(); ++i) {
    if (position == "top") {
      out.push_back(std::move(room_.general_pile.front()));
      room_.general_pile.erase(room_.general_pile.begin());
    } else {
      out.push_back(std::move(room_.general_pile.back()));
      room_.general_pile.pop_back();
    }
  }
  if (out.empty()) room_.endForNoGeneral();
  return out;
}

// "bottom" copies the names and leaves the caller's list as it was; "top" and "random" move them
// out and leave it empty.
bool RoomSeats::returnToGeneralPile(std::vector<std::string>& names, std::string_view position) {
  QD_CHECK(position == "top" || position == "bottom" || position == "random");
  if (position == "bottom") {
    room_.general_pile.insert(room_.general_pile.end(), names.begin(), names.end());
    return true;
  }
  // Taking names from the back and inserting at the front keeps their order: [a, b] returned to
  // the top of [x] gives [b, x], then [a, b, x].
  while (!names.empty()) {
    std::string name = std::move(names.back());
    names.pop_back();
    size_t at = 0;
    if (position == "random") {
      // The size is made signed before 1 is subtracted, so an empty pile gives -1 rather than a
      // huge unsigned number, and max raises it to 1. The draw is one-based and the subtraction
      // below turns it into an index: piles of up to two names give index 0, and a pile of five
      // draws with an upper bound of 4.
      const int64_t last =
          std::max<int64_t>(1, static_cast<int64_t>(room_.general_pile.size()) - 1);
      at = static_cast<size_t>(room_.random(1, last) - 1);
    }
    room_.general_pile.insert(room_.general_pile.begin() + static_cast<std::ptrdiff_t>(at),
                              std::move(name));
  }
  return true;
}

// A match on the true name is enough, and the first in pile order wins, so the name returned can
// differ from the one asked for. Callers must use the returned name, which is the one removed.
// Without a match the pile is unchanged.
std::optional<std::string> RoomSeats::findGeneral(std::string_view name) {
  const Engine& e = rulesetEngine();
  const General* wanted = e.getGeneral(name);
  if (!wanted) return std::nullopt;
  for (auto it = room_.general_pile.begin(); it != room_.general_pile.end(); ++it) {
    const General* g = e.getGeneral(*it);
    if (*it == name || (g && g->trueName == wanted->trueName)) {
      std::string out = std::move(*it);
      room_.general_pile.erase(it);
      return out;
    }
  }
  return std::nullopt;
}

std::vector<std::string> RoomSeats::findGenerals(
    const std::function<bool(std::string_view)>& filter, int n) {
  std::vector<std::string> out;
  // Erasing yields the iterator to the next name, so only the branch that keeps a name advances.
  // The filter runs in the middle of this walk and must not change the pile. Unlike getNGenerals,
  // finding nothing does not end the game.
  for (auto it = room_.general_pile.begin();
       it != room_.general_pile.end() && static_cast<int>(out.size()) < n;) {
    if (filter(*it)) {
      out.push_back(std::move(*it));
      it = room_.general_pile.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

// ---- views ----

const Player* Room::eyesOf(const NotifyView& view) const {
  if (!view.seat) return nullptr;
  if (view.observer && !getSettings("enableObserverViewCard").truthy()) return nullptr;
  return asPlayer(view.seat);
}

bool Room::visibleTo(const NotifyView& view, int cardId, const MoveCardsData* move) const {
  if (!hostOptions().mask_hidden_cards || allCardsShown_) return true;
  const Player* eyes = eyesOf(view);
  if (cardVisibleFor(*this, eyes, cardId, move)) return true;
  // Inside a move the rule alone decides: knowing some of a hand's cards
  // does not tell which of them left it.
  if (move || cardId == -1) return false;
  const CardArea area = cards().getCardArea(cardId);
  if (area == CardArea::Void) {
    // Printed and derived cards were made in front of everybody.
    if (cardId <= -2) return true;
    const Card* card = rulesetEngine().getCardById(cardId);
    if (card && card->is_derived) return true;
  }
  // Knowledge is asked for together with the card's present owner, area and pile, so that knowing
  // a card in one place does not reveal it in another. A card without an owner is looked up with a
  // null owner and no pile.
  const Player* owner = queries().getCardOwner(cardId);
  const std::optional<std::string_view> pile =
      owner ? owner->getPileNameOfId(cardId) : std::nullopt;
  auto knownBy = [&](const Player& p) { return p.knownCards().knows(cardId, owner, area, pile); };
  if (eyes) return knownBy(*eyes);
  // The public view knows what every seat knows, such as cards shown to all.
  const auto seats = cardPlayers();
  // all_of is true for an empty range, so without the first test a room with no seats would show
  // every card to the public view.
  return !seats.empty() &&
         std::all_of(seats.begin(), seats.end(), [&](const Player* p) { return knownBy(*p); });
}

namespace {

// Runs `f` with the viewer of what the view sees; a host without masking
// shows everything.
template <typename F>
auto withViewer(const Room& room, const NotifyView& view, F&& f) {
  // The viewer is made for this one call and its lambda holds `room` and `view` by reference, so
  // `f` must finish its work before returning and must not keep the viewer.
  if (!hostOptions().mask_hidden_cards) return f(CardViewer::everyone());
  const Player* eyes = room.eyesOf(view);
  return f(CardViewer([&room, &view](int id) { return room.visibleTo(view, id); },
                      eyes ? std::optional<int64_t>(eyes->id()) : std::nullopt));
}

}  // namespace

Value Room::serialize(const NotifyView& view) const {
  Value out =
      withViewer(*this, view, [this](const CardViewer& viewer) { return serializeFor(viewer); });
  // An observer's view has a seat as well, so "you" then names the watched player. The public view
  // gets no such key.
  if (view.seat) out.asMap().set("you", view.seat->id());
  const Value rounds = getBanner("RoundCount");
  out.asMap().set("round_count", rounds.isNil() ? Value(0) : rounds);
  return out;
}

std::string Room::encodeFor(const NotifyView& view, const Value& payload) const {
  return withViewer(*this, view, [&payload](const CardViewer& viewer) {
    return encodeCborFor(payload, viewer);
  });
}

// ---- seams of the bases ----

const GameMode* Room::findGameMode(std::string_view name) const {
  const Engine& e = rulesetEngine();
  auto it = e.game_modes.find(name);
  return it == e.game_modes.end() ? nullptr : it->second;
}

void Room::fileStatusSkill(StatusSkill& skill) { addStatusSkill(&skill); }

// Compares addresses, so another skill object with the same name does not count as filed.
bool Room::hasStatusSkill(const StatusSkill& skill) const {
  const auto list = statusSkills(skill.kind());
  return std::find(list.begin(), list.end(), &skill) != list.end();
}

// Without a logic object there is nothing to register with, and the call does nothing.
void Room::addTriggerSkill(const TriggerSkill& skill) {
  if (logic) logic->addTriggerSkill(&skill);
}

// The range is tested before narrowing to int: 4294967301 would otherwise become 5 and log the
// wrong card. An id out of range, or one with no real card, is logged as its number.
std::string Room::cardLogText(int64_t cardId) const {
  const Card* card = cardId >= INT32_MIN && cardId <= INT32_MAX
                         ? cards().realCard(static_cast<int>(cardId))
                         : nullptr;
  return card ? card->toLogString() : std::to_string(cardId);
}

std::string Room::cardLogText(const Object& card) const {
  if (const auto* c = dynamic_cast<const Card*>(&card)) return c->toLogString();
  return card.toString();
}

// ---- room messages ----

void Room::onChangeSkin(int64_t sender, std::span<const std::string> fields) {
  Player* player = getPlayerById(sender);
  if (!player) return;
  Value data = Value::list();
  for (const std::string& f : fields) data.asList().push_back(Value(f));
  player->setSkin(getPlayerSkinsData(player->id(), data));
  doBroadcastNotify("ChangeSkin", data, {});
}

Player* Room::getPlayerById(int64_t id) const { return asPlayer(RoomBase::getPlayerById(id)); }




const RoomClass& roomClass() {
  // A function-local static is built once, on the first call, and lasts until the program ends, so
  // callers may keep the reference. Rooms created through it get the default makers.
  static const RoomClass klass{.name = "Room",
                               .create = [](NativeRoom& native) -> std::unique_ptr<ServerRoomBase> {
                                 return std::make_unique<Room>(native);
                               }};
  return klass;
}

// ---- what the asker answers for the room ----

const CardRequestView* Room::currentCardRequest() const {
  if (const CardRequestView* handler = AbstractRoom::currentCardRequest()) return handler;
  return asker->waitingCardRequest();
}

TriggerChooser& Room::triggerChooser() { return asker->triggerChooser(); }

// A reply that cannot be decoded gives no use. A decoded one goes through the virtual overload, so
// a subclass that overrides it also handles raw replies.
std::optional<CardUseData> Room::handleUseCardReply(Player& player, const Value& reply) {
  std::variant<UseReply, ReplayRefusal> decoded = decodeUseReply(reply);
  if (auto* use = std::get_if<UseReply>(&decoded)) return handleUseCardReply(player, *use);
  return std::nullopt;
}

// An empty result does not tell a refusal from a reply the asker has already carried out; it means
// only that there is no use left for the caller to make.
std::optional<CardUseData> Room::handleUseCardReply(Player& player, const UseReply& reply) {
  ViewAsUseResult outcome = asker->handleUseCardReply(player, reply, nullptr);
  if (auto* use = std::get_if<CardUseData>(&outcome)) return std::move(*use);
  return std::nullopt;
}

}  // namespace qd
