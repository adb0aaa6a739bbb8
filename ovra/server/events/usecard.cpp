// The card-effect executor "GameEvent.CardEffect": the card skill's veto in
// preparation, the three effect stages each between two checks, the offset
// step and the effect in a skill-effect event, and the clean-up.
#include "ovra/server/events/usecard.h"

#include <fmt/format.h>

#include <array>

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/usecard.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_use_data.h"
#include "ovra/server/events/hp.h"
#include "ovra/server/room.h"

namespace qd::executor {
namespace {

std::string targetsText(std::span<Player* const> players) {
  std::string out;
  for (const Player* p : players) {
    if (!out.empty()) out += ", ";
    out += textOf(p);
  }
  return out;
}

class CardEffectEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  std::string toString() const override {
    const CardEffectData& d = recordIn<CardEffectRecord>(*this);
    return fmt::format("<CardEffect {}: {} => [{}] #{}>", d.card ? d.card->toString() : "nil",
                       textOf(d.from), targetsText(d.targets()), id());
  }
  // The card's own skill may call the effect off before anything fires.
  bool prepare() override {
    CardEffectData& d = effect();
    const CardSkill* skill = d.card ? d.card->getSkill(d.from) : nullptr;
    return skill && skill->aboutToEffect(roomOf(*this), d);
  }
  Value main() override {
    CardEffectData& d = effect();
    Room& room = roomOf(*this);
    const std::array<const TriggerEventClass*, 3> stages = {&PreCardEffect(), &BeforeCardEffect(),
                                                            &CardEffecting()};
    for (size_t i = 0; i < stages.size(); ++i) {
      check();
      logic().trigger(*stages[i], i == 0 ? d.from : d.to, data());
      check();
      const CardSkill* skill = effectSkillOf(d);
      if (!skill) continue;
      if (i == 0) {
        skill->preEffect(room, d);
      } else if (i == 2) {
        runEffect(room, *skill, d);
      }
    }
    return Value(true);
  }
  void clear() override {
    CardEffectData& d = effect();
    Room& room = roomOf(*this);
    if (d.isCancellOut && d.card) {
      if (d.card->isVirtual()) {
        for (int id : d.card->subcards) room.setCardEmotion(id, "judgebad");
      } else {
        room.setCardEmotion(d.card->id, "judgebad");
      }
    }
    logic().trigger(CardEffectFinished(), d.to, data());
  }

 private:
  CardEffectData& effect() { return triggerData<CardEffectRecord>(data()); }

  // Stops the effect when it was offset, lost its target or is nullified.
  void check() {
    CardEffectData& d = effect();
    if (d.isCancellOut) {
      logic().trigger(CardEffectCancelledOut(), d.from, data());
      if (d.isCancellOut) logic().breakEvent();
    }
    if (!d.toCard) {
      bool anyAlive = false;
      for (const Player* p : d.targets()) anyAlive = anyAlive || p->isAlive();
      if (!d.to || !d.to->isAlive() || !anyAlive) logic().breakEvent();
    }
    if (d.isNullified()) logic().breakEvent();
  }

  // The effect runs as a use of the card skill by the user, which skills at
  // the skill-effect point may prevent; an effect without a user (a
  // delayed trick in its owner's judge phase) runs as it is.
  static void runEffect(Room& room, const CardSkill& skill, CardEffectData& d) {
    if (!d.from) {
      skill.onEffect(room, d);
      return;
    }
    SkillUseData use{.from = d.from};
    room.useSkill(
        *d.from, skill,
        [&] {
          skill.onEffect(room, d);
          return false;
        },
        use);
  }
};

}  // namespace

GameEvent& makeCardEffect(GameLogic& logic, const EventClass& klass) {
  return makeEventOf<CardEffectEvent>(logic, klass);
}

}  // namespace qd::executor
