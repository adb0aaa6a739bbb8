// The one header a content package includes: every class and record content
// names, in the order the rule classes are loaded at start-up.
//   1. the trigger-event class (TriggerEvent);
//   2. the timing points and the data records they carry;
//   3. the enumerations and the mark names;
//   4. the skill types: TriggerSkill, ButtonSkill, ActiveSkill, CardSkill,
//      ViewAsSkill, then the status kinds DistanceSkill, ProhibitSkill,
//      AttackRangeSkill, MaxCardsSkill, TargetModSkill, FilterSkill,
//      InvaliditySkill and VisibilitySkill;
//   5. the card types: BasicCard, TrickCard and DelayedTrickCard, then
//      Weapon, Armor, DefensiveRide, OffensiveRide and Treasure.
// Then the records content fills (the skill and effect specs, GameModeSpec
// and the engine's interaction specs) and the readers and creators that
// take them; last, what content calls and reads while a game runs: the
// engine and its packages, the player, the room's actions and queries (the
// event history and the game-event kinds among them), the steps of the
// game's logic that a mode replaces, the settings' bounds, what a client
// add-on reads of the client (its copy of the game, Self, the known-card
// tracker) and the hooks it installs there, the table helpers, the
// generators and the host's log.
#pragma once

// 1.
#include "framework/server/trigger_event.h"
// 2.
#include "ovra/core/events/death.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/judge.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/events/pindian.h"
#include "ovra/core/events/skill.h"
#include "ovra/core/events/timing_catalogue.h"
#include "ovra/core/events/trigger_data.h"
#include "ovra/core/events/usecard.h"
// 3.
#include "framework/core/move_reason.h"
#include "ovra/core/mark_enum.h"
// 4.
#include "framework/core/skill.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/button_skill.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/skill_type/typed_trigger_skill.h"
// 5.
#include "ovra/core/card_types.h"
// The records and their readers.
#include "ovra/core/card_skeleton.h"
#include "ovra/core/effect_specs.h"
#include "ovra/core/game_mode_creator.h"
#include "ovra/core/interaction_specs.h"
#include "ovra/core/skill_creators.h"
#include "ovra/core/skill_readers.h"
#include "ovra/core/skill_skeleton.h"
// What content calls and reads.
#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/core/settings_form.h"
#include "framework/core/table_helpers.h"
#include "framework/core/util.h"
#include "framework/host/host_services.h"
#include "framework/lib/rand.h"
#include "framework/server/log_message.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_client.h"
#include "ovra/core/client_hooks.h"
#include "ovra/core/card_logic_hooks.h"
#include "ovra/core/card_room.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/engine.h"
#include "ovra/core/engine_room.h"
#include "ovra/core/event_kinds.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/general.h"
#include "ovra/core/known_cards.h"
#include "ovra/core/package.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/ruleset_registry.h"
#include "ovra/core/setting_bounds.h"
#include "ovra/core/skill_type/decided_widget.h"
#include "ovra/core/skill_type/widget_specs.h"
#include "ovra/core/typed_access.h"
