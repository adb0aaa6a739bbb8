// RulesetParts: the parts of the card game's server room, as its game
// events, its seats and its robots reach them. The room record declares the
// type and hands it out (RoomBase::rulesetParts()); the card room defines and
// fills it, so the code above the record reaches each part by type.
#pragma once

namespace qd {

class AbstractRoom;
class GameLogic;
class MoveNotifier;
class Room;
class RoomActions;
class RoomBase;
class RoomBoard;
class RoomMedia;
class RoomSeats;
class RoomUses;
class ServerRoomBase;

struct RulesetParts {
  // The server record: seats and their views, requests, settings, the
  // logic, broadcasts.
  ServerRoomBase& record;
  // The card layer: zones (cards()), typed seats, status skills.
  AbstractRoom& zones;
  // The action handle; its accessors name the part of each interface.
  RoomActions& actions;
  // Each view's sight of moved cards and the "MoveCards" packets.
  MoveNotifier& moveNotifier;
  // Logs, sounds, animations and the shows beyond the media interface.
  RoomMedia& media;
  // The board part with the skill states' redraw.
  RoomBoard& board;
  // The seats part with the quick start's presets.
  RoomSeats& seats;
  // The room's own card-use part, for its reading of a decoded "PlayCard"
  // reply; the use actions are the handle's (a scene may put others there).
  RoomUses& useReplies;
  // The room itself, for the operations that join several parts and no
  // interface declares (the owner's views, the generals, the logic's
  // making, the room's messages).
  Room& room;
};

// The card room's parts behind a room record, behind the logic's room;
// qd::Error for a room of another game.
RulesetParts& rulesetPartsOf(RoomBase& room);
RulesetParts& rulesetPartsOf(const GameLogic& logic);

}  // namespace qd
