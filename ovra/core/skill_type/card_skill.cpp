// The default answers of the card-skill and view-as hooks, the view-as
// card filter's estimate and its widget protocol.
#include "ovra/core/skill_type/card_skill.h"

#include <fmt/format.h>

#include <algorithm>
#include <boost/container/small_vector.hpp>

#include "framework/core/history_scope.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/decided_widget.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"
#include "ovra/core/target_questions.h"

namespace qd {

CardSkill::CardSkill(std::string n) : ActiveSkill(std::move(n)) { cardSkill = true; }

bool CardSkill::canUse(const Player& player, const Card& card, const Value&) const {
  return withinTimesLimit(player, HistoryScope::Phase, &card);
}

std::optional<std::vector<int64_t>> CardSkill::fixTargets(const Player&, std::span<const int>,
                                                          const Card&, const Value&) const {
  return std::nullopt;
}

int CardSkill::getMaxTargetNum(const Player& player, const Card& card) const {
  TargetQuestions* batch = TargetQuestions::current();
  if (batch)
    if (std::optional<int> kept = batch->maxTargets(*this, player, card)) return *kept;
  int max = ButtonSkill::getMaxTargetNum(player);
  forEachStatusSkill<TargetModSkill>(player.room(), [&](const TargetModSkill& mod) {
    max += mod.getExtraTargetNum(player, *this, &card);
  });
  if (batch) batch->keepMaxTargets(*this, player, card, max);
  return max;
}

int CardSkill::getDistanceLimit(const Player& player, const Card& card, const Player& to) const {
  int limit = distance_limit.value_or(0);
  forEachStatusSkill<TargetModSkill>(player.room(), [&](const TargetModSkill& mod) {
    limit += mod.getDistanceLimit(player, *this, &card, to);
  });
  return limit;
}

bool CardSkill::withinDistanceLimit(const Player& player, bool isattack, const Card& card,
                                    const Player* to) const {
  if (!to || to == &player || to->dead()) return false;
  if (card.hasMark(MarkEnum::BypassDistancesLimit) ||
      player.hasMark(MarkEnum::BypassDistancesLimit) ||
      to->hasMark(MarkEnum::BypassDistancesLimitTo))
    return true;
  if (anyStatusSkill<TargetModSkill>(player.room(), [&](const TargetModSkill& mod) {
        return mod.bypassDistancesCheck(player, *this, &card, *to);
      }))
    return true;
  // Equipment given up for this card (its own ids, or what it is made of)
  // does not count; a handful of ids, so a small buffer on the stack.
  boost::container::small_vector<int, 8> own;
  if (card.isVirtual()) {
    own.assign(card.subcards.begin(), card.subcards.end());
  } else {
    own.push_back(card.id);
  }
  own.insert(own.end(), card.fake_subcards.begin(), card.fake_subcards.end());
  const RangeQuery range{.excludeIds = std::span<const int>(own.data(), own.size()),
                         .cardForUsing = &card};
  // The range check refuses a removed seat itself, the only way left for a
  // living other seat to be at no distance, so it needs no distance first.
  if (isattack) return player.inMyAttackRange(*to, 0, range);
  const int distance = player.distanceTo(*to, DistanceQuery{.range = range});
  if (distance < 1) return false;
  return distance <= getDistanceLimit(player, card, *to);
}

bool CardSkill::feasible(const Player& player, std::span<const int64_t> selected,
                         std::span<const int> selectedCards, const Card& card) const {
  const auto targets = static_cast<int64_t>(selected.size());
  const auto cards = static_cast<int64_t>(selectedCards.size());
  return targets >= getMinTargetNum(player) && targets <= getMaxTargetNum(player, card) &&
         cards >= getMinCardNum(player) && cards <= getMaxCardNum(player);
}

bool CardSkill::cardFilter(const Player&, int, std::span<const int>,
                           std::span<const int64_t>) const {
  return false;
}

bool CardSkill::cardFilter(const Player&, int, std::span<const int>, std::span<const int64_t>,
                           const Card&, const Value&) const {
  return false;
}

bool CardSkill::modTargetFilter(const Player&, const Player&, std::span<const int64_t>, const Card&,
                                const Value&) const {
  return false;
}

bool CardSkill::targetFilter(const Player& player, const Player& to,
                             std::span<const int64_t> selected, std::span<const int> selectedCards,
                             const Card& card, const Value& extraData) const {
  return targetFilterHook &&
         targetFilterHook(*this, player, to, selected, selectedCards, &card, extraData);
}

bool CardSkill::targetFilter(const Player& player, const Player& to,
                             std::span<const int64_t> selected, std::span<const int> selectedCards,
                             const Card* card, const Value& extraData) const {
  return card && targetFilter(player, to, selected, selectedCards, *card, extraData);
}

bool CardSkill::canUse(const Player& player, const Card* card, const Value& extraData) const {
  return card && canUse(player, *card, extraData);
}

std::optional<std::vector<int64_t>> CardSkill::fixTargets(const Player& player,
                                                          std::span<const int> selectedCards,
                                                          const Card* card,
                                                          const Value& extraData) const {
  if (!card) return std::nullopt;
  return fixTargets(player, selectedCards, *card, extraData);
}

void CardSkill::onUse(RoomActions&, CardUseData&) const {}

void CardSkill::onAction(RoomActions&, CardUseData&, bool) const {}

bool CardSkill::aboutToEffect(RoomActions&, CardEffectData&) const { return false; }

void CardSkill::onEffect(RoomActions&, CardEffectData&) const {}

void CardSkill::onNullified(RoomActions&, CardEffectData&) const {}

const CardSkill* effectSkillOf(const CardEffectData& effect) {
  if (effect.skill) return effect.skill;
  return effect.card ? effect.card->findSkill(effect.from) : nullptr;
}

namespace {

// Clears the engine's current response pattern when the offset step ends,
// also when an offset throws.
class ResponsePatternScope {
 public:
  explicit ResponsePatternScope(std::string pattern) {
    rulesetEngine().setCurrentResponsePattern(std::move(pattern));
  }
  ~ResponsePatternScope() { rulesetEngine().setCurrentResponsePattern(std::nullopt); }
  ResponsePatternScope(const ResponsePatternScope&) = delete;
  ResponsePatternScope& operator=(const ResponsePatternScope&) = delete;
};

// The keys every offset request reads: the card, the prompt, who may
// answer, the user, and with several targets which use and target.
void fillOffsetData(CardEffectData& effect, std::string prompt, Value players) {
  if (!effect.extra_data.isMap()) effect.extra_data = Value::map();
  ValueMap& extra = effect.extra_data.asMap();
  extra.set("effectCardId", Value(static_cast<int64_t>(effect.card->id)));
  extra.set("prompt", Value(std::move(prompt)));
  extra.set("players", std::move(players));
  if (effect.from) extra.set("effectFrom", Value(effect.from->id()));
  if (effect.targets().size() > 1) {
    if (effect.useEventId) extra.set("useEventId", Value(*effect.useEventId));
    if (effect.to) extra.set("effectTo", Value(effect.to->id()));
  }
}

// The hand first, then the cards filter skills let the player use as if in
// hand: only those need a list made.
bool holdsNullification(const Player& player) {
  const Engine& engine = rulesetEngine();
  const auto isNullification = [&engine](int id) {
    const Card* card = engine.getCardById(id);
    return card && card->trueName == "nullification";
  };
  return std::ranges::any_of(player.areaCards(PlayerCardArea::Hand), isNullification) ||
         std::ranges::any_of(player.getHandlyIds(/*include_hand=*/false), isNullification);
}

bool viewsNullification(const Player& player, const Skill* skill, const CardEffectData& effect) {
  const auto* viewAs = dynamic_cast<const ViewAsSkill*>(skill);
  return viewAs && Exppattern::ParseCached(viewAs->pattern)->matchExp("nullification") &&
         viewAs->enabledAtNullification(player, &effect);
}

// Who could answer the trick with a nullification, in seat order: not
// barred from answering or offsetting it, not prohibited from using a
// nullification made of any card, and holding one or a skill that makes one.
ValueList nullificationCandidates(const AbstractRoom& room, const CardEffectData& effect) {
  std::shared_ptr<Card> probe =
      rulesetEngine().cloneCard("nullification", std::nullopt, std::nullopt);
  probe->setVSPattern(std::nullopt, nullptr, ".");
  ValueList ids;
  for (PlayerBase* base : room.alive_players()) {
    const Player* p = room.asPlayer(base);
    if (effect.isDisresponsive(p) || effect.isUnoffsetable(p) || p->prohibitUse(*probe)) continue;
    bool can = holdsNullification(*p);
    for (const Skill* skill : p->getAllSkills()) {
      if (can) break;
      can = viewsNullification(*p, skill, effect);
    }
    for (const Skill* skill : p->fake_skills()) {
      if (can) break;
      can = viewsNullification(*p, skill, effect);
    }
    if (can) ids.emplace_back(p->id());
  }
  return ids;
}

bool offset(RoomActions& room, CardEffectData& effect,
            bool (*standard)(RoomActions&, CardEffectData&)) {
  return effect.offsetFunc ? effect.offsetFunc(room, effect) : standard(room, effect);
}

}  // namespace

void CardSkill::preEffect(RoomActions& room, CardEffectData& effect) const {
  if (!effect.card) return;
  const Card& card = *effect.card;
  if (card.trueName == "slash" && !effect.isUnoffsetable(effect.to)) {
    ResponsePatternScope pattern(effect.currentResponsePattern.value_or("jink"));
    const int times = effect.getResponseTimes();
    for (int i = 1; i <= times; ++i) {
      std::string prompt;
      if (effect.from) {
        prompt = times == 1
                     ? fmt::format("#slash-jink:{}", effect.from->id())
                     : fmt::format("#slash-jink-multi:{}::{}:{}", effect.from->id(), i, times);
      }
      fillOffsetData(effect, std::move(prompt),
                     effect.to ? Value::list({Value(effect.to->id())}) : Value::list());
      effect.isCancellOut = offset(room, effect, &util::SlashOffsetFunc);
      if (!effect.isCancellOut) break;
      effect.isCancellOut = i == times;
    }
    return;
  }
  if (card.type != CardType::TypeTrick || effect.disresponsive || effect.unoffsetable ||
      effect.isProhibitedCardName("nullification"))
    return;
  ResponsePatternScope pattern(effect.currentResponsePattern.value_or("nullification"));
  ValueList candidates = nullificationCandidates(room.state(), effect);
  const bool anyCandidate = !candidates.empty();
  std::string prompt;
  if (effect.to) {
    prompt = fmt::format("#AskForNullification::{}:{}", effect.to->id(), card.name);
  } else if (effect.from) {
    prompt = fmt::format("#AskForNullificationWithoutTo:{}::{}", effect.from->id(), card.name);
  }
  fillOffsetData(effect, std::move(prompt), Value(std::move(candidates)));
  if (anyCandidate && card.trueName == "nullification") room.media().animDelay(2);
  effect.isCancellOut = offset(room, effect, &util::TrickOffsetFunc);
}

// ---- view-as ----

namespace {

bool matches(const std::string& pattern, int id) {
  return Exppattern::ParseCached(pattern)->match(id);
}

}  // namespace

bool ViewAsSkill::muteCard() const {
  if (mute_card) return *mute_card;
  return pattern.find_first_of("|,") == std::string::npos && pattern != ".";
}

std::optional<ViewAsPattern> ViewAsSkill::filterPattern(const Player&, std::string_view,
                                                        std::span<const int>) const {
  return std::nullopt;
}

std::span<const std::string> ViewAsSkill::patternNames() const {
  const Engine& engine = rulesetEngine();
  NameCache& c = nameCache_;
  if (c.valid && c.text == pattern && c.kinds == engine.all_card_types.size()) return c.names;
  c.text = pattern;
  c.kinds = engine.all_card_types.size();
  c.valid = true;
  c.names.clear();
  std::string_view rest = pattern;
  while (true) {
    const size_t end = rest.find(';');
    std::string_view alternative = rest.substr(0, end);
    std::string_view first = alternative.substr(0, alternative.find('|'));
    while (true) {
      const size_t comma = first.find(',');
      std::string_view name = first.substr(0, comma);
      if (engine.hasCardKind(name) &&
          std::find(c.names.begin(), c.names.end(), name) == c.names.end())
        c.names.emplace_back(name);
      if (comma == std::string_view::npos) break;
      first.remove_prefix(comma + 1);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return c.names;
}

bool ViewAsSkill::cardFilter(const Player& player, int to_select, std::span<const int> selected,
                             std::span<const int64_t>) const {
  std::vector<int> cards(selected.begin(), selected.end());
  cards.push_back(to_select);
  const std::shared_ptr<Card> viewed = viewAs(player, cards, {});
  const std::optional<ViewAsPattern> vp =
      filterPattern(player, viewed ? std::string_view(viewed->name) : std::string_view(), selected);
  if (!vp || vp->subcards) return false;
  const auto chosen = static_cast<int>(selected.size());
  if (chosen >= vp->max_num || !matches(vp->pattern, to_select)) return false;
  if (interaction_helper) return true;
  if (chosen == vp->max_num - 1) return viewed && player.canUseOrResponseInCurrent(*viewed);
  if (viewed) {
    if (viewed->isVirtual()) viewed->setVSPattern(name, &player);
    return player.canUseOrResponseInCurrent(*viewed);
  }

  // Nothing viewed yet: some card name the skill makes must be usable.
  const Engine& engine = rulesetEngine();
  std::span<const std::string> names;
  const Value value = interactionData(player);
  std::string chosenName;
  if (interaction && value.isText() && engine.hasCardKind(value.asText())) {
    chosenName = value.asText();
    names = std::span<const std::string>(&chosenName, 1);
  } else {
    names = patternNames();
  }
  if (names.empty()) return true;
  for (const std::string& cardName : names) {
    const std::optional<ViewAsPattern> named = filterPattern(player, cardName, selected);
    if (!named || !matches(named->pattern, to_select)) continue;
    std::shared_ptr<Card> card = engine.cloneCard(cardName, std::nullopt, std::nullopt);
    card->addSubcards(cards);
    card->setVSPattern(name, &player);
    if (player.canUseOrResponseInCurrent(*card)) return true;
  }
  return false;
}

std::shared_ptr<Card> ViewAsSkill::viewAs(const Player&, std::span<const int>,
                                          std::span<const Card* const>) const {
  return nullptr;
}

std::optional<std::vector<std::shared_ptr<Card>>> ViewAsSkill::subCards(
    const Player& player, std::span<const int> selected_cards,
    const Value& interaction_data) const {
  if (!sub_data) return std::nullopt;
  if (const auto* hook = std::get_if<1>(&*sub_data))
    return (*hook)(*this, player, selected_cards, interaction_data);
  std::vector<std::shared_ptr<Card>> out;
  const Engine& engine = rulesetEngine();
  for (const std::string& name : std::get<0>(*sub_data))
    if (engine.hasCardKind(name)) out.push_back(engine.cloneCard(name, std::nullopt, std::nullopt));
  return out;
}

bool ViewAsSkill::subCardFilter(const Player&, const Card&, std::span<const Card* const> selected,
                                std::span<const int>, const Value&) const {
  return selected.empty();
}

std::optional<std::vector<int64_t>> ViewAsSkill::fixTargets(const Player& player,
                                                            std::span<const int> selected_cards,
                                                            const Card*,
                                                            const Value& extra_data) const {
  const std::shared_ptr<Card> viewed = viewAs(player, selected_cards, {});
  if (!viewed || viewed->is_passive || viewed->getFixedTargets(player, extra_data))
    return std::vector<int64_t>{};
  return std::nullopt;
}

bool ViewAsSkill::feasible(const Player& player, std::span<const int64_t> selected,
                           std::span<const int> selected_cards) const {
  return feasible(player, selected, selected_cards, nullptr);
}

bool ViewAsSkill::feasible(const Player&, std::span<const int64_t>, std::span<const int>,
                           const Card*) const {
  return false;
}

ViewAsUseResult ViewAsSkill::onUse(RoomActions&, const SkillUseData& use,
                                   std::shared_ptr<Card> card, const Value&) const {
  if (!card) return std::string();
  CardUseData spec{
      .from = use.from, .card = std::move(card), .tos = TargetList(use.tos.begin(), use.tos.end())};
  if (use.from) {
    if (std::optional<std::string> refusal = beforeUse(*use.from, spec)) return *refusal;
  }
  return spec;
}

bool ViewAsSkill::enabledAtPlay(const Player& player) const { return isEffectable(&player); }

bool ViewAsSkill::enabledAtResponse(const Player& player, std::optional<bool>) const {
  return isEffectable(&player);
}

bool ViewAsSkill::enabledAtNullification(const Player& player, const CardEffectData*) const {
  return enabledAtResponse(player, false);
}

std::optional<std::string> ViewAsSkill::beforeUse(Player&, CardUseData&) const {
  return std::nullopt;
}

void ViewAsSkill::afterUse(Player&, const CardUseData&) const {}

void ViewAsSkill::afterResponse(Player&, const RespondCardData&) const {}

void ViewAsSkill::updateInteraction(const Player& player, std::span<const int> selected_cards,
                                    std::span<const int64_t> selected_targets) const {
  decided::update(*this, player, selected_cards, selected_targets,
                  {.optionNames = false, .recheckTargets = false});
}

Value ViewAsSkill::refreshInteraction(const Player& player, std::span<const int> selected_cards,
                                      std::span<const int64_t> selected_targets) const {
  if (!interaction) return Value();
  const Value spec = interactionSpec(player);
  if (spec.get("type").textOr("") != "ToBeDecided") return Value();
  const std::optional<ViewAsPattern> vp = filterPattern(player, {}, selected_cards);
  if (!vp) return Value();
  const std::vector<int64_t> targets = decided::restoreTargets(player, selected_targets, spec);
  if (!interaction_helper) return Value();
  const Value widget = interaction_helper(*this, player, selected_cards, targets, extraData());
  if (widget.get("type").textOr("") != "cardname") return Value();

  ValueList parts;
  for (int id : vp->subcards ? std::span<const int>(*vp->subcards) : selected_cards)
    parts.emplace_back(id);
  const Value subcards(std::move(parts));
  return decided::refreshNames(
      player, selected_cards, spec, widget,
      {.maxNum = vp->max_num,
       .minNum = vp->min_num,
       .cardOf =
           [&](std::string_view cardName) {
             return rulesetEngine().cloneCard(cardName, std::nullopt, std::nullopt, name, subcards);
           },
       .ready =
           [&] {
             const std::shared_ptr<Card> viewed = viewAs(player, selected_cards, {});
             return viewed && viewed->getSkill(&player)->feasible(player, targets, selected_cards);
           }});
}

}  // namespace qd
