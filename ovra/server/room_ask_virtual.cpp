// The room's requests to use one real card of a set, a virtual card of given
// names, any card the player could use now, and to pick a number. The first,
// second and fourth travel as the active-skill request of an auxiliary skill
// ("userealcard_skill", "virtual_viewas", "spin_skill"); the play request
// builds a card pattern and asks through askToUseCard.
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/room_asker.h"

namespace qd {
namespace {

// An empty span still gives a list value, not nil, so a reader of the extra data can tell an empty
// choice from a missing key.
Value idList(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(int64_t{id}));
  return out;
}

Value textList(std::span<const std::string> texts) {
  Value out = Value::list();
  for (const std::string& t : texts) out.asList().push_back(Value(t));
  return out;
}

// The comma is written only once the result has text, so no comma trails or leads: "a" and "b"
// give "a,b", and an empty span gives an empty string.
std::string joined(std::span<const std::string> texts) {
  std::string out;
  for (const std::string& t : texts) {
    if (!out.empty()) out += ',';
    out += t;
  }
  return out;
}

// Sets the key of the record unless it is there.
void orDefault(Value& record, std::string_view key, Value value) {
  // Only nil counts as absent, so a caller's explicit false survives the default. The record has
  // to be a map already, since the value is set through asMap.
  if (record.get(key).isNil()) record.asMap().set(key, std::move(value));
}

// The card of the id as the player sees it now, or null.
const Card* cardOf(int id) { return rulesetEngine().getCardById(id); }

// A non-owning handle of the engine's card: the engine outlives every use.
std::shared_ptr<Card> handleOf(const Card* card) {
  // The aliasing constructor with an empty owner stores the pointer without a control block, so
  // dropping the last copy deletes nothing. The const_cast is needed because the use record holds
  // a pointer to a non-const card.
  return std::shared_ptr<Card>(std::shared_ptr<Card>(), const_cast<Card*>(card));
}

// Whether a passive card may be chosen although it has no target: only
// while not_passive is off and its use is not prohibited.
bool passiveAllowed(const Player& player, const Card& card, const Value& extra) {
  // The real card request turns not_passive on by default, so this can hold there only when the
  // caller passes an explicit false.
  return card.is_passive && !extra.get("not_passive").truthy() && !player.prohibitUse(card);
}

std::vector<int> handAndHandly(const Player& player) { return player.getHandlyIds(true); }

}  // namespace

// ---- one real card of a set ----

std::optional<CardUseData> RoomAsker::askToUseRealCard(Player& player,
                                                       AskToUseRealCardParams& params) {
  // Defaults are written into params itself, so the caller finds the prompt that was used there
  // after the call.
  if (params.prompt.empty()) params.prompt = "#AskForUseOneCard:::" + params.skill_name;
  std::string pattern;
  if (params.pattern.isList()) {
    std::string ids;
    // A list is read as card ids and becomes the last field of a pattern: 12 and 15 give
    // ".|.|.|.|.|.|12,15". Entries that are not integers are skipped.
    for (const Value& v : params.pattern.asList()) {
      if (!v.isInt()) continue;
      if (!ids.empty()) ids += ',';
      ids += std::to_string(v.asInt());
    }
    // No id at all: an id no card has.
    pattern = ".|.|.|.|.|.|" + (ids.empty() ? std::string("0") : ids);
  } else {
    pattern = params.pattern.isText() ? params.pattern.asText() : std::string(".");
  }
  Value extra = params.extra_data.isMap() ? params.extra_data : Value::map();
  orDefault(extra, "bypass_times", true);
  orDefault(extra, "extraUse", true);
  orDefault(extra, "not_passive", true);
  // An expand_pile given as a parameter wins; the one in the extra data is read only when the
  // parameter is nil.
  if (params.expand_pile.isNil()) params.expand_pile = extra.get("expand_pile");

  std::vector<int> candidates = player.getCardIds(PlayerCardArea::Hand);
  // A text names one of the player's piles, whose cards join the hand as candidates, and the name
  // is passed on in the extra data. A list gives the extra candidate ids directly.
  if (params.expand_pile.isText()) {
    for (int id : player.getPile(params.expand_pile.asText())) candidates.push_back(id);
    orDefault(extra, "expand_pile", params.expand_pile);
  } else if (params.expand_pile.isList()) {
    for (const Value& v : params.expand_pile.asList())
      if (v.isInt()) candidates.push_back(static_cast<int>(v.asInt()));
  }
  std::vector<int> kept;
  // The order of the candidates, hand first and expanded cards after, carries over to kept, and
  // the forced choice further down takes the first one that fits.
  for (int id : candidates) {
    const Card* card = cardOf(id);
    if (!card || !card->matchPattern(pattern)) continue;
    if (!card->getAvailableTargets(player, extra).empty() || passiveAllowed(player, *card, extra))
      kept.push_back(id);
  }
  extra.asMap().set("skillName", params.skill_name);
  // With nothing to choose, a forced request ends here without asking. A cancelable one is still
  // sent, with an empty cardIds list.
  if (kept.empty() && !params.cancelable) return std::nullopt;
  extra.asMap().set("cardIds", idList(kept));

  AskToUseActiveSkillParams ask{.skill_name = "userealcard_skill",
                                .prompt = params.prompt,
                                .cancelable = params.cancelable,
                                .extra_data = extra,
                                .skip = true};
  std::optional<ActiveSkillAnswer> answer = askToUseActiveSkill(player, ask);
  const Card* chosen = nullptr;
  std::vector<Player*> targets;
  // Only the first card of the answer counts, and an answer without cards is treated like no
  // answer.
  if (answer && !answer->cards.empty()) {
    chosen = cardOf(answer->cards.front());
    targets = answer->targets;
  } else if (!params.cancelable) {
    // Being kept shows only that a target is available, not that getDefaultTarget finds one, so
    // each card is tried again here. The ids need no null check because they resolved when kept
    // was filled.
    for (int id : kept) {
      const Card* card = cardOf(id);
      std::vector<Player*> aim = card->getDefaultTarget(player, extra);
      if (!aim.empty() || passiveAllowed(player, *card, extra)) {
        chosen = card;
        targets = std::move(aim);
        break;
      }
    }
  }
  if (!chosen) return std::nullopt;
  // This fills in targets when the answer named a card but none. A passive card may still end up
  // with an empty list and is then used without targets.
  if (targets.empty()) targets = chosen->getDefaultTarget(player, extra);
  CardUseData use{.from = &player, .card = handleOf(chosen)};
  for (Player* to : targets) use.addTarget(*to);
  use.extraUse = extra.get("extraUse").truthy();
  // With skip set the caller carries out the use itself; the filled record is returned either way.
  if (!params.skip) actions_.uses().useCard(use);
  return use;
}

// ---- a virtual card of given names ----

std::optional<CardUseData> RoomAsker::askToUseVirtualCard(Player& player,
                                                          AskToUseVirtualCardParams& params) {
  Value extra = params.extra_data.isMap() ? params.extra_data : Value::map();
  // With several names the player also has to pick one, and that pick is read back from the
  // answer's interaction.
  if (params.names.size() > 1) extra.asMap().set("namebox", true);
  // For skill "x" and the single name "slash" this gives "#AskForUseVirtualCard:::x:slash"; with
  // several names only the skill is put in.
  if (params.prompt.empty())
    params.prompt = params.names.size() == 1 ? fmt::format("#AskForUseVirtualCard:::{}:{}",
                                                           params.skill_name, params.names.front())
                                             : "#AskForUseVirtualCards:::" + params.skill_name;
  orDefault(extra, "bypass_times", true);
  orDefault(extra, "extraUse", true);
  extra.asMap().set("skillName", params.skill_name);
  VirtualCardFilter& filter = params.card_filter;
  // Without a set from the caller, the filter takes hand, equipment and the handly ids. It is
  // stored in params.card_filter, and the code below dereferences filter.cards without testing it
  // again.
  if (!filter.cards) {
    std::vector<int> ids = player.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip});
    for (int id : player.getHandlyIds(false)) ids.push_back(id);
    filter.cards = std::move(ids);
  }
  const std::optional<std::string> skill =
      params.skill_name.empty() ? std::nullopt : std::optional(params.skill_name);
  // Each call makes a new clone, because sub-cards are added to the result and must not pile up
  // across names or attempts. Fixed sub-cards are in the clone from the start. The result can be
  // null, so callers check it.
  auto makeCard = [&](const std::string& name) {
    return rulesetEngine().cloneCard(name, std::nullopt, std::nullopt, skill,
                                     idList(params.subcards));
  };
  // The card of the name without an answer: fixed sub-cards, or as many
  // matching cards of the filter as it asks for at least, drawn afresh.
  auto buildUnanswered = [&](const std::string& name) -> std::shared_ptr<Card> {
    std::shared_ptr<Card> card = makeCard(name);
    // The clone goes back as it is when no cards have to be picked. Null means either that the
    // clone failed or that too few cards match.
    if (!card || !params.subcards.empty() || filter.min_num < 1) return card;
    std::vector<int> matching;
    for (int id : *filter.cards)
      if (const Card* c = cardOf(id); c && c->matchPattern(filter.pattern)) matching.push_back(id);
    if (static_cast<int>(matching.size()) < filter.min_num) return nullptr;
    // With min_num 2 and five matching cards, two of the five are picked at random and added as
    // fake or real sub-cards.
    for (int id : record_.tableRandomPick(matching, filter.min_num)) {
      if (filter.fake_subcards)
        card->addFakeSubcard(id);
      else
        card->addSubcard(id);
    }
    return card;
  };

  std::vector<std::string> usable;
  // Names are tested with the fixed sub-cards only, before any card of the filter is added. The
  // order of params.names is kept, so a forced request tries the names in that order.
  for (const std::string& name : params.names) {
    std::shared_ptr<Card> card = makeCard(name);
    if (card && !card->getAvailableTargets(player, extra).empty()) usable.push_back(name);
  }
  if (usable.empty()) return std::nullopt;
  // A forced request is sent only if it could also be completed without an answer, so at least one
  // usable name must build and have a default target. The cards built here are just tested and
  // dropped.
  if (!params.cancelable) {
    bool possible = false;
    for (const std::string& name : usable) {
      std::shared_ptr<Card> card = buildUnanswered(name);
      // The matching cards do not depend on the name, so too few for one name means too few for
      // all, and the search stops.
      if (!card) return std::nullopt;
      if (!card->getDefaultTarget(player, extra).empty()) {
        possible = true;
        break;
      }
    }
    if (!possible) return std::nullopt;
  }
  // The extra data carries both the names that can be used now and the full list, so the two can
  // be told apart.
  extra.asMap().set("choices", textList(usable));
  extra.asMap().set("all_choices", textList(params.names));
  extra.asMap().set("subcards", idList(params.subcards));
  extra.asMap().set("card_filter", Value::map({{"n", Value::list({filter.min_num, filter.max_num})},
                                               {"pattern", filter.pattern},
                                               {"cards", idList(*filter.cards)},
                                               {"fake_subcards", filter.fake_subcards}}));

  AskToUseActiveSkillParams ask{.skill_name = "virtual_viewas",
                                .prompt = params.prompt,
                                .cancelable = params.cancelable,
                                .extra_data = extra,
                                .skip = true};
  std::optional<ActiveSkillAnswer> answer = askToUseActiveSkill(player, ask);
  std::shared_ptr<Card> card;
  std::vector<Player*> targets;
  if (answer) {
    // A single name needs no pick, so the interaction is read only when there were several.
    const std::string name =
        params.names.size() == 1
            ? params.names.front()
            : (answer->interaction.isText() ? answer->interaction.asText() : std::string());
    // The picked name comes from the answer, so it must be among the usable ones; otherwise the
    // request ends with no card built.
    if (std::find(usable.begin(), usable.end(), name) == usable.end()) return std::nullopt;
    card = makeCard(name);
    // Fixed sub-cards are already in the clone, so the answer's cards are added only when there
    // are none.
    if (card && params.subcards.empty()) {
      for (int id : answer->cards) {
        if (filter.fake_subcards)
          card->addFakeSubcard(id);
        else
          card->addSubcard(id);
      }
    }
    targets = answer->targets;
  } else {
    if (params.cancelable) return std::nullopt;
    // The first usable name with a default target is taken, together with the cards drawn for it.
    for (const std::string& name : usable) {
      std::shared_ptr<Card> built = buildUnanswered(name);
      if (!built) return std::nullopt;
      std::vector<Player*> aim = built->getDefaultTarget(player, extra);
      if (!aim.empty()) {
        card = std::move(built);
        targets = std::move(aim);
        break;
      }
    }
  }
  if (!card) return std::nullopt;
  if (targets.empty()) targets = card->getDefaultTarget(player, extra);
  // Unlike the real card request, a virtual card without any target is not used at all.
  if (targets.empty()) return std::nullopt;
  // The use record takes ownership of the clone here, while the real card request hands over a
  // non-owning handle.
  CardUseData use{.from = &player, .card = std::move(card)};
  for (Player* to : targets) use.addTarget(*to);
  use.extraUse = extra.get("extraUse").truthy();
  if (!params.skip) actions_.uses().useCard(use);
  return use;
}

// ---- any card, as in the play phase ----

std::optional<CardUseData> RoomAsker::askToPlayCard(Player& player, AskToPlayCardParams& params) {
  if (params.prompt.empty()) params.prompt = "#AskForPlayCard:::" + params.skill_name;
  const Value& extra = params.extra_data;
  const Engine& engine = rulesetEngine();
  std::vector<std::string> names;
  std::vector<std::string> trueNames;
  auto addOnce = [](std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  };
  // Every card name the engine knows is tried as a bare clone, so the pattern also admits cards
  // the player does not hold but could use.
  for (const std::string& name : engine.all_card_names) {
    std::shared_ptr<Card> card = engine.cloneCard(name, std::nullopt, std::nullopt);
    if (!card) continue;
    card->setVSPattern(std::nullopt, &player, ".");
    const CardSkill* skill = card->skill;
    if (player.prohibitUse(*card) || !skill || !skill->canUse(player, *card, extra)) continue;
    // Several names can share one trueName, so both lists are filled without duplicates.
    addOnce(names, card->name);
    addOnce(trueNames, card->trueName);
  }
  // Equipped cards are excluded by id from the start, even if params.cards lists them.
  std::vector<int> excluded = player.getCardIds(PlayerCardArea::Equip);
  const std::vector<int> candidates = params.cards.value_or(handAndHandly(player));
  for (int id : candidates) {
    const Card* card = cardOf(id);
    const CardSkill* skill = card && card->skill ? card->getSkill(&player) : nullptr;
    // The null test comes first because the later parts dereference the card. A card without a
    // skill is excluded as well.
    if (!card || !card->matchPattern(params.pattern) || !skill ||
        !skill->canUse(player, *card, extra) || player.prohibitUse(*card))
      excluded.push_back(id);
  }
  // Excluded ids 3 and 8 give "^(3,8)"; with nothing excluded the field stays ".".
  std::string idField = ".";
  if (!excluded.empty()) {
    std::vector<std::string> ids;
    for (int id : excluded) ids.push_back(std::to_string(id));
    idField = "^(" + joined(ids) + ")";
  }
  // True names fill the first field, names the fifth and ids the seventh:
  // "slash|.|.|.|slash,fire__slash|.|^(3,8)".
  const std::string pattern =
      fmt::format("{}|.|.|.|{}|.|{}", joined(trueNames), joined(names), idField);
  AskToUseCardParams ask{.skill_name = params.skill_name,
                         .pattern = pattern,
                         .prompt = params.prompt,
                         .cancelable = true,
                         .extra_data = extra};
  RecordRef<CardUseRecord> use = askToUseCard(player, ask);
  if (!use) return std::nullopt;
  // The flag is only ever raised here; a use that already has it keeps it when the extra data says
  // nothing.
  if (extra.get("extraUse").truthy()) use->extraUse = true;
  CardUseData out = *use;
  if (!params.skip) actions_.uses().useCard(out);
  return out;
}

// ---- a number ----

std::optional<int64_t> RoomAsker::askToNumber(Player& player, AskToNumberParams& params) {
  if (params.prompt.empty()) params.prompt = "#AskForNumber:::" + params.skill_name;
  AskToUseActiveSkillParams ask{
      .skill_name = "spin_skill",
      .prompt = params.prompt,
      .cancelable = params.cancelable,
      .extra_data =
          Value::map({{"min", params.min}, {"max", params.max}, {"skillName", params.skill_name}}),
      .skip = true};
  std::optional<ActiveSkillAnswer> answer = askToUseActiveSkill(player, ask);
  // An answer that is not an integer or lies outside the range counts as no answer: with 1 to 4, a
  // 4 is returned and a 5 goes on to the fallback.
  if (answer && answer->interaction.isInt()) {
    const int64_t n = answer->interaction.asInt();
    if (n >= params.min && n <= params.max) return n;
  }
  // A forced request falls back to a random number. The test for min above max keeps an inverted
  // range, such as 5 to 3, away from the generator.
  if (params.cancelable || params.min > params.max) return std::nullopt;
  return record_.generator()->random(params.min, params.max);
}

}  // namespace qd
