// A general's skin record as the value that snapshots and the UI carry.
#pragma once

#include "framework/core/value.h"
#include "ovra/core/package.h"

namespace qd {

// name, is_skel, path, files, then bg, body (of a skeletal skin) and
// extra_data where they apply; a new map each call.
Value skinValue(const SkinRecord& skin);

}  // namespace qd
