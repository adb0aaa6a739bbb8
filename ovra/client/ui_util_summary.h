// The UI query module's end-of-game queries: the seats ranked from the game
// summary, and each seat's result row with its honour titles.
#pragma once

#include <string_view>

#include "framework/core/value.h"
#include "ovra/client/ui_util.h"

namespace qd {

void addSummaryQueries(UiModule& module);

namespace ui_query {

// Ranks the seats of the "GameSummary" banner into the client-only banner
// "GameMosts"; nothing without a summary.
void findMosts();
// The result row {honor, general, deputy, role} of the seat counted from
// 0, for the winner ids joined by "+" (empty for a draw). Without
// "GameMosts" every ranking counts as empty; a seat without a player
// answers a row of empty texts.
Value entitle(const Value& data, int seat, std::string_view winner);

}  // namespace ui_query

}  // namespace qd
