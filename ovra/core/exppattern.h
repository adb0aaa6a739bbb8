// Card patterns: the compiled form of a pattern text (alternatives of seven
// optional field lists), its parser and printer, and the tests of a card
// against a pattern and of one pattern against another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qd {

class Card;

// One element of a negation list: a single excluded value, or a group of
// values excluded together. A single element lets through every value that
// differs from it, a group every value it does not hold, so two singles
// exclude nothing while one group of both excludes both.
template <class T>
using PatternNeg = std::variant<T, std::vector<T>>;

// A present field list: its positive items in order and its negations. An
// empty list (no items, no negations) accepts nothing, which differs from an
// absent list, which accepts everything.
template <class T>
struct PatternList {
  std::vector<T> items = {};
  std::vector<PatternNeg<T>> neg = {};

  bool operator==(const PatternList&) const = default;
};
using PatternWords = PatternList<std::string>;
using PatternNumbers = PatternList<int64_t>;

// One alternative of a pattern. An absent list puts no constraint on its
// field. Code may rewrite these lists directly (narrow `name`, pin
// `trueName`) and print the pattern back. `cardType` is printed but never
// consulted by matching; parsing merges types into `trueName` and leaves it
// absent.
struct Matcher {
  std::optional<PatternWords> trueName = std::nullopt;
  std::optional<PatternNumbers> number = std::nullopt;
  // Suit and colour words; words of neither kind are ignored.
  std::optional<PatternWords> suit = std::nullopt;
  // "hand", "equip" or private pile names.
  std::optional<PatternWords> place = std::nullopt;
  std::optional<PatternWords> name = std::nullopt;
  std::optional<PatternWords> cardType = std::nullopt;
  std::optional<PatternNumbers> id = std::nullopt;

  bool operator==(const Matcher&) const = default;
};

// A card pattern: alternatives joined by ";", each of up to seven fields
// joined by "|" (base names, numbers, suits and colours, places, full names,
// card types, ids), each field a list of items joined by ","; "." makes a
// field absent, "^x" negates one item and "^(x,y)" a group ("^()" a group of
// nothing, which lets every value through). Parse once and
// match often: matching allocates nothing.
class Exppattern {
 public:
  // No alternatives: matches no card.
  Exppattern() = default;
  explicit Exppattern(std::vector<Matcher> alternatives) : matchers(std::move(alternatives)) {}
  // A single alternative, e.g. one holding only an `id` list, which prints
  // as six "." fields and the ids.
  explicit Exppattern(Matcher matcher);

  // Compiles a pattern text. Raises qd::Error "pattern syntax error. Cannot
  // use nested bracket." for "^(" inside an open group, "pattern syntax
  // error. No matching bracket." for a closing item without one, "string
  // index out of range" for an empty item or a lone "^", and "pattern syntax
  // error. Invalid range: <item>" for a range end that is neither an integer
  // nor A, J, Q, K. Base names and types expand through tables built from
  // the registry's cards; before the cards exist they expand to nothing.
  [[nodiscard]] static Exppattern Parse(std::string_view text);
  // Parse, done once per text: the parsed form is kept by text with the
  // registry's tables and shared (it never changes). The cache is bounded,
  // so outside texts cannot grow it without limit. Raises as Parse does; a
  // text that fails is not kept.
  [[nodiscard]] static std::shared_ptr<const Exppattern> ParseCached(std::string_view text);
  // How many parsed texts the cache holds now.
  static size_t cachedPatternCount();
  // The text of `text` with every alternative's base-name list set to
  // `trueName` alone, as toString() writes it; kept by (text, base name)
  // beside the parsed patterns, as bounded. Raises as Parse does.
  [[nodiscard]] static std::string PinTrueName(std::string_view text, std::string_view trueName);

  // Whether some alternative accepts the card. The place of a card is read
  // from the current room; with none it has no place.
  [[nodiscard]] bool match(const Card& card) const;
  // The same for the registry's card of that id, filters applied; false for
  // an id without a card.
  [[nodiscard]] bool match(int cardId) const;
  // Whether some alternative of this pattern and some of the other can hold
  // for one card (negations of the two sides are not compared together).
  [[nodiscard]] bool matchExp(const Exppattern& other) const;
  // The same against a pattern text, parsed once per text.
  [[nodiscard]] bool matchExp(std::string_view text) const;

  // The text form: alternatives joined by ";", every field written out,
  // numbers in decimal (letters and ranges come back expanded).
  std::string toString() const;

  bool operator==(const Exppattern&) const = default;

  // The alternatives in text order.
  std::vector<Matcher> matchers;
};

}  // namespace qd
