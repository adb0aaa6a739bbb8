// The general-choice rules: every offered general selectable
// ("askForGeneralsChosen") or only generals that pair for the hegemony
// modes ("heg_general_choose"), with their OK states, prompt and defaults.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ovra/core/extension.h"
#include "packages/standard/aux_rules.h"

namespace qd::standard {

double countField(const Value& data, std::string_view key) {
  const double n = data.get(key).numberOr(0);
  return std::isfinite(n) ? n : 0;
}

int64_t wholeCountField(const Value& data, std::string_view key) {
  constexpr double kLimit = std::numeric_limits<int>::max();
  return static_cast<int64_t>(std::clamp(std::floor(countField(data, key)), -kLimit, kLimit));
}

Rand& choiceRandom() {
  EngineRoom* room = currentEngineRoom();
  Rand* gen = room ? room->roomRandom() : nullptr;
  return gen ? *gen : globalRandom();
}

bool isHegPair(const Engine& engine, std::string_view a, std::string_view b) {
  if (a == b) return false;
  const General* first = engine.getGeneral(a);
  const General* second = engine.getGeneral(b);
  if (!first || !second) return false;
  if (second->kingdom.find("wild") != std::string::npos) return false;
  if (first->kingdom.find("wild") != std::string::npos) return true;
  return first->kingdom == second->kingdom ||
         (first->subkingdom &&
          (*first->subkingdom == second->kingdom ||
           (second->subkingdom && *first->subkingdom == *second->subkingdom))) ||
         (second->subkingdom && *second->subkingdom == first->kingdom);
}

namespace {

std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// The offered names of the request data (a list of texts; anything else
// offers nothing).
std::vector<std::string> offeredNames(const Value& data) {
  std::vector<std::string> out;
  if (!data.isList()) return out;
  for (const Value& v : data.asList()) {
    if (v.isText()) out.push_back(v.asText());
  }
  return out;
}

bool isOffered(const Engine& engine, std::string_view name, const Value& data) {
  if (!engine.getGeneral(name) || !data.isList()) return false;
  const ValueList& list = data.asList();
  return std::any_of(list.begin(), list.end(),
                     [&](const Value& v) { return v.isText() && v.asText() == name; });
}

// The extra data's own prompt, even an empty one; else the composed one.
std::string chooseGeneralPrompt(const Value&, const Value& extra) {
  const Value& own = extra.get("prompt");
  if (own.isText()) return own.asText();
  const Engine& engine = rulesetEngine();
  const Value& skill = extra.get("skillName");
  std::string text = engine.translate("#AskForChooseGenerals");
  text = replaceAll(text, "%1", engine.translate(skill.isText() ? skill.asText() : "Fight"));
  return replaceAll(text, "%2", fmt::format("{}", wholeCountField(extra, "n")));
}

bool exactlyN(std::span<const std::string> selected, const Value& extra) {
  return static_cast<double>(selected.size()) == countField(extra, "n");
}

// Depth-first in list order: a general joins the path when every general
// already on it pairs with it, the earlier one first. The first complete
// path is the answer, none gives an empty one. Whether a path can be
// completed depends only on the set of generals on it, so a set that failed
// once is never searched again: the answer stays the same, and orderings of
// one set cost one search, not one each.
std::vector<std::string> firstPairedPath(const Engine& engine,
                                         const std::vector<std::string>& offered, size_t n) {
  const size_t m = offered.size();
  if (n > m) return {};
  // pairs[i * m + j]: offered[i] pairs with offered[j], i first.
  std::vector<char> pairs(m * m);
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = 0; j < m; ++j) pairs[i * m + j] = isHegPair(engine, offered[i], offered[j]);
  }
  std::vector<size_t> path;
  // The path's set, one bit per offered position.
  std::vector<uint64_t> used((m + 63) / 64);
  std::set<std::vector<uint64_t>> failed;
  auto isUsed = [&](size_t c) { return (used[c / 64] >> (c % 64)) & 1; };
  auto flip = [&](size_t c) { used[c / 64] ^= uint64_t{1} << (c % 64); };
  auto search = [&](auto& self) -> bool {
    if (path.size() == n) return true;
    if (failed.count(used)) return false;
    for (size_t c = 0; c < m; ++c) {
      if (isUsed(c)) continue;
      if (!std::all_of(path.begin(), path.end(), [&](size_t p) { return pairs[p * m + c]; }))
        continue;
      flip(c);
      path.push_back(c);
      if (self(self)) return true;
      path.pop_back();
      flip(c);
    }
    failed.insert(used);
    return false;
  };
  if (!search(search)) return {};
  std::vector<std::string> out;
  for (size_t i : path) out.push_back(offered[i]);
  return out;
}

}  // namespace

void registerChooseGeneralRules(Engine& engine) {
  engine.addChooseGeneralRule({
      .name = "askForGeneralsChosen",
      .card_filter = [](std::string_view to_select, std::span<const std::string>, const Value& data,
                        const Value&) { return isOffered(rulesetEngine(), to_select, data); },
      .feasible = [](std::span<const std::string> selected, const Value&,
                     const Value& extra) { return exactlyN(selected, extra); },
      .default_choice =
          [](const Value& data, const Value& extra) {
            return table::random(offeredNames(data), wholeCountField(extra, "n"), choiceRandom());
          },
      .prompt = chooseGeneralPrompt,
  });

  engine.addChooseGeneralRule({
      .name = "heg_general_choose",
      .card_filter =
          [](std::string_view to_select, std::span<const std::string> selected, const Value& data,
             const Value& extra) {
            const Engine& e = rulesetEngine();
            if (!isOffered(e, to_select, data)) return false;
            if (static_cast<double>(selected.size()) >= countField(extra, "n")) return false;
            if (selected.empty()) {
              const std::vector<std::string> offered = offeredNames(data);
              return std::any_of(offered.begin(), offered.end(), [&](const std::string& other) {
                return isHegPair(e, to_select, other);
              });
            }
            return std::all_of(selected.begin(), selected.end(), [&](const std::string& chosen) {
              return isHegPair(e, chosen, to_select);
            });
          },
      .feasible =
          [](std::span<const std::string> selected, const Value&, const Value& extra) {
            if (!exactlyN(selected, extra)) return false;
            if (selected.size() <= 1) return true;
            const Engine& e = rulesetEngine();
            for (size_t i = 0; i < selected.size(); ++i) {
              for (size_t j = i + 1; j < selected.size(); ++j) {
                if (!isHegPair(e, selected[i], selected[j])) return false;
              }
            }
            return true;
          },
      .default_choice = [](const Value& data, const Value& extra) -> std::vector<std::string> {
        const std::vector<std::string> offered = offeredNames(data);
        const int64_t n = wholeCountField(extra, "n");
        if (n <= 0) return {};
        if (n == 1) {
          std::optional<std::string> one = table::random(offered, globalRandom());
          if (!one) return {};
          return {*one};
        }
        return firstPairedPath(rulesetEngine(), offered, static_cast<size_t>(n));
      },
      .prompt = chooseGeneralPrompt,
  });
}

}  // namespace qd::standard
