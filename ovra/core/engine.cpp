// The ruleset engine's registry: construction, skill types, generals, card
// ids and copies, the card-name order, the post-load pass, the card and
// general queries and the fields kept in the current room.
#include "ovra/core/engine.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/host/host_services.h"
#include "ovra/core/card_skeleton.h"
#include "ovra/core/engine_room.h"
#include "ovra/core/general.h"
#include "ovra/core/request_type/request_handler_classes.h"
#include "ovra/core/skill_creators.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/skill_rules.h"

namespace qd {
namespace {

std::string packageNameOf(const General& general) {
  return general.package ? general.package->name : std::string("unknown_pack");
}

// Compares with ==, so a list of pointers is searched by identity and a list of strings by
// content. The scan is linear.
template <class List, class T>
bool contains(const List& list, const T& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The packages switched off in the current room, or null.
const EngineRoom* roomState() { return currentEngineRoom(); }

// A null room or a null package counts as not disabled, so with no current room nothing is
// filtered out by package. Callers that also want to leave out cards without a package must test
// for that themselves, as getAllCardIds does.
bool packageDisabled(const EngineRoom* room, const PackageBase* package) {
  return room && package && room->isPackageDisabled(package->name);
}

}  // namespace

namespace {
// The live ruleset engine, set for its life: rule queries ask for it often.
Engine* gRulesetEngine = nullptr;
}  // namespace

Engine::Engine() {
  gRulesetEngine = this;
  installSkillRules(&rulesetSkillRules());
  // Priority 5 marks the kinds that exclude one another: a skeleton may hold one such effect, so
  // "active" and "viewas" cannot both sit on one skeleton. The state skills at 1 come after timing
  // effects, which count 3.
  static constexpr std::pair<std::string_view, int> kBuiltinKeys[] = {
      {"distance", 1},  {"prohibit", 1},  {"atkrange", 1},   {"maxcards", 1},
      {"targetmod", 1}, {"filter", 1},    {"invalidity", 1}, {"visibility", 1},
      {"active", 5},    {"cardskill", 5}, {"viewas", 5},
  };
  for (const auto& [key, priority] : kBuiltinKeys)
    skill_keys.emplace(std::string(key),
                       SkillType{.create = builtinSkillCreator(key), .priority = priority});
  damage_nature.emplace(kNormalDamage, DamageNature{.name = "normal_damage", .can_chain = false});
  registerRequestHandlerClasses(*this);
}

// The ruleset's skill rules hold while the engine lives.
Engine::~Engine() {
  // The rules are taken out before the members are destroyed, so rule queries no longer reach this
  // engine while its registries go away.
  installSkillRules(nullptr);
  if (gRulesetEngine == this) gRulesetEngine = nullptr;
}

// Two things must hold: a ruleset engine is alive, and it is also the current engine. An engine of
// another kind that is current therefore raises here instead of being read as the wrong type.
const Engine& rulesetEngine() {
  if (!gRulesetEngine || currentEngine() != gRulesetEngine)
    throw Error("The engine is not the ruleset engine");
  return *gRulesetEngine;
}

Engine& rulesetEngineForWrite() {
  const Engine& engine = rulesetEngine();
  QdForWrite();  // raises once the engine is sealed
  return const_cast<Engine&>(engine);
}

// A built-in key can be replaced too. The priority is replaced along with the creator, so calling
// this for "active" without a priority lowers it from 5 to 1.
void Engine::addSkillType(std::string key, SkillCreator func, int priority) {
  skill_keys.insert_or_assign(std::move(key),
                              SkillType{.create = std::move(func), .priority = priority});
}

// ---- generals ----

void Engine::addGeneral(General& general) {
  auto it = generals.find(general.name);
  // The test comes before the first change, so a refused general leaves the registry as it was.
  // When addGenerals fails part way, the generals ahead of the duplicate stay registered.
  if (it != generals.end()) {
    throw Error(fmt::format("Duplicate general {} detected[package exist {}, new package {} ]",
                            general.name, packageNameOf(*it->second), packageNameOf(general)));
  }
  // Plain pointers are kept here, so a general must outlive its use through the engine. The map
  // sorts by name; generalOrder_ is what keeps registration order for the queries and for
  // setLords.
  generals.emplace(general.name, &general);
  generalOrder_.push_back(&general);
  if (general.kingdom != "unknown" && !contains(kingdoms, general.kingdom))
    kingdoms.push_back(general.kingdom);
  // The group includes the general itself; getSameGenerals leaves the asked name out when it reads
  // the group.
  same_generals[general.trueName].push_back(general.name);
}

void Engine::addGenerals(std::span<General* const> list) {
  for (General* g : list) {
    QD_CHECK(g != nullptr);
    addGeneral(*g);
  }
}

General* Engine::getGeneral(std::string_view name) const {
  auto it = generals.find(name);
  return it == generals.end() ? nullptr : it->second;
}

Object* Engine::findGeneral(std::string_view name) const { return getGeneral(name); }

void Engine::setLords() {
  for (const General* g : generalOrder_) {
    bool lord = std::any_of(g->skills.begin(), g->skills.end(),
                            [](const Skill* s) { return s && hasLordTag(*s); });
    // The second source of skills is a list of names, looked up in the skill registry; an
    // unregistered name is passed over. The break at the top matters, since the assignment below
    // would otherwise overwrite a lord already found.
    for (const std::string& name : g->other_skills) {
      if (lord) break;
      auto it = skills.find(name);
      lord = it != skills.end() && hasLordTag(*it->second);
    }
    // The pass runs again for packages added later and walks every general, so this test keeps
    // earlier lords from being listed twice.
    if (lord && !contains(lords, g->name)) lords.push_back(g->name);
  }
}

bool Engine::canUseGeneral(std::string_view name) const {
  const General* g = getGeneral(name);
  if (!g) return false;
  if (const EngineRoom* room = roomState()) {
    if (packageDisabled(room, g->package) || room->isGeneralDisabled(g->name)) return false;
  }
  return !g->hidden && !g->total_hidden;
}

// An unknown name gives an empty list. The named general need not be usable itself; the usability
// test applies to the others in its group.
std::vector<std::string> Engine::getSameGenerals(std::string_view name) const {
  std::vector<std::string> out;
  const General* g = getGeneral(name);
  if (!g) return out;
  auto group = same_generals.find(g->trueName);
  if (group == same_generals.end()) return out;
  for (const std::string& other : group->second) {
    if (other != name && canUseGeneral(other)) out.push_back(other);
  }
  return out;
}

std::vector<General*> Engine::getAllGenerals(std::span<General* const> except) const {
  std::vector<General*> out;
  for (General* g : generalOrder_) {
    if (canUseGeneral(g->name) && !contains(except, g)) out.push_back(g);
  }
  return out;
}

// ---- cards ----

void Engine::addCard(std::shared_ptr<Card> card) {
  QD_CHECK(card != nullptr);
  // Ids count per engine: a process runs one engine at a time, and tests
  // that make engine after engine need each one's ids from 1.
  card->id = static_cast<int>(cards.size()) + 1;
  // The id was taken from the size just before this append, which puts card n at index n - 1: the
  // third card gets id 3 and index 2. getCardById and printedFaceCopy index by that rule, so cards
  // must not be removed or reordered.
  cards.push_back(card.get());
  // During the post-load pass the skeleton's prototype is normally registered already, so this
  // branch serves names that have no kind yet. The prototype is then the real card itself, shared
  // and not copied.
  if (!all_card_types.count(card->name)) {
    if (card->skill) skills.insert_or_assign(card->skill->name, card->skill);
    all_card_types.emplace(card->name, card);
    all_card_names.push_back(card->name);
  }
  cardHandles_.push_back(std::move(card));
}

void Engine::addCards(std::span<const std::shared_ptr<Card>> list) {
  for (const auto& card : list) addCard(card);
}

std::shared_ptr<const Card> Engine::printedFaceCopy(int id) const {
  // The lower bound is tested first because a negative id cast to size_t would become a huge
  // number. A card added after the last post-load pass has no copy until postLoadAdded builds the
  // table again.
  if (id < 1 || static_cast<size_t>(id) > printedFaceCopies_.size()) return nullptr;
  return printedFaceCopies_[static_cast<size_t>(id) - 1];
}

bool Engine::hasCardKind(std::string_view name) const { return all_card_types.count(name) > 0; }

const Card* Engine::getCardKind(std::string_view name) const {
  auto it = all_card_types.find(name);
  return it == all_card_types.end() ? nullptr : it->second.get();
}

std::shared_ptr<Card> Engine::cloneCard(std::string_view name, std::optional<Suit> suit,
                                        std::optional<int> number) const {
  return cloneCard(name, suit, number, std::nullopt);
}

std::shared_ptr<Card> Engine::cloneCard(std::string_view name, std::optional<Suit> suit,
                                        std::optional<int> number,
                                        std::optional<std::string> skill_name,
                                        const Value& subcards) const {
  auto it = all_card_types.find(name);
  if (it == all_card_types.end())
    throw Error(fmt::format("Attempt to clone a card that not added to engine: name={}", name));
  std::shared_ptr<Card> copy = it->second->clone(suit, number);
  copy->package = it->second->package;
  if (skill_name) {
    // The current name too, as a copy read back from its CBOR form has it:
    // both sides then agree on the skill that made the card.
    copy->setSkillNames({*skill_name});
    // The string is moved on this second use; moving it on the first would leave an empty or
    // unspecified name here.
    copy->setSkillName(std::move(*skill_name));
  }
  if (!subcards.isNil()) {
    if (subcards.isList())
      copy->addSubcards(subcards);
    else
      copy->addSubcard(subcards);
    // This has to follow the sub-cards, which overwrite the face that clone was given. With number
    // 7 and no suit passed, the copy ends with number 7 and the suit its sub-cards gave it.
    if (suit) copy->suit = *suit;
    if (number) copy->number = *number;
  }
  return copy;
}

// Splits the names into three ordered groups and a remainder sorted by sub-type, then joins them.
// A name without a registered kind is dropped. A later pass starts from the ordered list with new
// names at its end, so within a group the older names stay in front.
void Engine::loadCardNames() {
  std::vector<std::string> slash, basic, commonTrick;
  std::vector<std::pair<CardSubtype, std::string>> rest;
  for (const std::string& name : all_card_names) {
    const Card* kind = getCardKind(name);
    if (!kind) continue;
    if (kind->type == CardType::TypeBasic) {
      (kind->trueName == "slash" ? slash : basic).push_back(name);
    } else if (kind->isCommonTrick()) {
      commonTrick.push_back(name);
    } else {
      rest.emplace_back(kind->sub_type, name);
    }
  }
  // Stable: names of one sub-type keep their registration order.
  std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) {
    return static_cast<int>(a.first) < static_cast<int>(b.first);
  });
  std::vector<std::string> ordered;
  ordered.reserve(all_card_names.size());
  for (auto* group : {&slash, &basic, &commonTrick})
    ordered.insert(ordered.end(), group->begin(), group->end());
  for (auto& [subtype, name] : rest) ordered.push_back(std::move(name));
  all_card_names = std::move(ordered);
}

const Card* Engine::getCardById(int id, bool ignoreFilter) const {
  if (id == 0 || id == -1) return nullptr;
  EngineRoom* room = currentEngineRoom();
  // Filtered versions are looked up before the sign of the id is considered, so they can stand in
  // for printed cards as well as real ones. Code that needs the underlying card must pass
  // ignoreFilter.
  if (!ignoreFilter && room && !room->filtered_cards.empty()) {
    auto it = room->filtered_cards.find(id);
    if (it != room->filtered_cards.end()) return it->second.get();
  }
  if (id > 0) return static_cast<size_t>(id) <= cards.size() ? cards[id - 1] : nullptr;
  if (!room) return nullptr;
  auto it = room->printed_cards.find(id);
  return it == room->printed_cards.end() ? nullptr : it->second.get();
}

const Card* Engine::getCardById(std::optional<int> id, bool ignoreFilter) const {
  return id ? getCardById(*id, ignoreFilter) : nullptr;
}

std::vector<int> Engine::getAllCardIds(std::span<const int> except) const {
  const EngineRoom* room = roomState();
  std::vector<int> out;
  out.reserve(cards.size());
  for (const Card* c : cards) {
    // A card without a package is left out here, while getAllCardNames keeps it, because
    // packageDisabled answers false for a null package.
    if (!c->package || packageDisabled(room, c->package) || contains(except, c->id)) continue;
    out.push_back(c->id);
  }
  return out;
}

std::vector<std::string> Engine::getAllCardNames(std::string_view card_type, bool true_name,
                                                 bool is_derived) const {
  const EngineRoom* room = roomState();
  std::vector<std::string> basic, equip, trick, delayed;
  for (const Card* c : cards) {
    if (packageDisabled(room, c->package)) continue;
    if (c->is_derived && !is_derived) continue;
    const std::string& name = true_name ? c->trueName : c->name;
    // The last list takes whatever is neither basic, equipment nor a common trick. Repeats are
    // dropped per list, so with true_name several variants of one card give a single entry.
    std::vector<std::string>& list = c->type == CardType::TypeBasic   ? basic
                                     : c->type == CardType::TypeEquip ? equip
                                     : c->isCommonTrick()             ? trick
                                                                      : delayed;
    if (!contains(list, name)) list.push_back(name);
  }
  std::vector<std::string> out;
  auto take = [&](char letter, const std::vector<std::string>& list) {
    if (card_type.find(letter) != std::string_view::npos)
      out.insert(out.end(), list.begin(), list.end());
  };
  // The order of these calls fixes the order of the result, whatever the order of the letters:
  // "eb" still gives basics before equipment.
  take('b', basic);
  take('t', trick);
  take('d', delayed);
  take('e', equip);
  return out;
}

// ---- post-load ----

void Engine::postLoad() {
  // A second pass would copy every card spec and give ids again.
  if (postLoaded_) throw Error("The post-load pass has run already");
  // Set before the work starts, so a pass that raises half way cannot be started again through
  // postLoad.
  postLoaded_ = true;
  postLoadFrom(0);
}

void Engine::postLoadAdded() {
  if (!postLoaded_) throw Error("The post-load pass has not run yet");
  postLoadFrom(postLoadedPackages_);
}

void Engine::postLoadFrom(size_t firstPackage) {
  // The new count is stored before the loop, while firstPackage holds the old one by value. With 3
  // packages seen and 2 added, the loop takes indexes 3 and 4 and the count becomes 5. A package
  // installed by a post-load function is left for the next postLoadAdded.
  postLoadedPackages_ = package_names.size();
  for (size_t i = firstPackage; i < package_names.size(); ++i) {
    const std::string& pkgName = package_names[i];
    auto* pkg = dynamic_cast<Package*>(packages.at(pkgName));
    if (!pkg) continue;
    // Kinds come before the specs because cloneCard raises for a name without a kind. A spec can
    // therefore use kinds of its own package or of earlier ones, but not of a package installed
    // later.
    for (CardSkeleton* skel : pkg->card_skels) {
      std::shared_ptr<Card> proto = skel->createCardPrototype();
      if (!proto) continue;
      proto->package = pkg;
      // A skill already registered under this name is kept, whereas addCard replaces it when it
      // registers a new kind.
      if (proto->skill && !skills.count(proto->skill->name))
        skills.emplace(proto->skill->name, proto->skill);
      all_card_types.insert_or_assign(proto->name, proto);
      all_card_names.push_back(proto->name);
    }
    for (const CardSpec& spec : pkg->card_specs) {
      std::shared_ptr<Card> card = cloneCard(spec.name, spec.suit, spec.number);
      card->extra_data = spec.extra_data;
      pkg->addCard(std::move(card));
    }
    // Cards of other package types stay in their package and get no id here, so getCardById does
    // not find them.
    if (pkg->type == PackageType::CardPack) addCards(pkg->cards);
  }

  setLords();
  loadCardNames();
  markArmorSkills();
  // Made again in full: a package loaded later may replace a kind.
  printedFaceCopies_.assign(cards.size(), nullptr);
  for (size_t i = 0; i < cards.size(); ++i)
    if (cards[i] && hasCardKind(cards[i]->name))
      printedFaceCopies_[i] = cloneCard(cards[i]->name, cards[i]->suit, cards[i]->number);

  // The additions must be merged before loadDisabled, which works out the disabled packages from
  // the whitelists. A mode that is not installed, or whose whitelist is absent or not a list, is
  // skipped; the contains test makes repeated passes harmless.
  for (const auto& [modeName, added] : gamemode_whitelist_map) {
    auto mode = game_modes.find(modeName);
    if (mode == game_modes.end() || !mode->second->whitelist) continue;
    auto* list = std::get_if<std::vector<std::string>>(&*mode->second->whitelist);
    if (!list) continue;
    for (const std::string& name : added) {
      if (!contains(*list, name)) list->push_back(name);
    }
  }
  loadDisabled();

  HostServices& host = hostServices();
  host.qInfo(fmt::format("[SennOvra] Loaded {} generals.", generals.size()));
  host.qInfo(fmt::format("[SennOvra] Loaded {} skills.", skill_skels.size()));
  host.qInfo(fmt::format("[SennOvra] Loaded {} card types.", all_card_names.size()));

  // By position: a function may add further ones, which then run too.
  for (size_t i = 0; i < post_load_func.size(); ++i) {
    // Called through a copy, since a function that adds another may make the vector reallocate and
    // destroy the element being run. Each pass starts from the first function, so postLoadAdded
    // runs the earlier ones again.
    std::function<void()> fn = post_load_func[i];
    if (fn) fn();
  }
}

void Engine::markArmorSkills() {
  for (auto& [name, skill] : skills) {
    const SkillSkeleton* skel = skill ? skill->skeleton : nullptr;
    if (!skel || !skel->attached_equip) continue;
    auto kind = all_card_types.find(*skel->attached_equip);
    // Assigned both ways, not just set to true, so the flag follows a kind that a later package
    // replaced. An equip name without a kind gives false.
    skill->armorEquip = kind != all_card_types.end() && kind->second &&
                        kind->second->sub_type == CardSubtype::SubtypeArmor;
  }
}

void Engine::addPostLoadFunc(std::function<void()> func) {
  post_load_func.push_back(std::move(func));
}

// ---- request handler classes ----

void Engine::addRequestHandlerClass(std::string name, RequestHandlerFactory factory) {
  request_handler_classes.insert_or_assign(std::move(name), std::move(factory));
}

// The pointer leads into the map's own entry. Registering other classes does not move it, and
// replacing this class changes the factory it points to.
const RequestHandlerFactory* Engine::getRequestHandlerClass(std::string_view name) const {
  auto it = request_handler_classes.find(name);
  return it == request_handler_classes.end() ? nullptr : &it->second;
}

// ---- fields kept in the current room ----

EngineRoom& Engine::requireRoom(std::string_view what) const {
  EngineRoom* room = currentEngineRoom();
  if (!room) throw Error(fmt::format("{} needs a current room", what));
  return *room;
}

const std::optional<std::string>& Engine::currentResponsePattern() const {
  return requireRoom("currentResponsePattern").currentResponsePattern;
}

// Const because the pattern lives in the room and not in the engine, so holders of a const engine
// can set it.
void Engine::setCurrentResponsePattern(std::optional<std::string> pattern) const {
  requireRoom("currentResponsePattern").currentResponsePattern = std::move(pattern);
}

const std::optional<std::string>& Engine::currentResponseReason() const {
  return requireRoom("currentResponseReason").currentResponseReason;
}

void Engine::setCurrentResponseReason(std::optional<std::string> reason) {
  requireRoom("currentResponseReason").currentResponseReason = std::move(reason);
}

// Gives the room's live map, not a copy: an entry put here is what getCardById returns for that id
// from then on, unless the caller ignores filters.
std::map<int, std::shared_ptr<Card>>& Engine::filtered_cards() const {
  return requireRoom("filtered_cards").filtered_cards;
}

std::map<int, std::shared_ptr<Card>>& Engine::printed_cards() const {
  return requireRoom("printed_cards").printed_cards;
}

}  // namespace qd
