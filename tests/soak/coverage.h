// What of the built-in content took effect in soak games: the skills whose
// effect ran, the card kinds used or played out and the special uses of
// cards that ran, counted at the end of each game event; and what of a
// mode's content is in play, to name what never took effect.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qd {
class Engine;
class GameEvent;
class Value;
}  // namespace qd

namespace qd::soak {

// Counts by name. A skill counts when the skill-effect executor runs its
// effect (not prevented), under its skeleton's name, so that every effect
// of one skill counts for it; card skills count through their cards. A
// card kind counts when a card of that name is used or played out in
// answer (real or virtual: a view-as skill's card counts for its kind as
// well). A special use counts when its move runs (a recast's move).
struct Coverage {
  std::map<std::string, int64_t, std::less<>> skills;
  std::map<std::string, int64_t, std::less<>> cards;
  std::map<std::string, int64_t, std::less<>> specialUses;

  void merge(const Coverage& other);
  bool reached(std::string_view kind, std::string_view name) const;
};

// Counts what the event did, at its end.
void recordEffect(const GameEvent& event, Coverage& out);

// What a mode brings into play, each list sorted.
//   skills       the visible skills of the generals of the mode's pool
//                (their own, the names they take from others and their
//                related skills; lord skills included, as a lord may hold
//                any general), and the equipment skills of the deck's
//                equipment, hidden or not. Left out: skills of status
//                effects alone (distance, target, use-limit, prohibition
//                rules), which act through the rules' queries and run no
//                effect; hidden helper effects ("#…") of a general's
//                skill, which count for the skill; the mode's own rule
//                skills; the skills of the test package.
//   cards        the card kinds of the mode's deck.
//   specialUses  the special uses the deck's cards list (recast).
struct ContentInPlay {
  std::vector<std::string> skills;
  std::vector<std::string> cards;
  std::vector<std::string> specialUses;
  // The generals of the pool, in registration order.
  std::vector<std::string> generals;
  // The equipment kinds whose skills are among `skills`, sorted.
  std::vector<std::string> equipment;
  // The skills of `skills` that each general and each equipment kind
  // brings.
  std::map<std::string, std::vector<std::string>, std::less<>> skillsOf;

  // Whether some skill the general or equipment brings is unreached and
  // not named in `excluded` ("skill X").
  bool bringsUnreached(std::string_view holder, const Coverage& coverage,
                       const std::vector<std::string>& excluded = {}) const;
};
ContentInPlay contentInPlay(const Engine& engine, std::string_view mode);

// "skill X", "card Y", "special use Z" for each item of `content` that
// `coverage` never reached and `excluded` does not name, in that order.
std::vector<std::string> unreached(const ContentInPlay& content, const Coverage& coverage,
                                   const std::vector<std::string>& excluded = {});

// The skills in play that can never run an effect, each "skill X": their
// trigger only refreshes (a voice line, a weapon's show) beside the status
// rules that do their work.
const std::vector<std::string>& effectlessSkills();

// The host's quick-start preset that gives the lord `general` and, when
// not empty, `equip` in play: {"players": {"1": {"general": …, "equips":
// […]}}}. A preset goes by position from the first seat, and the lord sits
// first.
Value lordPreset(std::string_view general, std::string_view equip = {});

}  // namespace qd::soak
