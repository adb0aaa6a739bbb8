// The engine base: skill, UI-package, board-game and task-type registries,
// translations and the one-engine rule.
#include "framework/core/engine_base.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/config.h"
#include "framework/core/error.h"
#include "framework/host/host_services.h"

namespace qd {
namespace {

// Holds the one engine pointer and fills and reads the registries. An engine registers itself in
// its constructor; content is then added through QdForWrite until the engine is sealed, after
// which Qd gives read access and installAfterStartUp opens it again for a single install. Skills
// are held as plain pointers that must outlive their entries, while board games, task types, UI
// packages and translations are stored by value.
EngineBase* gEngine = nullptr;

// A skill with no package, or still on the shared placeholder, has no real name to report, so the
// duplicate warning shows "unknown_pack" for it.
std::string packageNameOf(const Skill* skill) {
  return skill->package && skill->package != &Skill::placeholderPackage()
             ? skill->package->name
             : std::string("unknown_pack");
}

template <typename T>
void appendOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

TaskDef::TaskDef(TaskDefSpec spec) : type(std::move(spec.type)), handler(std::move(spec.handler)) {
  // Calling an empty std::function throws std::bad_function_call, so a body that does nothing
  // takes its place and callers need no test.
  if (!handler) handler = [](Task&) {};
}

EngineBase::EngineBase() {
  // Throws before gEngine is touched. The destructor does not run for an object whose constructor
  // threw, so the first engine stays current.
  if (gEngine) throw Error("Engine has been initialized");
  gEngine = this;
  extensions = {{"standard", {"standard"}},
                {"standard_cards", {"standard_cards"}},
                {"maneuvering", {"maneuvering"}},
                {"test", {"test_p_0"}}};
  extension_names.assign(std::begin(kBuiltinFolders), std::end(kBuiltinFolders));
}

EngineBase::~EngineBase() {
  if (gEngine == this) gEngine = nullptr;
}

const EngineBase& Qd() {
  if (!gEngine) throw Error("Engine has not been created");
  return *gEngine;
}

EngineBase& QdForWrite() {
  if (!gEngine) throw Error("Engine has not been created");
  if (gEngine->sealed()) throw Error("The engine is read-only after start-up");
  return *gEngine;
}

EngineBase* currentEngine() { return gEngine; }

void installAfterStartUp(EngineBase& engine, const std::function<void(EngineBase&)>& install) {
  if (currentRoom()) throw Error("The engine cannot change during a game");
  // Only unsealed_ changes here, while sealed_ keeps its value, so an engine that was never sealed
  // is still writable afterwards. The destructor also runs when install or postLoadAdded throws.
  struct Unseal {
    EngineBase& engine;
    explicit Unseal(EngineBase& e) : engine(e) { engine.unsealed_ = true; }
    ~Unseal() { engine.unsealed_ = false; }
  } unseal(engine);
  install(engine);
  engine.postLoadAdded();
}

void EngineBase::loadPackage(PackageBase& package) { package.install(*this); }

void EngineBase::addSkill(Skill* skill) {
  std::vector<Skill*> chain;
  registerSkill(skill, chain);
}

// `chain` holds the path from the skill first added down to the current one. If A relates to B and
// B back to A, the chain is A, then A and B, and the second visit to A returns at once.
void EngineBase::registerSkill(Skill* skill, std::vector<Skill*>& chain) {
  if (!skill) throw Error("addSkill: the argument is not a skill");
  // A skill that (through its related skills) relates to itself is
  // registered once; following the cycle would never end.
  if (std::find(chain.begin(), chain.end(), skill) != chain.end()) return;

  auto it = skills.find(skill->name);
  if (it != skills.end()) {
    hostServices().qWarning(
        fmt::format("Duplicate skill {} detected[package exist {}, new package {} ]", skill->name,
                    packageNameOf(it->second), packageNameOf(skill)));
  }
  // Checked before the name is stored, so a name with a colon never enters the registry.
  if (skill->name.find(':') != std::string::npos) {
    throw Error("Skill [" + skill->name + "] contains colon, which is not allowed.");
  }
  skills[skill->name] = skill;

  // A global skill that is neither a trigger nor a status skill is put in no list.
  auto fileGlobal = [this](Skill* s) {
    if (!s->isGlobal()) return;
    if (auto* trigger = dynamic_cast<TriggerSkill*>(s)) {
      appendOnce(global_trigger, trigger);
    } else if (auto* status = dynamic_cast<StatusSkill*>(s)) {
      appendOnce(global_status_skill[status->kind()], status);
    }
  };
  fileGlobal(skill);
  // Direct relatives are filed before the recursion goes deeper, which fixes the order of the
  // global lists. If A relates to B and C, and B to D, all global triggers, the order is A, B, C,
  // D; recursion alone would give A, B, D, C. appendOnce ignores the second filing when the
  // recursion reaches them.
  for (Skill* related : skill->related_skills) {
    if (related) fileGlobal(related);
  }

  chain.push_back(skill);
  for (Skill* related : skill->related_skills) registerSkill(related, chain);
  chain.pop_back();
}

void EngineBase::addSkills(std::span<Skill* const> list) {
  for (Skill* skill : list) addSkill(skill);
}

std::string EngineBase::getSkillName(std::string_view name, std::optional<std::string_view> lang,
                                     const Player* player, bool with_effectable) const {
  auto it = skills.find(name);
  if (it == skills.end()) throw Error("Skill " + std::string(name) + " is not registered");
  const Skill* skill = it->second;
  std::string language = lang ? std::string(*lang) : configLanguage();

  std::string text;
  std::optional<std::string> dynamic;
  if (const SkillSkeleton* skel = skill->getSkeleton())
    dynamic = skel->getDynamicName(player, language);
  // An empty dynamic name counts as none, so the skill's own name is translated instead.
  text = translate(dynamic && !dynamic->empty() ? *dynamic : skill->name, language);
  if (with_effectable && !skill->isEffectable(player))
    text += translate("skill_invalidity", language);
  return text;
}

void EngineBase::addUIPackage(UIPackageSpec spec) {
  std::string key = spec.name;
  ui_packages.insert_or_assign(std::move(key), std::move(spec));
}

std::map<std::string, std::vector<std::string>> EngineBase::listUIPackages() const {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [name, pkg] : ui_packages) out[pkg.boardgame].push_back(name);
  return out;
}

// The pointer leads into the map and survives the adding of other packages, but adding one of the
// same name overwrites what it points to.
const UIPackage* EngineBase::getUIPackage(std::string_view name) const {
  auto it = ui_packages.find(name);
  return it == ui_packages.end() ? nullptr : &it->second;
}

void EngineBase::postLoad() {}

void EngineBase::loadTranslationTable(const Value& table, std::optional<std::string_view> lang) {
  if (!table.isMap()) throw Error("loadTranslationTable: the table must be a map");
  // Creates the language's table even when the input is empty. From then on translate() finds that
  // table and no longer falls back to the default language.
  TranslationTable& target = translations[std::string(lang.value_or(kDefaultLanguage))];
  for (const auto& [key, value] : table.asMap()) {
    target.insert_or_assign(key.toString(),
                            value.isText() ? value.asText() : value.toDebugString());
  }
}

void EngineBase::loadTranslationTable(
    std::initializer_list<std::pair<std::string_view, std::string_view>> table,
    std::optional<std::string_view> lang) {
  TranslationTable& target = translations[std::string(lang.value_or(kDefaultLanguage))];
  for (const auto& [key, value] : table)
    target.insert_or_assign(std::string(key), std::string(value));
}

void EngineBase::translateLike(std::string_view key, std::string_view like) {
  for (auto& [language, table] : translations) {
    auto text = table.find(like);
    // try_emplace leaves an existing text for `key` alone, so a translation loaded earlier wins
    // over the copied one.
    if (text != table.end()) table.try_emplace(std::string(key), text->second);
  }
}

std::string EngineBase::translate(std::string_view src,
                                  std::optional<std::string_view> lang) const {
  // `configured` must live as long as `language`, which may be a view of it; a view of the
  // temporary returned by configLanguage() would dangle.
  std::string configured;
  std::string_view language = lang ? *lang : std::string_view(configured = configLanguage());
  auto table = translations.find(language);
  // The fallback is for a missing table, not a missing entry: a text absent from an existing table
  // comes back as src, even if the default language has it.
  if (table == translations.end()) table = translations.find(std::string_view(kDefaultLanguage));
  if (table == translations.end()) return std::string(src);
  auto entry = table->second.find(src);
  return entry == table->second.end() ? std::string(src) : entry->second;
}

void EngineBase::addBoardGame(BoardGameSpec spec) {
  std::string key = spec.name;
  boardgames.insert_or_assign(std::move(key), BoardGame(std::move(spec)));
}

// Returns a copy, so changing the result does not alter the registry. A mode mapped to an
// unregistered game also ends at the record built below, which is named "sennovra" and not after
// that game.
BoardGame EngineBase::getBoardGame(std::string_view mode) const {
  std::string_view gameName = "sennovra";
  auto m = game_mode_boardgames.find(mode);
  if (m != game_mode_boardgames.end() && !m->second.empty()) gameName = m->second;
  auto it = boardgames.find(gameName);
  if (it != boardgames.end()) return it->second;
  return BoardGame(BoardGameSpec{
      .name = "sennovra",
      .engine = gEngine,
      .room_klass = fallback_room_klass,
      .client_klass = fallback_client_klass,
      .page = QmlComponent{.uri = "SennOvra.Pages", .name = "Room"},
  });
}

void EngineBase::addTaskDef(TaskDefSpec spec) {
  if (taskdefs.count(spec.type)) {
    hostServices().qCritical(fmt::format("Duplicated task type {} detected. Skipping.", spec.type));
    return;
  }
  // The key is copied first because spec, with its type, is moved into the definition.
  std::string key = spec.type;
  taskdefs.emplace(std::move(key), TaskDef(std::move(spec)));
}

const TaskDef* EngineBase::getTaskDef(std::string_view type) const {
  auto it = taskdefs.find(type);
  return it == taskdefs.end() ? nullptr : &it->second;
}

void EngineBase::setGameModeBoardGame(std::string mode, std::string game_name) {
  game_mode_boardgames.insert_or_assign(std::move(mode), std::move(game_name));
}

}  // namespace qd
