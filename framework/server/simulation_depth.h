// How many computer-player simulated events run inside one another now. A
// simulation runs to its end inside one answer, so the room must never wait
// (for a request or a delay) while this is above 0.
#pragma once

namespace qd {

// One counter for the whole process: rooms run one at a time, and every
// simulated event lowers it again on its way out.
int& simulationDepth();

}  // namespace qd
