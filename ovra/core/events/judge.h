// Timing points of judgements and their family, the judgement's record and
// the parameters of a retrial.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/trigger_data.h"

namespace qd {

class Card;
class Player;
class TriggerEventClass;

// The success condition in normal form: card-pattern texts with their
// results, in the order given; "else" holds the results when none matches.
using JudgePattern = std::vector<std::pair<std::string, std::vector<std::string>>>;

struct JudgeDataSpec {
  // Who is judged.
  Player* who = nullptr;
  // A card-pattern text, or a map from pattern texts to a result text or a
  // list of them (key "else" for no match).
  Value pattern = ".";
  // The cause, as a rule a skill or card name; empty for none.
  std::string reason{};
  // A preset judge card; the top of the draw pile when null.
  const Card* card = nullptr;
  // The judge card stays where it is at the end: a skill takes care of it.
  bool skipDrop = false;
};

// A judgement's record. Hooks read it through the accessors, which after an
// interruption are sealed: reading `card` quietly breaks the reading event
// (ManuallyBreak) and every other field reads as absent. The caller reads
// the outcome through outcome() and matchPattern(), which are never sealed.
class JudgeData final : public TriggerRecord<JudgeData> {
 public:
  static constexpr std::string_view kRecordName = "JudgeData";

  // The fields as they stand.
  struct Fields {
    Player* who = nullptr;
    JudgePattern pattern;
    std::string reason;
    const Card* card = nullptr;
    // The filtered form that `card` points to, when it does: held here,
    // because moving the card re-filters its id and frees the room's copy
    // while hooks and the clean-up still read the judgement.
    std::shared_ptr<const Card> filtered;
    // Absent until the judgement starts.
    std::optional<std::vector<std::string>> results;
    bool skipDrop = false;
  };

  // Normalises the pattern: a text P becomes {P: ["good"], "else": ["bad"]};
  // a single result becomes a list of one. A pattern of another shape
  // raises qd::Error.
  explicit JudgeData(JudgeDataSpec spec);

  Player* who() const { return sealed_ ? nullptr : f_.who; }
  const JudgePattern& pattern() const;
  std::string_view reason() const { return sealed_ ? std::string_view{} : f_.reason; }
  const Card* card() const;
  const std::optional<std::vector<std::string>>& results() const;
  bool skipDrop() const { return !sealed_ && f_.skipDrop; }

  // Writers for hooks; on a sealed record they change nothing.
  void setCard(const Card* card);
  void setResults(std::vector<std::string> results);
  void setSkipDrop(bool skip);
  void setPattern(const Value& pattern);
  // One more result for the pattern text (a new entry when it has none).
  void addPattern(std::string_view pattern, std::string_view result);
  // "good" and "bad" trade places in every entry; other results stay.
  void reversePattern();

  // True when the results contain "good". Reads the fields as they stand,
  // sealed or not.
  bool matchPattern() const;
  // The caller's view of the outcome, never sealed.
  const Fields& outcome() const { return f_; }

  // After an interruption: the executor seals the hooks' view.
  void seal() { sealed_ = true; }
  bool sealed() const { return sealed_; }
  // For the executor, which runs its steps on the live fields.
  Fields& live() { return f_; }

 private:
  Fields f_;
  bool sealed_ = false;
};

// A retrial: `card` replaces the judge card of `data`.
struct RetrialParams {
  // The new judge card; a retrial without one does nothing.
  const Card* card = nullptr;
  // The retrier.
  Player* player = nullptr;
  JudgeData* data = nullptr;
  std::string skillName{};
  // The retrier takes the old judge card into hand (while he lives).
  bool exchange = false;
  // The new card is given as a response: it moves with that reason.
  bool response = false;
};

// The family of qd.StartJudge, qd.AskForRetrial, qd.FinishRetrial, qd.FinishJudge.
const TriggerEventClass& JudgeEvent();
const TriggerEventClass& StartJudge();
const TriggerEventClass& AskForRetrial();
const TriggerEventClass& FinishRetrial();
const TriggerEventClass& FinishJudge();

}  // namespace qd
