// The ruleset engine's rule-side registries and queries: game modes and the
// packages each disables, damage natures, kingdoms and the hegemony rules,
// interaction specs, custom events, random general picks, the card filter,
// descriptions, skins and personal marks.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "framework/core/config.h"
#include "framework/core/error.h"
#include "framework/core/string_helpers.h"
#include "framework/core/table_helpers.h"
#include "framework/host/host_services.h"
#include "framework/lib/rand.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_room.h"
#include "ovra/core/player.h"
#include "ovra/core/engine.h"
#include "ovra/core/engine_room.h"
#include "ovra/core/general.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"

namespace qd {
namespace {

// Linear search with ==, so the item type may differ from the element type, such as a string_view
// looked up among strings.
template <class List, class T>
bool contains(const List& list, const T& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Keeps first-seen order and drops repeats: adding b, a, b to an empty list leaves b, a.
void appendMissing(std::vector<std::string>& list, const std::string& item) {
  if (!contains(list, item)) list.push_back(item);
}

// Whether the filter lets the package through; `allowed` is the answer a
// list gives for a listed package.
bool passes(const PackageFilter& filter, const GameMode& mode, const Package& pkg,
            bool listedPasses) {
  // With a list, a package passes when being listed matches listedPasses. For a list holding only
  // "x", "x" passes as a whitelist and fails as a blacklist, and "y" the reverse.
  if (const auto* list = std::get_if<std::vector<std::string>>(&filter))
    return contains(*list, pkg.name) == listedPasses;
  const auto& fn = std::get<std::function<bool(const GameMode&, const Package&)>>(filter);
  // An empty function counts as answering false, so as a whitelist it lets no package through and
  // as a blacklist it stops none.
  const bool answer = fn && fn(mode, pkg);
  return listedPasses ? answer : !answer;
}

// One objection is enough to switch the package off. The mode's two filters and the package's own
// two mode lists are independent, and an absent one has no say; a package that its mode whitelists
// can still be off through its own blacklist.
bool packageOff(const GameMode& mode, const Package& pkg) {
  if (mode.whitelist && !passes(*mode.whitelist, mode, pkg, /*listedPasses=*/true)) return true;
  if (mode.blacklist && !passes(*mode.blacklist, mode, pkg, /*listedPasses=*/false)) return true;
  if (pkg.game_modes_blacklist && contains(*pkg.game_modes_blacklist, mode.name)) return true;
  if (pkg.game_modes_whitelist && !contains(*pkg.game_modes_whitelist, mode.name)) return true;
  return false;
}

template <class Spec>
void registerSpec(std::map<std::string, Spec, std::less<>>& registry, Spec spec,
                  std::string_view duplicateLog) {
  // A nameless spec fails the check before the registry is touched.
  QD_CHECK(!spec.name.empty());
  // A duplicate is only logged; the later spec then replaces the earlier one.
  if (registry.count(spec.name)) hostServices().qCritical(std::string(duplicateLog) + spec.name);
  // The key is copied out first because spec, name included, is moved from in the same call that
  // needs the key.
  std::string key = spec.name;
  registry.insert_or_assign(std::move(key), std::move(spec));
}

}  // namespace

// ---- game modes ----

void Engine::addGameMode(GameMode& mode) {
  // Modes, unlike the interaction specs, may not be replaced: a second mode of the same name
  // throws before anything is stored.
  if (game_modes.count(mode.name))
    throw Error(fmt::format("Duplicate game_mode {} detected", mode.name));
  // Only the address is kept, so the mode object must outlive its entry here; loadDisabled
  // dereferences it later.
  game_modes.emplace(mode.name, &mode);
  setGameModeBoardGame(mode.name, mode.game_name.value_or(""));
}

void Engine::addGameModes(std::span<GameMode* const> modes) {
  // Modes are added one by one, so if one is null or a duplicate, those before it stay registered.
  for (GameMode* mode : modes) {
    QD_CHECK(mode != nullptr);
    addGameMode(*mode);
  }
}

void Engine::addWhiteListPack(std::string gamemode, std::string packName) {
  appendMissing(gamemode_whitelist_map[std::move(gamemode)], packName);
}

void Engine::addWhiteListPack(std::string gamemode, const std::vector<std::string>& packNames) {
  std::vector<std::string>& list = gamemode_whitelist_map[std::move(gamemode)];
  for (const std::string& name : packNames) appendMissing(list, name);
}

// Works out each mode's disabled packages from the modes and packages registered at the time of
// the call. Anything registered afterwards counts only after another call, which replaces each
// mode's list rather than adding to it.
void Engine::loadDisabled() {
  for (const auto& [modeName, mode] : game_modes) {
    std::vector<std::string> off;
    for (const std::string& pkgName : package_names) {
      // Entries that are not a Package are skipped and so never listed as disabled. at() throws if
      // a listed name has no package entry.
      const auto* pkg = dynamic_cast<const Package*>(packages.at(pkgName));
      if (pkg && packageOff(*mode, *pkg)) off.push_back(pkgName);
    }
    game_mode_disabled.insert_or_assign(modeName, std::move(off));
  }
}

// ---- damage natures ----

void Engine::addDamageNature(const Value& nature, const Value& name,
                             std::optional<bool> can_chain) {
  // The id holds either text or an integer. The number 2.0 is stored under the same id as 2, while
  // 2.5 and NaN fail the trunc comparison and throw. The 9.0e18 bound stays below the int64_t
  // maximum of about 9.22e18, so the cast cannot overflow.
  DamageNatureId id;
  if (nature.isText() && !nature.isBytes()) {
    id = nature.asText();
  } else if (nature.isInt()) {
    id = nature.asInt();
  } else if (nature.isNumber() && std::trunc(nature.asNumber()) == nature.asNumber() &&
             std::abs(nature.asNumber()) < 9.0e18) {
    // A whole real names the same nature as the integer.
    id = static_cast<int64_t>(nature.asNumber());
  } else {
    throw Error("Must use string or number as nature!");
  }
  // Checked before the insert, so a rejected call leaves the registry as it was.
  if (!name.isText() || name.isBytes())
    throw Error("Must use string as this damage nature's name!");
  // Registering a nature again replaces both its name and its chain flag; leaving can_chain out
  // means true.
  damage_nature.insert_or_assign(
      std::move(id), DamageNature{.name = name.asText(), .can_chain = can_chain.value_or(true)});
}

std::optional<DamageNature> Engine::getDamageNature(const DamageNatureId& nature) const {
  auto it = damage_nature.find(nature);
  if (it == damage_nature.end()) return std::nullopt;
  return it->second;
}

std::string Engine::getDamageNatureName(const DamageNatureId& nature) const {
  auto it = damage_nature.find(nature);
  return it == damage_nature.end() ? std::string() : it->second.name;
}

// An unregistered nature gives nullopt, which callers can tell apart from a registered one that
// cannot chain.
std::optional<bool> Engine::canChain(const DamageNatureId& nature) const {
  auto it = damage_nature.find(nature);
  if (it == damage_nature.end()) return std::nullopt;
  return it->second.can_chain;
}

// ---- kingdoms ----

void Engine::appendKingdomMap(std::string kingdom, const std::vector<std::string>& list) {
  std::vector<std::string>& mapped = kingdom_map[std::move(kingdom)];
  for (const std::string& k : list) appendMissing(mapped, k);
}

std::vector<std::string> Engine::getKingdomMap(std::string_view kingdom) const {
  std::vector<std::string> out;
  auto it = kingdom_map.find(kingdom);
  if (it == kingdom_map.end()) return out;
  // Mapped names are checked against the registered kingdoms at query time, so a mapping may be
  // added before the kingdoms it names.
  for (const std::string& k : it->second) {
    if (contains(kingdoms, k)) appendMissing(out, k);
  }
  return out;
}

std::vector<std::string> Engine::getKingdomsNeedToChoose(std::string_view name) const {
  const General* g = getGeneral(name);
  if (!g) throw Error(fmt::format("getKingdomsNeedToChoose: {} is not a registered general", name));
  std::vector<std::string> out;
  // The general's own kingdom is put in here only when there is a second one to choose between.
  // Kingdom a with subkingdom b and a map from a to b and c gives a, b, c; kingdom a with neither
  // gives an empty list, meaning no choice.
  if (g->subkingdom) {
    out.push_back(g->kingdom);
    appendMissing(out, *g->subkingdom);
  }
  for (const std::string& k : getKingdomMap(g->kingdom)) appendMissing(out, k);
  return out;
}

std::vector<std::string> Engine::getKingdomInHegemony(
    std::string_view name, std::optional<std::string_view> deputyName,
    std::optional<std::span<const std::string>> enabled) const {
  const General* main = getGeneral(name);
  if (!main) throw Error(fmt::format("getKingdomInHegemony: {} is not a registered general", name));
  std::vector<std::string> out;
  const General* deputy = deputyName ? getGeneral(*deputyName) : nullptr;
  // A missing or unregistered deputy gives an empty result, whereas an unregistered main general
  // throws.
  if (!deputy) return out;
  // A wild main general takes over the deputy's kingdoms. Otherwise the result is what the two
  // share: main a with subkingdom b and deputy b with subkingdom c give just b.
  if (main->kingdom == "wild") {
    out.push_back(deputy->kingdom);
    if (deputy->subkingdom) out.push_back(*deputy->subkingdom);
  } else {
    auto deputyHas = [deputy](const std::string& k) {
      return k == deputy->kingdom || (deputy->subkingdom && k == *deputy->subkingdom);
    };
    if (deputyHas(main->kingdom)) out.push_back(main->kingdom);
    if (main->subkingdom && deputyHas(*main->subkingdom)) out.push_back(*main->subkingdom);
  }
  // The enabled list is all or nothing: one shared kingdom outside it empties the whole result.
  // Without a list, no such test is made.
  if (enabled && !out.empty()) {
    for (const std::string& k : out) {
      if (!contains(*enabled, k)) return {};
    }
  }
  return out;
}

bool Engine::canMatchInHegemony(std::string_view name, std::string_view deputyName,
                                std::span<const std::string> enabled) const {
  const General* main = getGeneral(name);
  const General* deputy = getGeneral(deputyName);
  // Unregistered names and a general paired with itself never match; here an unknown name does not
  // throw.
  if (!main || !deputy || name == deputyName) return false;
  // This test must come before the one for a wild main general, so that two wild generals do not
  // match. A wild main general accepts any other deputy without looking at enabled.
  if (deputy->kingdom == "wild") return false;
  if (main->kingdom == "wild") return true;
  auto sharedAndEnabled = [&](const std::string& k) {
    return main->hasKingdom(k) && contains(enabled, k);
  };
  if (sharedAndEnabled(deputy->kingdom)) return true;
  if (deputy->subkingdom && sharedAndEnabled(*deputy->subkingdom)) return true;
  // The test general pairs with a general it shares no enabled kingdom with, but the wild deputy
  // and same-name refusals above still apply to it.
  return name == kTestGeneral || deputyName == kTestGeneral;
}

// ---- interaction specs and custom events ----

void Engine::addPoxiMethod(PoxiSpec spec) {
  // The filter and the feasibility test are mandatory. The two optional callbacks get defaults
  // before the spec is stored, so users of the registry can call them without a null test.
  QD_CHECK(static_cast<bool>(spec.card_filter));
  QD_CHECK(static_cast<bool>(spec.feasible));
  if (!spec.default_choice)
    spec.default_choice = [](const Value&, const Value&) { return std::vector<int>{}; };
  // By default the selection is handed back unchanged, as a copy.
  if (!spec.post_select)
    spec.post_select = [](std::span<const int> selected, const Value&, const Value&) {
      return std::vector<int>(selected.begin(), selected.end());
    };
  registerSpec(poxi_methods, std::move(spec), "Warning: duplicated poxi_method ");
}

void Engine::addQmlMark(QmlMarkSpec spec) {
  registerSpec(qml_marks, std::move(spec), "Warning: duplicated qml mark type ");
}

void Engine::addMiniGame(MiniGameSpec spec) {
  registerSpec(mini_games, std::move(spec), "Warning: duplicated mini game type ");
}

void Engine::addCardTip(CardTipSpec spec) {
  registerSpec(card_tips, std::move(spec), "Warning: duplicated card tip type ");
}

void Engine::addTargetTip(TargetTipSpec spec) {
  registerSpec(target_tips, std::move(spec), "Warning: duplicated target tip type ");
}

void Engine::addChooseGeneralRule(ChooseGeneralSpec spec) {
  // Same contract as addPoxiMethod: two mandatory callbacks, and a default choice that picks
  // nobody.
  QD_CHECK(static_cast<bool>(spec.card_filter));
  QD_CHECK(static_cast<bool>(spec.feasible));
  if (!spec.default_choice)
    spec.default_choice = [](const Value&, const Value&) { return std::vector<std::string>{}; };
  registerSpec(choose_general_rule, std::move(spec), "Warning: duplicated choose_general_rule ");
}

void Engine::addGameEvent(std::string name, GameEventPrepare pfunc, GameEventStep mfunc,
                          GameEventStep cfunc, GameEventStep efunc) {
  // Only the main step is required; the other three may be stored empty, so whoever runs the
  // record has to test them. Records are appended, not keyed by name, so a repeated name adds
  // another record.
  QD_CHECK(static_cast<bool>(mfunc));
  _custom_events.push_back(CustomEventRecord{.name = std::move(name),
                                             .p = std::move(pfunc),
                                             .m = std::move(mfunc),
                                             .c = std::move(cfunc),
                                             .e = std::move(efunc)});
}

// ---- queries ----

std::vector<General*> Engine::getGeneralsRandomly(int num,
                                                  std::optional<std::vector<General*>> pool,
                                                  std::span<const std::string> except,
                                                  const std::function<bool(const General&)>& filter,
                                                  bool includeSameName) const {
  const std::vector<General*> all = pool ? std::move(*pool) : getAllGenerals();
  std::vector<General*> eligible;
  std::vector<std::string_view> trueNames;
  for (General* g : all) {
    // Null pool entries are tolerated. The filter works as an exclusion: returning true drops the
    // general.
    if (!g) continue;
    if (g->package && g->package->name == kTestPackage) continue;
    if (contains(except, g->name)) continue;
    if (filter && filter(*g)) continue;
    if (g->hidden || g->total_hidden) continue;
    // Runs after the other exclusions, so a general that was dropped does not use up its trueName.
    // If two generals share one and the first is hidden, the second is still eligible; if both
    // qualify, the first in pool order wins.
    if (!includeSameName) {
      if (contains(trueNames, g->trueName)) continue;
      trueNames.push_back(g->trueName);
    }
    eligible.push_back(g);
  }
  // Too few candidates give an empty result, not a shorter one: asking for 5 out of 4 returns
  // none. The sign is tested first because a negative num would become a huge size_t in the cast.
  if (num < 0 || eligible.size() < static_cast<size_t>(num)) return {};
  // The room's own generator keeps the picks on that game's seeded sequence. With no engine room,
  // or one without a generator, the process-wide one serves.
  EngineRoom* server = asEngineRoom(RoomInstance());
  Rand* gen = server ? server->roomRandom() : nullptr;
  return table::random(eligible, num, gen ? *gen : globalRandom());
}

// Recomputes the filtered version of one card for a player and stores it in the room's
// filtered_cards, or erases the entry if no filter produces a card. Without a player it only
// erases.
void Engine::filterCard(int id, const Player* player) const {
  // The player's room; without a player, the room being run.
  AbstractRoom* own = player ? player->room() : nullptr;
  EngineRoom& room = own ? *own : requireRoom("filterCard");
  if (!player) {
    room.filtered_cards.erase(id);
    return;
  }
  // Starts from the unfiltered card, so running this again does not build on the result of an
  // earlier run.
  const Card* present = getCardById(id, /*ignoreFilter=*/true);
  bool replaced = false;
  // Each filter that applies sees the previous one's result.
  anyStatusSkill<FilterSkill>(cardRoomOf(player), [&](const FilterSkill& filter) {
    // Returning true ends the walk, as there is no card to filter; returning false goes on to the
    // next filter.
    if (!present) return true;
    if (!filter.cardFilter(*present, player, /*isJudgeEvent=*/false)) return false;
    std::shared_ptr<Card> card = filter.viewAs(player, *present);
    if (!card) return false;
    // The replacement takes the real card's id, so it still stands for the same card.
    card->id = id;
    card->setSkillName(filter.name);
    const SkillSkeleton* skel = filter.getSkeleton();
    card->setSkillName(skel ? skel->name : filter.name);
    // Must be read before card is moved into the map. The map then owns the object, which keeps
    // present valid for the next filter until that filter's own result replaces it.
    present = card.get();
    room.filtered_cards.insert_or_assign(id, std::move(card));
    replaced = true;
    return false;
  });
  // Removes a version left by an earlier run when no filter applies now.
  if (!replaced) room.filtered_cards.erase(id);
}

std::string Engine::getDescription(std::string_view name, std::optional<std::string_view> lang,
                                   const Player* player) const {
  std::optional<std::string> dynamic;
  // Dynamic text depends on a player, so without one the static translation is used. The
  // skeleton's text comes first, and the skill's own is asked for only if that is missing or
  // empty.
  if (player) {
    auto it = skills.find(name);
    if (it != skills.end()) {
      const std::string language = lang ? std::string(*lang) : configLanguage();
      if (const SkillSkeleton* skel = it->second->getSkeleton())
        dynamic = skel->getDynamicDescription(player, language);
      if (!dynamic || dynamic->empty())
        dynamic = it->second->getDynamicDescription(player, language);
    }
  }
  if (dynamic && !dynamic->empty()) {
    // Dynamic text is a key and its arguments, split at colons. For "foo:3:bar" the key is ":foo"
    // and the arguments are 3 and bar; a translation "Draw {1}, then {2}" becomes "Draw 3, then
    // bar", with each argument translated too.
    std::vector<std::string_view> fields = str::split(*dynamic, ":");
    const std::string key = ":" + std::string(fields.front());
    const std::string text = translate(key, lang);
    // Getting the key back is taken as having no template, so the dynamic text itself is the
    // description.
    if (text == key) return *dynamic;
    // One pass over the text: an inserted translation is not searched again.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
      if (text[i] == '{') {
        // A placeholder needs at least one digit and nothing but digits between its braces. The
        // distance limit of 10 allows at most nine digits, so stoul cannot run out of range.
        size_t close = text.find('}', i + 1);
        if (close != std::string::npos && close > i + 1 &&
            std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        text.begin() + static_cast<std::ptrdiff_t>(close),
                        [](char c) { return c >= '0' && c <= '9'; }) &&
            close - i <= 10) {
          size_t n = std::stoul(text.substr(i + 1, close - i - 1));
          // Field 0 is the key, so {0} is not a placeholder, and neither is a number past the last
          // argument. With two arguments {3} stays in the text as written, copied character by
          // character.
          if (n >= 1 && n < fields.size()) {
            out += translate(fields[n], lang);
            i = close + 1;
            continue;
          }
        }
      }
      out += text[i++];
    }
    return out;
  }
  return translate(":" + std::string(name), lang);
}

void Engine::testMe(std::string skillName) {
  // Needs the test general to be registered already; otherwise it throws and no skill is added.
  General* g = getGeneral(kTestGeneral);
  if (!g) throw Error(fmt::format("testMe: the test general {} is not registered", kTestGeneral));
  g->addSkill(std::move(skillName));
}

// ---- skins and personal marks ----

const SkinTable& Engine::getSkinsByGeneral(std::string_view general) const {
  // The result is a reference, so an unknown general needs an empty table that outlives the call.
  // This lets the two lookups below work without a null test.
  static const SkinTable kNone;
  auto it = skin_packages.find(general);
  return it == skin_packages.end() ? kNone : it->second;
}

const SkinRecord* Engine::getSkinByName(std::string_view general, std::string_view name) const {
  return getSkinsByGeneral(general).find(name);
}

std::vector<std::string> Engine::getSkinNamesByGeneral(std::string_view general) const {
  std::vector<std::string> out;
  for (const SkinRecord& r : getSkinsByGeneral(general).records()) out.push_back(r.name);
  return out;
}

void Engine::addPersonalMark(PersonalMarkSpec spec) {
  // The key is copied before spec is moved from. A later mark of the same name replaces the
  // earlier one, with no log line.
  std::string key = spec.name;
  personal_marks.insert_or_assign(std::move(key), std::move(spec));
}

}  // namespace qd
