// EffectSkeleton: declaring effects in priority order, building the skill
// objects of a package at installation, the skill's use limits, its texts
// and what gaining and losing it does.
#include "ovra/core/skill_skeleton.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/config.h"
#include "framework/core/error.h"
#include "framework/core/move_reason.h"
#include "framework/host/host_services.h"
#include "framework/host/self_test.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/card_types.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_creators.h"

namespace qd {
namespace {

// Rank of every effect keyed by a timing point; the named kinds take theirs from the engine's
// skill_keys instead.
constexpr int kTimingPriority = 3;
// Two effects of this rank cannot share a skeleton, and once one of them is first in the list
// nothing is placed before it.
constexpr int kMainOnlyPriority = 5;

constexpr HistoryScope kScopes[] = {HistoryScope::Phase, HistoryScope::Turn, HistoryScope::Round,
                                    HistoryScope::Game};

// Maps the enumerator values 1 to 4 onto array slots 0 to 3. The check stops a value outside that
// range before it can index past the limits array.
size_t slotOf(HistoryScope scope) {
  const int i = static_cast<int>(scope);
  QD_CHECK(i >= 1 && i <= 4);
  return static_cast<size_t>(i - 1);
}

// "viewas" shares the suffix "active"; the other kinds use their own key as the suffix.
std::string kindSuffix(const EffectKey& key) {
  if (std::holds_alternative<const TriggerEventClass*>(key)) return "trig";
  const std::string& kind = std::get<std::string>(key);
  return kind == "viewas" ? "active" : kind;
}

}  // namespace

// For a skeleton "foo", a timing-point effect at position 2 is named "#foo_2_trig". The leading
// '#' is also what createSkill and createAuxSkills test for to make a skill invisible.
std::string effectName(const SkillSkeleton& skeleton, int position, const EffectKey& key) {
  return fmt::format("#{}_{}_{}", skeleton.name, position, kindSuffix(key));
}

EffectSkeleton::EffectSkeleton(std::string n) : SkillSkeleton(std::move(n)) {}
EffectSkeleton::~EffectSkeleton() = default;

// Same rules as the template for Skill objects: the first four keys are written even when the spec
// lacks them, the last two only when present. createSkill later passes most of these values on to
// a skill without effects.
void readCommonSpecToSkill(EffectSkeleton& skeleton, const SkillSpec& spec) {
  skeleton.mute = spec.mute.value_or(false);
  skeleton.no_indicate = spec.no_indicate.value_or(false);
  skeleton.anim_type = spec.anim_type.value_or(std::string());
  skeleton.audio_index = spec.audio_index;
  if (spec.relate_to_place) skeleton.relate_to_place = spec.relate_to_place;
  if (spec.dynamic_desc) skeleton.dynamicDesc = spec.dynamic_desc;
}

std::unique_ptr<EffectSkeleton> CreateSkill(SkillSpec spec) {
  if (spec.name.empty()) throw Error("CreateSkill: a skill spec needs a name");
  auto skel = std::make_unique<EffectSkeleton>(spec.name);
  skel->setTags(spec.tags);
  skel->attached_equip = spec.attached_equip;
  skel->attached_kingdom = spec.attached_kingdom;
  skel->attached_skill_name = spec.attached_skill_name;
  skel->dynamicName = spec.dynamic_name;
  // One pile may be given as a bare string; an empty string means no pile, so onLose never asks
  // the player for a pile without a name.
  if (const std::string* one = std::get_if<std::string>(&spec.derived_piles)) {
    if (!one->empty()) skel->derived_piles = {*one};
  } else {
    skel->derived_piles = std::get<std::vector<std::string>>(spec.derived_piles);
  }
  skel->maxUseTime(HistoryScope::Phase) = spec.max_phase_use_time;
  skel->maxUseTime(HistoryScope::Turn) = spec.max_turn_use_time;
  skel->maxUseTime(HistoryScope::Round) = spec.max_round_use_time;
  skel->maxUseTime(HistoryScope::Game) = spec.max_game_use_time;
  skel->max_branches_use_time = spec.max_branches_use_time;
  skel->mode_skill = spec.mode_skill;
  skel->related_skills = spec.related_skills;
  skel->add_skills = spec.add_skills;
  // A nil extra becomes an empty map, so later code finds a map here rather than nil.
  skel->extra = spec.extra.isNil() ? Value::map() : spec.extra;
  readCommonSpecToSkill(*skel, spec);
  // A Limited or Wake skill without a declared game limit gets one use per game. This has to
  // follow the copying of the limits above, because a limit given in the spec takes precedence.
  if (!skel->maxUseTime(HistoryScope::Game) &&
      (skel->hasTag(SkillTag::Limited) || skel->hasTag(SkillTag::Wake)))
    skel->maxUseTime(HistoryScope::Game) = SkeletonLimit(1);
  return skel;
}

// ---- declaring ----

int EffectSkeleton::priorityOf(const EffectKey& key) const {
  if (std::holds_alternative<const TriggerEventClass*>(key)) return kTimingPriority;
  const std::string& kind = std::get<std::string>(key);
  // The kind is looked up at the moment of declaring, so it must already be registered in the
  // engine when two effects are compared.
  const Engine& engine = rulesetEngine();
  auto it = engine.skill_keys.find(kind);
  if (it == engine.skill_keys.end())
    throw Error(fmt::format("skill {}: no effect kind {} is registered", name, kind));
  return it->second.priority;
}

// The key holds the address of the timing point, not a copy, so the point must outlive the
// skeleton's entries.
EffectSkeleton* EffectSkeleton::addEffect(const TriggerEventClass& point, TriggerSpec spec,
                                          SkillEffectAttribute attribute) {
  return addEntry(EffectEntry{
      .key = &point, .attribute = attribute, .spec = SkillEffectSpec{.spec = std::move(spec)}});
}

// Keeps the entry that is to become the main skill at the front. An added effect goes first only
// if it outranks the current front; otherwise it is appended, so equal ranks keep their declared
// order. The list is not fully sorted: ranks added as 3, 5, 4 end up as 5, 3, 4.
EffectSkeleton* EffectSkeleton::addEntry(EffectEntry entry) {
  // The first entry is stored without a rank lookup, so an unregistered kind shows up only when a
  // second effect is added or when createSkill runs.
  if (effect_spec_list.empty()) {
    effect_spec_list.push_back(std::move(entry));
    return this;
  }
  const int main = priorityOf(effect_spec_list.front().key);
  const int added = priorityOf(entry.key);
  // The rejected entry leaves the list unchanged and the caller gets null instead of the skeleton,
  // which matters to chained calls.
  if (main == kMainOnlyPriority && added == kMainOnlyPriority) {
    hostServices().qCritical(
        "You can only add 1 'active'/'viewas' effect in one skill [Skill: " + name + "]");
    return nullptr;
  }
  if (main != kMainOnlyPriority && added > main) {
    effect_spec_list.insert(effect_spec_list.begin(), std::move(entry));
  } else {
    effect_spec_list.push_back(std::move(entry));
  }
  return this;
}

// Auxiliary skills live in their own list: they take no part in the ranking and never become the
// main skill.
EffectSkeleton* EffectSkeleton::addAuxActiveSkill(std::string auxName, ActiveSpec spec,
                                                  SkillEffectAttribute attribute) {
  aux_spec_list.push_back(
      AuxEntry{.name = std::move(auxName), .attribute = attribute, .spec = std::move(spec)});
  return this;
}

EffectSkeleton* EffectSkeleton::addAI(std::any strategy) {
  if (strategy.has_value())
    ai_strategies.push_back(AiRegistration{.skill_name = name, .strategy = std::move(strategy)});
  return this;
}

// Empty tests are dropped here, so they take no index. The order of the calls matters because the
// index becomes part of the registered test name.
EffectSkeleton* EffectSkeleton::addTest(SkillSelfTest test) {
  if (test) tests.push_back(std::move(test));
  return this;
}

// There is one slot for this hook: a second call replaces the first hook, and an empty function
// removes it. The same holds for addLoseEffect.
void EffectSkeleton::addAcquireEffect(
    std::function<void(const EffectSkeleton&, RoomActions&, Player&, bool, const Value&)> fn) {
  onAcquire_ = std::move(fn);
}

void EffectSkeleton::addLoseEffect(
    std::function<void(const EffectSkeleton&, RoomActions&, Player&, bool)> fn) {
  onLose_ = std::move(fn);
}

// ---- self-tests ----

namespace {
// Being local to the function, the static is built on first use, so another file's static
// initialization may install a runner without depending on initialization order.
SkillSelfTestRunner& selfTestRunner() {
  static SkillSelfTestRunner runner;
  return runner;
}
SelfTestReplies& selfTestReplies() {
  static SelfTestReplies prepare;
  return prepare;
}
}  // namespace

void installSkillSelfTestRunner(SkillSelfTestRunner runner) {
  selfTestRunner() = std::move(runner);
}

void installSelfTestReplies(SelfTestReplies prepare) { selfTestReplies() = std::move(prepare); }

// Fails loudly when no preparer is installed, since otherwise a test would go on without its
// scripted replies.
void prepareSelfTestReplies(Player& seat, std::vector<Value> replies) {
  const SelfTestReplies& prepare = selfTestReplies();
  if (!prepare) throw Error("no self-test room to prepare replies in");
  prepare(seat, std::move(replies));
}

// The body finds the skeleton by name in the engine that runs it: the
// registry outlives an engine, and a later start-up in the process keeps
// the first registration of each name.
void registerSelfTests(const EffectSkeleton& skeleton) {
  // The first test carries the plain skill name and later ones a number counted from 1: "foo",
  // "foo #2", "foo #3".
  for (size_t i = 0; i < skeleton.tests.size(); ++i) {
    std::string testName = skeleton.name;
    if (i > 0) testName += fmt::format(" #{}", i + 1);
    selfTests().add(SelfTest{
        .name = std::move(testName), .body = [skill = skeleton.name, i] {
          const auto& skels = Qd().skill_skels;
          auto it = skels.find(skill);
          const auto* skel =
              it == skels.end() ? nullptr : dynamic_cast<const EffectSkeleton*>(it->second);
          // Covers three cases: the engine has no such skeleton, it is of another class, or it has
          // fewer tests than the one registered.
          if (!skel || i >= skel->tests.size())
            throw Error(fmt::format("skill {} has no self-test {}", skill, i + 1));
          // The runner is fetched when the test runs, so tests may be registered before a runner
          // is installed.
          const SkillSelfTestRunner& run = selfTestRunner();
          if (!run) throw Error("no room to run skill self-tests in");
          run(*skel, skel->tests[i]);
        }});
  }
}

// ---- installing ----

Skill* EffectSkeleton::keep(std::unique_ptr<Skill> skill) { return own(std::move(skill)); }

// Builds one object per entry in list order; the first one built becomes the main skill and the
// rest are tied to it. Each call appends to effects and effect_names, so a second call would
// record a second set.
Skill* EffectSkeleton::createSkill() {
  Skill* main = nullptr;
  int position = 0;
  for (const EffectEntry& entry : effect_spec_list) {
    // Positions start at 1 and count skipped entries too, so an effect's number depends only on
    // its place in the list.
    ++position;
    Skill* made = nullptr;
    if (const auto* point = std::get_if<const TriggerEventClass*>(&entry.key)) {
      made = createTriggerSkill(*this, position, **point, entry.attribute, entry.spec);
    } else {
      const std::string& kind = std::get<std::string>(entry.key);
      const Engine& engine = rulesetEngine();
      auto it = engine.skill_keys.find(kind);
      if (it == engine.skill_keys.end())
        throw Error(fmt::format("skill {}: no effect kind {} is registered", name, kind));
      // A kind may be registered without a creator; its entry is skipped and the next one can
      // become the main skill.
      if (!it->second.create) continue;
      made = it->second.create(*this, position, kind, entry.attribute, entry.spec);
    }
    if (!made) continue;
    made->skeleton = this;
    // The main skill takes the skeleton's own name in place of the one its creator gave it, so
    // lookups and use counts by skill name refer to it.
    if (!main) {
      main = made;
      made->name = name;
      // A temporary Skill is built so that its constructor derives trueName, which keeps that rule
      // in one place.
      made->trueName = Skill(name).trueName;
      made->visible = !name.starts_with('#');
      // This recorded name differs from the object's own: for "foo" the list holds
      // "#foo_main_skill" while the skill is called "foo".
      effect_names.push_back("#" + name + "_main_skill");
    } else {
      // A delayed effect keeps the main_skill it came with, yet is still listed among the main
      // skill's related skills.
      if (!made->is_delay_effect) made->main_skill = main;
      main->addRelatedSkill(made);
      effect_names.push_back(made->name);
    }
    effects.push_back(made);
  }
  if (main) return main;

  // Reached when there are no entries or none produced an object. The skill then exists by name
  // only and carries the skeleton's common values, which no effect spec supplies here.
  Skill* plain = keep(std::make_unique<Skill>(name));
  plain->mute = mute;
  plain->no_indicate = no_indicate;
  plain->anim_type = anim_type;
  plain->audio_index = audio_index;
  if (relate_to_place) plain->relate_to_place = relate_to_place;
  return plain;
}

std::vector<Skill*> EffectSkeleton::createAuxSkills() {
  std::vector<Skill*> out;
  int position = 0;
  for (const AuxEntry& entry : aux_spec_list) {
    // Counted separately from the main effects, so the first auxiliary skill is also at position
    // 1.
    ++position;
    Skill* made = createActiveSkill(*this, position, "active", entry.attribute,
                                    SkillEffectSpec{.spec = entry.spec});
    if (!made) continue;
    QdForWrite().translateLike(entry.name, name);
    // The declared name replaces the creator's. Unlike the effects in createSkill, these objects
    // are not linked to the main skill or added to effects; the caller receives them in the
    // returned list.
    made->name = entry.name;
    made->trueName = Skill(entry.name).trueName;
    made->visible = !entry.name.starts_with('#');
    made->skeleton = this;
    out.push_back(made);
  }
  return out;
}

// ---- gaining and losing ----

void EffectSkeleton::onAcquire(RoomActions& room, Player& player, bool is_start,
                               const Value& src) const {
  const AddLoseSkillsOptions quiet{.source_skill = nullptr, .sendlog = false, .no_trigger = true};
  // The attached skill goes to the other living players and not to the one who gained this skill.
  // onLose relies on this when it counts the remaining holders.
  if (attached_skill_name) {
    const std::string names[] = {*attached_skill_name};
    for (Player* other : room.queries().getOtherPlayers(player)) {
      if (other && other->isAlive()) room.board().handleAddLoseSkills(*other, names, quiet);
    }
  }
  for (const std::string& skill : add_skills) {
    // The check keeps a room skill from being added again when a second player gains this skill.
    if (!room.queries().hasRoomSkill(skill)) room.board().addRoomSkill(skill);
  }
  // Runs last, so the hook finds the attached skills and room skills already requested.
  if (onAcquire_) onAcquire_(*this, room, player, is_start, src);
}

void EffectSkeleton::onLose(RoomActions& room, Player& player, bool is_death) const {
  const AddLoseSkillsOptions quiet{.source_skill = nullptr, .sendlog = false, .no_trigger = true};
  if (attached_skill_name) {
    // Whether or not the skill takes effect for them, the holders keep the
    // attached skill alive for the others.
    std::vector<Player*> owners;
    // A player who still has the skill at this point counts as an owner, even if it is nullified
    // for them.
    for (Player* p : room.queries().getAlivePlayers()) {
      if (p && p->hasSkill(name, {.ignoreNullified = true})) owners.push_back(p);
    }
    const std::string lose[] = {"-" + *attached_skill_name};
    // Each owner supplies everyone else. With no owner left, all living players lose the attached
    // skill. With one left, only that owner loses it, since no other owner supplies them. With two
    // or more, everyone still has a supplier and nothing changes.
    if (owners.empty()) {
      for (Player* p : room.queries().getAlivePlayers())
        if (p) room.board().handleAddLoseSkills(*p, lose, quiet);
    } else if (owners.size() == 1) {
      room.board().handleAddLoseSkills(*owners.front(), lose, quiet);
    }
  }
  if (!derived_piles.empty()) {
    std::vector<int> ids;
    for (const std::string& pile : derived_piles) {
      // Cards from all the piles go into one move. The search keeps an id from being listed twice,
      // for example when the same pile is declared twice.
      for (int id : player.getPile(pile))
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    // With no cards in the piles, no empty move is sent.
    if (!ids.empty()) {
      std::vector<CardsMoveInfo> moves(1);
      moves[0] = {.ids = std::move(ids),
                  .from = &player,
                  .toArea = CardArea::DiscardPile,
                  .moveReason = ReasonPutIntoDiscardPile,
                  .skillName = name};
      room.moves().moveCards(std::move(moves));
    }
  }
  if (onLose_) onLose_(*this, room, player, is_death);
}

// ---- texts ----

std::optional<std::string> EffectSkeleton::getDynamicName(const Player* player,
                                                          std::string_view lang) const {
  if (!dynamicName) return std::nullopt;
  return dynamicName(*this, player, lang);
}

std::optional<std::string> EffectSkeleton::getDynamicDescription(const Player* player,
                                                                 std::string_view lang) const {
  // A declared description hook decides alone: if it returns nothing, the switch texts below are
  // not tried.
  if (dynamicDesc) return dynamicDesc(*this, player, lang);
  if (!player || !(hasTag(SkillTag::Switch) || hasTag(SkillTag::Rhyme))) return std::nullopt;
  // State 0 selects "_yang" and any other state "_yin", so a skill "foo" in state 0 looks up
  // ":foo_yang".
  const std::string key = ":" + name + (player->getSwitchSkillState(name) == 0 ? "_yang" : "_yin");
  std::string text = Qd().translate(key, lang);
  // A result equal to the key means there is no such text, and the caller gets nothing rather than
  // a raw key.
  if (text == key) return std::nullopt;
  return text;
}

// ---- use limits ----

std::optional<SkeletonLimit>& EffectSkeleton::maxUseTime(HistoryScope scope) {
  // Returns a reference to the slot itself, so CreateSkill can assign limits through it.
  return maxUseTime_[slotOf(scope)];
}

const std::optional<SkeletonLimit>& EffectSkeleton::maxUseTime(HistoryScope scope) const {
  return maxUseTime_[slotOf(scope)];
}

std::optional<int> EffectSkeleton::getMaxUseTime(const Player& player, HistoryScope scope) const {
  const std::optional<SkeletonLimit>& limit = maxUseTime(scope);
  if (!limit) return std::nullopt;
  if (const int* n = std::get_if<int>(&*limit)) return *n;
  // A computed limit is evaluated anew on every call, so it can differ between players and change
  // during a game.
  return std::get<1>(*limit)(*this, player);
}

namespace {

// The branch table for the player: the declared one, or one computed into
// `computed`; null without. A declared table is not copied: the limit
// checks run in front of every use hook.
const BranchLimitTable* branchTable(const EffectSkeleton& skel, const Player& player,
                                    std::optional<BranchLimitTable>& computed) {
  if (!skel.max_branches_use_time) return nullptr;
  // Points into the skeleton, so it stays valid only while the declared table is not replaced.
  if (const auto* table = std::get_if<BranchLimitTable>(&*skel.max_branches_use_time)) return table;
  computed = std::get<1>(*skel.max_branches_use_time)(skel, player);
  // Points into the caller's variable, which must therefore live as long as the returned pointer
  // is used.
  return computed ? &*computed : nullptr;
}

// No value means no limit, either because the branch is unknown or because it has no entry for
// this scope.
std::optional<int> limitIn(const BranchLimitTable& table, std::string_view branch,
                           HistoryScope scope) {
  auto it = table.find(branch);
  if (it == table.end()) return std::nullopt;
  auto limit = it->second.find(scope);
  if (limit == it->second.end()) return std::nullopt;
  return limit->second;
}

}  // namespace

std::optional<int> EffectSkeleton::getBranchMaxUseTime(const Player& player,
                                                       std::string_view branch,
                                                       HistoryScope scope) const {
  std::optional<BranchLimitTable> computed;
  const BranchLimitTable* table = branchTable(*this, player, computed);
  if (!table) return std::nullopt;
  return limitIn(*table, branch, scope);
}

std::optional<int> EffectSkeleton::getRemainUseTime(const Player& player,
                                                    HistoryScope scope) const {
  const std::optional<int> limit = getMaxUseTime(player, scope);
  if (!limit) return std::nullopt;
  // Clamped at zero because a limit can drop below the uses already made: a limit of 2 after 3
  // uses gives 0, not -1. No value, by contrast, means unlimited.
  return std::max(0, *limit - player.usedSkillTimes(name, scope));
}

bool EffectSkeleton::withinTimesLimit(const Player& player, HistoryScope scope) const {
  // The scope's branch limits count as well, so a skill with uses left overall still fails once
  // its limited branches are used up.
  if (!withinBranchTimesLimit(player, std::nullopt, scope)) return false;
  const std::optional<int> remain = getRemainUseTime(player, scope);
  return !remain || *remain > 0;
}

bool EffectSkeleton::withinBranchTimesLimit(const Player& player,
                                            std::optional<std::string_view> branch,
                                            HistoryScope scope) const {
  std::optional<BranchLimitTable> computed;
  const BranchLimitTable* table = branchTable(*this, player, computed);
  if (!table) return true;
  // With a named branch only that branch's uses count, and a branch without a limit in this scope
  // passes.
  if (branch) {
    const std::optional<int> limit = limitIn(*table, *branch, scope);
    return !limit || player.usedSkillTimes(name, scope, *branch) < *limit;
  }
  // Without a named branch, one limited branch with uses left is enough. With limits a: 1 and b:
  // 2, one use of each passes through b; after a second use of b neither has any left and the
  // check fails.
  bool anyLimited = false;
  for (const auto& [b, scopes] : *table) {
    auto limit = scopes.find(scope);
    if (limit == scopes.end()) continue;
    anyLimited = true;
    if (player.usedSkillTimes(name, scope, b) < limit->second) return true;
  }
  // A table that limits nothing in this scope does not restrict the skill.
  return !anyLimited;
}

bool EffectSkeleton::withinSkillLimits(const Player& player) const {
  bool anyScopeLimit = false;
  for (HistoryScope scope : kScopes) anyScopeLimit = anyScopeLimit || maxUseTime(scope).has_value();
  // Branch limits are checked on their own only when no scope limit is declared. Otherwise they
  // are checked through withinTimesLimit below, and only in the scopes that have a limit.
  if (!anyScopeLimit && max_branches_use_time) {
    for (HistoryScope scope :
         {HistoryScope::Game, HistoryScope::Round, HistoryScope::Turn, HistoryScope::Phase})
      if (!withinBranchTimesLimit(player, std::nullopt, scope)) return false;
  }
  for (HistoryScope scope : kScopes) {
    // A computed limit may yield no value, and the scope is then skipped. A limit of 0 is still a
    // value and blocks the skill. The limit function runs again inside withinTimesLimit, so it
    // should be cheap and free of side effects.
    if (maxUseTime(scope) && getMaxUseTime(player, scope) && !withinTimesLimit(player, scope))
      return false;
  }
  return true;
}

}  // namespace qd
