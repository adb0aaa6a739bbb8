/*
 * Hands every caller the same static counter, zero at first.
 */
#include "framework/server/simulation_depth.h"

namespace qd {

int& simulationDepth() {
  static int depth = 0;
  return depth;
}

}  // namespace qd
