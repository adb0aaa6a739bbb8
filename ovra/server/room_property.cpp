// The room's property actions: each fills a property-change record and runs
// its executor; a change of general then resets hp.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/server/log_message.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/general.h"
#include "ovra/core/player.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "ovra/server/room_board.h"
#include "ovra/server/room_seats.h"

namespace qd {
namespace {

// The record comes from the logic's own pool. Fields the spec leaves out are not part of the
// change, so each caller names only what it wants changed.
void runChange(GameLogic& logic, PropertyChangeDataSpec spec) {
  auto record = makeRecord<PropertyChangeData>(logic.recordPool(), std::move(spec));
  (void)runAction(logic, executor::ChangeProperty(), record);
}

// The general of the name, else "sunce", else "blank_shibing"; null when
// the engine has none of them.
const General* heroOrFallback(std::string_view name) {
  const Engine& engine = rulesetEngine();
  for (std::string_view n : {name, std::string_view("sunce"), std::string_view("blank_shibing")})
    if (const General* g = engine.getGeneral(n)) return g;
  return nullptr;
}

}  // namespace

void RoomSeats::changeHero(Player& player, std::string_view general,
                           const ChangeHeroOptions& options) {
  const General* hero = heroOrFallback(general);
  if (!hero) return;
  // A deputy never brings its kingdom along: the player then keeps the present one, and no choice
  // is asked.
  const bool followKingdom = !options.isDeputy && options.kingdomChange;
  std::string kingdom = followKingdom ? hero->kingdom : player.kingdom();
  if (followKingdom) {
    // Only the main and sub-kingdom when there is one: the kingdom map is
    // not joined to them.
    std::vector<std::string> choices =
        hero->subkingdom ? std::vector<std::string>{hero->kingdom, *hero->subkingdom}
                         : rulesetEngine().getKingdomMap(hero->kingdom);
    // One option is taken without asking, and with none the hero's own kingdom from above stands.
    // Only two or more lead to a question.
    if (choices.size() == 1) {
      kingdom = choices.front();
    } else if (choices.size() > 1) {
      const std::string picked = room_.asks().askToChoice(
          player,
          {.choices = choices, .skill_name = "AskForKingdom", .prompt = "#ChooseInitialKingdom"});
      // A reply outside the offer keeps the first option.
      kingdom = std::find(choices.begin(), choices.end(), picked) != choices.end()
                    ? picked
                    : choices.front();
    }
  }
  PropertyChangeDataSpec spec{.from = &player, .kingdom = kingdom, .sendLog = options.sendLog};
  (options.isDeputy ? spec.deputyGeneral : spec.general) = hero->name;
  // A new deputy leaves the gender as it is; a new main general brings its own.
  spec.gender = static_cast<int>(options.isDeputy ? player.gender() : hero->gender);
  // The change must run before the hp reset, which works out the maximum from the generals the
  // player has by then.
  runChange(*room_.logic, std::move(spec));
  room_.resetPlayerHp(player, options.full, options.maxHpChange);
}

// A change to the value already held ends here, so no record is made, no executor runs and no log
// is sent; changeKingdom and changeRole do the same.
void RoomBoard::changeGender(Player& player, Gender gender, bool sendLog) {
  if (player.gender() == gender) return;
  runChange(*refs_.record.logic,
            {.from = &player, .gender = static_cast<int>(gender), .sendLog = sendLog});
}

void RoomBoard::changeKingdom(Player& player, std::string_view kingdom, bool sendLog) {
  if (player.kingdom() == kingdom) return;
  runChange(*refs_.record.logic,
            {.from = &player, .kingdom = std::string(kingdom), .sendLog = sendLog});
}

// A role that is already shown is logged even when the caller asked for no log; a shown state that
// is not set counts as hidden.
void RoomBoard::changeRole(Player& player, std::string_view role, bool sendLog) {
  if (player.role() == role) return;
  runChange(*refs_.record.logic, {.from = &player,
                                  .role = std::string(role),
                                  .sendLog = sendLog || player.role_shown().value_or(false)});
}

void RoomSeats::removeDeputy(Player& player, const RemoveDeputyParams& params) {
  if (player.deputyGeneral().empty()) return;
  // The deputy is passed as an empty name instead of being left out, as leaving it out would
  // change nothing.
  runChange(*room_.logic,
            {.from = &player, .deputyGeneral = std::string(), .sendLog = params.send_log});
  room_.resetPlayerHp(player, params.recover, params.change_max_hp);
}

void Room::resetPlayerHp(Player& player, bool full, bool maxHpChange) {
  // The old values are kept so that the end can tell whether anything changed.
  const int oldHp = player.hp();
  const int oldMaxHp = player.maxHp();
  if (maxHpChange) {
    int maxHp = player.getGeneralMaxHp();
    if (const GameMode* mode = gameMode()) {
      const ValueMap adjusted = mode->getAdjustedProperty(*this, player);
      const Value& wanted = adjusted.get("maxHp");
      // The mode's wish counts as a difference from the player's present maximum, so it must be
      // read before the property is set below. With a general's maximum of 4, a present maximum of
      // 3 and a wish of 4, the result is 4 + (4 - 3) = 5.
      if (wanted.isNumeric()) maxHp += static_cast<int>(wanted.asNumber()) - player.maxHp();
    }
    setPlayerProperty(player, "maxHp", Value(int64_t{maxHp}));
  }
  // Checked against the new maximum. With hp 4 and a new maximum of 3, hp drops to 3; with hp 2
  // and a maximum of 4 it stays 2 unless full is set.
  if (full || player.hp() > player.maxHp())
    setPlayerProperty(player, "hp", Value(int64_t{player.maxHp()}));
  // No log when both values ended where they began.
  if (player.hp() == oldHp && player.maxHp() == oldMaxHp) return;
  LogMessage log{.type = "#ShowHPAndMaxHP", .from = player.id()};
  log.arg = Value(int64_t{player.hp()});
  log.arg2 = Value(int64_t{player.maxHp()});
  sendLog(log);
}

}  // namespace qd
