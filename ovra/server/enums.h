// The enumerations the server room reads: the move reasons of card moves and
// the mark names of the rules. Both live in the lowest layer that uses them.
#pragma once

#include "framework/core/move_reason.h"
#include "ovra/core/mark_enum.h"
