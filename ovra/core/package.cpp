// Package: its content lists, installation into the ruleset engine, and
// the skin package specs read into skin records.
#include "ovra/core/package.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/game_mode.h"
#include "framework/core/pcall.h"
#include "framework/core/skill.h"
#include "framework/host/host_services.h"
#include "ovra/core/card_skeleton.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/skill_skeleton.h"

namespace qd {

// The search is linear, and the result points into records_: it holds only until the next set,
// which may overwrite that record or reallocate the vector.
const SkinRecord* SkinTable::find(std::string_view name) const {
  for (const SkinRecord& r : records_) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

bool SkinTable::set(SkinRecord record) {
  for (SkinRecord& r : records_) {
    if (r.name == record.name) {
      r = std::move(record);
      return true;
    }
  }
  records_.push_back(std::move(record));
  return false;
}

// The returned reference points into specs. A later call that adds another general may reallocate
// the vector, so fetch the table anew instead of keeping it across calls.
SkinTable& skinTableOf(SkinSpecs& specs, std::string_view general) {
  for (auto& [name, table] : specs) {
    if (name == general) return table;
  }
  return specs.emplace_back(std::string(general), SkinTable{}).second;
}

Package::Package(std::string n, PackageType t) : PackageBase(std::move(n)), type(t) {}

// Defined here because the header only forward-declares the classes its unique_ptr members hold,
// and deleting them needs the full types.
Package::~Package() = default;

General& Package::adoptGeneral(std::unique_ptr<General> general) {
  QD_CHECK(general != nullptr);
  // Taken before the move below empties the pointer. The object itself stays in place, so the raw
  // pointer in generals remains valid while the package lives.
  General& g = *general;
  ownedGenerals_.push_back(std::move(general));
  addGeneral(g);
  return g;
}

void Package::addGeneral(General& general) {
  // Compares addresses, not names: two different generals of the same name are both kept.
  if (std::find(generals.begin(), generals.end(), &general) == generals.end())
    generals.push_back(&general);
}

void Package::addCard(std::shared_ptr<Card> card) {
  QD_CHECK(card != nullptr);
  card->package = this;
  cards.push_back(std::move(card));
}

void Package::addCards(const std::vector<std::shared_ptr<Card>>& list) {
  for (const auto& card : list) addCard(card);
}

GameMode& Package::addGameMode(std::unique_ptr<GameMode> game_mode) {
  QD_CHECK(game_mode != nullptr);
  GameMode& mode = *game_mode;
  ownedGameModes_.push_back(std::move(game_mode));
  game_modes.push_back(&mode);
  return mode;
}

void Package::loadSkillSkels(std::vector<std::unique_ptr<SkillSkeleton>> skels) {
  for (auto& skel : skels) {
    if (!skel) continue;
    // The raw pointer must be read before the move below leaves skel null. Both lists grow
    // together, one for use and one for ownership.
    skill_skels.push_back(skel.get());
    ownedSkillSkels_.push_back(std::move(skel));
  }
}

void Package::loadCardSkels(std::vector<std::unique_ptr<CardSkeleton>> skels) {
  for (auto& skel : skels) {
    if (!skel) continue;
    card_skels.push_back(skel.get());
    ownedCardSkels_.push_back(std::move(skel));
  }
}

void Package::loadSkillSkelsByPath(std::string_view path, const std::vector<SkillUnit>& units) {
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  for (const SkillUnit& unit : units) {
    if (!unit.declare) continue;
    // An empty optional means the declaration failed, a null pointer inside it that no skeleton
    // came back; either way just this unit is dropped.
    std::optional<std::unique_ptr<SkillSkeleton>> skel = Pcall(unit.declare);
    if (!skel || !*skel) continue;
    (*skel)->file_path = fmt::format("{}/{}", path, unit.file);
    skels.push_back(std::move(*skel));
  }
  loadSkillSkels(std::move(skels));
}

void Package::addCardSpec(std::string cardName, std::optional<Suit> suit, std::optional<int> number,
                          Value extra_data) {
  card_specs.push_back(CardSpec{.name = std::move(cardName),
                                .suit = suit,
                                .number = number,
                                .extra_data = std::move(extra_data)});
}

// Until install has filled related_skills, the result holds no more than the generals' own skills,
// and for types other than GeneralPack it is empty.
std::vector<Skill*> Package::getSkills() const {
  std::vector<Skill*> out = related_skills;
  if (type == PackageType::GeneralPack) {
    for (const General* g : generals) out.insert(out.end(), g->skills.begin(), g->skills.end());
  }
  return out;
}

// The three refusals come before the first registration, so a rejected package leaves the engine
// as it was. An error raised further down does not undo what was already registered.
void Package::install(EngineBase& base) {
  auto* engine = dynamic_cast<Engine*>(&base);
  if (!engine) throw Error(fmt::format("Package {} installs into the ruleset engine only", name));
  if (engine->sealed()) throw Error("The engine is read-only after start-up");
  if (engine->packages.count(name)) throw Error(fmt::format("Duplicate package {} detected", name));
  engine->packages.emplace(name, this);
  engine->package_names.push_back(name);

  // A card's skill shows as the card (a move "by ex_nihilo_skill" reads as
  // the card's name), unless a table names the skill itself; before the
  // skills are made, so that their effects take the same text.
  for (const CardSkeleton* card : card_skels) {
    const CardSkelSpec& spec = card->spec;
    if (!spec.skill || !spec.name) continue;
    std::string_view name = *spec.name;
    // A leading "&" is not part of the text to show: "&foo" is translated like "foo". The local
    // name hides the package's own name in this loop.
    if (name.starts_with('&')) name.remove_prefix(1);
    engine->translateLike(*spec.skill, name);
  }
  for (SkillSkeleton* skel : skill_skels) {
    Skill* skill = skel->createSkill();
    QD_CHECK(skill != nullptr);
    skill->package = this;
    related_skills.push_back(skill);
    // A skeleton installed later under the same name takes the place of the earlier one in this
    // table.
    engine->skill_skels.insert_or_assign(skel->name, skel);
    // Related skills get only their package here; unlike the auxiliary skills below, they are not
    // added to this package's list.
    for (Skill* related : skill->related_skills) {
      if (related) related->package = this;
    }
    if (const auto* effects = dynamic_cast<const EffectSkeleton*>(skel))
      registerSelfTests(*effects);
    for (Skill* aux : skel->createAuxSkills()) {
      if (!aux) continue;
      aux->package = this;
      related_skills.push_back(aux);
    }
  }

  if (type == PackageType::GeneralPack) engine->addGenerals(generals);
  // getSkills copies related_skills, so this has to follow the loop that fills it.
  const std::vector<Skill*> own = getSkills();
  engine->addSkills(own);
  engine->addGameModes(game_modes);

  for (const auto& [general, table] : skin_specs) {
    SkinTable& target = engine->skin_packages[general];
    for (const SkinRecord& record : table.records()) {
      // Looked up before set, which would hide the clash. The warning does not stop the merge: the
      // package installed later wins.
      if (target.find(record.name)) {
        hostServices().qWarning("Warning: duplicated skin name: " + record.name +
                                "between two extensions. general: " + general);
      }
      target.set(record);
    }
  }
}

void Package::addSkinPackage(SkinPackageSpec spec) {
  if (!spec.path) spec.path = "/image/skins";
  // No slash is put between extension name and path, so path must bring its own: extension "foo"
  // with the default path gives "packages/foo/image/skins/". A url is used as it stands, with no
  // slash added.
  const std::string folder = spec.url ? *spec.url : "packages/" + extensionName + *spec.path + "/";

  auto store = [this](const std::string& general, SkinRecord record) {
    SkinTable& table = skinTableOf(skin_specs, general);
    if (table.find(record.name)) {
      hostServices().qWarning("Warning: duplicated skin name: " + record.name + " in extension " +
                              extensionName + ". general: " + general);
    }
    table.set(std::move(record));
  };

  for (const auto& entry : spec.content) {
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          for (const std::string& general : e.enabled_generals) {
            if (general.empty()) continue;
            // Creates the general's table even when the entry brings no skins, so the general
            // still appears in skin_specs.
            skinTableOf(skin_specs, general);
            if constexpr (std::is_same_v<T, SkelSkinPackageContent>) {
              store(general, SkinRecord{.name = e.skin_name,
                                        .is_skel = true,
                                        .path = folder,
                                        .files = e.files,
                                        .bg = e.bg,
                                        .body = e.body,
                                        .extra_data = e.extra_data});
            } else {
              // Makes one record for each pair: two generals with three skins give six records.
              for (const std::string& skin : e.skins)
                store(general, SkinRecord{.name = skin, .is_skel = false, .path = folder});
            }
          }
        },
        entry);
  }
}

}  // namespace qd
