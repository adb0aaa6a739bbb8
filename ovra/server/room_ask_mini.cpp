// The room's requests whose dialogs the content defines: registered mini
// games, which several players play at once and which may send updates to
// the server while they run, and custom dialogs of any component. Replies
// come decoded (bounded) by the request; the game's or the dialog's own
// check, when it has one, refuses a reply, which then counts as none.
#include <memory>
#include <string>
#include <vector>

#include "framework/core/pcall.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/room_asker.h"
#include "ovra/server/server_player.h"

namespace qd {
namespace {

constexpr std::string_view kMiniGame = "MiniGame";
constexpr std::string_view kCustomDialog = "CustomDialog";

// The component record as the client reads it; unset fields are left out.
Value componentValue(const QmlComponent& component) {
  Value out = Value::map();
  ValueMap& map = out.asMap();
  if (component.uri) map.set("uri", *component.uri);
  if (component.name) map.set("name", *component.name);
  if (component.url) map.set("url", *component.url);
  map.set("prop", component.prop);
  if (component.model) map.set("model", componentValue(*component.model));
  return out;
}

// Clears the asked seats' mini-game data when the request ends, also when a
// game over or a kill unwinds it.
struct MiniGameSeats {
  std::vector<ServerPlayer*> seats;
  ~MiniGameSeats() {
    for (ServerPlayer* seat : seats) seat->mini_game_data.reset();
  }
};

}  // namespace

std::unique_ptr<Request> RoomAsker::askToMiniGame(std::span<Player* const> players,
                                                  const AskToMiniGameParams& params) {
  const auto& games = rulesetEngine().mini_games;
  auto found = games.find(params.game_type);
  if (players.empty() || found == games.end()) return nullptr;
  const MiniGameSpec& game = found->second;

  MiniGameSeats asked;
  std::vector<ServerPlayerBase*> seats;
  for (Player* p : players) {
    if (auto* seat = dynamic_cast<ServerPlayer*>(record_.toSeat(p))) {
      asked.seats.push_back(seat);
      seats.push_back(seat);
    }
  }
  if (seats.empty()) return nullptr;
  // Every asked player answers: no race.
  auto request = std::make_unique<Request>(seats, std::string(kMiniGame));
  request->focus_text = params.skill_name;
  if (params.timeout) request->timeout = *params.timeout;
  for (ServerPlayer* seat : asked.seats) {
    auto entry = params.data_table.find(seat->id());
    const Value data = entry == params.data_table.end() ? Value() : entry->second;
    seat->mini_game_data = Value::map({{"type", game.name}, {"data", data}});
    request->setData(*seat, *seat->mini_game_data);
    if (game.default_choice)
      if (std::optional<Value> reply = Pcall(game.default_choice, *seat, data))
        request->setDefaultReply(*seat, std::move(*reply));
    if (game.validate)
      request->setValidator(*seat,
                            [&game, seat, data](const Value& reply) -> std::optional<std::string> {
                              if (game.validate(*seat, data, reply)) return std::nullopt;
                              return "the mini game " + game.name + " refused the reply";
                            });
  }
  request->ask();
  return request;
}

void RoomAsker::onUpdateMini(int64_t sender, std::span<const std::string> fields) {
  auto* seat = dynamic_cast<ServerPlayer*>(actions_.queries().getPlayerById(sender));
  if (!seat || !seat->mini_game_data) return;
  const Value& type = seat->mini_game_data->get("type");
  if (!type.isText()) return;
  const auto& games = rulesetEngine().mini_games;
  auto found = games.find(type.asText());
  if (found == games.end() || !found->second.update_func) return;
  Value data = Value::list();
  for (size_t i = 2; i < fields.size(); ++i) data.asList().push_back(Value(fields[i]));
  found->second.update_func(*seat, data);
}

Value RoomAsker::askToCustomDialog(Player& player, const AskToCustomDialogParams& params) {
  ServerPlayerBase* seat = record_.toSeat(&player);
  if (!seat) return Value(std::string());
  Request request(*seat, std::string(kCustomDialog));
  request.focus_text = params.skill_name;
  request.setData(*seat, Value::map({{"component", componentValue(params.component)}}));
  if (params.validate)
    request.setValidator(
        *seat, [check = params.validate](const Value& reply) -> std::optional<std::string> {
          if (check(reply)) return std::nullopt;
          return std::string("the dialog refused the reply");
        });
  return request.getResult(*seat);
}

}  // namespace qd
