// Test kit of scene rooms: an asker whose requests a scene answers itself
// where it set a hook, and asks as the room does everywhere else.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ovra/server/room.h"
#include "ovra/server/room_asker.h"

namespace qd::testing {

// The asker of any server room: its requests' own steps, for tests of them.
inline RoomAsker& askerOf(Room& room) { return static_cast<RoomAsker&>(room.asks()); }

// Each override tests its own hook at the moment of the call, so a scene may set, replace or clear
// hooks while the game runs. An empty std::function counts as false, and the call then goes to
// RoomAsker's version by its qualified name, which bypasses virtual dispatch. A set hook replaces
// that version completely.
class SceneAsker final : public RoomAsker {
 public:
  using RoomAsker::RoomAsker;

  // The maker a scene room hands its Room constructor.
  static std::unique_ptr<RoomAsker> make(Room& room) { return std::make_unique<SceneAsker>(room); }
  // The asker of a room built with make.
  static SceneAsker& of(Room& room) { return static_cast<SceneAsker&>(room.asks()); }

  // The asker keeps the hooks, so whatever a scene captures by reference must live as long as the
  // room may still ask. A hook that calls askToUseCard on this same asker enters itself again.
  std::function<RecordRef<CardUseRecord>(Player&, const AskToUseCardParams&)> useCard;
  // One call covers all the players asked and yields a single record. The span does not own its
  // array, so a hook that keeps the players for later has to copy them.
  std::function<RecordRef<CardUseRecord>(std::span<Player* const>, const AskToUseCardParams&)>
      nullification;
  std::function<std::optional<RespondCardData>(Player&, const AskToUseCardParams&)> response;
  // This hook, cards and choosePlayers take their params by non-const reference, so what they
  // change there is seen by the caller, just as with the overridden methods.
  std::function<GuanxingResult(Player&, AskToGuanxingParams&)> guanxing;
  std::function<std::vector<int>(Player&, AskToCardsParams&)> cards;
  std::function<std::vector<Player*>(Player&, AskToChoosePlayersParams&)> choosePlayers;
  std::function<bool(Player&, const AskToSkillInvokeParams&)> skillInvoke;
  std::function<std::string(Player&, const AskToChoiceParams&)> choice;
  std::function<int(Player&, const AskToChooseCardParams&)> chooseCard;
  // Replaces the whole count, with no player given. An answer from a hook does not pass through
  // RoomAsker's method, so a scene that needs the count to move with its own answers supplies it
  // here.
  std::function<uint64_t()> sent;

  RecordRef<CardUseRecord> askToUseCard(Player& player, const AskToUseCardParams& params) override {
    return useCard ? useCard(player, params) : RoomAsker::askToUseCard(player, params);
  }
  RecordRef<CardUseRecord> askToNullification(std::span<Player* const> players,
                                              const AskToUseCardParams& params) override {
    return nullification ? nullification(players, params)
                         : RoomAsker::askToNullification(players, params);
  }
  std::optional<RespondCardData> askToResponse(Player& player,
                                               const AskToUseCardParams& params) override {
    return response ? response(player, params) : RoomAsker::askToResponse(player, params);
  }
  GuanxingResult askToGuanxing(Player& player, AskToGuanxingParams& params) override {
    return guanxing ? guanxing(player, params) : RoomAsker::askToGuanxing(player, params);
  }
  std::vector<int> askToCards(Player& player, AskToCardsParams& params) override {
    return cards ? cards(player, params) : RoomAsker::askToCards(player, params);
  }
  std::vector<Player*> askToChoosePlayers(Player& player,
                                          AskToChoosePlayersParams& params) override {
    return choosePlayers ? choosePlayers(player, params)
                         : RoomAsker::askToChoosePlayers(player, params);
  }
  bool askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) override {
    return skillInvoke ? skillInvoke(player, params) : RoomAsker::askToSkillInvoke(player, params);
  }
  std::string askToChoice(Player& player, const AskToChoiceParams& params) override {
    return choice ? choice(player, params) : RoomAsker::askToChoice(player, params);
  }
  int askToChooseCard(Player& chooser, const AskToChooseCardParams& params) override {
    return chooseCard ? chooseCard(chooser, params) : RoomAsker::askToChooseCard(chooser, params);
  }
  uint64_t requestsSent() const override { return sent ? sent() : RoomAsker::requestsSent(); }
};

}  // namespace qd::testing
