// The property-change executor: role, main general, deputy, gender and
// kingdom in that order, with the skills that go and come with them
// swapped in one gain-and-loss call.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/core/skill.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/general.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/events/hp.h"
#include "ovra/server/room_media.h"
#include "ovra/server/ruleset_parts.h"

namespace qd::executor {
namespace {

// An unknown name counts as this general, which has no skills.
constexpr std::string_view kBlankGeneral = "blank_shibing";

// Falls back to the blank general for a name the engine does not know. The result can still be
// null when the engine lacks that one too, so callers check it.
const General* generalForSkills(std::string_view name) {
  const Engine& engine = rulesetEngine();
  if (const General* g = engine.getGeneral(name)) return g;
  return engine.getGeneral(kBlankGeneral);
}

const Skill* engineSkill(std::string_view name) {
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : it->second;
}

std::string_view genderWord(int gender) {
  switch (gender) {
    case 1:
      return "male";
    case 2:
      return "female";
    case 3:
      return "bigender";
    case 4:
      return "agender";
    default:
      return "";
  }
}

// The skill names to gain and to lose ("-" and the name), each once.
class SkillSwap {
 public:
  // Keeps the order of first insertion. A name and its "-" form are different entries and may both
  // be present: going from a general with skills a and b to one with b and c gives "-a", "-b",
  // "b", "c", with the losses ahead of the gains.
  void add(std::string name) {
    if (std::find(names_.begin(), names_.end(), name) == names_.end())
      names_.push_back(std::move(name));
  }
  // Takes the name out; false when it was not there.
  bool remove(std::string_view name) {
    // The match is on the whole string, so removing "x" leaves an entry "-x" in place.
    auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) return false;
    names_.erase(it);
    return true;
  }
  // Every skill of the general lost, lord skills included.
  void loseAll(std::string_view general) {
    if (general.empty()) return;
    if (const General* g = generalForSkills(general))
      for (const std::string& n : g->getSkillNameList(/*include_lord=*/true)) add("-" + n);
  }
  // The general's skills (lord skills only for a lord) that the other
  // slot does not claim.
  void gainAll(std::string_view general, bool lord, SkillTag otherPlace) {
    // otherPlace is the tag of the opposite slot: the main general passes DeputyPlace and the
    // deputy passes MainPlace. A skill name the engine does not know has no tag to test and is
    // added as it is.
    const General* g = generalForSkills(general);
    if (!g) return;
    for (const std::string& n : g->getSkillNameList(lord)) {
      const Skill* skill = engineSkill(n);
      if (skill && skill->hasTag(otherPlace)) continue;
      add(n);
    }
  }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// Applies one PropertyChangeData record to its player. Properties are written one after another
// while the skill changes gather in a SkillSwap, which is handed over once all of them hold their
// final values.
class ChangePropertyEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    return fmt::format("<ChangeProperty {} #{}>", textOf(recordIn<PropertyChangeData>(*this).from),
                       id());
  }
  Value main() override {
    PropertyChangeData& d = triggerData<PropertyChangeData>(data());
    RulesetParts& room = rulesetPartsOf(logic());
    QD_CHECK(d.from != nullptr);
    Player& p = *d.from;
    logic().trigger(BeforePropertyChange(), &p, data());
    // An unset sendLog becomes false only after the BeforePropertyChange trigger, so handlers
    // there can still tell unset from false. PropertyChange handlers can change it as well, which
    // is why it is read after both triggers.
    if (!d.sendLog) d.sendLog = false;
    // At this point no property has been written, so breaking here leaves the player as he was.
    if (logic().trigger(PropertyChange(), &p, data()).broken) logic().breakEvent();
    const bool sendLog = *d.sendLog;
    auto log = [&](std::string_view type, Value arg, Value arg2 = {}, Value arg3 = {}) {
      if (!sendLog) return;
      LogMessage m{.type = std::string(type), .from = p.id()};
      m.arg = std::move(arg);
      m.arg2 = std::move(arg2);
      m.arg3 = std::move(arg3);
      room.media.sendLog(m);
    };

    if (d.role && *d.role != p.role()) {
      // In each block the log and the results entry read the old value from the player, so both
      // must come before setPlayerProperty overwrites it.
      log("#ChangeRole", Value(p.role()), Value(*d.role));
      d.results.roleChange = {{p.role(), *d.role}};
      room.actions.board().setPlayerProperty(p, "role", Value(*d.role));
    }
    // Worked out after the role block, so a role given by this same event already counts. An unset
    // role_shown counts as not shown.
    const bool lord =
        p.role() == "lord" && p.role_shown().value_or(false) && room.zones.isGameMode("role_mode");

    SkillSwap swap;
    // An empty name is ignored here, whereas an empty deputy name below removes the deputy.
    if (d.general && !d.general->empty() && *d.general != p.general()) {
      swap.loseAll(p.general());
      swap.gainAll(*d.general, lord, SkillTag::DeputyPlace);
      log("#ChangeHero", Value(p.general()), Value(*d.general), Value("mainGeneral"));
      d.results.generalChange = {{p.general(), *d.general}};
      room.actions.board().setPlayerProperty(p, "general", Value(*d.general));
    }
    if (d.deputyGeneral && *d.deputyGeneral != p.deputyGeneral()) {
      // A copy, because the property is overwritten below and the removal log still needs the old
      // name afterwards.
      const std::string old = p.deputyGeneral();
      swap.loseAll(old);
      if (!d.deputyGeneral->empty()) {
        swap.gainAll(*d.deputyGeneral, lord, SkillTag::MainPlace);
        log("#ChangeHero", Value(old), Value(*d.deputyGeneral), Value("deputyGeneral"));
      }
      d.results.deputyChange = {{old, *d.deputyGeneral}};
      room.actions.board().setPlayerProperty(p, "deputyGeneral", Value(*d.deputyGeneral));
      if (d.deputyGeneral->empty()) log("#RemoveDeputy", Value(old));
    }
    const int oldGender = static_cast<int>(p.gender());
    if (d.gender && *d.gender != oldGender) {
      log("#ChangeGender", Value(std::string(genderWord(oldGender))),
          Value(std::string(genderWord(*d.gender))));
      d.results.genderChange = {{oldGender, *d.gender}};
      room.actions.board().setPlayerProperty(p, "gender", Value(int64_t{*d.gender}));
    }
    if (d.kingdom && !d.kingdom->empty() && *d.kingdom != p.kingdom()) {
      log("#ChangeKingdom", Value(p.kingdom()), Value(*d.kingdom));
      d.results.kingdomChange = {{p.kingdom(), *d.kingdom}};
      room.actions.board().setPlayerProperty(p, "kingdom", Value(*d.kingdom));
    }

    // Kingdom-bound skills of both generals follow the kingdom as it now is.
    for (const std::string* general : {&p.general(), &p.deputyGeneral()}) {
      if (general->empty()) continue;
      const General* g = generalForSkills(*general);
      if (!g) continue;
      for (const std::string& n : g->getSkillNameList(lord)) {
        const Skill* skill = engineSkill(n);
        const SkillSkeleton* skel = skill ? skill->getSkeleton() : nullptr;
        if (!skel || !skel->hasTag(SkillTag::AttachedKingdom)) continue;
        const auto& kingdoms = skel->attached_kingdom;
        if (std::find(kingdoms.begin(), kingdoms.end(), p.kingdom()) != kingdoms.end()) {
          swap.add(n);
        } else if (!swap.remove(n)) {
          swap.add("-" + n);
        }
      }
    }
    // Nothing to swap needs no call (and no timing point).
    if (!swap.names().empty())
      room.actions.board().handleAddLoseSkills(p, swap.names(),
                                               {.sendlog = false, .no_trigger = false});

    // Comes last, so handlers see the new properties, the filled results and the skills already
    // swapped.
    logic().trigger(AfterPropertyChange(), &p, data());
    return Value(true);
  }
};

}  // namespace

// ChangePropertyEvent has internal linkage, so other source files can create it only through this
// function.
GameEvent& makeChangeProperty(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<ChangePropertyEvent>(logic, klass);
}

}  // namespace qd::executor
