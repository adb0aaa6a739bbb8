// The reply file of scripted seats: a JSON map from a seat's id ("1" …) to
// its list of {"command": text, "reply": any JSON}, the replies in the order
// the seat is to give them.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "framework/host/local/local_server_player.h"

namespace qd {

using SeatScripts = std::map<int, std::deque<ScriptEntry>>;

// The scripts of a file's text for a game of `seats` seats, or the message
// saying why the text is refused: it does not parse, names a seat that the
// game does not have, or holds an entry of the wrong shape.
std::variant<SeatScripts, std::string> parseSeatScripts(std::string_view text, int seats);

}  // namespace qd
