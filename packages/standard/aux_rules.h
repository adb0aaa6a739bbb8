// The selection rules the standard package registers by name: the two
// general-choice rules and the card-picking method, and the pairing test of
// two generals that the hegemony rule uses. Each rule is a function of its
// arguments and the engine's facts alone, so that a reply can be replayed
// through it; request data is outside input and never makes one throw.
#pragma once

#include <cstdint>
#include <string_view>

#include "ovra/core/extension.h"

namespace qd {
class Engine;
class Rand;
}  // namespace qd

namespace qd::standard {

// Whether general `a` (first) pairs with general `b` (second) in the
// hegemony choice. Not symmetric: a "wild" general pairs only as the first.
// Differs from Engine::canMatchInHegemony, which serves the hegemony
// modes' own callers (it honours the test general and enabled kingdoms).
bool isHegPair(const Engine& engine, std::string_view a, std::string_view b);

// "askForGeneralsChosen" and "heg_general_choose".
void registerChooseGeneralRules(Engine& engine);
// "AskForCardsChosen".
void registerPoxiMethods(Engine& engine);

// A count field of request data: a finite number, else 0.
double countField(const Value& data, std::string_view key);
// The same rounded down to a whole number, clamped to what an int holds.
int64_t wholeCountField(const Value& data, std::string_view key);
// The running server room's generator, else the process-wide one.
Rand& choiceRandom();

}  // namespace qd::standard
