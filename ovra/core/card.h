// Card: one card of the game (kind prototype, real card, virtual or converted
// card, printed card, filtered version) with its enumerations, sub-card rule,
// marks, text forms, comparisons and the queries that consult filter skills.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class Card;
class CardSkill;
class PackageBase;
class Player;
class PlayerBase;

// Numbers of the enumerations travel in snapshots and notifications, so any
// value may arrive; a value not listed reads as unknown.
enum class Suit : int { Unknown = 0, Spade = 1, Club = 2, Heart = 3, Diamond = 4, NoSuit = 5 };
enum class Color : int { Unknown = 0, Black = 1, Red = 2, NoColor = 3 };
enum class CardType : int { None = 0, TypeBasic = 1, TypeTrick = 2, TypeEquip = 3 };
enum class CardSubtype : int {
  SubtypeNone = 1,
  SubtypeDelayedTrick = 2,
  SubtypeWeapon = 3,
  SubtypeArmor = 4,
  SubtypeDefensiveRide = 5,
  SubtypeOffensiveRide = 6,
  SubtypeTreasure = 7,
};
// Where a card is; the card manager keeps it, not the card.
enum class CardArea : int {
  Unknown = 0,
  PlayerHand = 1,
  PlayerEquip = 2,
  PlayerJudge = 3,
  PlayerSpecial = 4,
  Processing = 5,
  DrawPile = 6,
  DiscardPile = 7,
  Void = 8,
};

// "spade" … "nosuit", "unknown" for any other value.
std::string_view suitString(Suit suit);
// "black", "red", "nocolor", "unknown" for any other value.
std::string_view colorString(Color color);

// Suffixes of temporary card marks: cleared when their scope ends or when
// the card leaves a hand or an area, or shown to every player.
inline constexpr std::array<std::string_view, 6> kCardTempMarkSuffixes = {
    "-phase", "-turn", "-round", "-inhand", "-inarea", "-public"};

// A text of the card that changes during play (name or description): called
// with the card, a player or null and a language or none; an empty answer or
// none means no change.
using CardTextHook = std::function<std::optional<std::string>(
    const Card& card, const PlayerBase* player, std::optional<std::string_view> lang)>;

class Card : public Object {
 public:
  // Real cards and printed cards (non-zero ids) travel as this tag with
  // their id; virtual cards as kVirtualCborTag with a map of their fields.
  static constexpr uint64_t kCborTag = 33002;
  static constexpr uint64_t kVirtualCborTag = 33003;

  // A name beginning "&" makes a derived card, kept out of the deck; the "&"
  // is dropped. Spade and club make a black card and heart and diamond a red
  // one whatever colour is given; any other suit takes the given colour,
  // else the unknown colour for the unknown suit, else NoColor.
  explicit Card(std::string_view name, std::optional<Suit> suit = std::nullopt,
                std::optional<int> number = std::nullopt,
                std::optional<Color> color = std::nullopt);
  ~Card() override;

  // A new card of the same class and name with the given suit and number
  // (colour from the suit), sharing the kind's skill, flags and hooks. Not
  // copied: ids, package, extra data, sub-cards, skill names and marks.
  std::shared_ptr<Card> clone(std::optional<Suit> suit = std::nullopt,
                              std::optional<int> number = std::nullopt) const;

  // The registered name of the card's class ("Card", "BasicCard" …).
  virtual std::string_view className() const { return "Card"; }

  // ---- identity ----

  // 1 and above a real card, 0 a virtual card, -2 and below a printed card;
  // -1 stands for a card the viewer cannot see and is never a card's id.
  int id = 0;
  // The per-room id of a virtual card (65536 and above), 0 until given.
  int virt_id = 0;
  // The content package of the card's kind; set by the engine.
  PackageBase* package = nullptr;

  bool isVirtual() const { return id == 0; }
  bool isRuleVirtual() const { return id == 0 && subcards.empty(); }
  bool isConverted() const { return id == 0 && !subcards.empty(); }
  // The id of a card with an id; for a virtual card its first sub-card.
  std::optional<int> getEffectiveId() const;
  bool isCommonTrick() const {
    return type == CardType::TypeTrick && sub_type != CardSubtype::SubtypeDelayedTrick;
  }

  // The ids that a value stands for: nil none, an integer itself, a card its
  // id (a virtual card its sub-cards), a list the ids of its elements in
  // order. Any other value raises qd::Error.
  static std::vector<int> getIdList(const Value& cards);

  // ---- face ----

  // A translation key, without a leading "&".
  std::string name;
  Suit suit;
  // 0 no number, 1 A, 2-10, 11 J, 12 Q, 13 K.
  int number;
  Color color;
  // The name after its last "__" ("fire__slash" is a "slash").
  std::string trueName;
  CardType type = CardType::None;
  CardSubtype sub_type = CardSubtype::SubtypeNone;

  // ---- kind data, shared by the clones of a kind ----

  // The skill that carries the card's effect.
  CardSkill* skill = nullptr;
  // Further ways to use the card, such as recasting.
  std::optional<std::vector<std::string>> special_skills;
  bool is_damage_card = false;
  std::optional<int> damage_type;
  // Aimed at several players at once.
  bool multiple_targets = false;
  // A delayed trick of which one judgement area may hold several.
  bool stackable_delayed = false;
  // Used or played only in answer to a request.
  bool is_passive = false;
  // Of a derived kind, out of the deck.
  bool is_derived = false;
  CardTextHook dynamicDesc;
  CardTextHook dynamicName;
  // The translation key the UI shows in place of the name.
  std::optional<std::string> ui_name;
  // Data a package attaches to one card: a map with text keys, or nil.
  Value extra_data;

  // ---- sub-cards and skill names ----

  // The cards a converted card is made of, in the order added; they decide
  // its suit, number and colour.
  std::vector<int> subcards;
  // Cards a virtual card refers to without being made of them.
  std::vector<int> fake_subcards;

  // A virtual card adds its sub-cards, any other card its id; then each of
  // the added card's skill names becomes the current one in turn. The
  // sub-card rule then sets suit, number and colour: one sub-card gives its
  // suit, its number (at most 13) and its colour; several give NoSuit, 0 and
  // their common colour or NoColor. Sub-cards are read through the engine,
  // so a filtered version counts; one that this side cannot resolve counts
  // as of unknown suit and colour.
  void addSubcard(int id);
  void addSubcard(const Card& card);
  // An integer or a card; anything else raises qd::Error.
  void addSubcard(const Value& card);
  void addSubcards(std::span<const int> ids);
  // A list of integers and cards.
  void addSubcards(const Value& cards);
  // A virtual card adds its fake sub-cards, any other card its id; the face
  // and skill names stay.
  void addFakeSubcard(int id);
  void addFakeSubcard(const Card& card);
  void addFakeSubcard(const Value& card);
  void addFakeSubcards(std::span<const int> ids);
  void addFakeSubcards(const Value& cards);
  // No sub-cards: colour NoColor and number 0; the suit stays.
  void clearSubcards();
  // Runs the sub-card rule over the present sub-cards.
  void applySubcardRule();

  // The skill name assigned last, "" when none.
  const std::string& skillName() const { return skillName_; }
  // Makes the name current, appending it to skillNames when new.
  void setSkillName(std::string name);
  // Every skill name given, in order, without repeats.
  const std::vector<std::string>& skillNames() const { return skillNames_; }
  // Replaces the list as it stands; the current name is left as it is.
  void setSkillNames(std::vector<std::string> names);

  // ---- text forms ----

  // "spade" …; with symbol, "log_" + that, the key of the suit's symbol.
  std::string getSuitString(bool symbol = false) const;
  std::string_view getColorString() const { return colorString(color); }
  // "basic", "trick", "equip", "notype" for anything else.
  std::string_view getTypeString() const;
  // The sub-type text; none for an equipment without sub-type and for a card
  // of no type.
  std::optional<std::string_view> getSubtypeString() const;
  // "A", "J", "Q", "K", "X" for 0, else decimal; of num when given.
  std::string getNumberStr(std::optional<int> num = std::nullopt) const;
  // The inverse of getNumberStr; none for a text that is no number.
  static std::optional<int> strToNumber(std::string_view text);
  // The translated suit text followed by the number text.
  std::string getSuitCompletedString(bool symbol = false) const;
  // Characters of the true name's "zh_CN" translation; under the alternative
  // naming rule a "collateral" counts 2.
  size_t getNameLength(bool alternativeRule = false) const;
  // The name (or, keyed ":" + name, the description) as the hook changes it,
  // with the placeholders "{1}", "{2}" … of its translated key filled in;
  // the translation of the name (description) without a hook answer.
  std::string getDynamicName(const PlayerBase* player = nullptr,
                             std::optional<std::string_view> lang = std::nullopt) const;
  std::string getDynamicDescription(const PlayerBase* player = nullptr,
                                    std::optional<std::string_view> lang = std::nullopt) const;

  // ---- marks ----
  // A card with a non-zero id keeps its marks in the current room, per id,
  // so a filtered version shares its real card's marks and every room has
  // its own; reaching them without a current card room raises qd::Error. A
  // virtual card owns its marks. Setting 0 removes a mark; an absent mark
  // reads 0. No operation here notifies anybody.

  // Integer marks only; the result never goes below 0 (0 removes).
  void addMark(std::string_view name, int64_t count = 1);
  void removeMark(std::string_view name, int64_t count = 1);
  void setMark(std::string_view name, Value value);
  // 0 when absent; a list or map as a one-level copy.
  Value getMark(std::string_view name) const;
  // A copy of a list mark, else a new empty list.
  Value getTableMark(std::string_view name) const;
  std::vector<std::string> getMarkNames() const;
  struct FoundMark {
    Value value;  // as stored
    std::string name;
  };
  // The first stored mark named `name`, or named `name` + "-" … whose pieces
  // after the first (cut at every "-") are all, with "-" in front, among the
  // suffixes.
  std::optional<FoundMark> hasMark(
      std::string_view name,
      std::span<const std::string_view> suffixes = kCardTempMarkSuffixes) const;
  // The stored marks: the room's entry for a card with an id.
  const ValueMap& marks() const { return markStore(); }

  // ---- comparisons ----
  // Whether the two agree (or, with diff, differ). The unknown suit or
  // colour agrees and differs with anything; between two distinct card
  // objects NoSuit, NoColor and numbers below 1 neither agree nor differ.
  bool compareSuitWith(const Card& other, bool diff = false) const;
  bool compareColorWith(const Card& other, bool diff = false) const;
  bool compareNumberWith(const Card& other, bool diff = false) const;

  // ---- patterns ----

  // Whether the card satisfies the card-pattern text (parsed once per text,
  // through Exppattern::ParseCached). Raises the parser's errors.
  bool matchPattern(std::string_view pattern) const;

  // ---- filters ----

  // The card skill in force for the card and player: the card's skill,
  // replaced by every answer of the player's room's filter skills in order
  // (the last answer wins). No skill, or a filter naming a skill that is not
  // a registered card skill, raises qd::Error.
  CardSkill* getSkill(const Player* player = nullptr) const;
  // The same, null where getSkill raises for want of a skill.
  CardSkill* findSkill(const Player* player = nullptr) const;
  // The picture that the first answering filter skill gives, or none.
  std::optional<std::string> getPicName() const;

  // ---- targets and view-as pattern ----
  // Extra data is the use's extra data (a map or nil): fix_targets,
  // exclusive_targets, must_targets, include_targets hold player ids.
  // Players are those of the current card-game room.

  // The players the card is aimed at without a choice, or none when the
  // user chooses: fix_targets, else the first target-modifying skill that
  // fixes them, else the card skill's fixTargets, else (needing no target
  // and not passive) every living player the skill accepts for a card with
  // multiple_targets, or the user alone.
  std::optional<std::vector<Player*>> getFixedTargets(const Player& player,
                                                      const Value& extra_data = {}) const;
  // Every player a use of the card could be aimed at first; empty when the
  // user may not use it.
  std::vector<Player*> getAvailableTargets(const Player& player,
                                           const Value& extra_data = {}) const;
  // One complete legal aim, or empty.
  std::vector<Player*> getDefaultTarget(const Player& player, const Value& extra_data = {}) const;
  // Stores, as the mark "Global_VS_Pattern", a pattern covering every card
  // the conversion by skillName could make of this card (or the given
  // pattern with the true name fixed to this card's). Without a pattern,
  // skillName must name a registered skill (else qd::Error).
  void setVSPattern(std::optional<std::string_view> skillName, const Player* player = nullptr,
                    std::optional<std::string_view> pattern = std::nullopt);
  std::optional<std::string> getVSPattern() const;
  // Against the stored view-as pattern when there is one (can both be
  // satisfied), else whether the card matches.
  bool matchVSPattern(std::string_view pattern) const;

  // ---- live-object forms ----

  // The log text: name, suit and number (a virtual card not made of exactly
  // one card shows its colour word), sub-cards in braces, the skill name
  // and, for a filtered version, its real card's text.
  std::string toLogString(bool colorful = true) const;
  // The text of the card in logs and prompts: toLogString with colours.
  std::string toUIString() const { return toLogString(true); }
  // The description of the UI component that shows the card.
  Value toQml() const;
  uint64_t cborTag() const override { return id != 0 ? kCborTag : kVirtualCborTag; }
  Value cborContent() const override;
  // "<Card name[suit number]>".
  std::string toString() const override;

 protected:
  // A new card of this card's class; the card types override it.
  virtual std::shared_ptr<Card> newOfSameClass(std::string_view name, std::optional<Suit> suit,
                                               std::optional<int> number) const;
  // Copies the kind's data that clones share; the card types extend it.
  virtual void copyKindDataTo(Card& copy) const;

 private:
  ValueMap& markStore() const;

  std::string skillName_;
  std::vector<std::string> skillNames_;
  // The marks of a virtual card.
  mutable ValueMap mark_;
};

}  // namespace qd
