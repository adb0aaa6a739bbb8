// The record base of timing points for the ruleset's event modules: the
// framework's, which its own timing points (qd.GameFinished) share.
#pragma once

#include "framework/core/trigger_data.h"
