// The reserved reply texts that travel between server, host and client: a
// seat's cancel, and a connection's "no reply yet". Peers send them as they
// are, so they are written here once and compared by name everywhere.
#pragma once

#include <string_view>

namespace qd {

// A seat declined the request (also what a refused reply counts as).
inline constexpr std::string_view kCancelReply = "__cancel";
// A connection's poll found no reply yet.
inline constexpr std::string_view kNotReadyReply = "__notready";

}  // namespace qd
