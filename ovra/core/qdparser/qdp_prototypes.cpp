// The generator's skill descriptions as skill skeletons. The generated
// functions keep the argument lists they were written for: the wrappers
// here turn the ids the skill hooks get into cards and players.
#include <map>
#include <string>

#include "framework/core/error.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/qdparser/qdp.h"

namespace qd::qdp {

namespace {

// Ids without a card are dropped silently, so a generated function that counts its cards may see
// fewer than were selected.
CardList cardsOf(std::span<const int> ids) {
  CardList cards;
  cards.reserve(ids.size());
  const Engine& engine = rulesetEngine();
  for (int id : ids)
    if (const Card* card = engine.getCardById(id)) cards.push_back(card);
  return cards;
}

// The players of the ids in the asking player's room; ids that name nobody
// there are left out.
PlayerList playersOf(const Player& asking, std::span<const int64_t> ids) {
  PlayerList players;
  // A player without a room gives an empty list, and the generated filters then run as if nobody
  // had been selected.
  const AbstractRoom* room = asking.room();
  if (!room) return players;
  players.reserve(ids.size());
  for (int64_t id : ids)
    if (Player* p = room->playerById(id)) players.push_back(p);
  return players;
}

// Only these three words become tags, spelled as they are. "Frequent", "NotFrequent" and unknown
// words give no tag and raise no error.
std::vector<std::string> tagsOfFrequency(std::string_view frequency) {
  if (frequency == "Compulsory" || frequency == "Limited" || frequency == "Wake")
    return {std::string(frequency)};
  return {};
}

// A generated trigger function as a trigger hook.
TriggerHookFn hookOf(TriggerFunction fn) {
  // An absent function has to stay an empty hook. Wrapped in the lambda it would look present,
  // hide the effect's own method and throw std::bad_function_call when run.
  if (!fn) return {};
  return [fn = std::move(fn)](const Skill& skill, TriggerCall& call) {
    // The value is passed by reference, so what the generated function writes to its data argument
    // lands in the call itself.
    return fn(skill, call.target, call.player, call.value);
  };
}

// Shared by the active and view-as prototypes. The generated filter knows neither the asking
// player nor the chosen targets, so both are dropped here.
std::function<bool(const Skill&, const Player&, int, std::span<const int>,
                   std::span<const int64_t>)>
cardFilterOf(std::function<bool(const Skill&, const CardList&, const Card&)> fn) {
  if (!fn) return {};
  return [fn = std::move(fn)](const Skill& skill, const Player&, int id,
                              std::span<const int> selected, std::span<const int64_t>) {
    const Card* card = rulesetEngine().getCardById(id);
    // The null test must come first, as the function takes the card by reference; an id without a
    // card is simply not selectable.
    return card != nullptr && fn(skill, cardsOf(selected), *card);
  };
}

// The name is a parameter of its own because the record is moved into the effect, and not every
// record passed here has had its name set.
template <typename Spec>
std::unique_ptr<EffectSkeleton> oneEffect(std::string_view kind, std::string name, Spec spec) {
  auto skeleton = CreateSkill({.name = std::move(name)});
  skeleton->addEffect(kind, std::move(spec));
  return skeleton;
}

}  // namespace

std::unique_ptr<EffectSkeleton> CreateTriggerSkill(TriggerDescription d) {
  // The name is copied and not moved, because the error messages below still read it.
  auto skeleton = CreateSkill({.name = d.name, .tags = tagsOfFrequency(d.frequency)});
  // One effect per timing point, in the order the points first appear; a
  // point of both tables gets both sets of hooks.
  std::vector<std::pair<const TriggerEventClass*, TriggerSpec>> effects;
  // The returned reference points into the vector and is good only until the next new point is
  // added, so both loops fetch it afresh for each entry. The linear search keeps the order of
  // first appearance, which a map keyed by pointer would lose.
  const auto effectAt = [&](const TriggerEventClass* point) -> TriggerSpec& {
    for (auto& [p, spec] : effects)
      if (p == point) return spec;
    return effects.emplace_back(point, TriggerSpec{}).second;
  };
  // An entry sets all four hooks at once, the absent ones as empty. If a point is listed twice,
  // the later entry therefore replaces the earlier one as a whole.
  for (auto& [point, fns] : d.specs) {
    if (!point) throw Error(fmt::format("{}: a trigger description names no timing point", d.name));
    TriggerSpec& spec = effectAt(point);
    spec.can_trigger = hookOf(std::move(fns.can_trigger));
    spec.on_use = hookOf(std::move(fns.on_use));
    spec.on_cost = hookOf(std::move(fns.on_cost));
    spec.on_trigger = hookOf(std::move(fns.on_trigger));
  }
  // Runs after the trigger table, so points found only here come last: specs for A and B with
  // refreshes for B and C give the effects A, B, C, where B holds both sets.
  for (auto& [point, fns] : d.refresh_specs) {
    if (!point) throw Error(fmt::format("{}: a refresh description names no timing point", d.name));
    TriggerSpec& spec = effectAt(point);
    // Always given, so that a point of the refresh table alone only
    // refreshes; without a function the effect's own test answers.
    if (fns.can_refresh) {
      spec.can_refresh = hookOf(std::move(fns.can_refresh));
    } else {
      spec.can_refresh = [](const Skill& skill, TriggerCall& call) {
        // The qualified name calls this class's own test without virtual dispatch, so it cannot
        // land in an override that might ask this hook again. The cast throws std::bad_cast for a
        // skill of another kind.
        return dynamic_cast<const TypedTriggerSkill&>(skill).TypedTriggerSkill::canRefresh(call);
      };
    }
    // Wrapped by hand, since a refresh function returns nothing while hookOf takes functions that
    // return bool.
    if (fns.on_refresh) {
      spec.on_refresh = [fn = std::move(fns.on_refresh)](const Skill& skill, TriggerCall& call) {
        fn(skill, call.target, call.player, call.value);
      };
    }
  }
  // Both loops have refused null points, so the dereference holds. The records are moved out, and
  // effects is not used again.
  for (auto& [point, spec] : effects) skeleton->addEffect(*point, std::move(spec));
  return skeleton;
}

std::unique_ptr<EffectSkeleton> CreateActiveSkill(ActiveDescription d) {
  ActiveSpec spec{};
  spec.can_use = std::move(d.can_use);
  spec.card_filter = cardFilterOf(std::move(d.card_filter));
  if (d.target_filter) {
    // The order of arguments changes: the hook gets the candidate before the selected ids, the
    // generated function gets the selected players first. The asking player serves only to find
    // the room in which the ids are looked up.
    spec.target_filter = [fn = std::move(d.target_filter)](
                             const Skill& skill, const Player& player, const Player& to_select,
                             std::span<const int64_t> selected, std::span<const int> selected_cards,
                             const Card*, const Value&) {
      return fn(skill, playersOf(player, selected), to_select, cardsOf(selected_cards));
    };
  }
  if (d.feasible) {
    spec.feasible = [fn = std::move(d.feasible)](const Skill& skill, const Player& player,
                                                 std::span<const int64_t> targets,
                                                 std::span<const int> cards, const Card*) {
      return fn(skill, playersOf(player, targets), cardsOf(cards));
    };
  }
  if (d.on_use) {
    // The room's actions are not handed on; generated code reaches them through the user with the
    // helpers. A use without a user is skipped, because the function takes the user by reference.
    spec.on_use = [fn = std::move(d.on_use)](const Skill& skill, RoomActions&, SkillUseData& use) {
      if (!use.from) return;
      fn(skill, *use.from, use.tos, cardsOf(use.cards));
    };
  }
  return oneEffect("active", std::move(d.name), std::move(spec));
}

std::unique_ptr<EffectSkeleton> CreateViewAsSkill(ViewAsDescription d) {
  ViewAsSpec spec{};
  spec.card_filter = cardFilterOf(std::move(d.card_filter));
  // The generated feasible test has no hook of its own here and is folded into view_as: a
  // selection that fails it gives no card.
  spec.view_as = [feasible = std::move(d.feasible), viewAs = std::move(d.view_as)](
                     const Skill& skill, const Player&, std::span<const int> ids,
                     std::span<const Card* const>) -> std::shared_ptr<Card> {
    const CardList cards = cardsOf(ids);
    // Without a view_as function the answer is null before feasible is asked. An absent feasible
    // counts as met.
    if (!viewAs || (feasible && !feasible(skill, cards))) return nullptr;
    return viewAs(skill, cards);
  };
  spec.enabled_at_play = std::move(d.can_use);
  spec.enabled_at_response = std::move(d.can_response);
  // With no patterns the record's own default stays. {"slash", "jink"} gives "slash;jink".
  if (!d.response_patterns.empty()) {
    std::string pattern;
    for (const std::string& p : d.response_patterns) {
      if (!pattern.empty()) pattern += ';';
      pattern += p;
    }
    spec.pattern = std::move(pattern);
  }
  return oneEffect("viewas", std::move(d.name), std::move(spec));
}

std::unique_ptr<EffectSkeleton> CreateTargetModSkill(TargetModDescription d) {
  TargetModSpec spec{};
  // The card asked about, or the one derived from the card skill, kept
  // alive while the generated function runs.
  const auto call = [](const TargetModFunction& fn, const Skill& skill, const Player& player,
                       const Skill& cardSkill, const Card* card) {
    if (card) return fn(skill, player, card);
    // The shared pointer must outlive the call below, which sees only the raw pointer. It is null
    // when the skill's name leads to no card, so a generated function has to accept null, and it
    // must not keep the pointer.
    const std::shared_ptr<Card> derived = cardOfCardSkill(cardSkill.name);
    return fn(skill, player, derived.get());
  };
  if (d.residue_func) {
    spec.residue_func = [fn = std::move(d.residue_func), call](
                            const Skill& skill, const Player& player, const Skill& cardSkill, int,
                            const Card* card,
                            const Player*) { return call(fn, skill, player, cardSkill, card); };
  }
  if (d.distance_limit_func) {
    spec.distance_limit_func = [fn = std::move(d.distance_limit_func), call](
                                   const Skill& skill, const Player& player, const Skill& cardSkill,
                                   const Card* card, const Player&) {
      return call(fn, skill, player, cardSkill, card);
    };
  }
  if (d.extra_target_func) {
    spec.extra_target_func = [fn = std::move(d.extra_target_func), call](
                                 const Skill& skill, const Player& player, const Skill& cardSkill,
                                 const Card* card) {
      return call(fn, skill, player, cardSkill, card);
    };
  }
  return oneEffect("targetmod", std::move(d.name), std::move(spec));
}

std::unique_ptr<EffectSkeleton> CreateFilterSkill(FilterSpec spec) {
  // Copied before the call: the order in which arguments are evaluated is not fixed, so reading
  // spec.name beside std::move(spec) could find it already emptied.
  std::string name = spec.name;
  return oneEffect("filter", std::move(name), std::move(spec));
}
std::unique_ptr<EffectSkeleton> CreateProhibitSkill(ProhibitSpec spec) {
  std::string name = spec.name;
  return oneEffect("prohibit", std::move(name), std::move(spec));
}
std::unique_ptr<EffectSkeleton> CreateDistanceSkill(DistanceSpec spec) {
  std::string name = spec.name;
  return oneEffect("distance", std::move(name), std::move(spec));
}
std::unique_ptr<EffectSkeleton> CreateMaxCardsSkill(MaxCardsSpec spec) {
  std::string name = spec.name;
  return oneEffect("maxcards", std::move(name), std::move(spec));
}
std::unique_ptr<EffectSkeleton> CreateAttackRangeSkill(AttackRangeSpec spec) {
  // As in the other status kinds, the copy leaves the name in the record as well, so skeleton and
  // record carry the same one.
  std::string name = spec.name;
  return oneEffect("atkrange", std::move(name), std::move(spec));
}

}  // namespace qd::qdp
