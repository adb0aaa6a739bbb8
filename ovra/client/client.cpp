// The card game's client object and players.
#include "ovra/client/client.h"

#include <algorithm>
#include <vector>

#include "ovra/core/engine.h"

namespace qd {

ClientPlayer::ClientPlayer(NativeClientPlayer& native) : ClientPlayerBase(native) {}

Value ClientPlayer::serialize() const { return withClientLayer(Player::serialize()); }

Client::Client(NativeClient& native) : ClientBase(native), sink_(native) { uiSink = &sink_; }

Client::~Client() = default;

void Client::clearResponsePattern() {
  currentResponsePattern.reset();
  currentResponseReason.reset();
}

std::unique_ptr<PlayerBase> Client::createPlayer(NativeClientPlayer& native) {
  return std::make_unique<ClientPlayer>(native);
}

bool Client::markHiddenInUI(std::string_view name, const Value& value,
                            const PlayerBase& player) const {
  if (!name.starts_with("@[")) return false;
  const size_t close = name.find(']');
  if (close == std::string_view::npos) return false;
  const Engine& engine = rulesetEngine();
  auto it = engine.qml_marks.find(name.substr(2, close - 2));
  if (it == engine.qml_marks.end() || !it->second.how_to_show) return false;
  return it->second.how_to_show(name, value, &player) == "#hidden";
}

ClientPlayer* Client::clientPlayerOf(int64_t id) const {
  return dynamic_cast<ClientPlayer*>(getPlayerById(id));
}

void Client::seatsChanged() {
  AbstractRoom::seatsChanged();
  // A seat given up leaves the living players too.
  const auto seats = players();
  std::vector<PlayerBase*> alive;
  for (PlayerBase* p : alive_players())
    if (std::find(seats.begin(), seats.end(), p) != seats.end()) alive.push_back(p);
  if (alive.size() != alive_players().size()) setAlivePlayers(alive);
}

const ClientClass& clientClass() {
  static const ClientClass klass{.name = "Client",
                                 .create = [](NativeClient& native) -> std::unique_ptr<ClientBase> {
                                   return std::make_unique<Client>(native);
                                 }};
  return klass;
}

}  // namespace qd
