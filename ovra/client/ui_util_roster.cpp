// The UI query module's general and package queries: general records and
// details, search, the filter page and its properties, package enabling,
// the count of usable generals and skins.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/client/client_base.h"
#include "ovra/client/ui_translator.h"
#include "ovra/client/ui_util.h"
#include "ovra/client/ui_util_args.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"
#include "ovra/core/skin_value.h"

namespace qd {

namespace {

// The general that stands in for a name that names none.
constexpr std::string_view kFallbackGeneral = "diaochan";

// The match is case-sensitive and an empty part is found in any text, so passes checks each filter
// field for emptiness before it gets here.
bool holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Compares whole entries, unlike holds: in a list of "4" and "10", "4" is found but "1" is not.
bool listed(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

using ui_args::Translator;

// Null covers two cases: no package under that name, and an entry that is not a Package, for which
// the pointer cast gives null. Callers need only the one check.
const Package* packageNamed(const Engine& engine, std::string_view name) {
  auto it = engine.packages.find(name);
  return it == engine.packages.end() ? nullptr : dynamic_cast<const Package*>(it->second);
}

// Walks package_names rather than the packages map, so the result keeps the order of that list,
// and the pack lists and searches built on it do too. Names that packageNamed can't resolve are
// skipped.
std::vector<const Package*> packagesOfType(const Engine& engine, PackageType type) {
  std::vector<const Package*> out;
  for (const std::string& name : engine.package_names) {
    const Package* p = packageNamed(engine, name);
    if (p && p->type == type) out.push_back(p);
  }
  return out;
}

// Can still return null when the fallback general is not registered either, which is why
// generalData and generalDetail check the result. Queries that must tell an unknown name apart,
// such as audioHasText, call getGeneral directly instead.
const General* generalOrFallback(const Engine& engine, std::string_view name) {
  if (const General* g = engine.getGeneral(name)) return g;
  return engine.getGeneral(kFallbackGeneral);
}

// Both arms are views: a conditional of a string and a literal would make a
// temporary string, and the view returned would outlive it.
std::string_view packageName(const General& g) {
  return g.package ? std::string_view(g.package->name) : std::string_view();
}
std::string_view extensionName(const General& g) {
  return g.package ? std::string_view(g.package->extensionName) : std::string_view();
}

// The same entry shape serves display skills and the related skills reached from them; only the
// flag differs.
Value skillEntry(const Engine& engine, const std::string& name, bool related) {
  return Value::map({{"name", name},
                     {"description", engine.getDescription(name)},
                     {"is_related_skill", related}});
}

// The detail's skill list: each display skill, then its related skills in
// two passes (the second over the related skills of the last name the first
// reached), leaving out the general's own skills and nothing else.
Value detailSkills(const Engine& engine, const General& g) {
  // Lord skills are included so that a related skill the general already has as one of its own is
  // left out below.
  const std::vector<std::string> own = g.getSkillNameList(/*include_lord=*/true);
  ValueList out;
  // Example: display skill A relates to B and C, and C relates to D. The first pass adds B and C
  // and ends on C, the second adds D. Skills related to B are not followed. Nothing removes
  // duplicates, so a skill reached from two display skills appears twice.
  for (const auto& [name, related] : g.all_skills) {
    out.push_back(skillEntry(engine, name, related));
    std::string current = name;
    for (int pass = 0; pass < 2; ++pass) {
      auto skel = engine.skill_skels.find(current);
      // A skill without a skeleton still has its own entry from above; only the passes over its
      // related skills are skipped.
      if (skel == engine.skill_skels.end() || !skel->second) continue;
      // A copy: the list as it stands when the pass starts.
      const std::vector<std::string> next = skel->second->related_skills;
      for (const std::string& r : next) {
        // Moves on before the own-skill check, so the second pass starts from the last related
        // name even when that name was left out of the list.
        current = r;
        if (!listed(own, r)) out.push_back(skillEntry(engine, r, true));
      }
    }
  }
  return Value(std::move(out));
}

// The general's own companions, one per true name, then the generals that
// name it among theirs, in registration order.
Value detailCompanions(const Engine& engine, const General& g) {
  // The two lists grow together: names holds what is returned, trueNames what has been seen.
  std::vector<std::string> names;
  std::vector<std::string_view> trueNames;
  // The first name with a given true name wins, and later ones are dropped. The view is taken from
  // the caller's string and not from the copy in names, because those copies move when the vector
  // grows.
  auto add = [&](const std::string& name) {
    std::string_view t = generalTrueName(name);
    if (std::find(trueNames.begin(), trueNames.end(), t) != trueNames.end()) return;
    trueNames.push_back(t);
    names.push_back(name);
  };
  // Own companions go first, so that their spelling is kept when a general found below shares the
  // true name.
  for (const std::string& c : g.companions) add(c);
  for (const General* other : engine.generalsInOrder()) {
    if (listed(other->companions, g.name)) add(other->name);
  }
  return ui_args::listOf(names);
}

// One general's texts that the filter compares, each built the first time a
// field asks for it and kept for the rest of that general's test.
class GeneralTexts {
 public:
  // Keeps references only, so the translator and the general must outlive the object. In passes it
  // is a local built over the parameters.
  GeneralTexts(const Translator& tr, const General& g) : tr_(tr), g_(g) {}

  const std::vector<std::string>& fullSkills() {
    // The optional tells "not asked yet" from "asked, and the general has no skills", so an empty
    // list is not fetched again.
    if (!fullSkills_) fullSkills_ = g_.getSkillNameList(true, true);
    return *fullSkills_;
  }
  // A skill's description without a player: the translation of ":" + name.
  bool skillDescHolds(std::string_view text) {
    for (const std::string& s : fullSkills()) {
      key_.assign(":").append(s);
      if (holds(tr_(key_), text)) return true;
    }
    return false;
  }
  // The credit under a key prefix, else the translation of "Official".
  std::string_view credit(std::string_view prefix) {
    // For example, prefix "designer:" and general "x" look up "designer:x". It uses find rather
    // than the call operator because a missing key must be noticed here to choose the fallback.
    key_.assign(prefix).append(g_.name);
    const std::string* t = tr_.find(key_);
    return t ? std::string_view(*t) : tr_("Official");
  }
  std::string_view title() {
    // Overwrites key_, as the other lookups do, so a result should be used before the next text is
    // asked for. In passes each one is compared at once.
    key_.assign("#").append(g_.name);
    return tr_(key_);
  }

 private:
  const Translator& tr_;
  const General& g_;
  std::optional<std::vector<std::string>> fullSkills_;
  // Reused for the keys built while testing.
  std::string key_;
};

// Whether a voice-line family holds the text: the bare key when translated,
// then the key numbered 1, 2 … 999 up to the first number without a line.
bool familyHolds(const Translator& tr, const std::string& base, std::string_view text) {
  // A missing bare key does not end the search; the numbered lines are still tried.
  if (const std::string* t = tr.find(base); t && holds(*t, text)) return true;
  std::string key = base;
  for (int n = 1; n <= 999; ++n) {
    // Cuts the previous number off before adding the next: after "k9" the key goes back to "k" and
    // becomes "k10", not "k910".
    key.resize(base.size());
    key += std::to_string(n);
    const std::string* t = tr.find(key);
    if (!t) return false;
    if (holds(*t, text)) return true;
  }
  return false;
}

// Tries the two lines keyed by a mark and the general's name, then two families per skill: the one
// specific to this general and the one shared under the skill's name. Returns at the first match,
// so the order affects only the work done, not the answer.
bool audioHolds(const Translator& tr, const General& g, std::string_view text) {
  for (std::string_view mark : {"~", "!"}) {
    const std::string key = std::string(mark) + g.name;
    if (const std::string* t = tr.find(key); t && holds(*t, text)) return true;
  }
  for (const std::string& skill : g.getSkillNameList(/*include_lord=*/true)) {
    if (familyHolds(tr, "$" + skill + "_" + g.name, text)) return true;
    if (familyHolds(tr, "$" + skill, text)) return true;
  }
  return false;
}

// Order matters: genderKey indexes this with the enum's number minus one.
constexpr std::string_view kGenderKeys[] = {"male", "female", "bigender", "agender"};

// Numbers 1 to 4 map to entries 0 to 3, so 2 gives "female". The range check keeps any other
// number from indexing outside the array and yields an empty key instead.
std::string_view genderKey(Gender gender) {
  const int i = static_cast<int>(gender);
  return i >= 1 && i <= 4 ? kGenderKeys[i - 1] : std::string_view{};
}

// Filled fields are combined with "and", while the values within one list field are alternatives.
// An empty field sets no condition, so a default filter accepts every general. The first failed
// field ends the test, which leaves the skill and voice-line lookups further down to generals that
// got past the earlier fields.
bool passes(const Engine& engine, const Translator& tr, const General& g,
            const ui_query::GeneralFilter& f) {
  GeneralTexts texts(tr, g);
  auto listHolds = [](const std::vector<std::string>& list, std::string_view text) {
    return listed(list, text);
  };
  if (!f.name.empty() && !holds(tr(g.name), f.name)) return false;
  if (!f.title.empty() && !holds(texts.title(), f.title)) return false;
  if (!f.headnote.empty() && !holds(tr(g.headnote), f.headnote)) return false;
  if (!f.endnote.empty() && !holds(tr(g.endnote), f.endnote)) return false;
  // The filter holds translated kingdom names. A general with a subkingdom passes when either of
  // its two kingdoms is listed.
  if (!f.kingdoms.empty() && !listHolds(f.kingdoms, tr(g.kingdom)) &&
      !(g.subkingdom && listHolds(f.kingdoms, tr(*g.subkingdom))))
    return false;
  // Compared as decimal text, because readList has already turned whole numbers in the filter into
  // text: 4 and "4" both match a maxHp of 4.
  if (!f.maxHps.empty() && !listHolds(f.maxHps, std::to_string(g.maxHp))) return false;
  if (!f.hps.empty() && !listHolds(f.hps, std::to_string(g.hp))) return false;
  if (!f.genders.empty() && !listHolds(f.genders, tr(genderKey(g.gender)))) return false;
  // A skill matches by its internal name or by its translation, and one matching skill is enough.
  if (!f.skillName.empty()) {
    const auto& skills = texts.fullSkills();
    if (std::none_of(skills.begin(), skills.end(), [&](const std::string& s) {
          return holds(s, f.skillName) || holds(tr(s), f.skillName);
        }))
      return false;
  }
  if (!f.skillDesc.empty() && !texts.skillDescHolds(f.skillDesc)) return false;
  if (!f.designer.empty() && !holds(texts.credit("designer:"), f.designer)) return false;
  if (!f.voiceActor.empty() && !holds(texts.credit("cv:"), f.voiceActor)) return false;
  if (!f.illustrator.empty() && !holds(texts.credit("illustrator:"), f.illustrator)) return false;
  if (!f.audioText.empty() && !audioHolds(tr, g, f.audioText)) return false;
  // States are compared as translated words, the same ones allProperties hands out, so both places
  // must use the same keys.
  if (!f.enabledStates.empty() &&
      !listHolds(f.enabledStates, tr(engine.canUseGeneral(g.name) ? "Enable" : "Disabled")))
    return false;
  if (!f.skinStates.empty() &&
      !listHolds(f.skinStates,
                 tr(engine.getSkinsByGeneral(g.name).empty() ? "Unavailable" : "Available")))
    return false;
  return true;
}

// A filter field: a text (a whole number reads as its decimal text).
bool readText(const Value& record, std::string_view key, std::string& out) {
  const Value& v = record.get(key);
  // An absent field succeeds and leaves out as it was, so the filter's empty default stays and
  // sets no condition. Only a value of the wrong kind fails.
  if (v.isNil()) return true;
  if (!v.isText()) return false;
  out = v.asText();
  return true;
}

bool readList(const Value& record, std::string_view key, std::vector<std::string>& out) {
  const Value& v = record.get(key);
  if (v.isNil()) return true;
  if (!v.isList()) return false;
  // Entries may mix texts and whole numbers. One entry of another kind fails the whole list, and
  // out then holds the entries read so far; readGeneralFilter discards the filter in that case.
  for (const Value& item : v.asList()) {
    if (item.isText()) {
      out.push_back(item.asText());
    } else if (item.isInt()) {
      out.push_back(std::to_string(item.asInt()));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace ui_query {

// An unknown name answers with the fallback general's data, and the map is empty only when that
// general is missing too. The prefix and subkingdom keys are left out when unset, so readers have
// to expect them to be absent.
Value generalData(std::string_view name) {
  const Engine& engine = rulesetEngine();
  const General* g = generalOrFallback(engine, name);
  if (!g) return Value::map();
  ValueMap out;
  out.set("package", packageName(*g));
  out.set("extension", extensionName(*g));
  if (g->prefix) out.set("prefix", *g->prefix);
  out.set("kingdom", g->kingdom);
  if (g->subkingdom) out.set("subkingdom", *g->subkingdom);
  out.set("hp", g->hp);
  out.set("maxHp", g->maxHp);
  out.set("mainMaxHpAdjustedValue", g->mainMaxHpAdjustedValue);
  out.set("deputyMaxHpAdjustedValue", g->deputyMaxHpAdjustedValue);
  out.set("shield", g->shield);
  out.set("hidden", g->hidden);
  out.set("total_hidden", g->total_hidden);
  return Value(std::move(out));
}

// Uses the same fallback as generalData, but the adjusted values go out under the shorter keys
// mainMaxHp and deputyMaxHp, and the gender as its enum number rather than as a text.
Value generalDetail(std::string_view name) {
  const Engine& engine = rulesetEngine();
  const General* g = generalOrFallback(engine, name);
  if (!g) return Value::map();
  ValueMap out;
  out.set("package", packageName(*g));
  out.set("extension", extensionName(*g));
  out.set("kingdom", g->kingdom);
  out.set("hp", g->hp);
  out.set("maxHp", g->maxHp);
  out.set("mainMaxHp", g->mainMaxHpAdjustedValue);
  out.set("deputyMaxHp", g->deputyMaxHpAdjustedValue);
  out.set("gender", static_cast<int>(g->gender));
  out.set("skill", detailSkills(engine, *g));
  out.set("companions", detailCompanions(engine, *g));
  out.set("headnote", g->headnote);
  out.set("endnote", g->endnote);
  return Value(std::move(out));
}

// An unknown skin and a record with an empty name give the same empty value, so the caller has one
// case to check.
Value skinByName(std::string_view general, std::string_view skin) {
  const SkinRecord* r = rulesetEngine().getSkinByName(general, skin);
  if (!r || r->name.empty()) return {};
  Value out = skinValue(*r);
  // Joined without a separator, so the path has to end in its own: "a/" and "b" give "a/b".
  out.asMap().set("url", r->path + r->name);
  return out;
}

std::vector<std::string> allGeneralPacks() {
  std::vector<std::string> out;
  for (const Package* p : packagesOfType(rulesetEngine(), PackageType::GeneralPack))
    out.push_back(p->name);
  return out;
}

std::vector<std::string> allCardPacks() {
  std::vector<std::string> out;
  for (const Package* p : packagesOfType(rulesetEngine(), PackageType::CardPack))
    out.push_back(p->name);
  return out;
}

// The empty word matches every general, so this is the whole package except the generals marked
// total_hidden.
std::vector<std::string> packageGenerals(std::string_view package) {
  return searchGenerals(package, "");
}

// An unknown package gives an empty list, the same answer as a package without cards.
std::vector<int> packageCards(std::string_view package) {
  std::vector<int> out;
  if (const Package* p = packageNamed(rulesetEngine(), package)) {
    for (const auto& card : p->cards) out.push_back(card->id);
  }
  return out;
}

std::vector<std::string> searchGenerals(std::string_view package, std::string_view word) {
  const Engine& engine = rulesetEngine();
  std::vector<std::string> out;
  const Package* p = packageNamed(engine, package);
  if (!p) return out;
  const Translator tr(engine);
  for (const General* g : p->generals) {
    // Only total_hidden removes a general here; one that is merely hidden is still found.
    if (g->total_hidden) continue;
    if (word.empty() || holds(g->name, word) || holds(tr(g->name), word)) out.push_back(g->name);
  }
  return out;
}

// Searches general packs only, and the results stay grouped by pack in the order of
// allGeneralPacks.
std::vector<std::string> searchAllGenerals(std::string_view word) {
  std::vector<std::string> out;
  for (const std::string& package : allGeneralPacks()) {
    std::vector<std::string> found = searchGenerals(package, word);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

// Collects the values that occur among generals not marked total_hidden. Kingdoms go out as keys,
// while enabledStates go out translated; the filter compares translated text for both.
Value allProperties() {
  const Engine& engine = rulesetEngine();
  // These four come first even when no general belongs to them; other kingdoms follow in the order
  // they are first met.
  std::vector<std::string> kingdoms = {"wei", "shu", "wu", "qun"};
  std::vector<int> maxHps;
  std::vector<int> hps;
  for (const General* g : engine.generalsInOrder()) {
    if (g->total_hidden) continue;
    if (!listed(kingdoms, g->kingdom)) kingdoms.push_back(g->kingdom);
    if (std::find(maxHps.begin(), maxHps.end(), g->maxHp) == maxHps.end())
      maxHps.push_back(g->maxHp);
    if (std::find(hps.begin(), hps.end(), g->hp) == hps.end()) hps.push_back(g->hp);
  }
  // Sorted while still numbers, so 10 comes after 4; as texts it would come before.
  std::sort(maxHps.begin(), maxHps.end());
  std::sort(hps.begin(), hps.end());
  return Value::map(
      {{"kingdoms", ui_args::listOf(kingdoms)},
       {"maxHps", ui_args::listOf(maxHps)},
       {"hps", ui_args::listOf(hps)},
       {"enabledStates", Value::list({engine.translate("Enable"), engine.translate("Disabled")})}});
}

// Either the whole record is readable or there is no filter: the chain stops at the first field of
// the wrong kind. Missing keys are accepted, so an empty map gives a filter without conditions.
std::optional<GeneralFilter> readGeneralFilter(const Value& record) {
  if (!record.isMap()) return std::nullopt;
  GeneralFilter f;
  const bool ok =
      readText(record, "name", f.name) && readText(record, "title", f.title) &&
      readText(record, "headnote", f.headnote) && readText(record, "endnote", f.endnote) &&
      readList(record, "kingdoms", f.kingdoms) && readList(record, "maxHps", f.maxHps) &&
      readList(record, "hps", f.hps) && readList(record, "genders", f.genders) &&
      readText(record, "skillName", f.skillName) && readText(record, "skillDesc", f.skillDesc) &&
      readText(record, "designer", f.designer) && readText(record, "voiceActor", f.voiceActor) &&
      readText(record, "illustrator", f.illustrator) &&
      readText(record, "audioText", f.audioText) &&
      readList(record, "enabledStates", f.enabledStates) &&
      readList(record, "skinStates", f.skinStates);
  if (!ok) return std::nullopt;
  return f;
}

std::vector<std::string> filterAllGenerals(const GeneralFilter& filter) {
  const Engine& engine = rulesetEngine();
  // One translator serves the whole run and is passed by reference into each test.
  const Translator tr(engine);
  std::vector<std::string> out;
  for (const Package* p : packagesOfType(engine, PackageType::GeneralPack)) {
    for (const General* g : p->generals) {
      if (!g->total_hidden && passes(engine, tr, *g, filter)) out.push_back(g->name);
    }
  }
  return out;
}

bool audioHasText(std::string_view general, std::string_view text) {
  const Engine& engine = rulesetEngine();
  const General* g = engine.getGeneral(general);
  // The null check must come first, as the general is dereferenced for the call. The temporary
  // translator lives until the full expression ends, which covers the search.
  return g && audioHolds(Translator(engine), *g, text);
}

// Edits the client's own list through the reference, so the change stays after the call. Repeating
// a call changes nothing: enabling a pack that is not listed and disabling one that is listed are
// both left alone, which keeps duplicates out. Without a client there is nothing to update.
void updatePackageEnable(std::string_view package, bool enabled) {
  ClientBase* client = currentClient();
  if (!client) return;
  std::vector<std::string>& disabled = client->disabledPacks();
  auto it = std::find(disabled.begin(), disabled.end(), package);
  if (enabled) {
    if (it != disabled.end()) disabled.erase(it);
  } else if (it == disabled.end()) {
    disabled.emplace_back(package);
  }
}

// Counts distinct true names, so several versions of one general count once. Generals of the test
// package are left out, while a general without a package is counted.
int availableGeneralsNum() {
  std::vector<std::string_view> trueNames;
  for (const General* g : rulesetEngine().getAllGenerals()) {
    if (g->package && g->package->name == kTestPackage) continue;
    if (std::find(trueNames.begin(), trueNames.end(), g->trueName) == trueNames.end())
      trueNames.push_back(g->trueName);
  }
  return static_cast<int>(trueNames.size());
}

}  // namespace ui_query

void addRosterQueries(UiModule& m) {
  using ui_args::addTextMethod;
  using ui_args::Args;
  using ui_args::listOf;
  using ui_args::refuse;
  namespace q = ui_query;

  // The list queries below share this one empty list.
  const Value noList = Value::list();
  addTextMethod(m, "getGeneralData", Value::map(), q::generalData);
  addTextMethod(m, "getGeneralDetail", Value::map(), q::generalDetail);
  addTextMethod(m, "getSameGenerals", noList,
                [](const std::string& name) { return rulesetEngine().getSameGenerals(name); });
  // The hegemony pairing: both need a registered main general.
  m.addMethod("canMatchInHegemony", [](const UiModule&, Args a) {
    // The text pointers are null when an argument can't be read as text, so they are checked
    // before being dereferenced. The value given to refuse has the shape of a normal answer, here
    // a boolean.
    const std::string* general = ui_args::text(a, 0);
    const std::string* deputy = ui_args::text(a, 1);
    auto kingdoms = ui_args::textList(a, 2);
    if (!general || !deputy || !kingdoms) return refuse("canMatchInHegemony", false);
    const Engine& engine = rulesetEngine();
    // An unregistered name is an ordinary "no", not a refused call.
    if (!engine.getGeneral(*general) || !engine.getGeneral(*deputy)) return Value(false);
    return Value(engine.canMatchInHegemony(*general, *deputy, *kingdoms));
  });
  m.addMethod("getKingdomInHegemony", [](const UiModule&, Args a) {
    const std::string* general = ui_args::text(a, 0);
    const std::string* deputy = ui_args::text(a, 1);
    auto kingdoms = ui_args::textList(a, 2);
    if (!general || !deputy || !kingdoms) return refuse("getKingdomInHegemony", Value::list());
    const Engine& engine = rulesetEngine();
    // Only the main general is checked here; the deputy's name is passed on to the engine as it
    // came.
    if (!engine.getGeneral(*general)) return Value::list();
    return listOf(engine.getKingdomInHegemony(*general, std::string_view(*deputy),
                                              std::span<const std::string>(*kingdoms)));
  });
  addTextMethod(m, "getEnableKingdoms", noList, [](const std::string& name) {
    const Engine& engine = rulesetEngine();
    // The empty vector is spelled out because both returns of the lambda must have the same type.
    if (!engine.getGeneral(name)) return std::vector<std::string>{};
    return engine.getKingdomsNeedToChoose(name);
  });
  m.addMethod("isCompanionWith", [](const UiModule&, Args a) {
    const std::string* first = ui_args::text(a, 0);
    const std::string* second = ui_args::text(a, 1);
    if (!first || !second) return refuse("isCompanionWith", false);
    const Engine& engine = rulesetEngine();
    const General* g1 = engine.getGeneral(*first);
    const General* g2 = engine.getGeneral(*second);
    // The first general is asked about the second, so argument order can matter. The null checks
    // guard both dereferences.
    return Value(g1 && g2 && g1->isCompanionWith(*g2));
  });
  addTextMethod(m, "getSkinNamesByGeneral", noList, [](const std::string& name) {
    return rulesetEngine().getSkinNamesByGeneral(name);
  });
  m.addMethod("getSkinByName", [](const UiModule&, Args a) {
    const std::string* general = ui_args::text(a, 0);
    const std::string* skin = ui_args::text(a, 1);
    if (!general || !skin) return refuse("getSkinByName", Value{});
    return q::skinByName(*general, *skin);
  });
  m.addMethod("getAllGeneralPack",
              [](const UiModule&, Args) { return listOf(q::allGeneralPacks()); });
  m.addMethod("getAllCardPack", [](const UiModule&, Args) { return listOf(q::allCardPacks()); });
  addTextMethod(m, "getGenerals", noList, q::packageGenerals);
  addTextMethod(m, "getCards", noList, q::packageCards);
  m.addMethod("searchGenerals", [](const UiModule&, Args a) {
    const std::string* package = ui_args::text(a, 0);
    const std::string* word = ui_args::text(a, 1);
    if (!package || !word) return refuse("searchGenerals", Value::list());
    return listOf(q::searchGenerals(*package, *word));
  });
  addTextMethod(m, "searchAllGenerals", noList, q::searchAllGenerals);
  m.addMethod("getAllProperties", [](const UiModule&, Args) { return q::allProperties(); });
  m.addMethod("filterAllGenerals", [](const UiModule&, Args a) {
    // A call without arguments gets an empty value, which readGeneralFilter turns down like any
    // other record that is not a map.
    std::optional<q::GeneralFilter> filter = q::readGeneralFilter(a.empty() ? Value{} : a[0]);
    if (!filter) return refuse("filterAllGenerals", Value::list());
    return listOf(q::filterAllGenerals(*filter));
  });
  m.addMethod("updatePackageEnable", [](const UiModule&, Args a) {
    const std::string* package = ui_args::text(a, 0);
    if (!package) return refuse("updatePackageEnable", Value{});
    q::updatePackageEnable(*package, ui_args::flag(a, 1));
    return Value{};
  });
  m.addMethod("getAvailableGeneralsNum",
              [](const UiModule&, Args) { return Value(q::availableGeneralsNum()); });
}

}  // namespace qd
