// The engine base and extension manager: the registries of one instance
// (packages, skills, global skills, board games, task types, UI packages,
// translations) and the loading of content folders. The ruleset's engine
// derives from it; its one instance is Qd().
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/package_base.h"
#include "framework/core/skill.h"
#include "framework/core/value.h"

namespace qd {

class Player;
class Task;
// Class descriptors of a board game's server room and client room, made by
// the server runtime and the client.
struct RoomClass;
struct ClientClass;

// A reference to a UI component; every field optional.
struct QmlComponent {
  std::optional<std::string> uri{};
  std::optional<std::string> name{};
  std::optional<std::string> url{};
  Value prop{};  // map of property values, or nil
  std::shared_ptr<const QmlComponent> model{};
};

struct BoardGameSpec {
  std::string name{};
  // Its postLoad runs at start-up; for "sennovra" the one engine Qd().
  EngineBase* engine = nullptr;
  const RoomClass* room_klass = nullptr;
  const ClientClass* client_klass = nullptr;
  // The main game page the client loads when the game starts.
  QmlComponent page{};
  // The settings form (a form node), nil when the game has none.
  Value ui_settings{};
};

// A registered board game, copied from its spec.
struct BoardGame {
  explicit BoardGame(BoardGameSpec spec)
      : name(std::move(spec.name)),
        engine(spec.engine),
        room_klass(spec.room_klass),
        client_klass(spec.client_klass),
        page(std::move(spec.page)),
        ui_settings(std::move(spec.ui_settings)) {}

  std::string name;
  EngineBase* engine;
  const RoomClass* room_klass;
  const ClientClass* client_klass;
  QmlComponent page;
  Value ui_settings;
};

// A lobby task type and the body that a task of that type runs.
struct TaskDefSpec {
  std::string type{};
  std::function<void(Task&)> handler{};
};

struct TaskDef {
  explicit TaskDef(TaskDefSpec spec);
  std::string type;
  // Never empty: a definition given without a handler runs an empty task.
  std::function<void(Task&)> handler;
};

struct UIPackageSpec {
  std::string name{};
  std::string boardgame{};
  QmlComponent page{};
};
using UIPackage = UIPackageSpec;

// Text keys with lookup by string_view.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TranslationTable = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

class EngineBase {
 public:
  // The first live engine becomes Qd(); a second raises "Engine has been
  // initialized". Engines may be created again after the first is gone.
  EngineBase();
  virtual ~EngineBase();
  EngineBase(const EngineBase&) = delete;
  EngineBase& operator=(const EngineBase&) = delete;

  // After start-up the engine is read-only: QdForWrite() raises, except
  // inside installAfterStartUp.
  bool sealed() const { return sealed_ && !unsealed_; }
  void seal() { sealed_ = true; }
  // The post-load pass over what was installed since the last pass, run by
  // installAfterStartUp; nothing in the framework.
  virtual void postLoadAdded() {}

  // Deprecated: installs one package.
  virtual void loadPackage(PackageBase& package);
  // Registers a skill and, recursively, its related skills. A taken name
  // logs a warning and is replaced; a name with ":" raises an error.
  virtual void addSkill(Skill* skill);
  virtual void addSkills(std::span<Skill* const> list);
  // The text to show for a registered skill: its dynamic name or its name,
  // translated, with the translation of "skill_invalidity" appended when
  // with_effectable is set and the skill does not take effect for the player.
  virtual std::string getSkillName(std::string_view name,
                                   std::optional<std::string_view> lang = std::nullopt,
                                   const Player* player = nullptr,
                                   bool with_effectable = false) const;
  // A later UI package of a name replaces an earlier one.
  virtual void addUIPackage(UIPackageSpec spec);
  // Board-game name -> names of its UI packages (in name order).
  virtual std::map<std::string, std::vector<std::string>> listUIPackages() const;
  virtual const UIPackage* getUIPackage(std::string_view name) const;
  // Runs after all packages are loaded; empty in the base.
  virtual void postLoad();

  // Installs the built-in folders of the registry, then every further folder
  // under "packages" that is not skipped, each entry guarded.
  void loadPackages(const PackageRegistry& registry);
  // Keeps a package that a host-level install added after start-up for the
  // engine's life, as the loader keeps the folders' packages.
  PackageBase& keepPackage(std::unique_ptr<PackageBase> package);

  // Copies the entries of a map of texts into the table of `lang` ("zh_CN"
  // by default); a later entry for a source text replaces the earlier one.
  void loadTranslationTable(const Value& table,
                            std::optional<std::string_view> lang = std::nullopt);
  using TranslationEntries = std::initializer_list<std::pair<std::string_view, std::string_view>>;
  void loadTranslationTable(TranslationEntries table,
                            std::optional<std::string_view> lang = std::nullopt);
  // Gives `key` the text of `like` in every language whose table holds
  // `like` and not yet `key`, whatever language is configured now or later.
  void translateLike(std::string_view key, std::string_view like);
  // The translation of src in `lang` (the configured language by default;
  // a language without a table falls back to "zh_CN"), else src itself.
  std::string translate(std::string_view src,
                        std::optional<std::string_view> lang = std::nullopt) const;

  // A later board game of a name replaces an earlier one.
  void addBoardGame(BoardGameSpec spec);
  // The board game of the game mode of that name: the mode's board-game
  // name, "sennovra" for an unknown mode or one without; when no board game
  // of that name is registered, an unregistered "sennovra" record.
  BoardGame getBoardGame(std::string_view mode = {}) const;

  // A taken type logs "Duplicated task type %s detected. Skipping." at
  // critical level and keeps the first.
  void addTaskDef(TaskDefSpec spec);
  const TaskDef* getTaskDef(std::string_view type) const;

  RoomBase* currentRoom() const { return qd::currentRoom(); }

  // Game modes as far as board games need them: mode name -> its board-game
  // name (empty when the mode names none). The ruleset fills it when it
  // registers game modes; the start-up log counts it.
  void setGameModeBoardGame(std::string mode, std::string game_name);
  size_t gameModeCount() const { return game_mode_boardgames.size(); }

  // ---- registries, read by everyone ----
  std::map<std::string, PackageBase*, std::less<>> packages;
  std::vector<std::string> package_names;
  std::map<std::string, Skill*, std::less<>> skills;
  std::map<std::string, SkillSkeleton*, std::less<>> skill_skels;
  std::map<std::string, std::vector<Skill*>, std::less<>> related_skills;
  // Each object once, in registration order.
  std::vector<TriggerSkill*> global_trigger;
  std::map<StatusSkillKind, std::vector<StatusSkill*>> global_status_skill;
  std::map<std::string, UIPackage, std::less<>> ui_packages;
  // The host's quick-start configuration, when given.
  std::optional<Value> quickStartConfig;

  // Content folder -> names of the packages it installed.
  std::map<std::string, std::vector<std::string>, std::less<>> extensions;
  // Content folders in load order.
  std::vector<std::string> extension_names;
  std::map<std::string, TranslationTable, std::less<>> translations;
  std::map<std::string, BoardGame, std::less<>> boardgames;
  std::map<std::string, TaskDef, std::less<>> taskdefs;
  std::map<std::string, std::string, std::less<>> game_mode_boardgames;

  // The server room and client room classes of the "sennovra" record that
  // getBoardGame makes when none is registered; set by the ruleset's server
  // room and client.
  const RoomClass* fallback_room_klass = nullptr;
  const ClientClass* fallback_client_klass = nullptr;

 private:
  void registerSkill(Skill* skill, std::vector<Skill*>& chain);
  void installFolder(const std::string& folder, PackageList list);
  void adopt(PackageList& list);

  // Every package the loader installed, kept for the engine's life.
  std::vector<std::unique_ptr<PackageBase>> ownedPackages_;
  bool sealed_ = false;
  bool unsealed_ = false;

  friend void installAfterStartUp(EngineBase& engine,
                                  const std::function<void(EngineBase&)>& install);
};

// The one sanctioned write to the engine after start-up: a host-level
// install (a package loaded on request). Runs `install` with the engine
// writable, then the post-load pass over what it added, and seals the
// engine again, also when either raises. Refused inside a room's play
// ("The engine cannot change during a game"): every room reads the engine.
void installAfterStartUp(EngineBase& engine, const std::function<void(EngineBase&)>& install);

// The one engine of the instance, read-only; raises an error when none
// exists.
const EngineBase& Qd();
// The engine for writing: start-up, package installation and post-load only.
// After post-load it raises, unless a host-level write guard is active.
EngineBase& QdForWrite();
// The one engine, or null.
EngineBase* currentEngine();

// Set when the framework runs as the folder "packages/quendrel-core" of the
// game root; content packages read it to find their own files.
bool UsingNewCore();

// The built-in content folders, installed first in this order.
inline constexpr std::string_view kBuiltinFolders[] = {"standard", "standard_cards", "maneuvering",
                                                       "test"};

}  // namespace qd
