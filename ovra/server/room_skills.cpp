// RoomBoard: gaining and losing skills by name.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/room_board.h"

namespace qd {
namespace {

// Skills change hands here in two passes. The first walks the names, alters what the player holds,
// tells the clients and notes each change; a leading "-" means a loss. Hand filters are then
// refreshed, and only afterwards does the second pass fire the events and run the skeleton hooks.
// Hooks and triggered skills therefore meet a player whose holdings already reflect the whole
// list.
Skill* engineSkill(std::string_view name) {
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : it->second;
}

// Counting invalidated skills and a dead player's.
constexpr SkillQuery kHeldAnyway{.ignoreNullified = true, .ignoreAlive = true};

}  // namespace

void RoomBoard::handleAddLoseSkills(Player& player, std::span<const std::string> skill_names,
                                    const AddLoseSkillsOptions& options) {
  if (skill_names.empty()) return;
  // Without a source skill the holding is filed under an empty source name, for gains and losses
  // alike.
  const std::string sourceName = options.source_skill ? options.source_skill->name : "";
  struct Change {
    const Skill* skill;
    bool lost;
  };
  std::vector<Change> changes;
  auto tell = [&](std::string_view command, std::string_view logType, const Skill& s) {
    // The command goes out even for a skill that is not visible or with sendlog off; only the log
    // line depends on those two.
    refs_.record.doBroadcastNotify(command, Value::list({player.id(), s.name}));
    if (options.sendlog && s.visible)
      refs_.actions.media().sendLog(
          LogMessage{.type = std::string(logType), .from = player.id(), .arg = Value(s.name)});
  };
  for (const std::string& entry : skill_names) {
    if (entry.starts_with('-')) {
      const std::string_view name = std::string_view(entry).substr(1);
      Skill* skill = engineSkill(name);
      // Unknown names and skills not held are skipped, so they cause no event and no hook.
      if (!skill || !player.hasSkill(*skill, kHeldAnyway)) continue;
      // Only what the player no longer holds at all is told and logged; the
      // loss of the named holding is recorded and its own invalidations are
      // cleared even when another source still gives the skill.
      for (const Skill* s : player.loseSkill(name, sourceName)) tell("LoseSkill", "#LoseSkill", *s);
      changes.push_back({skill, true});
      // Each call lifts one entry whose source is the skill's own name; entries from other sources
      // stay. The loop below repeats this for the mark of each temporary suffix.
      validateSkill(player, name, name, "");
      for (std::string_view suffix : MarkEnum::TempMarkSuffix)
        validateSkill(player, name, name, suffix);
    } else {
      Skill* skill = engineSkill(entry);
      // Holdings are changed at once, so {"a", "a"} gains a once, while {"-a", "a"} on a holder
      // records a loss and then a gain.
      if (!skill || player.hasSkill(*skill, kHeldAnyway)) continue;
      for (const Skill* s : player.addSkill(entry, sourceName))
        tell("AddSkill", "#AcquireSkill", *s);
      changes.push_back({skill, false});
    }
  }
  // Filter skills may have come or gone: once for all names.
  for (Player* p : refs_.actions.queries().getAlivePlayers()) p->filterHandcards();
  const bool beforeFirstRound = refs_.record.getBanner("RoundCount").isNil();
  for (const Change& c : changes) {
    // Null when the skeleton is of another kind; such a skill still has its event but no hook.
    const auto* skel = dynamic_cast<const EffectSkeleton*>(c.skill->skeleton);
    if (c.lost) {
      if (!options.no_trigger) {
        auto data =
            makeRecord<SkillModifyData>(SkillModifyDataSpec{.who = &player, .skill = c.skill});
        refs_.actions.flow().trigger(EventLoseSkill(), &player, recordValue(data));
      }
      if (skel) skel->onLose(refs_.actions, player, false);
    } else if (options.no_trigger) {
      // With no_trigger the hook alone runs, and it learns whether the round count banner was
      // still unset.
      if (skel) skel->onAcquire(refs_.actions, player, beforeFirstRound);
    } else {
      auto data =
          makeRecord<SkillModifyData>(SkillModifyDataSpec{.who = &player, .skill = c.skill});
      refs_.actions.flow().trigger(EventAcquireSkill(), &player, recordValue(data));
      if (skel) skel->onAcquire(refs_.actions, player, false);
    }
  }
}

}  // namespace qd
