// Card patterns: lookup tables of base names by type and of full names by
// base name, the parser, the printer and the two matching tests.
#include "ovra/core/exppattern.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "framework/core/error.h"
#include "framework/core/string_helpers.h"
#include "ovra/core/card.h"
#include "ovra/core/card_room.h"
#include "ovra/core/ruleset_registry.h"

namespace qd {

namespace {

// ---- lookup tables ----

using NameTable = std::map<std::string, std::vector<std::string>, std::less<>>;

// Base names by type and sub-type word, and full names by base name, built
// from the registry's real cards in id order. The registry's list is empty
// until every card has its id, so a table is built whole or not at all; it
// belongs to the registry it was built from, so a later registry (a new
// engine) gets its own.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Parsed patterns by text. A parse reads the tables, so the cache belongs to
// them and starts over with them.
using PatternCache =
    std::unordered_map<std::string, std::shared_ptr<const Exppattern>, TextHash, std::equal_to<>>;

// Pattern texts come from content and from outside (replies), so the cache
// is bounded: once it holds this many, it starts over.
constexpr size_t kMaxCachedPatterns = 1024;

struct PatternTables {
  uint64_t generation = 0;  // of the registry they were built from
  bool built = false;
  NameTable card_type_table;
  NameTable card_truename_table;
  PatternCache cache;
  // PinTrueName's texts by "<base name>\0<text>" (a base name holds no NUL),
  // and the buffer a lookup builds its key in.
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> pinned;
  std::string pinKey;
};

void addOnce(std::vector<std::string>& list, std::string_view item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.emplace_back(item);
}

void buildTables(PatternTables& t, std::span<Card* const> cards) {
  std::unordered_set<std::string_view> seenBase, seenFull;
  for (const Card* card : cards) {
    if (!card) continue;
    // Only the first card of a base name decides where the base name goes.
    if (seenBase.insert(card->trueName).second) {
      addOnce(t.card_type_table[std::string(card->getTypeString())], card->trueName);
      if (std::optional<std::string_view> sub = card->getSubtypeString())
        addOnce(t.card_type_table[std::string(*sub)], card->trueName);
    }
    if (seenFull.insert(card->name).second)
      addOnce(t.card_truename_table[card->trueName], card->name);
  }
  t.built = true;
}

// The tables for the live registry, built at the first call that finds its
// cards; empty while there are none (or no registry).
// Null when there is no registry.
PatternTables* liveTables() {
  static PatternTables tables;
  RulesetRegistry* registry = rulesetRegistry();
  if (!registry) return nullptr;
  if (tables.generation != registry->generation()) {
    tables = PatternTables{};
    tables.generation = registry->generation();
  }
  if (!tables.built && !registry->allCards().empty()) {
    // Patterns parsed before the cards existed expanded to nothing.
    tables.cache.clear();
    tables.pinned.clear();
    buildTables(tables, registry->allCards());
  }
  return &tables;
}

const PatternTables& patternTables() {
  static const PatternTables kEmpty;
  const PatternTables* tables = liveTables();
  return tables ? *tables : kEmpty;
}

std::span<const std::string> lookup(const NameTable& table, std::string_view key) {
  auto it = table.find(key);
  if (it == table.end()) return {};
  return it->second;
}

// ---- parsing ----

// One field's items after the negations are taken out, as views into the
// pattern text.
struct RawField {
  std::vector<std::string_view> items;
  std::vector<PatternNeg<std::string_view>> neg;
  bool absent = false;
};

constexpr std::string_view kNestedBracket = "pattern syntax error. Cannot use nested bracket.";
constexpr std::string_view kNoMatchingBracket = "pattern syntax error. No matching bracket.";

// Splits a field at "," and takes out its negations, left to right with at
// most one open group. Every item's first character is read (and the second
// of one that starts with "^"), so an empty item or a lone "^" raises
// "string index out of range". A group still open at the end is dropped.
// "^()" alone is a group of nothing, which is how such a group prints: a
// negated type or base name of no cards gives one, and no word is empty.
RawField readField(std::string_view text) {
  RawField field;
  std::optional<std::vector<std::string_view>> group;
  for (std::string_view item : str::split(text, ",")) {
    const bool caret = str::charAt(item, 1) == "^";
    if (!caret && !group) {
      field.items.push_back(item);
      continue;
    }
    if (item == "^()" && !group) {
      field.neg.emplace_back(std::vector<std::string_view>{});
      continue;
    }
    std::string_view s = item;
    if (caret) {
      if (str::charAt(item, 2) == "(") {
        if (group) throw Error(std::string(kNestedBracket));
        group.emplace();
        s.remove_prefix(2);
      } else {
        s.remove_prefix(1);
      }
    }
    if (s.ends_with(')')) {
      s.remove_suffix(1);
      if (!group) throw Error(std::string(kNoMatchingBracket));
      group->push_back(s);
      field.neg.emplace_back(std::move(*group));
      group.reset();
    } else if (group) {
      group->push_back(s);
    } else {
      field.neg.emplace_back(s);
    }
  }
  field.absent = std::find(field.items.begin(), field.items.end(), ".") != field.items.end();
  return field;
}

PatternWords toWords(const RawField& raw) {
  PatternWords list;
  list.items.assign(raw.items.begin(), raw.items.end());
  list.neg.reserve(raw.neg.size());
  for (const auto& n : raw.neg) {
    if (const auto* single = std::get_if<std::string_view>(&n)) {
      list.neg.emplace_back(std::string(*single));
    } else {
      const auto& g = std::get<std::vector<std::string_view>>(n);
      list.neg.emplace_back(std::vector<std::string>(g.begin(), g.end()));
    }
  }
  return list;
}

// A decimal integer with an optional sign, or A, J, Q, K; none otherwise
// (also for an integer beyond 64 bits).
std::optional<int64_t> numberWord(std::string_view s) {
  if (s == "A") return 1;
  if (s == "J") return 11;
  if (s == "Q") return 12;
  if (s == "K") return 13;
  std::string_view digits = s;
  const bool minus = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || minus)) digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '-' || digits.front() == '+') return std::nullopt;
  // Parse with the sign attached so that the most negative value fits.
  std::string_view body = minus ? s : digits;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return value;
}

// Every number taken once, in order of first appearance. Ranges can make
// long lists, so past a few entries a set answers "seen already".
class NumberCollector {
 public:
  explicit NumberCollector(std::vector<int64_t>& out) : out_(out) {}
  void add(int64_t v) {
    if (seen_.empty() && out_.size() < 16) {
      if (std::find(out_.begin(), out_.end(), v) == out_.end()) out_.push_back(v);
      return;
    }
    if (seen_.empty()) seen_.insert(out_.begin(), out_.end());
    if (seen_.insert(v).second) out_.push_back(v);
  }

 private:
  std::vector<int64_t>& out_;
  std::unordered_set<int64_t> seen_;
};

// Ranges of one parse may yield at most this many numbers together, so that
// a text such as "1~999999999999" fails instead of exhausting memory.
constexpr uint64_t kRangeBudget = uint64_t{1} << 16;

class NumberReader {
 public:
  // An integer or letter gives its number; an item holding "~" is a range
  // of its first two parts, inclusive (nothing when the first end is
  // larger); anything else gives nothing.
  void read(std::string_view item, NumberCollector& into) {
    if (std::optional<int64_t> n = numberWord(item)) {
      into.add(*n);
      return;
    }
    if (item.find('~') == std::string_view::npos) return;
    const std::vector<std::string_view> ends = str::split(item, "~");
    const std::optional<int64_t> lo = numberWord(ends[0]);
    const std::optional<int64_t> hi = numberWord(ends[1]);
    if (!lo || !hi) throw Error(fmt::format("pattern syntax error. Invalid range: {}", item));
    if (*lo > *hi) return;
    const uint64_t span = static_cast<uint64_t>(*hi) - static_cast<uint64_t>(*lo);
    if (span >= budget_)
      throw Error(fmt::format("pattern syntax error. Range too large: {}", item));
    budget_ -= span + 1;
    for (int64_t v = *lo;; ++v) {
      into.add(v);
      if (v == *hi) break;
    }
  }

 private:
  uint64_t budget_ = kRangeBudget;
};

// Positive numbers; negated singles (a bare negated range gives one single
// per value) first in `neg`, then each negated group as a group of its
// numbers.
PatternNumbers toNumbers(const RawField& raw, NumberReader& reader) {
  PatternNumbers list;
  NumberCollector positives(list.items);
  for (std::string_view item : raw.items) reader.read(item, positives);
  std::vector<int64_t> singles;
  NumberCollector singleNeg(singles);
  for (const auto& n : raw.neg)
    if (const auto* single = std::get_if<std::string_view>(&n)) reader.read(*single, singleNeg);
  for (int64_t v : singles) list.neg.emplace_back(v);
  for (const auto& n : raw.neg) {
    if (const auto* g = std::get_if<std::vector<std::string_view>>(&n)) {
      std::vector<int64_t> numbers;
      NumberCollector groupNumbers(numbers);
      for (std::string_view item : *g) reader.read(item, groupNumbers);
      list.neg.emplace_back(std::move(numbers));
    }
  }
  return list;
}

constexpr size_t kFieldCount = 7;

Matcher parseMatcher(std::string_view piece, const PatternTables& tables, NumberReader& reader) {
  std::vector<std::string_view> texts = str::split(piece, "|");
  while (texts.size() < kFieldCount) texts.push_back(".");
  // Every field is read first, those past the seventh included, so that a
  // bracket error anywhere wins over a range error.
  std::vector<RawField> raw;
  raw.reserve(texts.size());
  for (std::string_view text : texts) raw.push_back(readField(text));

  Matcher m;
  if (!raw[0].absent) m.trueName = toWords(raw[0]);
  if (!raw[1].absent) m.number = toNumbers(raw[1], reader);
  if (!raw[2].absent) m.suit = toWords(raw[2]);
  if (!raw[3].absent) m.place = toWords(raw[3]);
  if (!raw[6].absent) m.id = toNumbers(raw[6], reader);

  // Types widen the base names; a type the table does not know adds nothing.
  if (const RawField& types = raw[5]; !types.absent) {
    for (std::string_view word : types.items) {
      for (const std::string& base : lookup(tables.card_type_table, word)) {
        if (!m.trueName) m.trueName.emplace();
        addOnce(m.trueName->items, base);
      }
    }
    for (const auto& n : types.neg) {
      if (!m.trueName) m.trueName.emplace();
      std::vector<std::string> excluded;
      auto addType = [&](std::string_view word) {
        for (const std::string& base : lookup(tables.card_type_table, word))
          excluded.push_back(base);
      };
      if (const auto* single = std::get_if<std::string_view>(&n))
        addType(*single);
      else
        for (std::string_view word : std::get<std::vector<std::string_view>>(n)) addType(word);
      m.trueName->neg.emplace_back(std::move(excluded));
    }
  }

  if (!raw[4].absent) {
    m.name = toWords(raw[4]);
  } else if (m.trueName) {
    // Derived from the base names: every full name of each, and for each
    // negation one group of the full names of its base names.
    PatternWords& names = m.name.emplace();
    for (const std::string& base : m.trueName->items)
      for (const std::string& full : lookup(tables.card_truename_table, base))
        addOnce(names.items, full);
    for (const PatternNeg<std::string>& n : m.trueName->neg) {
      std::vector<std::string> excluded;
      auto addBase = [&](std::string_view base) {
        for (const std::string& full : lookup(tables.card_truename_table, base))
          excluded.push_back(full);
      };
      if (const auto* single = std::get_if<std::string>(&n))
        addBase(*single);
      else
        for (const std::string& base : std::get<std::vector<std::string>>(n)) addBase(base);
      names.neg.emplace_back(std::move(excluded));
    }
  }
  return m;
}

// ---- matching ----

template <class T, class V>
bool contains(const std::vector<T>& list, const V& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Whether a negation element lets the value through: a single one that
// differs from it, or a group that does not hold it.
template <class T, class V>
bool letsThrough(const PatternNeg<T>& n, const V& value) {
  if (const T* single = std::get_if<T>(&n)) return !(*single == value);
  return !contains(std::get<std::vector<T>>(n), value);
}

template <class T, class V>
bool accepts(const PatternList<T>& list, const V& value) {
  if (contains(list.items, value)) return true;
  for (const PatternNeg<T>& n : list.neg)
    if (letsThrough(n, value)) return true;
  return false;
}

template <class T>
bool negLetsAnyThrough(const PatternList<T>& a, const PatternList<T>& b) {
  for (const PatternNeg<T>& n : a.neg)
    for (const T& item : b.items)
      if (letsThrough(n, item)) return true;
  return false;
}

// Whether two present-or-absent lists may hold for one value: absent or
// negation-only on both sides, a shared positive item, or a negation of one
// side letting a positive item of the other through.
template <class T>
bool intersects(const std::optional<PatternList<T>>& a, const std::optional<PatternList<T>>& b) {
  if (!a || !b) return true;
  if (a->items.empty() && b->items.empty()) return true;
  for (const T& item : a->items)
    if (contains(b->items, item)) return true;
  return negLetsAnyThrough(*a, *b) || negLetsAnyThrough(*b, *a);
}

// Suits and colours as bits of their universes.
constexpr std::array<std::string_view, 5> kSuitWords = {"spade", "club", "heart", "diamond",
                                                        "nosuit"};
constexpr std::array<std::string_view, 3> kColorWords = {"black", "red", "nocolor"};

template <size_t N>
int wordIndex(const std::array<std::string_view, N>& universe, std::string_view word) {
  for (size_t i = 0; i < N; ++i)
    if (universe[i] == word) return static_cast<int>(i);
  return -1;
}

// The allowed members of one universe: the positive words of it, widened by
// every negation (a single word of it allows all the others, a group allows
// what it leaves out); nothing at all allows the whole universe.
template <size_t N>
unsigned allowedOf(const PatternWords& list, const std::array<std::string_view, N>& universe) {
  constexpr unsigned kAll = (1u << N) - 1;
  unsigned set = 0;
  for (const std::string& item : list.items)
    if (int i = wordIndex(universe, item); i >= 0) set |= 1u << i;
  for (const PatternNeg<std::string>& n : list.neg) {
    if (set == kAll) break;
    if (const auto* single = std::get_if<std::string>(&n)) {
      if (int i = wordIndex(universe, *single); i >= 0) set |= kAll & ~(1u << i);
    } else {
      unsigned held = 0;
      for (const std::string& w : std::get<std::vector<std::string>>(n))
        if (int i = wordIndex(universe, w); i >= 0) held |= 1u << i;
      if (held != kAll) set |= kAll & ~held;
    }
  }
  return set == 0 ? kAll : set;
}

// The seven suit-and-colour pairs a card can show, as bit numbers.
struct SuitPair {
  Suit suit;
  Color color;
};
constexpr std::array<SuitPair, 7> kPairs = {{
    {Suit::Spade, Color::Black},
    {Suit::Club, Color::Black},
    {Suit::NoSuit, Color::Black},
    {Suit::Heart, Color::Red},
    {Suit::Diamond, Color::Red},
    {Suit::NoSuit, Color::Red},
    {Suit::NoSuit, Color::NoColor},
}};

// Bit i of the suit universe above is Suit value i + 1; likewise colours.
unsigned allowedPairs(const PatternWords& list) {
  const unsigned suits = allowedOf(list, kSuitWords);
  const unsigned colors = allowedOf(list, kColorWords);
  unsigned pairs = 0;
  for (size_t i = 0; i < kPairs.size(); ++i) {
    const int s = static_cast<int>(kPairs[i].suit) - 1;
    const int c = static_cast<int>(kPairs[i].color) - 1;
    if ((suits >> s & 1u) && (colors >> c & 1u)) pairs |= 1u << i;
  }
  return pairs;
}

unsigned pairOf(const Card& card) {
  for (size_t i = 0; i < kPairs.size(); ++i)
    if (kPairs[i].suit == card.suit && kPairs[i].color == card.color) return 1u << i;
  return 0;  // an unknown suit or colour, or a suit with a colour it cannot have
}

// "hand" or "equip" for a card in a player's hand or equipment area, else
// the name of the first living player's private pile holding its id.
std::optional<std::string_view> placeOf(const Card& card) {
  const CardRoom* room = currentCardRoom();
  if (!room) return std::nullopt;
  switch (room->cardAreaOf(card)) {
    case CardArea::PlayerHand:
      return "hand";
    case CardArea::PlayerEquip:
      return "equip";
    default:
      break;
  }
  for (const PlayerBase* player : room->alive_players())
    if (std::optional<std::string_view> pile = room->getPileNameOfId(*player, card.id)) return pile;
  return std::nullopt;
}

bool placeAccepts(const PatternWords& list, std::optional<std::string_view> place) {
  if (place) return accepts(list, *place);
  return !list.neg.empty();  // a card without place passes only a negation
}

bool matcherAccepts(const Matcher& m, const Card& card) {
  if (m.trueName && !accepts(*m.trueName, card.trueName)) return false;
  if (m.number && !accepts(*m.number, static_cast<int64_t>(card.number))) return false;
  if (m.suit && !(allowedPairs(*m.suit) & pairOf(card))) return false;
  if (m.place && !placeAccepts(*m.place, placeOf(card))) return false;
  if (m.name && !accepts(*m.name, card.name)) return false;
  if (m.id && !accepts(*m.id, static_cast<int64_t>(card.id))) return false;
  return true;
}

bool compatible(const Matcher& a, const Matcher& b) {
  if (!intersects(a.trueName, b.trueName) || !intersects(a.number, b.number) ||
      !intersects(a.place, b.place) || !intersects(a.name, b.name) || !intersects(a.id, b.id))
    return false;
  return !a.suit || !b.suit || (allowedPairs(*a.suit) & allowedPairs(*b.suit)) != 0;
}

// ---- printing ----

void appendItem(std::string& out, const std::string& s) { out += s; }
void appendItem(std::string& out, int64_t n) { fmt::format_to(std::back_inserter(out), "{}", n); }

template <class T>
bool startsWithCaret(const T& item) {
  if constexpr (std::is_same_v<T, std::string>)
    return item.starts_with('^');
  else
    return false;
}

// Positive items, then "^x" for a single negation and "^(x,y)" for a group,
// all joined by ",". Inside a group the reader strips one "^" from every
// item after the first, so such an item that itself begins with "^" gets
// one more, and reads back as it was.
template <class T>
void appendList(std::string& out, const std::optional<PatternList<T>>& list) {
  if (!list) {
    out += '.';
    return;
  }
  bool first = true;
  auto sep = [&] {
    if (!first) out += ',';
    first = false;
  };
  for (const T& item : list->items) {
    sep();
    appendItem(out, item);
  }
  for (const PatternNeg<T>& n : list->neg) {
    sep();
    if (const T* single = std::get_if<T>(&n)) {
      out += '^';
      appendItem(out, *single);
      continue;
    }
    out += "^(";
    const auto& group = std::get<std::vector<T>>(n);
    for (size_t i = 0; i < group.size(); ++i) {
      if (i > 0) {
        out += ',';
        if (startsWithCaret(group[i])) out += '^';
      }
      appendItem(out, group[i]);
    }
    out += ')';
  }
}

}  // namespace

Exppattern::Exppattern(Matcher matcher) { matchers.push_back(std::move(matcher)); }

Exppattern Exppattern::Parse(std::string_view text) {
  const PatternTables& tables = patternTables();
  NumberReader reader;
  Exppattern pattern;
  for (std::string_view piece : str::split(text, ";"))
    pattern.matchers.push_back(parseMatcher(piece, tables, reader));
  return pattern;
}

bool Exppattern::match(const Card& card) const {
  for (const Matcher& m : matchers)
    if (matcherAccepts(m, card)) return true;
  return false;
}

bool Exppattern::match(int cardId) const {
  const RulesetRegistry* registry = rulesetRegistry();
  const Card* card = registry ? registry->getCardById(cardId) : nullptr;
  return card && match(*card);
}

bool Exppattern::matchExp(const Exppattern& other) const {
  for (const Matcher& a : matchers)
    for (const Matcher& b : other.matchers)
      if (compatible(a, b)) return true;
  return false;
}

std::shared_ptr<const Exppattern> Exppattern::ParseCached(std::string_view text) {
  PatternTables* tables = liveTables();
  if (!tables) return std::make_shared<const Exppattern>(Parse(text));
  PatternCache& cache = tables->cache;
  if (auto it = cache.find(text); it != cache.end()) return it->second;
  auto parsed = std::make_shared<const Exppattern>(Parse(text));
  if (cache.size() >= kMaxCachedPatterns) cache.clear();
  cache.emplace(std::string(text), parsed);
  return parsed;
}

size_t Exppattern::cachedPatternCount() {
  const PatternTables* tables = liveTables();
  return tables ? tables->cache.size() : 0;
}

bool Exppattern::matchExp(std::string_view text) const { return matchExp(*ParseCached(text)); }

namespace {
std::string pinnedText(std::string_view text, std::string_view trueName) {
  Exppattern exp = Exppattern::Parse(text);
  for (Matcher& m : exp.matchers) m.trueName = PatternWords{{std::string(trueName)}, {}};
  return exp.toString();
}
}  // namespace

std::string Exppattern::PinTrueName(std::string_view text, std::string_view trueName) {
  PatternTables* tables = liveTables();
  if (!tables) return pinnedText(text, trueName);
  std::string& key = tables->pinKey;
  key.assign(trueName);
  key += '\0';
  key += text;
  if (auto it = tables->pinned.find(key); it != tables->pinned.end()) return it->second;
  std::string pinned = pinnedText(text, trueName);
  if (tables->pinned.size() >= kMaxCachedPatterns) tables->pinned.clear();
  tables->pinned.emplace(key, pinned);
  return pinned;
}

std::string Exppattern::toString() const {
  std::string out;
  for (size_t i = 0; i < matchers.size(); ++i) {
    if (i > 0) out += ';';
    const Matcher& m = matchers[i];
    appendList(out, m.trueName);
    out += '|';
    appendList(out, m.number);
    out += '|';
    appendList(out, m.suit);
    out += '|';
    appendList(out, m.place);
    out += '|';
    appendList(out, m.name);
    out += '|';
    appendList(out, m.cardType);
    out += '|';
    appendList(out, m.id);
  }
  return out;
}

}  // namespace qd
