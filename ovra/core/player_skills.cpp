// Player: the card and skill use histories by scope with their branches, and
// the skills a player holds (owned, derived from another skill, hidden).
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/status_skills.h"

namespace qd {

namespace {

// Counts a player's uses of cards, skills and skill branches in four scopes, and tracks which
// skills the player holds. The add functions raise the four scopes together, while the set
// functions write one scope or wipe whole records; useCountsMaybe_ lets hasUseCounts skip the
// search when a scope surely holds nothing. Questions about holding go through hasSkill, which
// reduces an effect to its main skill and weighs the owned, derived and hidden lists against the
// room's filter skills. addSkill asks it before changing the lists and loseSkill after, so that
// both can report what really changed.
size_t scopeIndex(HistoryScope scope) {
  const int n = static_cast<int>(scope);
  QD_CHECK(n >= 1 && n <= 4);
  return static_cast<size_t>(n - 1);
}

constexpr uint8_t kAllScopes = 0b1111;
// Bit i stands for record slot i, so the scope with value 3 has index 2 and bit 0b0100.
constexpr uint8_t scopeBit(size_t index) { return static_cast<uint8_t>(1u << index); }

// A negative num lowers the counts, and nothing stops them from going below zero.
void addToAll(HistoryRecord& record, int num) {
  for (int& count : record) count += num;
}

// Creates the record with four zeros when the name is new, so a caller can write through the
// result at once. Reads use countOf instead, which leaves the map as it is.
HistoryRecord& recordOf(HistoryMap& map, std::string_view name) {
  auto it = map.find(name);
  if (it == map.end()) it = map.emplace(std::string(name), HistoryRecord{}).first;
  return it->second;
}

// A name without a record counts as 0. The range check in scopeIndex is reached only when the name
// is found.
int countOf(const HistoryMap& map, std::string_view name, HistoryScope scope) {
  auto it = map.find(name);
  return it == map.end() ? 0 : it->second[scopeIndex(scope)];
}

// The setters call this when a count has to be written but no scope says which of the four slots
// to write.
[[noreturn]] void noScope(std::string_view what) {
  throw Error(fmt::format("setting a {} count needs a scope", what));
}

// The name the uses of a skill's main effect are counted under.
std::string mainEffectName(std::string_view skill) { return fmt::format("#{}_main_skill", skill); }

Skill* findSkill(std::string_view name) {
  const auto& skills = Qd().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : it->second;
}

// For callers that cannot go on without the skill; findSkill is the form that lets them handle an
// unknown name themselves.
Skill& requireSkill(std::string_view name) {
  Skill* skill = findSkill(name);
  if (!skill) throw Error(fmt::format("skill {} is not registered", name));
  return *skill;
}

// Whether the name is that of a registered skill which is its skeleton's
// main skill.
bool isMainSkillName(std::string_view name) {
  // An unregistered name or a skill without a skeleton gives a null skel, and so false.
  const Skill* skill = findSkill(name);
  const SkillSkeleton* skel = skill ? skill->getSkeleton() : nullptr;
  return skel && skel->name == name;
}

// The main skill of the effect's skeleton, or the effect itself when it has
// none (or the skeleton's main skill is not registered).
const Skill& mainSkillOf(const Skill& effect) {
  const SkillSkeleton* skel = effect.getSkeleton();
  if (!skel || skel->name == effect.name) return effect;
  // The skeleton names its main skill by text only, so the object has to be looked up in the
  // registry.
  const Skill* main = findSkill(skel->name);
  return main ? *main : effect;
}

bool isStatusSkill(const Skill& skill) { return dynamic_cast<const StatusSkill*>(&skill); }

bool contains(std::span<Skill* const> list, const Skill* skill) {
  return std::find(list.begin(), list.end(), skill) != list.end();
}

// Held because another skill of the player gave it.
bool heldAsDerivative(const Player& player, const Skill& skill) {
  for (const auto& [source, list] : player.derivative_skills())
    if (contains(list, &skill)) return true;
  return false;
}

// Keeps a list free of duplicates, so taking a skill out once removes it entirely.
void appendOnce(std::vector<Skill*>& list, Skill* skill) {
  if (!contains(list, skill)) list.push_back(skill);
}

// Takes out one entry only. The hidden list can hold a related skill several times, once for each
// skill that brought it.
void removeFirst(std::vector<Skill*>& list, const Skill* skill) {
  auto it = std::find(list.begin(), list.end(), skill);
  if (it != list.end()) list.erase(it);
}

// Asks only whether the skill is held: neither death nor an invalidity rule turns the answer to
// no. Filter skills are still consulted.
constexpr SkillQuery kHeldAtAll{.ignoreNullified = true, .ignoreAlive = true};

}  // namespace

// ---- card-use history ----

void Player::addCardUseHistory(std::string_view cardName, int num) {
  QD_CHECK_NE(num, 0);
  // An add touches the four scopes at once, so each bit must go up; a bit left down would make
  // hasUseCounts answer no despite the new count.
  useCountsMaybe_ = kAllScopes;
  addToAll(recordOf(cardUsedHistory_, cardName), num);
}

void Player::setCardUseHistory(std::string_view cardName, std::optional<int> num,
                               std::optional<HistoryScope> scope) {
  // Only a call with no name, number or scope wipes everything. A card name without a scope ends
  // in the error below.
  if (cardName.empty() && !num && !scope) {
    cardUsedHistory_.clear();
    return;
  }
  if (!scope) noScope("card use");
  const size_t i = scopeIndex(*scope);
  // A scope without a number means reset that scope to zero.
  const int n = num.value_or(0);
  // Writing a zero leaves the bit as it was, since other records may still count in this scope.
  // hasUseCounts lowers it once a search finds nothing.
  if (n != 0) useCountsMaybe_ |= scopeBit(i);
  if (cardName.empty()) {
    for (auto& [name, record] : cardUsedHistory_) record[i] = n;
  } else if (auto it = cardUsedHistory_.find(cardName); it != cardUsedHistory_.end()) {
    // A card that has no record yet is left without one, unlike in the skill setters, which create
    // it.
    it->second[i] = n;
  }
}

// A cleared bit proves that no card, skill or branch counts in this scope, while a set bit only
// means that one might. The costly search therefore runs only for a set bit, and stops at the
// first count that is not zero.
bool Player::hasUseCounts(HistoryScope scope) const {
  const size_t i = scopeIndex(scope);
  if (!(useCountsMaybe_ & scopeBit(i))) return false;
  const auto counted = [i](const HistoryMap& map) {
    return std::any_of(map.begin(), map.end(), [i](const auto& e) { return e.second[i] != 0; });
  };
  if (counted(cardUsedHistory_) || counted(skillUsedHistory_) ||
      std::any_of(skillBranchUsedHistory_.begin(), skillBranchUsedHistory_.end(),
                  [&](const auto& e) { return counted(e.second); }))
    return true;
  // The search found nothing, so the bit is lowered and later calls return at once until a write
  // raises it. For index 2, 0b1111 becomes 0b1011, and the other scopes keep their bits.
  useCountsMaybe_ &= static_cast<uint8_t>(~scopeBit(i));
  return false;
}

int Player::usedCardTimes(std::string_view cardName, HistoryScope scope) const {
  return countOf(cardUsedHistory_, cardName, scope);
}

// ---- skill-use history ----

void Player::addSkillUseHistory(std::string_view skill_name, int num) {
  QD_CHECK_NE(num, 0);
  useCountsMaybe_ = kAllScopes;
  addToAll(recordOf(skillUsedHistory_, skill_name), num);
}

// Counts the branch alone: the skill's own record in skillUsedHistory_ is not raised here.
void Player::addSkillBranchUseHistory(std::string_view skill_name, std::string_view branch,
                                      int num) {
  QD_CHECK_NE(num, 0);
  useCountsMaybe_ = kAllScopes;
  auto it = skillBranchUsedHistory_.find(skill_name);
  if (it == skillBranchUsedHistory_.end())
    it = skillBranchUsedHistory_.emplace(std::string(skill_name), HistoryMap{}).first;
  addToAll(recordOf(it->second, branch), num);
}

// Without number and scope it resets the skill's four counts and drops its branches, or does so
// for every skill when the name is empty. With a scope it writes that one slot and leaves the
// branches alone.
void Player::setSkillUseHistory(std::string_view skill_name, std::optional<int> num,
                                std::optional<HistoryScope> scope) {
  if (!num && !scope) {
    if (skill_name.empty()) {
      skillUsedHistory_.clear();
      setSkillBranchUseHistory();
    } else {
      recordOf(skillUsedHistory_, skill_name) = HistoryRecord{};
      setSkillBranchUseHistory(skill_name);
    }
    return;
  }
  if (!scope) noScope("skill use");
  const size_t i = scopeIndex(*scope);
  const int n = num.value_or(0);
  if (n != 0) useCountsMaybe_ |= scopeBit(i);
  if (skill_name.empty()) {
    for (auto& [name, record] : skillUsedHistory_) record[i] = n;
    return;
  }
  // A skill with a skeleton is counted under two names, which must stay in step: setting "foo" to
  // 2 also sets "#foo_main_skill" to 2. usedEffectTimes reads the second one.
  if (Qd().skill_skels.count(skill_name))
    recordOf(skillUsedHistory_, mainEffectName(skill_name))[i] = n;
  recordOf(skillUsedHistory_, skill_name)[i] = n;
}

// An empty skill name means every skill that has branch records, and an empty branch means every
// branch already recorded. A named branch is created when it is new, even while going through all
// skills.
void Player::setSkillBranchUseHistory(std::string_view skill_name, std::string_view branch,
                                      std::optional<int> num, std::optional<HistoryScope> scope) {
  // Creates the skill's branch map when it is absent, so the code below can clear or write it
  // without a check.
  auto branchesOf = [this](std::string_view skill) -> HistoryMap& {
    auto it = skillBranchUsedHistory_.find(skill);
    if (it == skillBranchUsedHistory_.end())
      it = skillBranchUsedHistory_.emplace(std::string(skill), HistoryMap{}).first;
    return it->second;
  };
  if (!num && !scope) {
    if (skill_name.empty()) {
      skillBranchUsedHistory_.clear();
    } else if (branch.empty()) {
      branchesOf(skill_name).clear();
    } else {
      recordOf(branchesOf(skill_name), branch) = HistoryRecord{};
    }
    return;
  }
  if (!scope) noScope("skill branch use");
  const size_t i = scopeIndex(*scope);
  const int n = num.value_or(0);
  if (n != 0) useCountsMaybe_ |= scopeBit(i);
  auto apply = [&](HistoryMap& branches) {
    if (branch.empty()) {
      for (auto& [name, record] : branches) record[i] = n;
    } else {
      recordOf(branches, branch)[i] = n;
    }
  };
  if (skill_name.empty()) {
    for (auto& [name, branches] : skillBranchUsedHistory_) apply(branches);
  } else {
    apply(branchesOf(skill_name));
  }
}

// Clearing a main skill also clears each effect of its skeleton, since effects keep records under
// their own names. Any other name clears only itself. Without a scope the branches go too; with
// one, only that slot becomes zero.
void Player::clearSkillHistory(std::string_view skill_name, std::optional<HistoryScope> scope) {
  auto clear = [&](std::string_view name) {
    if (scope)
      setSkillUseHistory(name, 0, scope);
    else
      setSkillUseHistory(name);
  };
  if (isMainSkillName(skill_name)) {
    // A copy: the skeleton is shared and the calls may be replaced.
    const std::vector<std::string> effects = findSkill(skill_name)->getSkeleton()->effect_names;
    for (const std::string& name : effects) clear(name);
  }
  clear(skill_name);
}

int Player::usedSkillTimes(std::string_view skill_name, HistoryScope scope,
                           std::optional<std::string_view> branch) const {
  // A branch count is given only for a skill that has a record of its own; branch uses alone read
  // as 0.
  auto it = skillUsedHistory_.find(skill_name);
  if (it == skillUsedHistory_.end()) return 0;
  if (!branch) return it->second[scopeIndex(scope)];
  auto branches = skillBranchUsedHistory_.find(skill_name);
  if (branches == skillBranchUsedHistory_.end()) return 0;
  return countOf(branches->second, *branch, scope);
}

int Player::usedEffectTimes(std::string_view skill_name, HistoryScope scope) const {
  auto it = skillUsedHistory_.find(skill_name);
  if (it == skillUsedHistory_.end()) return 0;
  // The record under the main skill's own name is not the count of its main effect, so the
  // "#..._main_skill" record is read. The skill's own record must still exist, or the answer is 0
  // already.
  if (isMainSkillName(skill_name))
    return countOf(skillUsedHistory_, mainEffectName(skill_name), scope);
  return it->second[scopeIndex(scope)];
}

// ---- holding skills ----

std::vector<Skill*>* Player::derivativesOf(const Skill& source) {
  // Compares by address, as registered skills are shared objects. The returned pointer leads into
  // derivativeSkills_, so callers must use it before adding or dropping entries there.
  for (auto& [skill, list] : derivativeSkills_)
    if (skill == &source) return &list;
  return nullptr;
}

const std::vector<Skill*>* Player::derivativesOf(const Skill& source) const {
  for (const auto& [skill, list] : derivativeSkills_)
    if (skill == &source) return &list;
  return nullptr;
}

// The base answer is that nothing is pre-shown; hasSkill asks this only about hidden skills.
bool Player::isPrelighted(const Skill&) const { return false; }

bool Player::hasSkill(std::string_view skill, SkillQuery query) const {
  const Skill* found = findSkill(skill);
  return found && hasSkill(*found, query);
}

// Settles the cheap questions first: death, then how the skill is held, then the invalidity rules,
// and last the filters. An effect is held exactly when its main skill is, though the kind test at
// the end looks at the skill that was asked about.
bool Player::hasSkill(const Skill& asked, SkillQuery query) const {
  if (dead() && !query.ignoreAlive) return false;
  const Skill& main = mainSkillOf(asked);
  const AbstractRoom* room = ownRoom();
  const size_t filters = room ? room->statusSkills(StatusSkillKind::Filter).size() : 0;
  // How the player holds it, found once. Most seats asked hold no such
  // skill, and with no filter to grant it the answer is no whatever the
  // invalidity rules say: they are queries, so they are not asked then.
  const bool fake = isFakeSkill(main);
  const bool prelit = fake && isPrelighted(main);
  // At most one of the three flags is true, and each lookup is skipped once an earlier one has
  // succeeded.
  const bool owned = !prelit && contains(playerSkills_, &main);
  const bool derived = !prelit && !owned && heldAsDerivative(*this, main);
  if (filters == 0 && !prelit && !owned && !derived) return false;
  // Comes before the filters, so a nullified skill is refused even if a filter would grant it.
  if (!query.ignoreNullified && !main.isEffectable(this)) return false;
  if (room) {
    // By position: a filter's hook may add skills to the room's lists.
    const size_t present = room->statusSkills(StatusSkillKind::Filter).size();
    // The bound is fixed before the loop, so filters added by a hook are not asked in this pass.
    for (size_t i = 0; i < present; ++i) {
      const StatusSkill* s = room->statusSkills(StatusSkillKind::Filter)[i];
      // A filter skill cannot grant itself.
      if (s == &main) continue;
      const std::vector<std::string> granted =
          static_cast<const FilterSkill*>(s)->skillFilter(this);
      if (std::find(granted.begin(), granted.end(), main.name) != granted.end()) return true;
    }
  }
  // Only the server's player keeps pre-shown skills. The kind test is a
  // dynamic_cast: asked only of a skill held, since every seat asks here
  // at every timing point.
  if (prelit) return !isStatusSkill(asked);
  // A hidden skill still counts as held while it is owned, except that a hidden status skill does
  // not take effect.
  if (owned) return !fake || !isStatusSkill(asked);
  return derived;
}

bool Player::hasShownSkill(std::string_view skill, SkillQuery query) const {
  const Skill* found = findSkill(skill);
  return found && hasShownSkill(*found, query);
}

bool Player::hasShownSkill(const Skill& skill, SkillQuery query) const {
  if (!hasSkill(skill, query)) return false;
  const AbstractRoom* room = ownRoom();
  // The server knows which skills are hidden. Elsewhere the test is whether this exact skill is in
  // one of the lists, so a skill that only a filter grants is not shown there.
  if (room && room->isServerRoom()) return !isFakeSkill(skill);
  if (contains(playerSkills_, &skill)) return true;
  for (const auto& [source, list] : derivativeSkills_)
    if (contains(list, &skill)) return true;
  return false;
}

std::vector<Skill*> Player::addSkill(std::string_view skill, std::string_view source_skill) {
  Skill& found = requireSkill(skill);
  return addSkill(found, source_skill.empty() ? nullptr : &requireSkill(source_skill));
}

// Returns the skills newly gained, related ones first and the skill itself last. The skill is
// recorded even when nothing is gained, because holding it by a second route matters when the
// first is lost.
std::vector<Skill*> Player::addSkill(Skill& skill, Skill* source_skill) {
  std::vector<Skill*> candidates;
  candidates.reserve(skill.related_skills.size() + 1);
  for (Skill* related : skill.related_skills)
    if (related) candidates.push_back(related);
  candidates.push_back(&skill);

  std::vector<Skill*> gained;
  AbstractRoom* room = ownRoom();
  for (Skill* candidate : candidates) {
    // This has to run before the lists below change: effects are judged by their main skill, so
    // once that is listed its related effects would look already held and would never reach the
    // room.
    if (hasSkill(*candidate, kHeldAtAll) || contains(gained, candidate)) continue;
    gained.push_back(candidate);
    if (!room) continue;
    // Two separate tests, so a skill that is both kinds would be registered as both.
    if (const auto* trigger = dynamic_cast<const TriggerSkill*>(candidate))
      room->addTriggerSkill(*trigger);
    if (auto* status = dynamic_cast<StatusSkill*>(candidate)) room->addStatusSkill(status);
  }

  if (source_skill) {
    std::vector<Skill*>* list = derivativesOf(*source_skill);
    if (!list) list = &derivativeSkills_.emplace_back(source_skill, std::vector<Skill*>{}).second;
    appendOnce(*list, &skill);
  } else {
    appendOnce(playerSkills_, &skill);
  }
  // The related skills are held as the skill's own derivatives.
  if (candidates.size() > 1) {
    std::vector<Skill*>* own = derivativesOf(skill);
    if (!own) own = &derivativeSkills_.emplace_back(&skill, std::vector<Skill*>{}).second;
    // Stops before the last candidate, which is the skill itself and must not become its own
    // derivative.
    for (size_t i = 0; i + 1 < candidates.size(); ++i) appendOnce(*own, candidates[i]);
  }
  return gained;
}

std::vector<Skill*> Player::loseSkill(std::string_view skill, std::string_view source_skill) {
  Skill& found = requireSkill(skill);
  return loseSkill(found, source_skill.empty() ? nullptr : &requireSkill(source_skill));
}

// Removes one route by which the skill is held and returns what is no longer held by any. If it is
// both owned and derived from another skill, losing the owned route leaves it held, and it is
// missing from the result. The room's skill lists are not touched.
std::vector<Skill*> Player::loseSkill(Skill& skill, Skill* source_skill) {
  auto dropList = [this](const Skill& source) {
    std::erase_if(derivativeSkills_, [&](const auto& entry) { return entry.first == &source; });
  };
  if (source_skill) {
    if (std::vector<Skill*>* list = derivativesOf(*source_skill)) {
      std::erase(*list, &skill);
      // An emptied source loses its entry, and list must not be used after this.
      if (list->empty()) dropList(*source_skill);
    }
  } else {
    std::erase(playerSkills_, &skill);
  }

  std::vector<Skill*> candidates;
  // Copied, because dropList destroys the original list before the candidates are tested.
  if (const std::vector<Skill*>* own = derivativesOf(skill)) candidates = *own;
  candidates.push_back(&skill);
  dropList(skill);

  std::vector<Skill*> lost;
  // Tested only after both lists have changed, so the answer reflects what remains.
  for (Skill* candidate : candidates)
    if (!hasSkill(*candidate, kHeldAtAll)) lost.push_back(candidate);
  return lost;
}

// ---- hidden skills ----

Skill* Player::addFakeSkill(std::string_view skill) {
  Skill* found = findSkill(skill);
  if (!found) throw Error("Skill not found");
  return addFakeSkill(*found);
}

// Returns null and changes nothing when the skill is already hidden. Related skills are added
// without that test: one shared by two hidden skills is listed twice, and stays hidden until both
// are taken back.
Skill* Player::addFakeSkill(Skill& skill) {
  if (contains(fakeSkills_, &skill)) return nullptr;
  fakeSkills_.push_back(&skill);
  for (Skill* related : skill.related_skills)
    if (related) fakeSkills_.push_back(related);
  return &skill;
}

Skill* Player::loseFakeSkill(std::string_view skill) { return loseFakeSkill(requireSkill(skill)); }

Skill* Player::loseFakeSkill(Skill& skill) {
  if (!contains(fakeSkills_, &skill)) return nullptr;
  removeFirst(fakeSkills_, &skill);
  // Takes back one entry for each related skill, matching the one that addFakeSkill added.
  for (Skill* related : skill.related_skills) removeFirst(fakeSkills_, related);
  return &skill;
}

bool Player::isFakeSkill(std::string_view skill) const { return isFakeSkill(requireSkill(skill)); }

bool Player::isFakeSkill(const Skill& skill) const { return contains(fakeSkills_, &skill); }

// ---- lists ----

std::vector<Skill*> Player::getAllSkills() const {
  std::vector<Skill*> out = playerSkills_;
  for (const auto& [source, list] : derivativeSkills_)
    for (Skill* s : list) appendOnce(out, s);
  return out;
}

// Lists owned skills under their skeleton's name, so several effects of one skeleton give one
// entry. Names that start with '#' or end with '&' and skills attached to equipment are left out;
// derived skills are not looked at.
std::vector<std::string> Player::getSkillNameList() const {
  std::vector<std::string> out;
  for (const Skill* s : playerSkills_) {
    if (s->name.starts_with('#') || s->name.ends_with('&')) continue;
    const SkillSkeleton* skel = s->getSkeleton();
    if (skel && skel->attached_equip) continue;
    const std::string& name = skel ? skel->name : s->name;
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

// An unregistered skill is refused and one without a skeleton is accepted. Otherwise each tag the
// skeleton carries must be met.
bool Player::canAttachSkill(std::string_view skill,
                            std::optional<std::string_view> relate_to_place) const {
  const Skill* found = findSkill(skill);
  if (!found) return false;
  const SkillSkeleton* skel = found->getSkeleton();
  if (!skel) return true;
  if (skel->hasTag(SkillTag::Lord)) {
    const AbstractRoom* room = ownRoom();
    // A lord skill needs the shown role of lord in a room playing "role_mode"; a role whose shown
    // state is unset counts as not shown.
    if (role() != "lord" || !role_shown().value_or(false) || !room ||
        !room->isGameMode("role_mode"))
      return false;
  }
  if (skel->hasTag(SkillTag::AttachedKingdom) &&
      std::find(skel->attached_kingdom.begin(), skel->attached_kingdom.end(), kingdom()) ==
          skel->attached_kingdom.end())
    return false;
  // The place tags are checked only when the caller gives a place: a main-place skill then needs
  // "m", a deputy-place skill "d".
  if (relate_to_place) {
    if (skel->hasTag(SkillTag::MainPlace) && *relate_to_place != "m") return false;
    if (skel->hasTag(SkillTag::DeputyPlace) && *relate_to_place != "d") return false;
  }
  return true;
}

}  // namespace qd
