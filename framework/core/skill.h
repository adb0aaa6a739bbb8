// The skill objects as the framework's registries see them: a skill effect
// with its name, tags, owning package, related effects and skeleton; the
// usable effects with their use limits, the trigger kind built on them; and
// the status skills by kind. The ruleset's skill classes (and its eight
// status kinds) derive from these; the answers that need the ruleset's rooms
// come from the skill rules it installs (framework/core/skill_rules.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/history_scope.h"
#include "framework/core/value.h"

namespace qd {

class Card;
class PackageBase;
class Player;
class PlayerBase;
class Skill;
class TriggerEvent;
class TriggerEventClass;

// The tags a skeleton may carry. Skeletons keep them as bits, so a test of
// a tag is one bit test; each tag is also known by its name.
enum class SkillTag : uint8_t {
  Lord,
  Compulsory,
  Limited,
  Wake,
  Switch,
  Quest,
  Permanent,
  MainPlace,
  DeputyPlace,
  Hidden,
  AttachedKingdom,
  Charge,
  Family,
  Combo,
  Rhyme,
  Force,
  Spirited,
  Ambition,
  GrowUp,
  Contract,
};
inline constexpr size_t kSkillTagCount = 20;
// "Compulsory" …
std::string_view skillTagName(SkillTag tag);
// The tag of that name, or none for a name that is no tag.
std::optional<SkillTag> skillTagOf(std::string_view name);

// A named skill made of ordered effects; the skill objects it creates point
// back to it. The skeleton owns every skill it creates.
class SkillSkeleton {
 public:
  explicit SkillSkeleton(std::string name);
  virtual ~SkillSkeleton();
  SkillSkeleton(const SkillSkeleton&) = delete;
  SkillSkeleton& operator=(const SkillSkeleton&) = delete;

  // The translation key the skill is shown under for the player now, or
  // nullopt to show its name.
  virtual std::optional<std::string> getDynamicName(const Player* player,
                                                    std::string_view lang) const;
  // The description key and arguments (":"-separated) for the player now,
  // or nullopt for the static description.
  virtual std::optional<std::string> getDynamicDescription(const Player* player,
                                                           std::string_view lang) const;

  // The main skill, named as the skeleton, with the other effects' skills
  // in its related skills; each created skill points back here. A skeleton
  // without effects (the base) gives a plain skill of its name.
  virtual Skill* createSkill();
  // One skill per auxiliary spec, named after it; none in the base.
  virtual std::vector<Skill*> createAuxSkills();

  // Whether the skeleton carries the tag; a text that names no tag is
  // looked for among the names as given.
  bool hasTag(SkillTag tag) const { return (tagBits_ >> static_cast<unsigned>(tag)) & 1u; }
  bool hasTag(std::string_view tag) const;
  // The tags' names in the order the declaration gave them.
  const std::vector<std::string>& tags() const { return tags_; }
  void setTags(std::vector<std::string> tags);
  void addTag(std::string_view tag);

  std::string name;
  // Names of the skills related to this one, in order.
  std::vector<std::string> related_skills;
  // The unit that declared the skeleton ("<folder>/<file>"), when known.
  std::string file_path;
  // The equipment card kind whose skill this is; it stays while the owner
  // keeps another equipment of that name.
  std::optional<std::string> attached_equip;
  // The kingdoms whose players may hold the skill; empty for any.
  std::vector<std::string> attached_kingdom;
  // A game mode's skill: not a player's own unless mode skills are asked.
  bool mode_skill = false;
  // The names the uses of the skill's effects are counted under: the main
  // effect's "#" + name + "_main_skill", then each other effect's own name
  // ("#" + name + "_" + position + "_" + kind).
  std::vector<std::string> effect_names;

 protected:
  // Takes a created skill into the skeleton's keeping and points it back.
  Skill* own(std::unique_ptr<Skill> skill);

 private:
  std::vector<std::unique_ptr<Skill>> ownedSkills_;
  std::vector<std::string> tags_;
  uint32_t tagBits_ = 0;
};

// How isPlayerSkill asks.
struct PlayerSkillQuery {
  // Game-mode skills count as the player's own.
  bool includeModeSkill = false;
};

// A count a skill gives: a whole number, or computed for the skill and the
// player asking.
using SkillNumber = std::variant<int, std::function<int(const Skill&, const Player&)>>;

// The value of a count for the player.
int evalSkillNumber(const SkillNumber& number, const Skill& skill, const Player& player);

// A skill effect object. The engine keys skills by name; a name may not
// contain ":". One object serves every room: what a game changes lives in
// the room (cost data, recheck flag) or in the request being answered
// (extra data).
//
// Name markers: a name beginning "#" is a hidden effect (not shown), one
// ending "&" an attached skill handed out to other players (never a
// player's own), and the part after the last "__" the true name that
// variants of one skill share.
class Skill : public Object {
 public:
  // Skills travel in CBOR as this tag with their name.
  static constexpr uint64_t kCborTag = 33004;

  // The tags a skeleton may carry, under their own names.
  static constexpr SkillTag Lord = SkillTag::Lord;
  static constexpr SkillTag Compulsory = SkillTag::Compulsory;
  static constexpr SkillTag Limited = SkillTag::Limited;
  static constexpr SkillTag Wake = SkillTag::Wake;
  static constexpr SkillTag Switch = SkillTag::Switch;
  static constexpr SkillTag Quest = SkillTag::Quest;
  static constexpr SkillTag Permanent = SkillTag::Permanent;
  static constexpr SkillTag MainPlace = SkillTag::MainPlace;
  static constexpr SkillTag DeputyPlace = SkillTag::DeputyPlace;
  static constexpr SkillTag Hidden = SkillTag::Hidden;
  static constexpr SkillTag AttachedKingdom = SkillTag::AttachedKingdom;
  static constexpr SkillTag Charge = SkillTag::Charge;
  static constexpr SkillTag Family = SkillTag::Family;
  static constexpr SkillTag Combo = SkillTag::Combo;
  static constexpr SkillTag Rhyme = SkillTag::Rhyme;
  static constexpr SkillTag Force = SkillTag::Force;
  static constexpr SkillTag Spirited = SkillTag::Spirited;
  static constexpr SkillTag Ambition = SkillTag::Ambition;
  static constexpr SkillTag GrowUp = SkillTag::GrowUp;
  static constexpr SkillTag Contract = SkillTag::Contract;

  explicit Skill(std::string name);

  // "<Skill name>".
  std::string toString() const override;
  uint64_t cborTag() const override { return kCborTag; }
  Value cborContent() const override { return Value(name); }
  // The translated name.
  std::string toUIString() const;
  // The skill button the UI front-end shows for the skill.
  Value toQml() const;

  // The skeleton that built the skill, or null.
  SkillSkeleton* getSkeleton() const { return skeleton; }
  // Appends to related_skills and to the engine's related_skills under this
  // skill's name.
  void addRelatedSkill(Skill* skill);

  // Whether the skeleton carries the tag. With compulsory_expand (the
  // default) "Compulsory" also holds for "Wake" and, when the player's
  // "contracted_skills" lists the skeleton, for "Contract"; "Limited" also
  // holds for "Wake". A skill without a skeleton has no tags.
  bool hasTag(SkillTag tag, bool compulsory_expand = true, const Player* player = nullptr) const;
  // The same by the tag's name; a name that is no tag is never carried.
  bool hasTag(std::string_view tag, bool compulsory_expand = true,
              const Player* player = nullptr) const;
  // An equipment's skill: some filter skill of the current room says so for
  // the player, or the skeleton is tied to an equipment card.
  bool isEquipmentSkill(const Player* player = nullptr) const;
  // Whether the skill takes effect for the player now: always for a card's
  // skill or a "Permanent" one; otherwise not while an invalidity skill of
  // the current room or an "InvalidSkills" mark of the player voids it.
  virtual bool isEffectable(const Player* player) const;
  // Whether the skill is one of the player's own character skills: false
  // for a skill without a skeleton, a card's skill, an equipment skill for
  // that player, an attached skill (name ending "&"), "recast", and, unless
  // asked to include them, a game mode's skill.
  virtual bool isPlayerSkill(const PlayerBase& player, PlayerSkillQuery query = {}) const;
  // The number shown on the skill's button; -1 when the skill sets none.
  int getTimes(const Player& player) const;
  // For a "Switch" skill, the translation of ":" + skeleton name + "_yang"
  // or "_yin" by the player's switch state, when that translation exists;
  // otherwise nullopt.
  virtual std::optional<std::string> getDynamicDescription(const Player* player,
                                                           std::string_view lang) const;

  // The extra data (a map) of the request the skill answers for in the
  // current room; the request layer replaces it for each request and
  // empties it afterwards. An empty map outside any card-game room; writing
  // there raises qd::Error.
  Value extraData() const;
  void setExtraData(Value data) const;
  // A field the skill object does not hold: "cost_data" reads the current
  // room's cost data of the skill, any other key the extra data's entry;
  // nil when absent or outside any request.
  Value extraField(std::string_view key) const;
  // The cost data the current room keeps for the skill; nil when none or
  // without a current card-game room. Writing without such a room raises
  // qd::Error. Nil removes the entry. The forms with a player use the room
  // the player sits in, whichever room is current.
  Value costData() const;
  void setCostData(Value data) const;
  Value costData(const Player& player) const;
  void setCostData(const Player& player, Value data) const;

  std::string name;
  // The part of the name after its last "__"; the whole name without one.
  std::string trueName;
  // The package that claimed the skill; until one does, a shared placeholder
  // whose extension is "standard" (placeholderPackage()).
  PackageBase* package;
  // False for names beginning "#" (hidden effects).
  bool visible = true;
  // Using the skill plays no voice line and shows no animation.
  bool mute = false;
  // No indicator line from the user to the targets.
  bool no_indicate = false;
  // The skill acts in every room without any player holding it. Not set on
  // a plain skill; trigger and status skills start false.
  std::optional<bool> global;
  bool isGlobal() const { return global.value_or(false); }
  // Replaces the class's dynamic description when set (a spec's
  // dynamic_desc).
  std::function<std::optional<std::string>(const Skill&, const Player*, std::string_view lang)>
      dynamicDesc;
  // The animation shown at use: a built-in animation type or any text.
  std::string anim_type;
  // "m": a skill of the main general only; "d": of the deputy only.
  std::optional<std::string> relate_to_place;
  // The count getTimes reports; a negative number stands for none.
  std::optional<SkillNumber> times;
  // On every effect but the main one that is not delayed: the main effect.
  Skill* main_skill = nullptr;
  // A delayed effect: not tied to the main effect, its use neither counts
  // for the skill nor reveals the general nor flips a switch state.
  bool is_delay_effect = false;
  // Which voice line to play: nil by default, 0 none, a list one of its
  // entries at random.
  Value audio_index;
  // The skill of a card: its use reveals nothing, plays no voice line, draws
  // no indicator and is not counted in the skill histories.
  bool cardSkill = false;
  // Set at load on every effect of a skeleton whose attached_equip names an
  // armour kind, so the armour rules skip all other skills at once.
  bool armorEquip = false;
  // The further effect objects of the same skill, in order; not owned.
  std::vector<Skill*> related_skills;
  SkillSkeleton* skeleton = nullptr;

  // The record skills point to until a package claims them.
  static PackageBase& placeholderPackage();
};

struct SkillUseData;

// A use limit of an effect: a whole number, or computed for the effect and
// the player, where none means no limit.
using UseLimit = std::variant<int, std::function<std::optional<int>(const Skill&, const Player&)>>;

// The branch under which a use is also counted: a text, or computed for
// (effect, player, the use, the request's extra data), none for no branch.
using HistoryBranch =
    std::variant<std::string, std::function<std::optional<std::string>(
                                  const Skill&, const Player&, const SkillUseData&, const Value&)>>;

// A skill effect that a player uses and whose uses are counted: trigger
// effects and button effects. It carries the effect's own use limits per
// history scope; the skill's own limits are its skeleton's.
class UsableSkill : public Skill {
 public:
  using Skill::Skill;

  // The effect's own limit in the scope; absent means none.
  std::optional<UseLimit>& maxUseTime(HistoryScope scope);
  const std::optional<UseLimit>& maxUseTime(HistoryScope scope) const;

  // The effect's limit in the scope, or none for no limit. With a card, the
  // target-mod skills of the current room correct it in their order: the
  // first that fixes a number gives the limit (residues added so far are
  // dropped), the others add their residues.
  std::optional<int> getMaxUseTime(const Player& player, HistoryScope scope = HistoryScope::Turn,
                                   const Card* card = nullptr, const Player* to = nullptr) const;
  // Whether the player may still use the effect in the scope. A card
  // effect ("…_skill" naming a registered card kind, or asked with a card or
  // a card name) counts every use of cards of that name and may be freed by
  // a target-mod skill or a bypass mark on the card, the user or `to`; any
  // other effect counts its own uses and is never freed. A dead `to`: false.
  bool withinTimesLimit(const Player& player, HistoryScope scope = HistoryScope::Turn,
                        const Card* card = nullptr,
                        std::optional<std::string_view> card_name = std::nullopt,
                        const Player* to = nullptr) const;

  std::optional<HistoryBranch> history_branch;

 private:
  // Phase, turn, round, game.
  std::array<std::optional<UseLimit>, 4> maxUseTime_{};
};

// A timing point that a trigger skill hooks, with the priority the skill
// acts at there (higher first; the game rule uses 0).
struct TriggerHook {
  const TriggerEventClass* event = nullptr;
  double priority = 1;
};

// Records a skill's value on the trigger event that fires it. The event lives
// in the event layer above this one, which installs the setter when its first
// game logic is made, before any event exists.
using TriggerSkillDataSetter = void (*)(TriggerEvent& event, const Skill& skill,
                                        std::string_view key, Value value);
void installTriggerSkillDataSetter(TriggerSkillDataSetter setter);

// A skill effect that hooks timing points. The dispatch calls every hook
// with (the trigger event, the player the timing concerns or null, the seat
// under consideration, the timing's data). Hooks are const: a skill object
// is shared by every room, so what one game changes lives in the room or in
// the trigger event.
class TriggerSkill : public UsableSkill {
 public:
  explicit TriggerSkill(std::string name);
  TriggerSkill(std::string name, const TriggerEventClass& event, double priority = 1);

  // The timing points hooked, in order; the game logic files the skill under
  // each when the skill is added.
  std::vector<TriggerHook> events;
  // Its refresh step runs after the effects.
  bool late_refresh = false;

  // Whether the skill may have refresh steps at all. A skill that answers
  // false is never asked canRefresh; true by default, so that a class that
  // overrides canRefresh is asked.
  virtual bool hasRefreshSteps() const { return true; }
  // Whether the refresh step applies to the seat; false by default.
  virtual bool canRefresh(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                          Value& data) const;
  // The refresh step; nothing by default.
  virtual void refresh(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                       Value& data) const;
  // How many times the skill may act for one seat within one firing; 1 by
  // default. 0 or less: it never acts.
  virtual int triggerableTimes(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                               Value& data) const;
  // The seats for which triggerableTimes and triggerable may let the skill
  // act, for a class whose two hooks read and change nothing beyond the
  // default ones: only the seat the timing concerns (the default test), or
  // none (a skill of refresh steps only). The dispatch then skips every
  // other seat without asking. Any seat by default, so that a class that
  // overrides either hook is asked at every seat.
  enum class TriggerReach : uint8_t { AnySeat, TargetSeat, NoSeat };
  virtual TriggerReach triggerReach() const { return TriggerReach::AnySeat; }
  // Whether the skill can act for the seat now. By default only when the
  // timing concerns that seat and the skill is global or the seat holds it.
  virtual bool triggerable(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                           Value& data) const;
  // One ask of the dispatch at a seat that has acted `count` times: the
  // limit triggerableTimes gives, and whether the skill is a candidate there
  // (the count below the limit and triggerable true; triggerable is not
  // asked when the count has reached the limit). By default the two hooks
  // in that order; a class that turns the arguments into something of its
  // own may do that once for both, with the same answers.
  struct SeatAsk {
    int limit;
    bool candidate;
  };
  virtual SeatAsk askAtSeat(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                            Value& data, int count) const;
  // Whether the dispatch asks through askAtSeat; false by default, and the
  // dispatch then asks the two hooks itself, one virtual call fewer. A class
  // that overrides askAtSeat answers true.
  virtual bool asksAtSeatAtOnce() const { return false; }
  // Acts once. By default: "cancel_cost" false, the cost step, then, when the
  // cost was paid, the effect, giving whether it ended the timing point;
  // when it was not paid, "cancel_cost" true and false.
  virtual bool trigger(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                       Value& data) const;
  // Whether the cost was paid; paid at once by default.
  virtual bool cost(TriggerEvent& event, PlayerBase* target, PlayerBase& player, Value& data) const;
  // The effect; true ends the timing point. Nothing by default.
  virtual bool effect(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                      Value& data) const;
};

// The eight status kinds; rooms keep one list of status skills per kind, in
// this order.
enum class StatusSkillKind : uint8_t {
  AttackRange,
  Distance,
  Filter,
  Invalidity,
  MaxCards,
  Prohibit,
  TargetMod,
  Visibility,
};

std::string_view statusSkillKindName(StatusSkillKind kind);

// A skill that answers the rule queries of its kind without being used.
// Each kind's hooks answer neutrally by default; the rule queries walk the
// room's list of the kind in order and combine the answers. Status skills
// are not global unless their declaration says so.
class StatusSkill : public Skill {
 public:
  explicit StatusSkill(std::string name);
  virtual StatusSkillKind kind() const = 0;
};

}  // namespace qd
