// Defines a timing-class descriptor function: a function-local static, so
// the descriptor is a fact of the process made on first use, in any order.
#pragma once

#include "framework/server/trigger_event.h"

// QD_TIMING_CLASS(Fn, "qd.Name", parent[, break test]) defines Fn().
#define QD_TIMING_CLASS(fn, name, ...)                   \
  const TriggerEventClass& fn() {                        \
    static const TriggerEventClass k(name, __VA_ARGS__); \
    return k;                                            \
  }
