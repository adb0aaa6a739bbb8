// The card-picking method "AskForCardsChosen": between `min` and `max`
// cards of one player's piles, hidden cards selectable only without a
// pattern, its prompt and the pile-walk default.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovra/core/extension.h"
#include "packages/standard/aux_rules.h"

namespace qd::standard {
namespace {

// The ids of a pile entry [name, ids]; anything else holds none.
std::vector<int> pileIds(const Value& pile) {
  std::vector<int> out;
  // The ids sit at index 1, behind the pile's name; entries that are not integers are dropped.
  const Value& ids = pile.at(1);
  if (!ids.isList()) return out;
  for (const Value& id : ids.asList()) {
    if (id.isInt()) out.push_back(static_cast<int>(id.asInt()));
  }
  return out;
}

bool isOffered(int id, const Value& piles) {
  if (!piles.isList()) return false;
  for (const Value& pile : piles.asList()) {
    const Value& ids = pile.at(1);
    if (!ids.isList()) continue;
    for (const Value& v : ids.asList()) {
      if (v.isInt() && v.asInt() == id) return true;
    }
  }
  return false;
}

// Marked invisible: `visible_data` holds the id's decimal text as false.
bool isHidden(int id, const Value& extra) {
  // Only an explicit false hides a card: an id that is absent, or whose entry is not a boolean,
  // counts as visible.
  const Value& seen = extra.get("visible_data").get(fmt::format("{}", id));
  return seen.isBool() && !seen.asBool();
}

// A pattern text that does not parse matches nothing.
bool matchesPattern(int id, const std::string& text) {
  // The try spans the match as well as the parse, so a standard exception from either counts as no
  // match.
  try {
    return Exppattern::ParseCached(text)->match(id);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void registerPoxiMethods(Engine& engine) {
  engine.addPoxiMethod({
      .name = "AskForCardsChosen",
      .card_filter =
          [](int to_select, std::span<const int> selected, const Value& piles, const Value& extra) {
            // With max 2, two cards already selected refuse a third. An absent max reads as 0, so
            // nothing can be selected.
            if (static_cast<double>(selected.size()) >= countField(extra, "max")) return false;
            if (!isOffered(to_select, piles)) return false;
            const Value& pattern = extra.get("pattern");
            if (!pattern.isText()) return true;
            // The hidden test runs first, so for a hidden card the answer never depends on what
            // the card is.
            return !isHidden(to_select, extra) && matchesPattern(to_select, pattern.asText());
          },
      .feasible =
          [](std::span<const int> selected, const Value&, const Value& extra) {
            const auto count = static_cast<double>(selected.size());
            // Both bounds are inclusive; with neither given, only the empty selection passes.
            return countField(extra, "min") <= count && count <= countField(extra, "max");
          },
      .post_select =
          [](std::span<const int> selected, const Value&, const Value&) {
            return std::vector<int>(selected.begin(), selected.end());
          },
      .default_choice =
          [](const Value& piles, const Value& extra) {
            // Piles are walked in order until min cards are gathered. With min 3 and piles of 2
            // and 4 cards, the first is taken whole, lim drops to 1, and one card is drawn at
            // random from the second. If the piles run out first, the result is shorter than min.
            std::vector<int> out;
            if (!piles.isList()) return out;
            const int64_t min = wholeCountField(extra, "min");
            for (const Value& pile : piles.asList()) {
              const int64_t lim = min - static_cast<int64_t>(out.size());
              // A min of zero or less ends the walk at the first pile with nothing chosen.
              if (lim <= 0) break;
              std::vector<int> ids = pileIds(pile);
              if (static_cast<int64_t>(ids.size()) > lim) {
                // Only a pile holding more than is still needed uses the generator, so smaller
                // piles leave its state untouched.
                std::vector<int> picked = table::random(ids, lim, choiceRandom());
                out.insert(out.end(), picked.begin(), picked.end());
                break;
              }
              out.insert(out.end(), ids.begin(), ids.end());
            }
            return out;
          },
      .prompt =
          [](const Value&, const Value& extra, std::span<const int>) {
            const Value& own = extra.get("prompt");
            if (own.isText()) return own.asText();
            const Value& to = extra.get("to");
            const Value& skill = extra.get("skillName");
            // With an integer target 3, skill "x", min 1 and max 2 this gives
            // "#AskForChooseCards:3::x:1:2".
            return fmt::format("#AskForChooseCards:{}::{}:{}:{}",
                               to.isNumeric() ? fmt::format("{}", to.intOr(0)) : to.textOr(""),
                               skill.isText() ? skill.asText() : "AskForCardsChosen",
                               wholeCountField(extra, "min"), wholeCountField(extra, "max"));
          },
  });
}

}  // namespace qd::standard
