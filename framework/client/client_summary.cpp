// Rebuilding the client from a room summary (reconnect and observe), the
// observer's own identity, and the end of a game: the record's last label and
// the stored game data.
#include <fmt/format.h>

#include <map>
#include <memory>
#include <utility>

#include "framework/client/client_base.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/host/host_services.h"

namespace qd {

namespace {

int64_t clockMs() { return hostServices().GetMicroSecond() / 1000; }

// A native player of the scratch client: stored fields only.
class ScratchPlayer final : public NativeClientPlayer {
 public:
  ScratchPlayer(int id, std::string name, std::string avatar)
      : id_(id), name_(std::move(name)), avatar_(std::move(avatar)) {}
  int getId() const override { return id_; }
  void setId(int id) override { id_ = id; }
  std::string getScreenName() const override { return name_; }
  void setScreenName(std::string name) override { name_ = std::move(name); }
  std::string getAvatar() const override { return avatar_; }
  void setAvatar(std::string avatar) override { avatar_ = std::move(avatar); }
  int64_t getTotalGameTime() const override { return time_; }
  void addTotalGameTime(int64_t seconds) override { time_ += seconds; }
  PlayerState getState() const override { return state_; }
  void setState(PlayerState state) override { state_ = state; }
  const HostList<int>& getGameData() const override { return data_; }
  void setGameData(int, int, int) override {}

 private:
  // Game data stays empty: a trial load never shows it.
  class NoData final : public HostList<int> {
   public:
    int length() const override { return 0; }
    int* at(int) const override { throw Error("no game data"); }
  };
  int id_;
  std::string name_;
  std::string avatar_;
  int64_t time_ = 0;
  PlayerState state_ = Player_Online;
  NoData data_;
};

// The native client of a trial load: it keeps players and drops what the
// client sends, so that a summary can be read whole before the real client
// is touched.
class ScratchClient final : public NativeClient {
 public:
  explicit ScratchClient(const NativeClientPlayer& self) {
    self_ = &addPlayer(self.getId(), self.getScreenName(), self.getAvatar());
    self_->addTotalGameTime(self.getTotalGameTime());
  }
  ~ScratchClient() override {
    // The client objects go before the players they point at.
    clientHolder().current.reset();
    clientHolder().replaced.clear();
  }

  void notifyUI(std::string_view, const Value&) override {}
  void notifyServer(std::string_view, std::string_view) override {}
  void sendSetupPacket(const Value&) override {}
  void setupServerLag(int64_t) override {}
  NativeClientPlayer* getSelf() const override { return self_; }
  NativeClientPlayer& addPlayer(int id, std::string name, std::string avatar) override {
    // A player of a known id is renewed in place: what points at it stays
    // valid, as the self player must.
    auto& slot = players_[id];
    if (slot) {
      slot->setScreenName(std::move(name));
      slot->setAvatar(std::move(avatar));
      slot->addTotalGameTime(-slot->getTotalGameTime());
      return *slot;
    }
    slot = std::make_unique<ScratchPlayer>(id, std::move(name), std::move(avatar));
    return *slot;
  }
  void removePlayer(int) override {}
  void changeSelf(int id) override {
    auto it = players_.find(id);
    if (it != players_.end()) self_ = it->second.get();
  }
  void saveRecord(std::string_view, std::string_view) override {}
  void saveGameData(const FinishedGameData&) override {}
  void replyToServer(std::string_view, std::string_view) override {}
  void installMyAESKey() override {}

 private:
  std::map<int, std::unique_ptr<ScratchPlayer>> players_;
  NativeClientPlayer* self_ = nullptr;
};

// Keeps the client's Self between packets across a trial load.
class ClientSelfGuard {
 public:
  ClientSelfGuard() : previous_(ClientSelf()) {}
  ~ClientSelfGuard() { setClientSelf(previous_); }
  ClientSelfGuard(const ClientSelfGuard&) = delete;
  ClientSelfGuard& operator=(const ClientSelfGuard&) = delete;

 private:
  PlayerBase* previous_;
};

}  // namespace

std::string ClientBase::summaryRefusal(const Value& summary) const {
  if (!summary.isMap()) return "the summary is not a map";
  const Value& seats = summary.get("players");
  const Value& you = summary.get("you");
  if (!seats.isMap()) return "the summary has no players";
  if (!you.isInt() || !seats.asMap().contains(you.asInt()))
    return fmt::format("you ({}) names no player", you.toDebugString());
  if (!summary.get("circle").isList()) return "the summary has no circle";
  for (const Value& id : summary.get("circle").asList()) {
    if (!id.isInt() || !seats.asMap().contains(id.asInt()))
      return fmt::format("no player record for the seat {}", id.toDebugString());
  }
  if (!seats.get(you.asInt()).get("setup_data").isList()) return "you have no setup data";

  // The whole load, on a scratch native client whose own player mirrors
  // this one's: what the room's reading refuses shows only there.
  QD_CHECK(client_->getSelf() != nullptr);
  ScratchClient scratch(*client_->getSelf());
  std::string refused;
  {
    ClientSelfGuard keepSelf;
    SelfGuard self(Self());
    ClientInstanceGuard instance(ClientInstance());
    try {
      std::unique_ptr<ClientBase> trial = makeForMode(getSettings("gameMode").textOr(""), scratch);
      ClientBase& first = *trial;
      scratch.clientHolder().current = std::move(trial);
      replaceClientInstance(&first);
      first.restore({.observing = isObserving(),
                     .observer_setup_data = observer_setup_data,
                     .replaying = isReplaying(),
                     .replaying_show = isReplayingShow(),
                     .recording = false,
                     .record = Value::list()});
      first.setup(seats.get(you.asInt()).get("setup_data"));
      first.loadRoomSummary(summary);
    } catch (const std::exception& e) {
      refused = e.what();
    }
  }
  return refused;
}

ClientBase& ClientBase::loadRoomSummary(const Value& summary) {
  const Value& circle = summary.get("circle");
  const Value& seats = summary.get("players");
  const int64_t you = summary.get("you").intOr(0);
  // The seats come from the circle below, not from the settings of an
  // observer's room entry.
  Value entrySettings =
      summary.get("settings").isMap() ? summary.get("settings").copy() : Value::map();
  entrySettings.asMap().erase("_players");
  entrySettings.asMap().erase("_observers");
  Value entry =
      Value::list({static_cast<int64_t>(circle.size()), summary.get("timeout"), entrySettings});

  const auto run = [](ClientBase& c, std::string_view command, Value data) {
    const Callback* handler = c.callback(command);
    QD_CHECK(handler != nullptr);
    const Callback copy = *handler;
    copy(c, data);
  };
  // The room entry (with its UI command) replaces this object.
  run(*this, "EnterRoom", entry);
  ClientBase* fresh = currentClient();
  QD_CHECK(fresh != nullptr && fresh != this);
  ClientBase& c = *fresh;

  for (const Value& id : circle.asList()) {
    if (id.asInt() == you) continue;
    run(c, "AddPlayer", seats.get(id.asInt()).get("setup_data"));
  }
  const Value& watching = summary.get("observers");
  for (const Value& e : watching.isList() ? watching.asList() : ValueList{}) {
    c.addObserverRecord(e.at(0).intOr(0), e.at(1).textOr(""), e.at(2).textOr(""), e.at(4).intOr(0));
  }
  run(c, "StartGame", Value{});
  run(c, "ArrangeSeats", circle);
  c.deserialize(summary);
  c.sendDataToUI(summary);
  for (PlayerBase* p : c.players())
    if (ClientPlayerBase* cp = asClientPlayer(p)) cp->sendDataToUI();
  return c;
}

std::string ClientBase::encodeOwnCopy(const Value& value) const { return encodeCbor(value); }

void ClientBase::reconnect(const Value& summary) {
  // What reaches an observer belongs to the seat it watches; a replay
  // rebuilds its picture all the same.
  if (isObserving() && !isReplaying()) return;
  if (const std::string why = summaryRefusal(summary); !why.empty()) {
    hostServices().qWarning(fmt::format("Reconnect: {}", why));
    return;
  }
  stopRecording("");
  notifyUI("EnterLobby", "");
  if (!isReplaying()) {
    startRecording();
    record.asList()[5] = "reconnect";
    record.asList().push_back(
        Value::list({clockMs(), false, "Reconnect", Value::bytes(encodeOwnCopy(summary))}));
  }
  const Value setupData = summary.get("players").get(summary.get("you").asInt()).get("setup_data");
  setup(setupData);
  loadRoomSummary(summary);
  // On this object, which the new one replaced: its seat is the native self
  // player, and the UI is not told.
  Value gameTime = Value::list({setupData.at(0), setupData.at(4).intOr(0)});
  if (const Callback* handler = callback("AddTotalGameTime")) {
    const Callback copy = *handler;
    copy(*this, gameTime);
  }
}

void ClientBase::observe(const Value& summary) {
  if (const std::string why = summaryRefusal(summary); !why.empty()) {
    hostServices().qWarning(fmt::format("Observe: {}", why));
    return;
  }
  stopRecording("");
  const PlayerBase* self = Self();
  const Value ownId = observer_setup_data.at(0);
  const Value& watching = summary.get("observers");
  for (const Value& e : watching.isList() ? watching.asList() : ValueList{}) {
    const Value& id = e.at(0);
    if ((self && id == Value(self->id())) || (!ownId.isNil() && id == ownId)) {
      notifyUI("EnterLobby", "");
      break;
    }
  }
  if (!isReplaying()) {
    startRecording();
    record.asList()[5] = "reconnect";
    record.asList().push_back(
        Value::list({clockMs(), false, "Observe", Value::bytes(encodeOwnCopy(summary))}));
  }
  const int64_t you = summary.get("you").asInt();
  const Value setupData = summary.get("players").get(you).get("setup_data");
  if (observer_setup_data.isNil()) {
    const NativeClientPlayer* own = client_->getSelf();
    QD_CHECK(own != nullptr);
    observer_setup_data =
        Value::list({self ? self->id() : int64_t{own->getId()}, own->getScreenName(),
                     own->getAvatar(), own->getTotalGameTime()});
  } else {
    // A list of its own: the carried value is shared with earlier objects.
    observer_setup_data = observer_setup_data.copy();
  }
  ValueList& identity = observer_setup_data.asList();
  identity.resize(5);
  identity[4] = setupData.at(4);
  setup(setupData);

  ClientBase& c = loadRoomSummary(summary);
  const Value& watchedTime = setupData.at(4);
  if (ClientPlayerBase* watched = c.clientPlayer(you); watched && watchedTime.isInt()) {
    NativeClientPlayer& n = watched->native();
    n.addTotalGameTime(watchedTime.asInt() - n.getTotalGameTime());
  }
  c.ensureObserverIdentity();
}

PlayerBase* ClientBase::ensureObserverIdentity() {
  if (observer_player) return observer_player;
  if (observer_setup_data.isNil()) return nullptr;
  const Value& own = observer_setup_data;
  NativeClientPlayer& native = client_->addPlayer(static_cast<int>(own.at(0).intOr(0)),
                                                  own.at(1).textOr(""), own.at(2).textOr(""));
  if (own.at(3).isInt()) native.addTotalGameTime(own.at(3).asInt() - native.getTotalGameTime());
  observer_player = &keepLoose(createPlayer(native));
  addObserverRecord(native.getId(), native.getScreenName(), native.getAvatar(),
                    native.getTotalGameTime());
  return observer_player;
}

void ClientBase::gameOver(std::string_view winners) {
  if (recording) {
    stopRecording(winners);
    const PlayerBase* self = Self();
    if (!isObserving() && !isReplaying() && self) {
      const std::string selfId = std::to_string(self->id());
      int result = winners.empty() ? 3 : 2;
      for (size_t from = 0; !winners.empty() && from <= winners.size();) {
        const size_t plus = std::min(winners.find('+', from), winners.size());
        if (winners.substr(from, plus - from) == selfId) result = 1;
        from = plus + 1;
      }
      client_->saveGameData({.mode = getSettings("gameMode").textOr(""),
                             .general = self->property("general").textOr(""),
                             .deputy = self->property("deputyGeneral").textOr(""),
                             .role = self->role(),
                             .result = result,
                             .label = record.at(1).textOr(""),
                             .room = encodeOwnCopy(serialize()),
                             .record = encodeCbor(record)});
    }
  }
  showEveryHand();
  gameStarted = false;
  notifyUI("GameOver", winners);
}

}  // namespace qd
