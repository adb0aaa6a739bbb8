// Engine: the ruleset engine Qd, the one registry of the card game. It holds
// the generals with their same-name groups and lords, a prototype per card
// kind, the real cards with their ids, the skill-effect types, the game
// modes with the packages each disables, damage natures, kingdoms, the
// interaction specs, custom events, skins and personal marks; it runs the
// post-load pass and answers the card and general queries. What one game
// changes lives in the current room; the engine forwards to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "framework/core/engine_base.h"
#include "framework/core/game_mode.h"
#include "framework/core/room_base.h"
#include "ovra/core/card.h"
#include "ovra/core/interaction_specs.h"
#include "ovra/core/package.h"
#include "ovra/core/ruleset_registry.h"

namespace qd {

class EngineRoom;
class General;
class Player;
class PlayerBase;

// What one effect of a skill skeleton is made from; the skill layer
// defines both records.
struct SkillEffectAttribute;
struct SkillEffectSpec;

// Makes the skill of one effect of a skeleton: (skeleton, the effect's
// position from 1, its key, its attribute record, its spec). Null skips the
// effect. The skill belongs to the skeleton.
using SkillCreator =
    std::function<Skill*(SkillSkeleton& skeleton, int position, std::string_view key,
                         const SkillEffectAttribute& attribute, const SkillEffectSpec& spec)>;

struct SkillType {
  // The built-in kinds carry the skill layer's creators (skill_creators.h);
  // empty skips the effect.
  SkillCreator create;
  // Orders a skeleton's effects, highest first (a timing key counts 3); a
  // skeleton may hold one effect of priority 5.
  int priority = 1;
};

// A damage nature is named by a whole number or a text.
using DamageNatureId = std::variant<int64_t, std::string>;

struct DamageNature {
  std::string name;
  bool can_chain = false;
};

inline constexpr int64_t kNormalDamage = 1;

class Engine : public EngineBase, public RulesetRegistry {
 public:
  // Becomes Qd(); a second live engine raises "Engine has been initialized".
  Engine();
  ~Engine() override;

  // ---- skill types ----

  // Stores or replaces the type of an effect key.
  void addSkillType(std::string key, SkillCreator func, int priority = 1);

  // ---- generals ----

  // "Duplicate general %s detected[package exist %s, new package %s ]" when
  // the name is taken. A kingdom other than "unknown" joins kingdoms.
  void addGeneral(General& general);
  void addGenerals(std::span<General* const> generals);
  // The registered general of that name, or null.
  General* getGeneral(std::string_view name) const;
  // Every registered general in registration order.
  std::span<General* const> generalsInOrder() const { return generalOrder_; }
  // Fills lords with the generals (in registration order) that own a skill
  // with the lord tag.
  void setLords();
  // Registered, of a package not disabled in the current room, not disabled
  // itself there, and neither hidden nor totally hidden.
  bool canUseGeneral(std::string_view name) const;
  // The other usable generals of the name's true-name group, in group order.
  std::vector<std::string> getSameGenerals(std::string_view name) const;
  // The usable generals not in `except`, in registration order.
  std::vector<General*> getAllGenerals(std::span<General* const> except = {}) const;

  // ---- cards ----

  // Gives the card the next id (the first card gets 1) and appends it to
  // cards; the first card of a name also becomes its kind's prototype.
  void addCard(std::shared_ptr<Card> card);
  void addCards(std::span<const std::shared_ptr<Card>> cards);
  std::shared_ptr<Card> cloneCard(std::string_view name, std::optional<Suit> suit,
                                  std::optional<int> number) const override;
  // With a skill name, the copy's skill names become that name alone, and it
  // is the current one. With sub-cards (an id, a card or a list of them) the
  // sub-card rule sets the face; a given suit or number then replaces it,
  // while the colour stays as the sub-cards made it.
  std::shared_ptr<Card> cloneCard(std::string_view name, std::optional<Suit> suit,
                                  std::optional<int> number, std::optional<std::string> skill_name,
                                  const Value& subcards = {}) const;
  bool hasCardKind(std::string_view name) const override;
  // The prototype of a kind, or null.
  const Card* getCardKind(std::string_view name) const;
  // A virtual copy of real card `id`'s printed face (its kind, suit and
  // number, nothing else), made when the packages are loaded; null for any
  // other id. The rooms share it for their plain before-snapshots
  // (CardManager::faceSnapshot), so its holders only read it.
  std::shared_ptr<const Card> printedFaceCopy(int id) const;
  // Puts all_card_names in the card-name order: slash-family basics, other
  // basics, common tricks (each in registration order), then the rest by
  // sub-type.
  void loadCardNames();
  // Ids from 1 are real cards, from -2 down the current room's printed
  // cards; unless ignoreFilter is set the current room's filtered version
  // comes first. 0, -1, no id and unknown ids give null.
  const Card* getCardById(int id, bool ignoreFilter = false) const override;
  const Card* getCardById(std::optional<int> id, bool ignoreFilter = false) const;
  // The same for the engine's owner, which may still change its cards while
  // it sets them up; rooms and content hold a const engine and get const
  // cards.
  Card* getCardById(int id, bool ignoreFilter = false) {
    return const_cast<Card*>(std::as_const(*this).getCardById(id, ignoreFilter));
  }
  std::span<Card* const> allCards() const override { return cards; }
  // Ids in id order of the cards with a package not disabled in the current
  // room, leaving out `except`.
  std::vector<int> getAllCardIds(std::span<const int> except = {}) const;
  // Card names (true names with true_name) of the cards not disabled in the
  // current room, without derived ones unless is_derived: basics when
  // card_type holds "b", then tricks "t", delayed tricks "d", equipment "e".
  std::vector<std::string> getAllCardNames(std::string_view card_type, bool true_name = false,
                                           bool is_derived = false) const;

  // ---- post-load ----

  // Builds the card kinds and the cards of the card specs, package by
  // package in installation order, gives the cards of card packages their
  // ids, sets the lords and the card-name order, merges the whitelist
  // additions, computes each mode's disabled packages, logs the counts and
  // runs the post-load functions. A second run raises qd::Error.
  void postLoad() override;
  // The same pass over the packages installed since the last one; the
  // tables computed from every package are computed again.
  void postLoadAdded() override;
  void addPostLoadFunc(std::function<void()> func);
  void reloadPackages() {}

  // ---- fields kept in the current room ----
  // Each needs a current room that keeps engine state, else qd::Error.

  const std::optional<std::string>& currentResponsePattern() const;
  void setCurrentResponsePattern(std::optional<std::string> pattern) const;
  const std::optional<std::string>& currentResponseReason() const;
  void setCurrentResponseReason(std::optional<std::string> reason);
  std::map<int, std::shared_ptr<Card>>& filtered_cards() const;
  std::map<int, std::shared_ptr<Card>>& printed_cards() const;

  // ---- game modes ----

  // "Duplicate game_mode %s detected" when the name is taken.
  void addGameMode(GameMode& game_mode);
  void addGameModes(std::span<GameMode* const> game_modes);
  // Whitelists a package (or several) for a mode another package defines;
  // merged into the mode's list whitelist by the post-load pass.
  void addWhiteListPack(std::string gamemode, std::string packName);
  void addWhiteListPack(std::string gamemode, const std::vector<std::string>& packNames);
  // For every mode, the installed packages (in installation order) that its
  // whitelist or blacklist, or the package's own mode lists, switch off.
  void loadDisabled();

  // ---- damage natures ----

  // The nature must be a text or a whole number ("Must use string or number
  // as nature!"), the name a text ("Must use string as this damage nature's
  // name!"); can_chain defaults to true. Replaces an earlier entry.
  void addDamageNature(const Value& nature, const Value& name,
                       std::optional<bool> can_chain = std::nullopt);
  std::map<DamageNatureId, DamageNature> getDamageNatures() const { return damage_nature; }
  std::optional<DamageNature> getDamageNature(const DamageNatureId& nature) const;
  // "" for an unregistered nature.
  std::string getDamageNatureName(const DamageNatureId& nature) const;
  // nullopt for an unregistered nature (callers take it as false).
  std::optional<bool> canChain(const DamageNatureId& nature) const;

  // ---- kingdoms ----

  void appendKingdomMap(std::string kingdom, const std::vector<std::string>& kingdoms);
  // The mapped kingdoms that some registered general has, in list order.
  std::vector<std::string> getKingdomMap(std::string_view kingdom) const;
  // The kingdoms a registered general must choose among: its kingdom and
  // sub-kingdom when it has one, then its kingdom's mapped kingdoms.
  std::vector<std::string> getKingdomsNeedToChoose(std::string_view general) const;
  // The kingdoms a main general (registered) and a deputy share in the
  // hegemony modes; empty when any of them is not enabled.
  std::vector<std::string> getKingdomInHegemony(
      std::string_view general, std::optional<std::string_view> deputy,
      std::optional<std::span<const std::string>> enabled_kingdoms = std::nullopt) const;
  bool canMatchInHegemony(std::string_view general, std::string_view deputy,
                          std::span<const std::string> enabled_kingdoms) const;

  // ---- request handler classes ----

  // The request layer registers its handler classes here by class name
  // ("ReqInvoke" …); card-game rooms build their request handlers through
  // them. A later class of a name replaces the earlier.
  void addRequestHandlerClass(std::string name, RequestHandlerFactory factory);
  // The factory of a class, or null while none is registered.
  const RequestHandlerFactory* getRequestHandlerClass(std::string_view name) const;

  // ---- interaction specs and custom events ----
  // Each requires a name; a taken name is logged at critical level and
  // replaced.

  void addPoxiMethod(PoxiSpec spec);
  void addQmlMark(QmlMarkSpec spec);
  void addMiniGame(MiniGameSpec spec);
  void addCardTip(CardTipSpec spec);
  void addTargetTip(TargetTipSpec spec);
  void addChooseGeneralRule(ChooseGeneralSpec spec);
  // The main step is required.
  void addGameEvent(std::string name, GameEventPrepare pfunc, GameEventStep mfunc,
                    GameEventStep cfunc = {}, GameEventStep efunc = {});

  // ---- queries ----

  // `num` distinct generals drawn from the pool (the usable generals by
  // default) without those of "test_p_0", the names in `except`, those the
  // filter answers true for, hidden ones and, unless includeSameName, a
  // second of one true name. Fewer eligible than num gives an empty list.
  // Draws from the current server room's generator, else the process-wide
  // one.
  std::vector<General*> getGeneralsRandomly(
      int num, std::optional<std::vector<General*>> generalPool = std::nullopt,
      std::span<const std::string> except = {},
      const std::function<bool(const General&)>& filter = {}, bool includeSameName = false) const;
  // Updates the current room's filtered version of the card: each filter
  // skill of the room that accepts the present card replaces it in turn.
  // Without a player the filtered version is dropped.
  void filterCard(int id, const Player* player = nullptr) const;
  // A skill's dynamic description for the player, its key translated and
  // "{n}" filled with the translated arguments; else the translation of
  // ":" + name.
  std::string getDescription(std::string_view name,
                             std::optional<std::string_view> lang = std::nullopt,
                             const Player* player = nullptr) const;
  // Gives the test general "kivxusheng" the skill.
  void testMe(std::string skillName);

  // ---- skins and personal marks ----

  // Empty when the general has none.
  const SkinTable& getSkinsByGeneral(std::string_view general) const;
  const SkinRecord* getSkinByName(std::string_view general, std::string_view name) const;
  // In the order the names were defined.
  std::vector<std::string> getSkinNamesByGeneral(std::string_view general) const;
  // Replaces an earlier one of the name.
  void addPersonalMark(PersonalMarkSpec mark_spec);

  // ---- RulesetRegistry ----
  Object* findGeneral(std::string_view name) const override;

  // ---- registries, read by everyone ----
  std::map<std::string, General*, std::less<>> generals;
  // True name -> the general names sharing it, in registration order.
  std::map<std::string, std::vector<std::string>, std::less<>> same_generals;
  std::vector<std::string> lords;
  // Card name -> its kind's prototype.
  std::map<std::string, std::shared_ptr<Card>, std::less<>> all_card_types;
  std::vector<std::string> all_card_names;
  // The real cards: the card with id n at index n - 1.
  std::vector<Card*> cards;
  std::map<std::string, GameMode*, std::less<>> game_modes;
  std::map<std::string, std::vector<std::string>, std::less<>> game_mode_disabled;
  std::map<std::string, std::vector<std::string>, std::less<>> main_mode_list;
  // In order of first registration; never "unknown".
  std::vector<std::string> kingdoms;
  std::map<std::string, std::vector<std::string>, std::less<>> kingdom_map;
  std::map<DamageNatureId, DamageNature> damage_nature;
  std::vector<CustomEventRecord> _custom_events;
  std::map<std::string, PoxiSpec, std::less<>> poxi_methods;
  std::map<std::string, QmlMarkSpec, std::less<>> qml_marks;
  std::map<std::string, MiniGameSpec, std::less<>> mini_games;
  std::map<std::string, CardTipSpec, std::less<>> card_tips;
  std::map<std::string, TargetTipSpec, std::less<>> target_tips;
  std::map<std::string, ChooseGeneralSpec, std::less<>> choose_general_rule;
  // General name -> its skins.
  std::map<std::string, SkinTable, std::less<>> skin_packages;
  std::map<std::string, PersonalMarkSpec, std::less<>> personal_marks;
  std::map<std::string, std::vector<std::string>, std::less<>> gamemode_whitelist_map;
  std::vector<std::function<void()>> post_load_func;
  std::map<std::string, SkillType, std::less<>> skill_keys;
  std::map<std::string, RequestHandlerFactory, std::less<>> request_handler_classes;

 private:
  EngineRoom& requireRoom(std::string_view what) const;

  std::vector<General*> generalOrder_;
  // Keeps alive cards given to addCard by their caller.
  std::vector<std::shared_ptr<Card>> cardHandles_;
  // By id - 1; see printedFaceCopy.
  std::vector<std::shared_ptr<const Card>> printedFaceCopies_;
  bool postLoaded_ = false;
  // How many of package_names the post-load pass has seen.
  size_t postLoadedPackages_ = 0;
  void postLoadFrom(size_t firstPackage);
  // Flags every effect of a skeleton tied to an armour kind (Skill::armorEquip).
  void markArmorSkills();
};

// The one ruleset engine; raises qd::Error when Qd() is none or not one.
const Engine& rulesetEngine();
// The ruleset engine for writing; raises after start-up (see QdForWrite).
Engine& rulesetEngineForWrite();

// The test general that testMe equips and the hegemony pairing accepts.
inline constexpr std::string_view kTestGeneral = "kivxusheng";
// The test package, never drawn by getGeneralsRandomly.
inline constexpr std::string_view kTestPackage = "test_p_0";

}  // namespace qd
