// Package: one unit of content (generals, skill skeletons, card kinds and
// card specs, game modes, skins) and its installation into the ruleset
// engine; the skin package specs and records, and personal marks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/package_base.h"
#include "framework/core/value.h"
#include "ovra/core/card.h"

namespace qd {

class CardSkeleton;
class EngineBase;
class GameMode;
class General;
class Skill;
class SkillSkeleton;

enum class PackageType : int {
  GeneralPack = 1,  // its generals and their skill objects are registered
  CardPack = 2,     // its cards get their ids and form the deck
  SpecialPack = 3,
  UIPack = 4,
  SkinPack = 5,
};

// How the front-end shows a skeletal skin; every field optional.
struct SkeletonExtraDataSpec {
  std::optional<double> scale{};
  std::optional<double> x_offset{};  // percent
  std::optional<double> y_offset{};
  std::optional<std::string> shown_anim{};
  std::optional<std::string> normal_anim{};
  std::optional<std::string> attack_anim{};
  std::optional<std::string> special_anim{};
  std::optional<double> bg_scale{};
  std::optional<double> body_scale{};
  std::optional<double> bg_x_offset{};
  std::optional<double> bg_y_offset{};
  std::optional<double> body_x_offset{};
  std::optional<double> body_y_offset{};
  std::optional<std::string> bg_shown_anim{};
  std::optional<std::string> bg_normal_anim{};
  std::optional<std::string> bg_attack_anim{};
  std::optional<std::string> bg_special_anim{};
  std::optional<std::string> body_shown_anim{};
  std::optional<std::string> body_normal_anim{};
  std::optional<std::string> body_attack_anim{};
  std::optional<std::string> body_special_anim{};
  // Lowered for large skeletons.
  std::optional<double> render_scale{};
  // File name, with extension, of a still background; also listed in files.
  std::optional<std::string> static_bg{};
};

// An image entry: these generals get these skins.
struct SkinPackageContent {
  std::vector<std::string> enabled_generals{};
  std::vector<std::string> skins{};
};

// A skeletal-animation entry: one skin for these generals.
struct SkelSkinPackageContent {
  std::vector<std::string> enabled_generals{};
  std::string skin_name{};
  std::vector<std::string> files{};
  std::optional<std::string> bg{};
  std::string body{};
  std::optional<SkeletonExtraDataSpec> extra_data{};
};

struct SkinPackageSpec {
  std::optional<std::string> name{};
  // Below the package's folder; "/image/skins" when absent.
  std::optional<std::string> path{};
  // When given, the folder of the skins, exactly.
  std::optional<std::string> url{};
  std::vector<std::variant<SkinPackageContent, SkelSkinPackageContent>> content{};
};

// A skin kept from a skin package spec.
class SkinPackage {
 public:
  explicit SkinPackage(SkinPackageSpec spec)
      : name(std::move(spec.name)), content(std::move(spec.content)) {}
  std::optional<std::string> name;
  std::vector<std::variant<SkinPackageContent, SkelSkinPackageContent>> content;
};

// One skin of one general. The skeletal fields are set only when is_skel.
struct SkinRecord {
  std::string name{};
  bool is_skel = false;
  // The folder of the images or animation.
  std::string path{};
  std::vector<std::string> files{};
  std::optional<std::string> bg{};
  std::string body{};
  std::optional<SkeletonExtraDataSpec> extra_data{};
};

// Skin name -> record, kept in the order the names were first defined; a
// later record of a name replaces the earlier in its place.
class SkinTable {
 public:
  const SkinRecord* find(std::string_view name) const;
  // Whether a record of that name was there already.
  bool set(SkinRecord record);
  const std::vector<SkinRecord>& records() const { return records_; }
  bool empty() const { return records_.empty(); }

 private:
  std::vector<SkinRecord> records_;
};

// General name -> skins, in the order the generals first got one.
using SkinSpecs = std::vector<std::pair<std::string, SkinTable>>;

struct PersonalMarkSpec {
  std::string name{};
  std::string qml_path{};
  std::string mark_name{};
};

class PersonalMark {
 public:
  explicit PersonalMark(PersonalMarkSpec spec)
      : name(std::move(spec.name)),
        qml_path(std::move(spec.qml_path)),
        mark_name(std::move(spec.mark_name)) {}
  std::string name;
  std::string qml_path;
  std::string mark_name;
};

// A card to be made in the post-load pass: a copy of the named kind.
struct CardSpec {
  std::string name;
  std::optional<Suit> suit;
  std::optional<int> number;
  Value extra_data;
};

// One skill unit of a package folder: its file name and the function that
// declares its skeleton (null when the unit declares none).
struct SkillUnit {
  std::string_view file;
  std::function<std::unique_ptr<SkillSkeleton>()> declare;
};

class Package : public PackageBase {
 public:
  explicit Package(std::string name, PackageType type = PackageType::GeneralPack);
  ~Package() override;

  // Takes a general into the package's keeping and adds it.
  General& adoptGeneral(std::unique_ptr<General> general);
  // Appended unless present.
  void addGeneral(General& general);
  // Sets the card's package to this one and appends it.
  void addCard(std::shared_ptr<Card> card);
  void addCards(const std::vector<std::shared_ptr<Card>>& cards);
  GameMode& addGameMode(std::unique_ptr<GameMode> game_mode);
  // Null elements are skipped.
  void loadSkillSkels(std::vector<std::unique_ptr<SkillSkeleton>> skels);
  void loadCardSkels(std::vector<std::unique_ptr<CardSkeleton>> skels);
  // Declares every unit of a skill folder in order, each guarded (a failing
  // unit is logged and skipped); each skeleton's file_path is the path,
  // "/" and the unit's file name.
  void loadSkillSkelsByPath(std::string_view path, const std::vector<SkillUnit>& units);
  void addCardSpec(std::string name, std::optional<Suit> suit = std::nullopt,
                   std::optional<int> number = std::nullopt, Value extra_data = {});

  // The skills made at installation, then, for a general package, each
  // general's skill objects in general order.
  std::vector<Skill*> getSkills() const;

  // Registers the package and its content with the ruleset engine; "Duplicate
  // package %s detected" when the name is taken. Not guarded: an error stops
  // start-up.
  void install(EngineBase& engine) override;

  // Reads a skin package spec into skin_specs.
  void addSkinPackage(SkinPackageSpec spec);

  PackageType type;
  std::vector<General*> generals;
  // Kept empty.
  std::vector<Skill*> extra_skills;
  // Filled at installation: each skeleton's skill, then its auxiliary skills.
  std::vector<Skill*> related_skills;
  // Cards added directly, then the cards made from the card specs.
  std::vector<std::shared_ptr<Card>> cards;
  std::vector<GameMode*> game_modes;
  // When set, the package is off in every mode not listed.
  std::optional<std::vector<std::string>> game_modes_whitelist;
  // The package is off in the listed modes.
  std::optional<std::vector<std::string>> game_modes_blacklist;
  std::vector<SkillSkeleton*> skill_skels;
  std::vector<CardSkeleton*> card_skels;
  std::vector<CardSpec> card_specs;
  SkinSpecs skin_specs;

 private:
  std::vector<std::unique_ptr<General>> ownedGenerals_;
  std::vector<std::unique_ptr<SkillSkeleton>> ownedSkillSkels_;
  std::vector<std::unique_ptr<CardSkeleton>> ownedCardSkels_;
  std::vector<std::unique_ptr<GameMode>> ownedGameModes_;
};

// The skins of a general in a skin spec list, created when missing.
SkinTable& skinTableOf(SkinSpecs& specs, std::string_view general);

}  // namespace qd
