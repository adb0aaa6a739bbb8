// The UI front-end's helper functions and the table that names them.
#include "ovra/client/client_util.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/settings_form.h"
#include "framework/core/skill.h"
#include "framework/host/host_services.h"
#include "framework/ui_emu/request_handler.h"
#include "ovra/client/client.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"

namespace qd {

namespace {

// Answers the UI front-end's named calls against the current client object. A call enters through
// callUiHelper, which finds the name in the uiHelpers table, opens a ClientEntryScope on the
// native client, casts its client object to Client and runs the helper on the argument list. The
// helpers read their arguments by position with fallbacks, then return display data as lists and
// maps or pass the user's action on to the client. A std::exception from a helper ends in
// callUiHelper as a warning and a nil answer. The flag gUpdatingRequestUI is state that outlives a
// single call.
constexpr std::string_view kUnknownType = "未知类型";

// An index past the end yields a shared nil, so helpers can read optional arguments without
// checking the count. The reference may point into args and must not outlive it.
const Value& arg(const ValueList& args, size_t i) {
  static const Value kNil;
  return i < args.size() ? args[i] : kNil;
}

// The game mode of the room's "gameMode" setting, else the role mode.
const GameMode* roomGameMode(const Client& c) {
  const auto& modes = rulesetEngine().game_modes;
  auto it = modes.find(c.getSettings("gameMode").textOr(""));
  // A setting that names no registered mode falls back here. The result is still null when
  // "aaa_role_mode" is not registered either, so callers have to test it.
  if (it == modes.end()) it = modes.find("aaa_role_mode");
  return it == modes.end() ? nullptr : it->second;
}

// The live object of a CBOR text decoded against the client; null when the
// text does not decode or holds no object.
Object* decodedObject(const Client& c, const Value& text, Value& holder) {
  if (!text.isText()) return nullptr;
  CborDecodeOptions options;
  options.tags = &c.cborTags();
  std::optional<Value> decoded = decodeCbor(text.asText(), options);
  if (!decoded || !decoded->isObject()) return nullptr;
  // The decoded value moves into the caller's holder before the pointer is taken from it. The
  // caller keeps holder alive for as long as it uses the object.
  holder = std::move(*decoded);
  return holder.asObject();
}

Value translateHelper(Client&, const ValueList& args) {
  return Qd().translate(arg(args, 0).textOr(""));
}

// Every package in load order, each one's modes in its order; no sorting.
Value getGameModes(Client&, const ValueList&) {
  const Engine& engine = rulesetEngine();
  ValueList out;
  for (const std::string& name : engine.package_names) {
    auto it = engine.packages.find(name);
    // A name without an entry and an entry that is not a Package both leave pkg null and are
    // skipped.
    const auto* pkg = it == engine.packages.end() ? nullptr : dynamic_cast<Package*>(it->second);
    if (!pkg) continue;
    for (const GameMode* mode : pkg->game_modes) {
      out.push_back(Value::map({{"name", engine.translate(mode->name)},
                                {"orig_name", mode->name},
                                {"minPlayer", mode->minPlayer},
                                {"maxPlayer", mode->maxPlayer}}));
    }
  }
  return Value(std::move(out));
}

Value onResetClient(Client& c, const ValueList&) {
  c.resetClient();
  return {};
}

Value getCompNum(Client& c, const ValueList&) {
  const GameMode* mode = roomGameMode(c);
  // Without a mode the limits are those of a default-constructed range. With one they depend on
  // the room's capacity.
  const GameMode::ComputerRange range =
      mode ? mode->computerRange(c.capacity) : GameMode::ComputerRange{};
  // Robots count from -2 down; -1 is not counted.
  int current = 0;
  // Players with the ids 5, -1, -2 and -3 give a count of 2.
  for (const PlayerBase* p : c.players())
    if (p->id() < -1) ++current;
  return Value::map({{"minComp", range.min}, {"maxComp", range.max}, {"curComp", current}});
}

Value getPlayerGameData(Client& c, const ValueList& args) {
  const ClientPlayerBase* p = c.clientPlayer(arg(args, 0).intOr(0));
  if (!p) return Value::list({0, 0, 0, 0});
  const HostList<int>& data = p->native().getGameData();
  // A data list shorter than three entries is padded with zeros, so the answer keeps four numbers:
  // data [7, 2] and a total time of 90 give [7, 2, 0, 90].
  const auto at = [&](int i) { return i < data.length() ? *data.at(i) : 0; };
  return Value::list({at(0), at(1), at(2), p->native().getTotalGameTime()});
}

Value setPlayerGameData(Client& c, const ValueList& args) {
  const int64_t pid = arg(args, 0).intOr(0);
  ClientPlayerBase* p = c.clientPlayer(pid);
  if (!p) return {};
  const Value& data = arg(args, 1);
  const auto at = [&](size_t i) { return static_cast<int>(data.at(i).intOr(0)); };
  p->native().setGameData(at(0), at(1), at(2));
  // The UI gets the stored figures with the player id in front: id 4 and data [10, 3, 1] send [4,
  // 10, 3, 1]. An id without a client player has already returned, so it neither stores nor sends
  // anything.
  c.notifyUI("UpdateGameData", Value::list({pid, at(0), at(1), at(2)}));
  return {};
}

Value setObserving(Client& c, const ValueList& args) {
  c.setObserving(arg(args, 0).truthy());
  return {};
}

Value setReplaying(Client& c, const ValueList& args) {
  c.setReplaying(arg(args, 0).truthy());
  return {};
}

Value setReplayingShowCards(Client& c, const ValueList& args) {
  const bool show = arg(args, 0).truthy();
  c.setReplayingShow(show);
  // Turning the display on also tells the UI that each player's role is shown. Turning it off
  // sends no property updates from here.
  if (show) {
    for (const PlayerBase* p : c.players())
      c.notifyUI("PropertyUpdate", Value::list({p->id(), "role_shown", true}));
  }
  return {};
}

Value checkSurrenderAvailable(Client& c, const ValueList&) {
  const GameMode* mode = roomGameMode(c);
  PlayerBase* player = Self();
  if (!mode || !player) return Value::list();
  // The player who controls Self answers for it.
  const Value controller = player->getMark("@ControledBy");
  // The mark holds the controller's player id. A mark that is no integer, is 0 or names no player
  // leaves Self as the player to be judged.
  if (controller.isInt() && controller.asInt() != 0) {
    if (PlayerBase* p = c.getPlayerById(controller.asInt())) player = p;
  }
  // Microseconds are divided down to seconds before the start time is taken off, so gameStartTime
  // has to be in seconds too: a clock of 125900000 and a start of 100 give 25 seconds played.
  const int64_t played = hostServices().GetMicroSecond() / 1000000 - c.gameStartTime;
  ValueList out;
  for (const SurrenderCondition& cond : mode->surrenderFunc(played, *player))
    out.push_back(Value::map({{"text", cond.text}, {"passed", cond.passed}}));
  return Value(std::move(out));
}

// Without a record (none yet, or after the waiting-page rebuild) nothing is
// saved.
Value onSaveRecord(Client& c, const ValueList&) {
  // A list of fewer than ten entries counts as no record, which also keeps the read of index 1
  // below in range.
  if (!c.record.isList() || c.record.size() < 10) return {};
  c.client().saveRecord(encodeCbor(c.record), c.record.at(1).textOr(""));
  return {};
}

// Works in three steps: argument 0 picks the mark type, argument 1 names the value to fetch from
// the player or the banner, and the type then turns that value into a component and a text. An
// unknown type answers an empty map.
Value getUIMark(Client& c, const ValueList& args) {
  const Engine& engine = rulesetEngine();
  auto it = engine.qml_marks.find(arg(args, 0).textOr(""));
  if (it == engine.qml_marks.end()) return Value::map();
  const QmlMarkSpec& markType = it->second;
  const std::string name = arg(args, 1).textOr("");
  // An id that names no player is handled like a missing id: the value then comes from the
  // client's banner.
  const Player* player = arg(args, 2).isInt() ? c.playerById(arg(args, 2).asInt()) : nullptr;

  Value value;
  if (player) {
    // A pile that holds cards wins over a mark of the same name: with pile [12, 30] and mark 2 the
    // value is the list of ids.
    const std::vector<int> pile = player->getPile(name);
    if (!pile.empty()) {
      ValueList ids(pile.begin(), pile.end());
      value = Value(std::move(ids));
    } else if (const Value* mark = player->mark().find(name)) {
      value = *mark;
    }
  } else {
    value = c.getBanner(name);
    if (value.isNil()) return Value::map();
  }
  // The integer 0 counts as nothing to show. A player with neither pile nor mark leaves the value
  // nil, which still goes on to the steps below.
  if (value.isInt() && value.asInt() == 0) return Value::map();

  Value component;
  // The function alternative is picked by its index, so the order of the alternatives in the qml
  // variant matters here. An empty function leaves the component nil.
  if (const auto* make = std::get_if<2>(&markType.qml)) {
    if (*make) component = (*make)(name, value, player);
  } else if (const auto* described = std::get_if<Value>(&markType.qml)) {
    // A copy: the registered description is shared by every answer.
    component = described->isMap() ? described->deepCopy() : Value::map();
    ValueMap& m = component.asMap();
    // A description without a prop map gets one, so that the name, the value and, for a player,
    // the id can be added beside the registered props.
    if (!m.get("prop").isMap()) m.set("prop", Value::map());
    ValueMap& prop = m.get("prop").asMap();
    prop.set("name", name);
    prop.set("value", value);
    if (player) prop.set("playerid", player->id());
  }
  std::string text =
      markType.how_to_show ? markType.how_to_show(name, value, player) : std::string();
  return Value::map({{"component", component}, {"text", std::move(text)}});
}

// The front-end may call again while it shows the UI command of a first
// call: that nested call is dropped. The flag goes down on every way out,
// a failing handler included, or one error would freeze the request UI.
bool gUpdatingRequestUI = false;

Value onUpdateRequestUI(Client& c, const ValueList& args) {
  if (gUpdatingRequestUI) return {};
  // The guard is created after the test above, so a dropped nested call never builds one and
  // cannot clear the flag that the outer call still needs.
  struct Busy {
    Busy() { gUpdatingRequestUI = true; }
    ~Busy() { gUpdatingRequestUI = false; }
  } busy;
  qd::updateRequestUI(c, arg(args, 0).textOr(""), arg(args, 1), arg(args, 2).textOr(""),
                      arg(args, 3));
  return {};
}

Value onFinishRequestUI(Client& c, const ValueList&) {
  // This does not look at gUpdatingRequestUI, so a finish that arrives during an update still
  // runs.
  qd::finishRequestUI(c);
  return {};
}

// Lists the seated players first and the observers after them. Both kinds of entry carry the same
// keys, with empty generals and seat -1 for an observer.
Value getPlayersAndObservers(Client& c, const ValueList&) {
  ValueList out;
  for (PlayerBase* seat : c.players()) {
    const ClientPlayerBase* p = ClientBase::asClientPlayer(seat);
    if (!p) continue;
    const NativeClientPlayer& n = p->native();
    PlayerState state = n.getState();
    // A dead player still in the run state is reported as offline. Only the answer changes; the
    // native player's state is not written.
    if (state == Player_Run && seat->property("dead").truthy()) state = Player_Offline;
    out.push_back(Value::map({{"id", seat->id()},
                              {"general", seat->property("general").textOr("")},
                              {"deputy", seat->property("deputyGeneral").textOr("")},
                              {"name", n.getScreenName()},
                              {"observing", false},
                              {"state", static_cast<int>(state)},
                              {"avatar", n.getAvatar()},
                              {"seat", seat->seat()}}));
  }
  for (const ObserverEntry& e : c.observers) {
    // The id, name and avatar all come from the connection, so an entry without one has nothing to
    // list.
    if (!e.connection) continue;
    out.push_back(Value::map({{"id", e.connection->id()},
                              {"general", ""},
                              {"deputy", ""},
                              {"name", e.connection->screenName()},
                              {"observing", true},
                              {"state", static_cast<int>(Player_Online)},
                              {"avatar", e.connection->avatar()},
                              {"seat", -1}}));
  }
  return Value(std::move(out));
}

Value toUIString(Client& c, const ValueList& args) {
  Value holder;
  Object* object = decodedObject(c, arg(args, 0), holder);
  std::string text;
  // A text that did not decode leaves object null, and dynamic_cast of null gives null. Every test
  // then fails and the unknown-type text is the answer.
  if (const auto* card = dynamic_cast<const Card*>(object)) {
    text = card->toUIString();
  } else if (const auto* player = dynamic_cast<const Player*>(object)) {
    text = player->toUIString();
  } else if (const auto* general = dynamic_cast<const General*>(object)) {
    text = general->toUIString();
  } else if (const auto* skill = dynamic_cast<const Skill*>(object)) {
    text = skill->toUIString();
  }
  return text.empty() ? Value(kUnknownType) : Value(std::move(text));
}

Value toUIComponent(Client& c, const ValueList& args) {
  Value holder;
  Object* object = decodedObject(c, arg(args, 0), holder);
  Value component;
  if (const auto* card = dynamic_cast<const Card*>(object)) {
    component = card->toQml();
  } else if (const auto* player = dynamic_cast<const Player*>(object)) {
    // The avatar and screen name live on the native player, which only a ClientPlayerBase can
    // reach. Other players are drawn with empty texts.
    const ClientPlayerBase* cp = dynamic_cast<const ClientPlayerBase*>(player);
    component = cp ? player->toQml(cp->native().getAvatar(), cp->native().getScreenName())
                   : player->toQml("", "");
  } else if (const auto* general = dynamic_cast<const General*>(object)) {
    component = general->toQml();
  } else if (const auto* skill = dynamic_cast<const Skill*>(object)) {
    component = skill->toQml();
  }
  // Anything but a map, including the nil left by an unknown object, is replaced by a plain green
  // rectangle of 80 by 100.
  if (component.isMap()) return component;
  return Value::map({{"uri", "QtQuick"},
                     {"name", "Rectangle"},
                     {"prop", Value::map({{"width", 80}, {"height", 100}, {"color", "green"}})}});
}

// The board game's form or the mode's own; an unknown mode or no form
// answers an empty list.
Value getUIDataOfSettings(Client&, const ValueList& args) {
  const std::string modeName = arg(args, 0).textOr("");
  const auto& modes = rulesetEngine().game_modes;
  auto it = modes.find(modeName);
  // The mode has to be registered even when argument 2 asks for the board game's form, since both
  // forms are looked up under the same name.
  if (it == modes.end()) return Value::list();
  const Value form =
      arg(args, 2).truthy() ? Qd().getBoardGame(modeName).ui_settings : it->second->ui_settings;
  if (form.isNil()) return Value::list();
  return W::toQmlData(form, arg(args, 1));
}

}  // namespace

const std::map<std::string, UiHelper, std::less<>>& uiHelpers() {
  // Built on the first call and shared afterwards. A helper can be reached from the front-end only
  // through an entry here, and std::less<> lets callUiHelper search with a string_view.
  static const std::map<std::string, UiHelper, std::less<>> table = {
      {"Translate", &translateHelper},
      {"GetGameModes", &getGameModes},
      {"ResetClient", &onResetClient},
      {"GetCompNum", &getCompNum},
      {"GetPlayerGameData", &getPlayerGameData},
      {"SetPlayerGameData", &setPlayerGameData},
      {"SetObserving", &setObserving},
      {"SetReplaying", &setReplaying},
      {"SetReplayingShowCards", &setReplayingShowCards},
      {"CheckSurrenderAvailable", &checkSurrenderAvailable},
      {"SaveRecord", &onSaveRecord},
      {"GetUIMark", &getUIMark},
      {"UpdateRequestUI", &onUpdateRequestUI},
      {"FinishRequestUI", &onFinishRequestUI},
      {"GetPlayersAndObservers", &getPlayersAndObservers},
      {"ToUIString", &toUIString},
      {"ToUIComponent", &toUIComponent},
      {"GetUIDataOfSettings", &getUIDataOfSettings},
  };
  return table;
}

Value callUiHelper(NativeClient& native, std::string_view name, const ValueList& args) {
  auto it = uiHelpers().find(name);
  std::string failed;
  Value answer;
  if (it == uiHelpers().end()) {
    failed = "no such helper";
  } else if (!native.clientHolder().current) {
    failed = "no client object";
  } else {
    ClientEntryScope scope(native);
    auto* c = dynamic_cast<Client*>(&scope.client());
    if (!c) {
      failed = "the client object is not the card game's";
    } else {
      try {
        // A throw skips the assignment, so answer stays nil and only the failure text is kept.
        answer = it->second(*c, args);
      } catch (const std::exception& e) {
        failed = e.what();
      }
    }
  }
  // Logged outside the handler: logging is a host call.
  if (!failed.empty()) hostServices().qWarning(fmt::format("{}: {}", name, failed));
  return answer;
}

}  // namespace qd
