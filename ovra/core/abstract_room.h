// AbstractRoom: what the card game's server and client rooms share: the card
// manager, living players, status skills by kind, skill cost data, the card
// filter, skin data, game-mode queries, request handlers, the room snapshot.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/seat_array.h"
#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/card_manager.h"
#include "ovra/core/card_room.h"
#include "ovra/core/engine_room.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/status_skills.h"

namespace qd {

class UiSink;

class GameMode;
class RoomActions;

// The request commands of the card game and the handler classes that
// answer them, in the order the room registers them. The request layer
// registers the classes with the engine (Engine::addRequestHandlerClass).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCardRequestHandlers =
    {{
        {"AskForSkillInvoke", "ReqInvoke"},
        {"AskForUseActiveSkill", "ReqActiveSkill"},
        {"AskForResponseCard", "ReqResponseCard"},
        {"AskForUseCard", "ReqUseCard"},
        {"PlayCard", "ReqPlayCard"},
    }};

// What the use checks read of the request a player is answering now:
// whether it asks for a card played in answer (a response) rather than a
// use, and its extra data. The request layer's handlers provide it.
class CardRequestView {
 public:
  virtual ~CardRequestView() = default;
  virtual bool isResponseRequest() const = 0;
  // A map, or nil.
  virtual Value requestExtraData() const = 0;
};

// The card-game layer of a room. It is built on the room's record (seats,
// settings, banners, request handlers), which the server room and the
// client each are through their framework base, and reaches it through
// roomBase(); the room that derives both joins their snapshot, seat and turn
// steps. It owns the card zones (cards()) and answers for them as the
// cards' room (CardRoom) and the engine's per-room state (EngineRoom).
class AbstractRoom : public EngineRoom, public CardRoom {
 public:
  // The card zones empty, no living players, the engine's global status
  // skills copied in by kind, no cost data, the five request handlers
  // registered in `record`, which must outlive this layer. Needs the
  // ruleset engine.
  explicit AbstractRoom(RoomBase& record);
  ~AbstractRoom() override;

  // The room record this layer is built on.
  RoomBase& roomBase() { return record_; }
  const RoomBase& roomBase() const { return record_; }

  // Where every card of this room lies, its printed cards and card marks.
  CardManager& cards() { return cards_; }
  const CardManager& cards() const { return cards_; }

  // ---- seats ----

  // The seat as a card-game player; anything else raises qd::Error.
  Player* asPlayer(const PlayerBase* player) const { return seats_.asPlayer(player); }
  // players() as card-game players, in the same order.
  std::span<Player* const> cardPlayers() const { return seats_.players(); }
  // The card-game player of the id, or null.
  Player* playerById(int64_t id) const { return seats_.byId(id); }

  // Takes a new seat, as RoomBase::addPlayer does.
  Player& addPlayer(std::unique_ptr<Player> player);

  // ---- living players ----

  // The living players in seat-list order; the server room and the client
  // keep it as players die and revive.
  std::span<PlayerBase* const> alive_players() const override { return alivePlayers_.span(); }
  void setAlivePlayers(std::span<PlayerBase* const> players);
  // The players, in the order of players(), who are not dead.
  void recomputeAlivePlayers();

  // ---- status skills ----

  // The room's list of one kind; new lists at creation holding the engine's
  // global skills, so what a room adds reaches neither the engine nor other
  // rooms. Lists only grow.
  // Final and inline: the rule queries walk these lists once per skill in
  // them, and a walk that holds the room as this type calls no function.
  std::span<StatusSkill* const> statusSkills(StatusSkillKind kind) const final {
    const auto i = static_cast<size_t>(kind);
    if (i >= statusSkills_.size()) return {};
    return statusSkills_[i];
  }
  // Appends a skill to its kind's list, once per object.
  void addStatusSkill(StatusSkill* skill);

  // Skill name -> the cost data its cost step chose.
  std::map<std::string, Value, std::less<>> skill_costs;
  // What the request being answered puts on a skill, by skill name: its
  // extra data (a map), and its widget's current value and the copy of the
  // widget spec the request handler keeps. Skill objects are shared by every
  // room, so these live here.
  struct SkillRequestState {
    Value extra_data = Value::map();
    Value interaction_data{};
    Value interaction_spec{};
  };
  std::map<std::string, SkillRequestState, std::less<>> skill_request_states;
  // Set while the invalidity skills marked for rechecking are asked, so
  // that those rules, asking about other skills, ignore every recheck rule.
  bool invalidity_rechecking = false;

  // ---- viewing ----

  // A client that watches a game without a seat, a client that plays a
  // replay, a replay that shows every card and role. The client sets them;
  // a server room never does.
  bool observing = false;
  bool replaying = false;
  bool replaying_show = false;
  // A client whose host sends it every card id shows them all.
  bool sees_all_cards = false;

  // The request being answered in this room, or null: by default the
  // current request handler when it provides the view. A server room that
  // checks a reply gives the view of the request it asked.
  virtual const CardRequestView* currentCardRequest() const;

  // ---- what the server room adds ----

  // Whether this is the server's room, the authority, rather than a
  // client's copy. False here; the server room answers true.
  virtual bool isServerRoom() const { return false; }
  // The UI front-end that a client room's request handlers send their
  // change sets and replies to (the client host plugs its own in); a server
  // room's handlers never send.
  UiSink* uiSink = nullptr;
  // The actions that change this room's game, for hooks that act: the
  // server room itself; null on a client, which only mirrors the game.
  virtual RoomActions* actions() { return nullptr; }
  // Called for each trigger skill a player of this room gains: the server
  // room hooks it in its game logic's trigger tables (GameLogic::
  // addTriggerSkill). A client has no logic; nothing happens here.
  virtual void addTriggerSkill(const TriggerSkill& skill);

  // ---- turn ----

  // The current player while its phase is not NotActive; null otherwise
  // (so at the start of the game and of each round). The record's current()
  // is the field itself; the room answers this for RoomBase::getCurrent.
  Player* getCurrent() const;

  // ---- filters ----

  // The card of the id as the room's filter skills make it look for the
  // player (judgeEvent: as a judgement card): each filter in list order
  // that accepts the present card replaces it with its view, which takes
  // the id and the skill name of the filter's skeleton; the last view is
  // kept as the filtered version, none is kept when no filter applied. An
  // id that is no card of this room raises qd::Error.
  Card* applyFilters(int id, const Player* player, bool judgeEvent = false);

  // ---- skins ----

  // The skins a skin-change message [_, _, main, deputy, …] sets for the
  // player of the id: a name gives the engine's skin of that name for the
  // general (else the current one), "" keeps the current one, "-" leaves the
  // key out. Raises "No player! Check whether the player exists or not!".
  Value getPlayerSkinsData(int64_t id, const Value& data) const;

  // ---- game mode ----

  // The "gameMode" setting is one of the modes listed under main mode
  // `mode`; false when that main mode has no list.
  bool isGameMode(std::string_view mode) const;
  // The registered mode of the "gameMode" setting, or null.
  const GameMode* getGameMode() const;

  // ---- snapshot ----

  // The base layer with "card_manager" added, as everybody sees it; the
  // room answers this for RoomBase::serialize.
  Value serialize() const;
  // Written for one view: ids it may not see are -1 in every layer, and
  // what went to one seat alone appears only in that seat's view.
  Value serializeFor(const CardViewer& viewer) const;
  // Reads the card-manager layer first, then the base layer (the players'
  // snapshots included), then records where every player's cards lie and
  // recomputes the living players. The room must be the current room (card
  // tags resolve through it). Raises qd::Error on a malformed snapshot (a
  // card in two places among them); the room is then left partly read and
  // is to be thrown away. The room answers this for RoomBase::deserialize.
  void deserialize(const Value& snapshot);

 protected:
  // Seats each card-game player in this room (Player::room()); the room's
  // seatsChanged calls it.
  void seatsChanged();

  // Called on each filter that applied in applyFilters; the server room plays
  // the filter's voice line and animation unless it is mute. A client does
  // nothing.
  virtual void onFilterApplied(const FilterSkill& filter, const Player* player);

 private:
  // What cards ask of their room, answered by the zones. Callers that hold
  // the room name the zones (cards()) instead.
  CardArea getCardArea(int cardId) const override { return cards_.getCardArea(cardId); }
  ValueMap& cardMarks(int cardId) override { return cards_.cardMarks(cardId); }
  std::optional<std::string_view> getPileNameOfId(const PlayerBase& player,
                                                  int cardId) const override {
    return cards_.getPileNameOfId(player, cardId);
  }

  const Engine& engine() const { return engine_; }

  RoomBase& record_;
  const Engine& engine_;
  CardSeats seats_;
  CardManager cards_;
  SeatArray<PlayerBase*> alivePlayers_;
  std::array<std::vector<StatusSkill*>, 8> statusSkills_;
};

// The current room as a card-game room, or null.
AbstractRoom* currentAbstractRoom();
// The request state of the named skill in the current room: null when there
// is no current card-game room or the skill has none; the mutable form
// makes it, and raises qd::Error without a current room.
const AbstractRoom::SkillRequestState* currentSkillRequestState(std::string_view skill);
AbstractRoom::SkillRequestState& currentSkillRequestStateForWrite(std::string_view skill);

}  // namespace qd
