// RoomBase: seats, banners, settings lookup, request handlers and the base
// layer of the room snapshot.
#include "framework/core/room_base.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace qd {

namespace {

// Keeps a room's seats, banners, settings and request handler, and turns the room into a snapshot
// and back. Seat changes update players_ and then call seatsChanged(), so that a derived room can
// follow. Reading a snapshot takes two steps: readRoomLayer() checks everything and resolves ids
// to seats without touching the room, then applyRoomLayer() stores the result. Banners travel as
// CBOR inside the snapshot; the player decoder in tags_ counts unknown ids, and
// decodeSnapshotData() turns that count into an error. The seats must exist before a snapshot is
// read, because player layers are matched to them by id.
[[noreturn]] void malformed(std::string_view what) {
  throw Error(fmt::format("malformed room snapshot: {}", what));
}

// An integer member of a snapshot layer; raises when present with another kind.
std::optional<int64_t> optionalInt(const Value& layer, std::string_view key) {
  Value v = layer.get(key);
  // Nil counts as absent and the caller decides whether that is allowed: readRoomLayer() accepts a
  // missing current or capacity, but not a missing timeout.
  if (v.isNil()) return std::nullopt;
  if (!v.isInt()) malformed(fmt::format("{} is not an integer", key));
  return v.asInt();
}

}  // namespace

namespace {
// Starts at 1, so the serial 0 in an empty currentRoomAs() cache matches no room.
uint64_t gNextRoomSerial = 1;
}  // namespace

RoomBase::RoomBase() : serial_(gNextRoomSerial++) {
  // The decoder captures this, so the table must not be used after the room is gone. It looks the
  // id up at decode time, so seats added later are found too.
  tags_.set(PlayerBase::kCborTag, [this](uint64_t, const Value& content) -> Value {
    PlayerBase* player = content.isInt() ? getPlayerById(content.asInt()) : nullptr;
    if (!player) {
      noteUnresolvedTag();
      return Value();
    }
    return Value::ref(player);
  });
}

RoomBase::~RoomBase() = default;

PlayerBase& RoomBase::addPlayer(std::unique_ptr<PlayerBase> player) {
  QD_CHECK(player != nullptr);
  // Checked before either list changes: with 12 seats taken, a thirteenth raises and leaves the
  // room as it was.
  QD_CHECK_LT(players_.size(), players_.capacity());
  PlayerBase& added = *player;
  ownedPlayers_.push_back(std::move(player));
  players_.push_back(&added);
  try {
    seatsChanged();
  } catch (...) {
    // A derived room refused the seat: take it back so the typed seat
    // lists never disagree with this one.
    players_.pop_back();
    ownedPlayers_.pop_back();
    // Runs again on the shortened list so that derived lists drop the refused seat. If this call
    // raises as well, its error leaves the function instead of the first one.
    seatsChanged();
    throw;
  }
  return added;
}

std::unique_ptr<PlayerBase> RoomBase::removePlayer(PlayerBase& player) {
  auto owned =
      std::find_if(ownedPlayers_.begin(), ownedPlayers_.end(),
                   [&](const std::unique_ptr<PlayerBase>& p) { return p.get() == &player; });
  if (owned == ownedPlayers_.end()) return nullptr;
  // Holding the owner here keeps `player` alive for the next() calls below, after its entry has
  // been erased.
  std::unique_ptr<PlayerBase> removed = std::move(*owned);
  ownedPlayers_.erase(owned);
  SeatArray<PlayerBase*> kept;
  for (PlayerBase* p : players_)
    if (p != &player) kept.push_back(p);
  players_ = kept;
  // Closes the ring: when A's next is B and B's next is C, removing B makes C the next of A. If
  // the removed seat was its own next, null is passed on, so no pointer to it is left behind.
  for (PlayerBase* p : players_)
    if (p->next() == &player) p->setNext(player.next() == &player ? nullptr : player.next());
  if (current_ == &player) current_ = nullptr;
  seatsChanged();
  return removed;
}

void RoomBase::setPlayerOrder(std::span<PlayerBase* const> order) {
  // Equal size, no duplicates and only known seats together make `order` a permutation. For seats
  // A, B, C the order A, C, A fails because A counts twice.
  QD_CHECK_EQ(order.size(), players_.size());
  for (PlayerBase* p : order) {
    QD_CHECK(std::count(order.begin(), order.end(), p) == 1);
    QD_CHECK(std::find(players_.begin(), players_.end(), p) != players_.end());
  }
  // Only the seat list changes here; ownedPlayers_, the next links and the seat numbers are left
  // to seatsChanged() or the caller.
  std::copy(order.begin(), order.end(), players_.begin());
  seatsChanged();
}

void RoomBase::seatsChanged() {}

PlayerBase* RoomBase::getPlayerById(int64_t id) const {
  for (PlayerBase* p : players_)
    if (p->id() == id) return p;
  return nullptr;
}

PlayerBase* RoomBase::getPlayerBySeat(int seat) const {
  for (PlayerBase* p : players_)
    if (p->seat() == seat) return p;
  return nullptr;
}

void RoomBase::setCurrent(PlayerBase* player) { current_ = player; }

void RoomBase::setBanner(std::string_view name, Value value) {
  // A numeric zero becomes nil, which removes the banner, so getBanner() then gives nil and not 0.
  if (value.isNumeric() && value.asNumber() == 0) value = Value();
  banners_.set(name, std::move(value));
}

Value RoomBase::getBanner(std::string_view name) const {
  const Value* v = banners_.find(name);
  if (!v) return Value();
  // The copy keeps a caller from changing the entries of the stored list or map by accident.
  return v->isList() || v->isMap() ? v->copy() : *v;
}

Value RoomBase::getSettings(std::string_view key) const {
  for (std::string_view level : {"_mode", "_game"}) {
    Value v = settings.get(level).get(key);
    // Tests for nil, not for truth: with false under "_mode" and true under "_game" the answer is
    // false.
    if (!v.isNil()) return v;
  }
  return settings.get(key);
}

void RoomBase::addRequestHandler(std::string_view command, RequestHandlerFactory handler) {
  requestHandlers_.insert_or_assign(std::string(command), std::move(handler));
}

const RequestHandlerFactory* RoomBase::requestHandlerFactory(std::string_view command) const {
  auto it = requestHandlers_.find(command);
  // The pointer stays good while other commands are added, since map nodes do not move;
  // registering this command again replaces the factory behind it.
  return it == requestHandlers_.end() ? nullptr : &it->second;
}

RequestHandlerBase& RoomBase::setupRequestHandler(PlayerBase& player, std::string_view command,
                                                  const Value& data) {
  auto it = requestHandlers_.find(command);
  if (it == requestHandlers_.end())
    throw Error(fmt::format("no request handler for command {}", command));
  // The factory runs while the previous handler is still current and alive; the move below
  // destroys that one.
  std::unique_ptr<RequestHandlerBase> handler = it->second(*this, player, data);
  QD_CHECK(handler != nullptr);
  handler->startChange();
  RequestHandlerBase& h = *handler;
  // The handler is current before its setup runs, as the handlers expect.
  currentRequestHandler_ = std::move(handler);
  // If setup() or notifyUI() raises, the new handler stays the current one.
  h.setup();
  h.notifyUI();
  return h;
}

void RoomBase::setCurrentRequestHandler(std::unique_ptr<RequestHandlerBase> handler) {
  currentRequestHandler_ = std::move(handler);
}

Value RoomBase::decodeSnapshotData(std::string_view bytes, std::string_view what) const {
  // The tag decoders share this counter, so a count left by an earlier failed decode would make
  // this one fail too.
  unresolvedTags_ = 0;
  CborDecodeOptions options;
  options.tags = &tags_;
  std::optional<Value> decoded = decodeCbor(bytes, options);
  if (!decoded) throw Error(fmt::format("malformed snapshot data: {} do not decode", what));
  if (unresolvedTags_ > 0)
    throw Error(fmt::format("malformed snapshot data: {} name an object the room lacks", what));
  return *std::move(decoded);
}

Value RoomBase::serialize() const {
  const CborObjectWriter& writer = ownFormWriter();
  return serialize(writer, [&writer](const PlayerBase& p) { return p.serialize(writer); });
}

Value RoomBase::serialize(const CborObjectWriter& writer,
                          const PlayerLayerWriter& playerLayer) const {
  ValueList circle;
  ValueMap playerLayers;
  for (const PlayerBase* p : players_) {
    circle.push_back(Value(p->id()));
    playerLayers.set(p->id(), playerLayer(*p));
  }
  ValueList observerTuples;
  for (const ObserverEntry& o : observers) {
    // The whole tuple is read from the connection, so an entry without one is left out.
    if (!o.connection) continue;
    observerTuples.push_back(Value::list(
        {Value(o.connection->id()), Value(o.connection->screenName()),
         Value(o.connection->avatar()), Value(false), Value(o.connection->totalGameTime())}));
  }
  ValueMap out;
  out.set("circle", Value(std::move(circle)));
  // With no current player the key is absent, which readRoomLayer() reads back as null.
  if (current_) out.set("current", Value(current_->id()));
  out.set("capacity", Value(capacity));
  out.set("timeout", Value(timeout));
  out.set("settings", settings);
  // Banners may hold live objects, so they are encoded with the recipient's writer and later
  // decoded against the tags of the receiving room.
  out.set("banners", Value::bytes(encodeCbor(Value(ValueMap(banners_)), writer)));
  out.set("players", Value(std::move(playerLayers)));
  out.set("observers", Value(std::move(observerTuples)));
  return Value(std::move(out));
}

void RoomBase::deserialize(const Value& snapshot) {
  SnapshotLayer layer = readRoomLayer(snapshot);
  applyRoomLayer(layer);
}

RoomBase::SnapshotLayer RoomBase::readRoomLayer(const Value& snapshot) const {
  if (!snapshot.isMap()) malformed("not a map");
  SnapshotLayer out;
  std::optional<int64_t> currentId = optionalInt(snapshot, "current");
  std::optional<int64_t> newCapacity = optionalInt(snapshot, "capacity");
  // Checked in 64 bits before the narrowing cast below: 0 to 10 pass, 11 raises. A missing
  // capacity falls back to the number of seats.
  if (newCapacity && (*newCapacity < 0 || *newCapacity > kMaxDealtSeats))
    malformed(fmt::format("capacity {} out of range", *newCapacity));
  std::optional<int64_t> newTimeout = optionalInt(snapshot, "timeout");
  if (!newTimeout) malformed("timeout is missing");
  if (*newTimeout < 0 || *newTimeout > std::numeric_limits<int>::max())
    malformed(fmt::format("timeout {} out of range", *newTimeout));
  // A current id that matches no seat gives null without an error, unlike an unknown id among the
  // player layers.
  out.current = currentId ? getPlayerById(*currentId) : nullptr;
  out.capacity = newCapacity ? static_cast<int>(*newCapacity) : static_cast<int>(players_.size());
  out.timeout = static_cast<int>(*newTimeout);
  out.settings = snapshot.get("settings");
  if (!out.settings.isMap()) malformed("settings are not a map");
  Value playerLayers = snapshot.get("players");
  if (!playerLayers.isMap()) malformed("players are not a map");
  std::vector<std::pair<PlayerBase*, Value>> layers;
  for (const auto& [key, layer] : playerLayers.asMap()) {
    PlayerBase* p = key.isInt() ? getPlayerById(key.asInt()) : nullptr;
    if (!p) malformed(fmt::format("no player {} in the room", key.toString()));
    layers.emplace_back(p, layer);
  }
  Value bannerData = snapshot.get("banners");
  if (!bannerData.isText()) malformed("banners are not CBOR bytes");
  Value newBanners = decodeSnapshotData(bannerData.asText(), "banners");
  if (!newBanners.isMap()) malformed("banners are not a map");
  for (const auto& [key, value] : newBanners.asMap())
    if (!key.isText()) malformed(fmt::format("banner name {} is not a text", key.toString()));
  out.banners = std::move(newBanners.asMap());
  // Each readSnapshot() result is only held in the layer; the player itself changes later, in
  // applySnapshot().
  for (auto& [player, layer] : layers)
    out.players.emplace_back(player, player->readSnapshot(layer, *this));
  return out;
}

// Moves settings and banners out of the layer, so a layer can be applied only once. Its player
// pointers must still name living seats, so no seat may be destroyed between reading and applying.
void RoomBase::applyRoomLayer(SnapshotLayer& layer) {
  current_ = layer.current;
  capacity = layer.capacity;
  timeout = layer.timeout;
  settings = std::move(layer.settings);
  for (auto& [player, playerLayer] : layer.players) player->applySnapshot(*playerLayer);
  banners_ = std::move(layer.banners);
}

}  // namespace qd
