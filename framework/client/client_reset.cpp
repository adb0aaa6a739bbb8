// The rebuild for the room's waiting page: the game goes, the room's people
// (robots aside), the room entry and the disabled lists stay.
#include <utility>
#include <vector>

#include "framework/client/client_base.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/error.h"

namespace qd {

void ClientBase::carryDisabledLists(ClientBase& fresh) { fresh.disabledPacks() = disabledPacks(); }

ClientBase& ClientBase::resetClient() {
  // An observer goes back to its own identity. Self moves first: the
  // switch makes the front-end refresh at once, and that must not meet a
  // Self that points at the observee who has left.
  if (isObserving() && (observer_player || !observer_setup_data.isNil())) {
    NativeClientPlayer* own = nullptr;
    if (ClientPlayerBase* p = asClientPlayer(observer_player)) {
      own = &p->native();
    } else {
      const Value& data = observer_setup_data;
      const ClientPlayerBase* self = asClientPlayer(Self());
      const int64_t time = data.at(3).isInt() ? data.at(3).asInt()
                           : self             ? self->native().getTotalGameTime()
                                              : 0;
      own = &client_->addPlayer(static_cast<int>(data.at(0).intOr(0)), data.at(1).textOr(""),
                                data.at(2).textOr(""));
      own->addTotalGameTime(time - own->getTotalGameTime());
    }
    setSelfPlayer(&keepLoose(createPlayer(*own)));
    client_->changeSelf(own->getId());
    observer_player = nullptr;
    observer_setup_data = Value{};
  }

  struct Seat {
    NativeClientPlayer* native;
    bool ready;
    bool owner;
  };
  // Robots drop out: the server does not send their removal.
  std::vector<Seat> seats;
  for (PlayerBase* p : players()) {
    ClientPlayerBase* c = asClientPlayer(p);
    if (c && p->id() > 0) seats.push_back({&c->native(), c->ready, c->owner});
  }
  struct Watcher {
    int64_t id;
    std::string name;
    std::string avatar;
    int64_t time;
  };
  std::vector<Watcher> watchers;
  for (const ObserverEntry& e : observers) {
    if (!e.connection) continue;
    watchers.push_back({e.connection->id(), e.connection->screenName(), e.connection->avatar(),
                        e.connection->totalGameTime()});
  }

  std::unique_ptr<ClientBase> made = makeForMode(getSettings("gameMode").textOr(""), *client_);
  ClientBase& fresh = *made;
  for (const Seat& s : seats) {
    ClientPlayerBase& p = fresh.seatNew(*s.native);
    p.ready = s.ready;
    p.owner = s.owner;
  }
  fresh.resetAlivePlayers();
  if (PlayerBase* oldSelf = Self()) {
    PlayerBase* self = fresh.getPlayerById(oldSelf->id());
    // An observer before the game is no player: it keeps its object.
    if (!self) {
      std::unique_ptr<PlayerBase> kept = releaseLoose(oldSelf);
      if (!kept) kept = removePlayer(*oldSelf);
      if (kept) fresh.keepLoose(std::move(kept));
      self = oldSelf;
    }
    setSelfPlayer(self);
  }
  for (Watcher& w : watchers)
    fresh.addObserverRecord(w.id, std::move(w.name), std::move(w.avatar), w.time);

  fresh.enter_room_data = enter_room_data;
  const Value entry = decodeCbor(enter_room_data).value_or(Value::list());
  fresh.capacity = static_cast<int>(entry.at(0).intOr(0));
  fresh.timeout = static_cast<int>(entry.at(1).intOr(0));
  fresh.settings = entry.at(2).isMap() ? entry.at(2) : Value::map();
  ValueList seated;
  for (PlayerBase* seat : fresh.players()) {
    const ClientPlayerBase* p = asClientPlayer(seat);
    const NativeClientPlayer& n = p->native();
    seated.push_back(Value::list(
        {n.getId(), n.getScreenName(), n.getAvatar(), p->ready, n.getTotalGameTime(), p->owner}));
  }
  fresh.settings.asMap().set("_players", Value(std::move(seated)));
  carryDisabledLists(fresh);
  return installReplacement(std::move(made));
}

}  // namespace qd
