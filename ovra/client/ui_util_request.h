// The UI query module's request-time queries: why a card cannot be used,
// played or discarded, the tips on cards and photos, hand sorting and card
// sight, the rules of the general-choice, multi-pile choice and mini-game
// dialogs, the inversion of the card selection and the re-sending of the
// visible marks. Each works on the current client object, its open request
// handler and Self.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/core/value.h"
#include "ovra/client/ui_util.h"

namespace qd {

void addRequestQueries(UiModule& module);

namespace ui_query {

// ---- the open request ----

// The prohibit skill's reason text why Self may not use, play or discard
// the card in the open request; the empty text when nothing prohibits it,
// the card is not asked for, or no card or skill selection is open.
std::string cardProhibitReason(int cardId);
// The tip records {content, type} of the skills for a card item or a
// photo; the empty text when no card or skill selection is open, an empty
// list when its scene does not show the card or player.
Value cardTip(int cardId);
Value targetTip(int64_t playerId);
// Inverts the selection of the open card or skill selection and sends the
// change set; nothing without one.
void revertSelection();

// ---- players ----

// True for an id that names no player.
bool canSortHandcards(int64_t playerId);
// Whether the viewer sees one of the owner's hand cards, or of the owner's
// pile when a pile name is given; false unless both ids name players.
bool hasVisibleCard(int64_t viewerId, int64_t ownerId, std::optional<std::string_view> pile);
// "SetPlayerMark" [id, name, value] to the UI for every set "@" mark other
// than 0 of each alive player.
void refreshStatusSkills();

// ---- dialog rules ----

// The translated prompt; the empty text for a rule that is not registered
// or has no prompt.
std::string chooseGeneralPrompt(std::string_view rule, const Value& data, const Value& extra);
// False for a rule that is not registered.
bool chooseGeneralFilter(std::string_view rule, std::string_view candidate,
                         std::span<const std::string> selected, const Value& data,
                         const Value& extra);
bool chooseGeneralFeasible(std::string_view rule, std::span<const std::string> selected,
                           const Value& data, const Value& extra);
// The untranslated prompt: the empty text when the method has none, nil
// for a method that is not registered.
Value poxiPrompt(std::string_view method, const Value& data, const Value& extra,
                 std::span<const int> selected);
bool poxiFilter(std::string_view method, int candidate, std::span<const int> selected,
                const Value& data, const Value& extra);
bool poxiFeasible(std::string_view method, std::span<const int> selected, const Value& data,
                  const Value& extra);
// {ui_path, model} of the mini-game for the player and the data; an empty
// map for a type that is not registered. A field given by a function is
// left out when the id names no player.
Value miniGame(std::string_view type, int64_t playerId, const Value& data);

}  // namespace ui_query

}  // namespace qd
