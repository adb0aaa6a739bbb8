// Failure path of the QD_CHECK family.
#include "framework/core/error.h"

#include <cstring>

namespace qd::detail {

void checkFailed(const char* file, int line, std::string_view what) {
  const char* base = std::strrchr(file, '/');
  throw Error(fmt::format("{}:{}: {}", base ? base + 1 : file, line, what));
}

}  // namespace qd::detail
