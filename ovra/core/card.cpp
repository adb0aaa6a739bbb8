// Card: construction, clones, the sub-card rule, skill names, text forms,
// marks, comparisons and the filter queries.
#include "ovra/core/card.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/string_helpers.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_room.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/ruleset_registry.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"

namespace qd {

namespace {

bool isBlackSuit(Suit s) { return s == Suit::Spade || s == Suit::Club; }
bool isRedSuit(Suit s) { return s == Suit::Heart || s == Suit::Diamond; }

// Counts any numeric zero, whatever its number kind, and no other value: nil and text give false.
bool isZero(const Value& v) { return v.isNumeric() && v.asNumber() == 0; }

// The face of one sub-card as the sub-card rule reads it.
struct Face {
  Suit suit;
  int number;
  Color color;
};

// Falls back to an unknown face with number 0 when there is no registry or the registry has no
// card for the id. applySubcardRule relies on this for cards whose face is hidden.
Face faceOf(int id) {
  RulesetRegistry* registry = rulesetRegistry();
  const Card* card = registry ? registry->getCardById(id) : nullptr;
  if (!card) return {Suit::Unknown, 0, Color::Unknown};
  return {card->suit, card->number, card->color};
}

}  // namespace

// ---- enumerations ----

std::string_view suitString(Suit suit) {
  switch (suit) {
    case Suit::Spade:
      return "spade";
    case Suit::Club:
      return "club";
    case Suit::Heart:
      return "heart";
    case Suit::Diamond:
      return "diamond";
    case Suit::NoSuit:
      return "nosuit";
    default:
      return "unknown";
  }
}

std::string_view colorString(Color color) {
  switch (color) {
    case Color::Black:
      return "black";
    case Color::Red:
      return "red";
    case Color::NoColor:
      return "nocolor";
    default:
      return "unknown";
  }
}

// ---- construction ----

Card::Card(std::string_view givenName, std::optional<Suit> givenSuit,
           std::optional<int> givenNumber, std::optional<Color> givenColor)
    : suit(givenSuit.value_or(Suit::NoSuit)), number(givenNumber.value_or(0)) {
  // A leading '&' is a flag and not part of the name, so it has to go before name and trueName are
  // set. "&thunder__slash" gives is_derived = true, name "thunder__slash" and trueName "slash".
  if (givenName.starts_with('&')) {
    givenName.remove_prefix(1);
    is_derived = true;
  }
  name = givenName;
  // The search runs from the end, so only the part after the last "__" stays: "a__b__c" gives "c".
  // A name without "__" is its own true name.
  size_t cut = name.rfind("__");
  trueName = cut == std::string::npos ? name : name.substr(cut + 2);

  // A suit with a colour wins over givenColor: Heart with a given Black is still Red. givenColor
  // counts only for NoSuit or Unknown. Without it, an explicit Unknown suit gives Unknown, while a
  // left-out suit has become NoSuit and gives NoColor.
  if (isBlackSuit(suit))
    color = Color::Black;
  else if (isRedSuit(suit))
    color = Color::Red;
  else if (givenColor)
    color = *givenColor;
  else if (givenSuit == Suit::Unknown)
    color = Color::Unknown;
  else
    color = Color::NoColor;
}

Card::~Card() = default;

std::shared_ptr<Card> Card::newOfSameClass(std::string_view n, std::optional<Suit> s,
                                           std::optional<int> num) const {
  // No colour is passed on, so the constructor works it out from the suit alone.
  return std::make_shared<Card>(n, s, num);
}

// Copies what belongs to the kind of card. The id, sub-cards, fake sub-cards, skill names and
// marks belong to the single card and stay behind.
void Card::copyKindDataTo(Card& copy) const {
  copy.skill = skill;
  copy.special_skills = special_skills;
  copy.is_damage_card = is_damage_card;
  copy.damage_type = damage_type;
  copy.multiple_targets = multiple_targets;
  copy.stackable_delayed = stackable_delayed;
  copy.is_passive = is_passive;
  // Has to be copied by hand: clone passes on the name without its '&', so the constructor cannot
  // set the flag again.
  copy.is_derived = is_derived;
  copy.dynamicDesc = dynamicDesc;
  copy.dynamicName = dynamicName;
  copy.ui_name = ui_name;
}

std::shared_ptr<Card> Card::clone(std::optional<Suit> s, std::optional<int> num) const {
  // The original's suit and number are not carried over. Calling clone() on a Heart 5 gives a
  // NoSuit card with number 0; a caller who wants the same face must pass both.
  std::shared_ptr<Card> copy = newOfSameClass(name, s, num);
  copyKindDataTo(*copy);
  return copy;
}

std::optional<int> Card::getEffectiveId() const {
  // Id 0 marks a virtual card, which is represented by its first sub-card; without sub-cards it
  // has no id to give.
  if (id != 0) return id;
  if (subcards.empty()) return std::nullopt;
  return subcards.front();
}

// Flattens ids, cards and nested lists depth first, in order and with duplicates kept. [3, [5,
// card 7], virtual card over 8 and 9] gives 3, 5, 7, 8, 9. Nil adds nothing, and neither does a
// virtual card without sub-cards.
std::vector<int> Card::getIdList(const Value& cards) {
  std::vector<int> out;
  // An explicit stack of list positions: no recursion on outside data.
  std::vector<std::pair<const ValueList*, size_t>> stack;
  auto take = [&](const Value& v) {
    switch (v.kind()) {
      case ValueKind::Nil:
        return;
      case ValueKind::Int:
        out.push_back(static_cast<int>(v.asInt()));
        return;
      case ValueKind::Object:
        if (const auto* card = dynamic_cast<const Card*>(v.asObject())) {
          if (card->isVirtual())
            out.insert(out.end(), card->subcards.begin(), card->subcards.end());
          else
            out.push_back(card->id);
          return;
        }
        // An object that is not a card leaves the switch and ends in the same error as other unfit
        // kinds.
        break;
      case ValueKind::List:
        // The stack holds one entry per open nesting level, so this limits the depth and also
        // stops a list that contains itself.
        if (stack.size() >= static_cast<size_t>(kMaxValueDepth)) throw ValueDepthError();
        stack.emplace_back(&v.asList(), 0);
        return;
      default:
        break;
    }
    throw Error(fmt::format("getIdList: a {} is neither a card nor a card id", kindName(v.kind())));
  };
  take(cards);
  while (!stack.empty()) {
    auto& [list, pos] = stack.back();
    if (pos == list->size()) {
      stack.pop_back();
      continue;
    }
    // The position moves on before take runs, because a nested list pushes onto the stack, which
    // may reallocate and leave list and pos dangling. The element lives in the list itself, so its
    // reference survives that.
    const Value& element = (*list)[pos++];
    take(element);
  }
  return out;
}

// ---- sub-cards ----

void Card::applySubcardRule() {
  // Works the face out afresh from all sub-cards. Spade 5 alone gives Spade, 5, Black; with Club 9
  // added it is NoSuit, 0, Black; with Heart 2 as well, NoSuit, 0, NoColor. One Unknown colour
  // makes the result Unknown wherever it stands in the list.
  Color c = Color::NoColor;
  int n = 0;
  for (size_t i = 0; i < subcards.size(); ++i) {
    Face f = faceOf(subcards[i]);
    if (i == 0) {
      suit = f.suit;
      // A single sub-card passes on its number, but never more than 13.
      n = std::min(f.number, 13);
      c = f.color;
    } else {
      // Two or more sub-cards have no suit and no number, even when they share a suit. Only the
      // colour can still be common.
      suit = Suit::NoSuit;
      n = 0;
      // A card this side cannot see leaves the common colour unknown.
      if (c == Color::Unknown || f.color == Color::Unknown)
        c = Color::Unknown;
      else if (f.color != c)
        c = Color::NoColor;
    }
  }
  color = c;
  number = n;
}

void Card::addSubcard(int cardId) {
  subcards.push_back(cardId);
  applySubcardRule();
}

void Card::addSubcard(const Card& card) {
  // A virtual card is replaced by its own sub-cards, so its id 0 does not enter the list.
  if (card.isVirtual()) {
    // Copy first: a card may be added to itself.
    std::vector<int> ids = card.subcards;
    subcards.insert(subcards.end(), ids.begin(), ids.end());
  } else {
    subcards.push_back(card.id);
  }
  // Copied because setSkillName changes skillNames_, which is the list being walked when the card
  // is added to itself. The last name taken over becomes the current skill name.
  std::vector<std::string> names = card.skillNames_;
  for (std::string& n : names) setSkillName(std::move(n));
  applySubcardRule();
}

void Card::addSubcard(const Value& card) {
  if (card.isInt()) return addSubcard(static_cast<int>(card.asInt()));
  if (card.isObject())
    if (const auto* c = dynamic_cast<const Card*>(card.asObject())) return addSubcard(*c);
  throw Error(
      fmt::format("addSubcard: a {} is neither a card nor a card id", kindName(card.kind())));
}

void Card::addSubcards(std::span<const int> ids) {
  for (int i : ids) addSubcard(i);
}

void Card::addSubcards(const Value& cards) {
  if (!cards.isList()) return addSubcard(cards);
  ValueList list = cards.asList();
  // Elements must be ids or cards; a nested list raises, unlike in getIdList. The elements before
  // the failing one have been added by then.
  for (const Value& c : list) addSubcard(c);
}

// Fake sub-cards have no say in suit, number or colour, so applySubcardRule is not run here.
void Card::addFakeSubcard(int cardId) { fake_subcards.push_back(cardId); }

void Card::addFakeSubcard(const Card& card) {
  // From a virtual card only its fake sub-cards are taken, not its real ones, and its skill names
  // are not taken over either.
  if (card.isVirtual()) {
    std::vector<int> ids = card.fake_subcards;
    fake_subcards.insert(fake_subcards.end(), ids.begin(), ids.end());
  } else {
    fake_subcards.push_back(card.id);
  }
}

void Card::addFakeSubcard(const Value& card) {
  if (card.isInt()) return addFakeSubcard(static_cast<int>(card.asInt()));
  if (card.isObject())
    if (const auto* c = dynamic_cast<const Card*>(card.asObject())) return addFakeSubcard(*c);
  throw Error(
      fmt::format("addFakeSubcard: a {} is neither a card nor a card id", kindName(card.kind())));
}

void Card::addFakeSubcards(std::span<const int> ids) {
  for (int i : ids) addFakeSubcard(i);
}

void Card::addFakeSubcards(const Value& cards) {
  if (!cards.isList()) return addFakeSubcard(cards);
  ValueList list = cards.asList();
  for (const Value& c : list) addFakeSubcard(c);
}

void Card::clearSubcards() {
  // Fake sub-cards and skill names stay; the rule then resets the colour to NoColor and the number
  // to 0.
  subcards.clear();
  applySubcardRule();
}

void Card::setSkillName(std::string n) {
  // skillNames_ keeps each name once in order of first use, while skillName_ is the latest one
  // set, even if it was in the list before.
  if (std::find(skillNames_.begin(), skillNames_.end(), n) == skillNames_.end())
    skillNames_.push_back(n);
  skillName_ = std::move(n);
}

// Replaces the list as given, without removing duplicates; skillName_ keeps its value.
void Card::setSkillNames(std::vector<std::string> names) { skillNames_ = std::move(names); }

// ---- text forms ----

std::string Card::getSuitString(bool symbol) const {
  std::string_view s = suitString(suit);
  // The symbol form is a translation key such as "log_spade", which getSuitCompletedString
  // translates.
  return symbol ? fmt::format("log_{}", s) : std::string(s);
}

std::string_view Card::getTypeString() const {
  switch (type) {
    case CardType::TypeBasic:
      return "basic";
    case CardType::TypeTrick:
      return "trick";
    case CardType::TypeEquip:
      return "equip";
    default:
      return "notype";
  }
}

std::optional<std::string_view> Card::getSubtypeString() const {
  switch (sub_type) {
    case CardSubtype::SubtypeNone:
      // Without a subtype the card type decides: tricks and basic cards have a text of their own,
      // other types have none.
      if (type == CardType::TypeTrick) return "normal_trick";
      if (type == CardType::TypeBasic) return "basic";
      return std::nullopt;
    case CardSubtype::SubtypeDelayedTrick:
      return "delayed_trick";
    case CardSubtype::SubtypeWeapon:
      return "weapon";
    case CardSubtype::SubtypeArmor:
      return "armor";
    case CardSubtype::SubtypeDefensiveRide:
      return "defensive_ride";
    case CardSubtype::SubtypeOffensiveRide:
      return "offensive_ride";
    case CardSubtype::SubtypeTreasure:
      return "treasure";
  }
  return std::nullopt;
}

std::string Card::getNumberStr(std::optional<int> num) const {
  // A given num replaces the card's own number. 0 stands for "no number" and reads "X".
  int n = num.value_or(number);
  switch (n) {
    case 0:
      return "X";
    case 1:
      return "A";
    case 11:
      return "J";
    case 12:
      return "Q";
    case 13:
      return "K";
    default:
      return std::to_string(n);
  }
}

// Reverses getNumberStr and also reads plain digits for the lettered numbers, so "K" and "13" both
// give 13.
std::optional<int> Card::strToNumber(std::string_view text) {
  if (text == "A") return 1;
  if (text == "J") return 11;
  if (text == "Q") return 12;
  if (text == "K") return 13;
  if (text == "X") return 0;
  std::string_view digits = text;
  // std::from_chars does not accept a leading '+', so it is cut off first.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be a number that fits an int: "7a", an empty text and an overflowing
  // number all give nothing.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
    return std::nullopt;
  return value;
}

std::string Card::getSuitCompletedString(bool symbol) const {
  return Qd().translate(getSuitString(symbol)) + getNumberStr();
}

size_t Card::getNameLength(bool alternativeRule) const {
  // This card has a fixed length of 2 under the alternative rule, whatever its translation.
  if (alternativeRule && trueName == "collateral") return 2;
  // The length is that of the zh_CN name, independent of the language in use, and counts as 0 when
  // it cannot be determined.
  return str::len(Qd().translate(trueName, "zh_CN")).value_or(0);
}

namespace {

// Fills "{1}", "{2}" … of the translated first field with the translations
// of the further fields, or answers the hook's text when the key has no
// translation.
std::string fillDynamicText(const std::string& text, std::string_view keyPrefix,
                            std::optional<std::string_view> lang) {
  // The text is a key and its arguments joined by ":". For "key:slash:3" the translation of "key"
  // has "{1}" replaced by the translation of "slash" and "{2}" by that of "3".
  std::vector<std::string_view> fields = str::split(text, ":");
  if (fields.empty()) return text;
  std::string key = std::string(keyPrefix) + std::string(fields[0]);
  std::string result = Qd().translate(key, lang);
  // An untranslated key comes back unchanged, which is how a missing translation is noticed.
  if (result == key) return text;
  for (size_t n = 1; n < fields.size(); ++n) {
    std::string placeholder = fmt::format("{{{}}}", n);
    std::string replacement = Qd().translate(fields[n], lang);
    size_t pos = 0;
    while ((pos = result.find(placeholder, pos)) != std::string::npos) {
      result.replace(pos, placeholder.size(), replacement);
      // Going on behind the inserted text keeps a replacement that contains its own placeholder
      // from being replaced forever.
      pos += replacement.size();
    }
  }
  return result;
}

}  // namespace

std::string Card::getDynamicName(const PlayerBase* player,
                                 std::optional<std::string_view> lang) const {
  if (dynamicName) {
    std::optional<std::string> text = dynamicName(*this, player, lang);
    // A hook that gives nothing or an empty text leaves the decision to the plain translation of
    // the name.
    if (text && !text->empty()) return fillDynamicText(*text, "", lang);
  }
  return Qd().translate(name, lang);
}

std::string Card::getDynamicDescription(const PlayerBase* player,
                                        std::optional<std::string_view> lang) const {
  if (dynamicDesc) {
    std::optional<std::string> text = dynamicDesc(*this, player, lang);
    // Descriptions are stored under ":" plus the key, hence the prefix here and in the fallback
    // below.
    if (text && !text->empty()) return fillDynamicText(*text, ":", lang);
  }
  return Qd().translate(":" + name, lang);
}

// ---- marks ----

ValueMap& Card::markStore() const {
  // A virtual card carries its marks itself. Those of a real card lie in the current room under
  // its id, so reading or writing them outside a running room raises.
  if (id == 0) return mark_;
  CardRoom* room = currentCardRoom();
  if (!room) throw Error(fmt::format("the marks of card {} need a current room", id));
  return room->cardMarks(id);
}

void Card::addMark(std::string_view markName, int64_t count) {
  ValueMap& store = markStore();
  const Value* old = store.find(markName);
  if (old && !old->isInt())
    throw Error(
        fmt::format("card mark {} is not an integer (it is {})", markName, kindName(old->kind())));
  int64_t next = (old ? old->asInt() : 0) + count;
  // Counts do not go below zero: taking 5 from a mark of 2 gives 0, which setMark then writes as
  // nil.
  setMark(markName, Value(next < 0 ? int64_t{0} : next));
}

void Card::removeMark(std::string_view markName, int64_t count) { addMark(markName, -count); }

void Card::setMark(std::string_view markName, Value value) {
  // Zero is written as nil, so a mark counted down to zero is stored just like one set to nil.
  if (isZero(value)) value = Value();
  markStore().set(markName, std::move(value));
}

Value Card::getMark(std::string_view markName) const {
  const Value* v = markStore().find(markName);
  if (!v) return Value(0);
  // Lists and maps are handed out as copies. Changing the result does not change the mark; it has
  // to be written back with setMark.
  return v->isList() || v->isMap() ? v->copy() : *v;
}

Value Card::getTableMark(std::string_view markName) const {
  const Value* v = markStore().find(markName);
  // A missing mark or one that is not a list reads as a new empty list, so callers can append
  // without checking.
  if (v && v->isList()) return v->copy();
  return Value::list();
}

std::vector<std::string> Card::getMarkNames() const {
  const ValueMap& store = markStore();
  std::vector<std::string> names;
  names.reserve(store.size());
  for (const auto& [key, value] : store) names.push_back(key.toString());
  return names;
}

std::optional<Card::FoundMark> Card::hasMark(std::string_view markName,
                                             std::span<const std::string_view> suffixes) const {
  for (const auto& [key, value] : markStore()) {
    if (!key.isText()) continue;
    std::string_view stored = key.asText();
    // Either the exact name matches, or the name followed by "-" pieces that are all among the
    // suffixes. With name "x" and suffixes "-turn" and "-round", "x-turn" and "x-turn-round" match
    // and "x-other" does not. Without suffixes only the exact name can match.
    bool found = stored == markName;
    if (!found && stored.size() > markName.size() && stored.starts_with(markName) &&
        stored[markName.size()] == '-') {
      std::vector<std::string_view> pieces = str::split(stored, "-");
      found = std::all_of(pieces.begin() + 1, pieces.end(), [&](std::string_view piece) {
        return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view suffix) {
          return suffix.size() == piece.size() + 1 && suffix[0] == '-' && suffix.substr(1) == piece;
        });
      });
    }
    // The first match in store order is returned, with the full stored key so that the caller can
    // tell which variant it was.
    if (found) return FoundMark{value, std::string(stored)};
  }
  return std::nullopt;
}

// ---- comparisons ----

bool Card::compareSuitWith(const Card& other, bool diff) const {
  // An unknown suit may be anything, so the answer is true for "same" and for "different" alike.
  if (suit == Suit::Unknown || other.suit == Suit::Unknown) return true;
  // A card without a suit is neither the same as nor different from another card. Compared with
  // itself it goes on to the last line and counts as the same.
  if (this != &other && (suit == Suit::NoSuit || other.suit == Suit::NoSuit)) return false;
  return diff ? suit != other.suit : suit == other.suit;
}

bool Card::compareColorWith(const Card& other, bool diff) const {
  if (color == Color::Unknown || other.color == Color::Unknown) return true;
  if (this != &other && (color == Color::NoColor || other.color == Color::NoColor)) return false;
  return diff ? color != other.color : color == other.color;
}

bool Card::compareNumberWith(const Card& other, bool diff) const {
  // A number below 1 is no number, and such a card fails both questions against another card.
  // There is no unknown case as with suit and colour.
  if (this != &other && (number < 1 || other.number < 1)) return false;
  return diff ? number != other.number : number == other.number;
}

// ---- patterns ----

bool Card::matchPattern(std::string_view pattern) const {
  return Exppattern::ParseCached(pattern)->match(*this);
}

// ---- filters ----

CardSkill* Card::getSkill(const Player* player) const {
  // For callers that cannot go on without a skill; findSkill answers null instead of raising.
  CardSkill* result = findSkill(player);
  if (!result) throw Error(fmt::format("card {} has no skill", name));
  return result;
}

CardSkill* Card::findSkill(const Player* player) const {
  CardSkill* result = skill;
  // Every filter of the player's room (without a player: of the room being
  // run) is asked; the last answer wins.
  forEachStatusSkill<FilterSkill>(cardRoomOf(player), [&](const FilterSkill& s) {
    std::optional<std::string> replacement = s.cardSkillFilter(*this, player);
    // A filter without an answer leaves the result so far. Each filter is shown the card itself,
    // not the skill an earlier filter chose.
    if (!replacement) return;
    auto it = Qd().skills.find(*replacement);
    CardSkill* found = it == Qd().skills.end() ? nullptr : dynamic_cast<CardSkill*>(it->second);
    // A replacement must be the name of a registered card skill; anything else raises instead of
    // falling back to the card's own skill.
    if (!found)
      throw Error(fmt::format("filter {} gives card {} the skill {}, which is no card skill",
                              s.name, name, *replacement));
    result = found;
  });
  return result;
}

std::optional<std::string> Card::getPicName() const {
  // The first answer wins.
  std::optional<std::string> pic;
  anyStatusSkill<FilterSkill>(currentCardRoom(), [&](const FilterSkill& s) {
    pic = s.cardPicFilter(*this);
    // True ends the walk, so pic keeps the first name given. If no filter gives one, it stays
    // empty.
    return pic.has_value();
  });
  return pic;
}

}  // namespace qd
