// The timing-class descriptors of the judge module and the judgement's
// record.
#include "ovra/core/events/judge.h"

#include <algorithm>

#include "framework/core/error.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/timing_class.h"

namespace qd {
namespace {

// Brings judge patterns into one normal form and guards a judgement's record once it is sealed.
// The constructor and setPattern both pass their input through normalised, so the other methods
// can rely on pattern texts paired with result lists. After sealing, the readers give empty values
// or, for the card, throw, and the setters change nothing. matchPattern reads the live fields, so
// the outcome outlasts the seal.
std::vector<std::string> resultList(const Value& results) {
  if (results.isText()) return {results.asText()};
  if (!results.isList()) throw Error("a judge result must be a text or a list of texts");
  std::vector<std::string> out;
  for (const Value& r : results.asList()) out.push_back(r.asText());
  return out;
}

// Only the text form gets an "else" entry added. A map keeps just the entries it has, so one
// without "else" names no result for the case where nothing matches.
JudgePattern normalised(const Value& pattern) {
  if (pattern.isText()) return {{pattern.asText(), {"good"}}, {"else", {"bad"}}};
  if (!pattern.isMap()) throw Error("a judge pattern must be a text or a map");
  JudgePattern out;
  for (const auto& [key, results] : pattern.asMap()) {
    if (!key.isText()) throw Error("a judge pattern's key must be a text");
    out.emplace_back(key.asText(), resultList(results));
  }
  return out;
}

// pattern() and results() return references, so the sealed view needs empty objects that outlive
// the call.
const JudgePattern kNoPattern{};
const std::optional<std::vector<std::string>> kNoResults{};

}  // namespace

QD_TIMING_CLASS(JudgeEvent, "JudgeEvent", TriggerEvent::klass())
QD_TIMING_CLASS(StartJudge, "qd.StartJudge", JudgeEvent())
QD_TIMING_CLASS(AskForRetrial, "qd.AskForRetrial", JudgeEvent())
QD_TIMING_CLASS(FinishRetrial, "qd.FinishRetrial", JudgeEvent())
QD_TIMING_CLASS(FinishJudge, "qd.FinishJudge", JudgeEvent())

JudgeData::JudgeData(JudgeDataSpec spec)
    : f_{.who = spec.who,
         .pattern = normalised(spec.pattern),
         .reason = std::move(spec.reason),
         .card = spec.card,
         .filtered = nullptr,
         .results = std::nullopt,
         .skipDrop = spec.skipDrop} {}

const JudgePattern& JudgeData::pattern() const { return sealed_ ? kNoPattern : f_.pattern; }

const Card* JudgeData::card() const {
  // The hook that reads the card of a broken judgement ends quietly.
  if (sealed_) throw ManuallyBreak();
  return f_.card;
}

const std::optional<std::vector<std::string>>& JudgeData::results() const {
  return sealed_ ? kNoResults : f_.results;
}

void JudgeData::setCard(const Card* card) {
  if (sealed_) return;
  f_.card = card;
  // filtered may stay only while it owns the very card that is set. Another card releases this
  // hold, so a raw pointer to the old one may dangle afterwards; setting the same card again keeps
  // it.
  if (f_.filtered.get() != card) f_.filtered.reset();
}
void JudgeData::setResults(std::vector<std::string> results) {
  if (!sealed_) f_.results = std::move(results);
}
void JudgeData::setSkipDrop(bool skip) {
  if (!sealed_) f_.skipDrop = skip;
}
void JudgeData::setPattern(const Value& pattern) {
  // A malformed pattern throws before the assignment, so the old one stays. On a sealed record the
  // input is not even checked.
  if (!sealed_) f_.pattern = normalised(pattern);
}

void JudgeData::addPattern(std::string_view pattern, std::string_view result) {
  if (sealed_) return;
  auto it = std::find_if(f_.pattern.begin(), f_.pattern.end(),
                         [pattern](const auto& entry) { return entry.first == pattern; });
  if (it == f_.pattern.end()) {
    f_.pattern.emplace_back(std::string(pattern), std::vector<std::string>{std::string(result)});
  } else {
    // Results pile up without a check for duplicates: adding "good" to "else" of a text pattern
    // gives {"bad", "good"}.
    it->second.emplace_back(result);
  }
}

void JudgeData::reversePattern() {
  if (sealed_) return;
  for (auto& [key, results] : f_.pattern) {
    for (std::string& r : results) {
      // The else-if matters: with two separate tests a "good" turned into "bad" would be turned
      // straight back. Results already set on the record are not touched.
      if (r == "good") {
        r = "bad";
      } else if (r == "bad") {
        r = "good";
      }
    }
  }
}

bool JudgeData::matchPattern() const {
  // Absent results count as no match, and one "good" among other results is enough.
  return f_.results &&
         std::find(f_.results->begin(), f_.results->end(), "good") != f_.results->end();
}

}  // namespace qd
