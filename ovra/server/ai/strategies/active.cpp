// The active and card-skill strategies and the selection searches.
#include "ovra/core/strategy/active.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <type_traits>

#include "framework/core/seat_array.h"
#include "framework/core/table_helpers.h"
#include "framework/lib/rand.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/req_use_card.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/target_questions.h"
#include "ovra/server/ai/dashboard_ai.h"
#include "ovra/server/ai/seat_ai.h"
#include "ovra/server/ai/strategies/selection_search.h"
#include "ovra/server/ai/strategy_book.h"

namespace qd {

namespace {

// The searches differ only in what they click and when a state counts.
struct CardItems {
  using Item = int;
  AiDashboard& ui;
  std::vector<int> selected() const { return ui.getSelectedCards(); }
  std::vector<int> enabled() const { return ui.getEnabledCards(); }
  void click(int id, bool on) const { ui.selectCard(id, on); }
  static int64_t idOf(int id) { return id; }
  // A selectable target counts too because a card that needs targets may leave OK disabled until
  // one is chosen, and choosing them is the target search's work.
  bool acceptable() const { return ui.okButtonEnabled() || !ui.getEnabledTargets().empty(); }
};
struct TargetItems {
  using Item = Player*;
  AiDashboard& ui;
  std::vector<Player*> selected() const { return ui.getSelectedTargets(); }
  std::vector<Player*> enabled() const { return ui.getEnabledTargets(); }
  void click(Player* p, bool on) const { ui.selectTarget(*p, on); }
  static int64_t idOf(const Player* p) { return p->id(); }
  bool acceptable() const { return ui.okButtonEnabled(); }
};
// The targets of a card chosen directly, clicked on the handler's chosen
// players alone: the same states in the same order as TargetItems, without
// updating a photo, button or prompt at every click (the dashboard brings
// them up to date before its next operation that reads or clicks them).
struct TargetsAlone {
  using Item = Player*;
  RequestAI& ui;
  ReqUseCard& handler;
  // The photos' players, looked up again only when the photos' ids change.
  const TargetSelectionSearch::Photos& photos;
  TargetSelectionSearch::Addable& addable;

  // Whether the photos' ids are the kept ones; else they are kept anew.
  static bool keepPhotos(RequestAI& ui, ReqUseCard& h, TargetSelectionSearch::Photos& kept) {
    // Counts only the photos with integer ids, so it can serve as an index into the kept list. A
    // list that merely got shorter passes the loop: with 1, 2, 3 kept and 1, 2 shown, every pair
    // matches, and only the count below, 2 against 3, tells them apart.
    size_t n = 0;
    bool same = true;
    for (const auto& photo : h.scene().getAllItems("Photo")) {
      if (!photo->id().isInt()) continue;
      same = same && n < kept.size() && kept[n].first == photo->id().asInt();
      ++n;
    }
    if (same && n == kept.size()) return true;
    kept.clear();
    for (const auto& photo : h.scene().getAllItems("Photo"))
      if (photo->id().isInt()) kept.emplace_back(photo->id().asInt(), nullptr);
    for (auto& [id, player] : kept) player = ui.playerById(id);
    return false;
  }
  TargetsAlone(RequestAI& seat, ReqUseCard& h, TargetSelectionSearch::Photos& kept,
               TargetSelectionSearch::Addable& known)
      : ui(seat), handler(h), photos(kept), addable(known) {
    const bool samePhotos = keepPhotos(seat, h, kept);
    const std::optional<int> card = h.selectedCard();
    // This object is built anew for each step while the kept answers belong to the search, so they
    // are dropped here as soon as the photos, the handler or the selected card differ from those
    // they were asked for.
    if (!samePhotos || addable.handler != &h || addable.card != card) {
      addable.byChosen.clear();
      addable.handler = &h;
      addable.card = card;
    }
  }
  Player* playerOf(int64_t id) const {
    for (const auto& [pid, player] : photos)
      if (pid == id) return player;
    return ui.playerById(id);
  }
  // Inline: the search asks for these at every step.
  using Players = boost::container::small_vector<Player*, kMaxSeats>;
  template <class Ids>
  Players playersOf(const Ids& ids) const {
    // Ids that lead to no player are left out, so the result can be shorter than the ids given.
    Players out;
    for (int64_t id : ids)
      if (Player* p = playerOf(id)) out.push_back(p);
    return out;
  }
  Players selected() const { return playersOf(handler.selectedTargets()); }
  // While the photos show the chosen players, their enabled ones are read
  // as they are; the photos were drawn by the same filter over the same
  // chosen list, so they are also kept as its answer.
  Players enabled() const {
    // The reference points into the search's store and is good only until the next chosen list is
    // added, so it is filled and read within this call.
    auto [known, added] = addable.at(handler.selectedTargets());
    if (!ui.targetsHidden()) {
      const std::vector<Player*> shown = ui.getEnabledTargets();
      if (added)
        for (const Player* p : shown) known.push_back(p->id());
      return Players(shown.begin(), shown.end());
    }
    // Only a chosen list not met before costs a question to the handler. Later visits to the same
    // list rebuild the players from the kept ids.
    if (added) {
      const std::vector<int64_t> ids = handler.addableTargets();
      known.assign(ids.begin(), ids.end());
    }
    return playersOf(known);
  }
  // The click changes the handler's chosen list, and marking the targets hidden makes the next
  // enabled() go by that list instead of photos that no longer match it.
  void click(Player* p, bool on) {
    handler.clickTargetAlone(p->id(), on);
    ui.hideTargets(handler);
  }
  static int64_t idOf(const Player* p) { return p->id(); }
  // The handler is asked directly because the OK button is not brought up to date by these clicks.
  bool acceptable() const { return handler.feasible(); }
};

// The key of the selection extended by `item`.
template <class Items, class List>
SelectionKey keyOf(const List& selection, const typename Items::Item& item) {
  // Sorting makes the key independent of the click order: 3 then 1 and 1 then 3 both give {1, 3},
  // so the second path is recognised as tried.
  SelectionKey ids;
  ids.reserve(selection.size() + 1);
  for (const auto& chosen : selection) ids.push_back(Items::idOf(chosen));
  ids.push_back(Items::idOf(item));
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A selection as the search gives it.
template <class List>
std::vector<typename List::value_type> asVector(List list) {
  if constexpr (std::is_same_v<List, std::vector<typename List::value_type>>) {
    return list;
  } else {
    return {list.begin(), list.end()};
  }
}

// One step from the UI's current state: extend the selection depth first,
// give the first acceptable state, else backtrack by unselecting the last
// card of the selection the step began with.
template <class Items>
std::optional<std::vector<typename Items::Item>> searchStep(Items& items, TriedSelections& tried) {
  using Item = typename Items::Item;
  // Taken before any click, since the keys below and the backtracking both need the selection this
  // step began with.
  const auto selection = items.selected();
  // The empty selection is given at most once, as an empty vector, which is a valid answer for a
  // card without targets. Only nullopt means that the search is over.
  if (selection.empty() && !tried.contains({}) && items.acceptable()) {
    (void)tried.insert({});
    return std::vector<Item>{};
  }
  for (const Item& item : items.enabled()) {
    const SelectionKey key = keyOf<Items>(selection, item);
    // The key is recorded before the click, so a selection that turns out not to be acceptable is
    // not tried again either.
    if (!tried.insert({key.data(), key.size()})) continue;
    items.click(item, true);
    // The found selection stays clicked. The caller can act on it, and the next call takes it up
    // from the UI as its starting point.
    if (items.acceptable()) return asVector(items.selected());
    // The nested call does more than go deeper: once its branch is spent, it unselects and
    // searches on from the shorter selection. Nullopt comes only from a call that began with
    // nothing selected.
    if (auto found = searchStep(items, tried)) return found;
    items.click(item, false);
  }
  if (selection.empty()) return std::nullopt;
  // Suppose only the pair of 1 and 2 is acceptable and neither is enabled once chosen. The first
  // call clicks 1, then 2, and gives the pair. The next drops 2, finds {1, 2} tried, drops 1,
  // clicks 2, finds {1, 2} tried again, drops 2 and ends with nothing selected.
  items.click(selection.back(), false);
  return searchStep(items, tried);
}

ValueList idList(const std::vector<Player*>& players) {
  ValueList ids;
  ids.reserve(players.size());
  for (const Player* p : players) ids.emplace_back(p->id());
  return ids;
}

}  // namespace

namespace {

// The order of the ids enters the mix, so callers must pass them sorted. A collision costs only an
// extra comparison, since find() also compares the ids.
uint64_t hashOf(std::span<const int64_t> ids) {
  uint64_t h = 0x9E3779B97F4A7C15ull * (ids.size() + 1);
  for (int64_t id : ids) {
    h ^= static_cast<uint64_t>(id);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return h;
}

}  // namespace

std::vector<TriedSelections::Entry>::const_iterator TriedSelections::find(
    uint64_t hash, std::span<const int64_t> key, bool& found) const {
  // The position returned is the start of the hash's run even when the match lies further in, and
  // without a match it is where insert() can add the entry and keep the index sorted.
  auto at = std::lower_bound(index_.begin(), index_.end(), hash,
                             [](const Entry& e, uint64_t h) { return e.hash < h; });
  found = false;
  for (auto it = at; it != index_.end() && it->hash == hash && !found; ++it) {
    const auto ids = ids_.begin() + it->begin;
    // Both ranges are bounded, so keys of different lengths never count as equal, even when one
    // begins with the other.
    found = std::equal(key.begin(), key.end(), ids, ids + it->size);
  }
  return at;
}

bool TriedSelections::contains(std::span<const int64_t> key) const {
  bool found = false;
  find(hashOf(key), key, found);
  return found;
}

bool TriedSelections::insert(std::span<const int64_t> key) {
  const uint64_t hash = hashOf(key);
  bool found = false;
  // Kept as an offset and not as an iterator, because the reserve below may move the index and
  // leave an iterator dangling.
  const auto at = find(hash, key, found) - index_.cbegin();
  if (found) return false;
  if (index_.empty()) {
    // One allocation each for a typical search (a few dozen selections).
    index_.reserve(32);
    ids_.reserve(64);
  }
  // The entry must be made before the ids are appended, as the present size is where they will
  // begin. Adding {1} and then {1, 2} leaves 1, 1, 2 in the ids, with entries at 0 of size 1 and
  // at 1 of size 2.
  index_.insert(index_.begin() + at, Entry{.hash = hash,
                          .begin = static_cast<uint32_t>(ids_.size()),
                          .size = static_cast<uint32_t>(key.size())});
  ids_.insert(ids_.end(), key.begin(), key.end());
  return true;
}

// Between calls the search's position is the UI's own selection, and only the tried keys are kept
// here. A caller that changes the selection meanwhile moves the point from which the search goes
// on.
std::optional<std::vector<int>> CardSelectionSearch::next() {
  CardItems items{ui_};
  return searchStep(items, tried_);
}

std::pair<TargetSelectionSearch::Addable::Ids&, bool> TargetSelectionSearch::Addable::at(
    std::span<const int64_t> chosen) {
  // The lists are compared in click order, so 1 then 2 and 2 then 1 have separate answers, unlike
  // the sorted keys of the tried selections.
  for (auto& [key, ids] : byChosen)
    if (std::equal(key.begin(), key.end(), chosen.begin(), chosen.end())) return {ids, false};
  // Filled in place: a pair moved in makes GCC warn falsely on the inline copy.
  auto& [key, ids] = byChosen.emplace_back();
  key.assign(chosen.begin(), chosen.end());
  return {ids, true};
}

TargetSelectionSearch::TargetSelectionSearch(AiDashboard& ui)
    : ui_(ui), seat_(dynamic_cast<RequestAI*>(&ui)) {}

std::optional<std::vector<Player*>> TargetSelectionSearch::next() {
  // Whether the card is chosen directly is asked at each step. Both ways can share the tried keys,
  // since each makes them from player ids.
  if (seat_)
    if (ReqUseCard* direct = seat_->directUse()) {
      // One step only clicks the chosen list and asks the card's filter and
      // feasibility; the simulation runs between steps, outside the batch.
      TargetQuestions batch;
      TargetsAlone items(*seat_, *direct, photos_, addable_);
      return searchStep(items, tried_);
    }
  TargetItems items{ui_};
  return searchStep(items, tried_);
}

// ---- active strategy ----

const StrategyKind& ActiveStrategy::klass() {
  // Built on the first call, which also builds the parent kind first, so the order in which source
  // files are initialised does not matter.
  static const StrategyKind kKind{
      "AI.ActiveStrategy", &AIStrategy::klass(),
      []() -> std::shared_ptr<AIStrategy> { return std::make_shared<ActiveStrategy>(); }};
  return kKind;
}

void ActiveStrategy::apply(Spec spec) {
  thinkHook = std::move(spec.think);
  use_value = std::move(spec.use_value);
  use_priority = std::move(spec.use_priority);
}

StrategyReply ActiveStrategy::makeReply(SmartAI& ai) {
  Outcome<ActiveDecision> out = think(ai);
  // A missing value counts as 0, and the play phase stops at the first reply worth 0 or more. A
  // strategy that wants to be passed over there must therefore give a negative value.
  return {convertThinkResult(out.result), out.value.value_or(0)};
}

Outcome<ActiveDecision> ActiveStrategy::think(SmartAI& ai) {
  const ThinkFn* fn = resolveField(ai, *this, &ActiveStrategy::thinkHook, true);
  // Without a hook the outcome is empty, which becomes a nil reply worth 0. The play phase then
  // answers with an empty text.
  if (!fn) return {};
  return (*fn)(*this, ai);
}

Value ActiveStrategy::convertThinkResult(const std::optional<ActiveDecision>& decision) const {
  if (!decision) return {};
  Value card = Value::map({{"skill", skill_name}});
  // Cards left unset and an empty list of cards differ: the first gives no "subcards" at all, the
  // second an empty list. Targets, in contrast, are always written.
  if (decision->cards) {
    ValueList ids(decision->cards->begin(), decision->cards->end());
    card.asMap().set("subcards", Value(std::move(ids)));
  }
  Value reply = Value::map({{"card", card}});
  reply.asMap().set("targets", Value(idList(decision->targets.value_or(std::vector<Player*>{}))));
  if (!decision->interaction.isNil()) reply.asMap().set("interaction_data", decision->interaction);
  return reply;
}

CardSelectionSearch searchCardSelections(SmartAI& ai) {
  return CardSelectionSearch(ai.dashboard());
}

TargetSelectionSearch searchTargetSelections(SmartAI& ai) {
  return TargetSelectionSearch(ai.dashboard());
}

double ActiveStrategy::useValue(const SmartAI& ai) {
  const double* v = resolveField(ai, *this, &ActiveStrategy::use_value, true);
  return v ? *v : 0;
}

// The play phase tries higher priorities first, and a strategy that sets none takes part with 0.
double ActiveStrategy::usePriority(const SmartAI& ai) {
  const double* v = resolveField(ai, *this, &ActiveStrategy::use_priority, true);
  return v ? *v : 0;
}

// ---- card-skill strategy ----

const StrategyKind& CardSkillStrategy::klass() {
  static const StrategyKind kKind{
      "AI.CardSkillStrategy", &ActiveStrategy::klass(),
      []() -> std::shared_ptr<AIStrategy> { return std::make_shared<CardSkillStrategy>(); }};
  return kKind;
}

void CardSkillStrategy::apply(Spec spec) {
  onUseHook = std::move(spec.on_use);
  onEffectHook = std::move(spec.on_effect);
  keep_value = std::move(spec.keep_value);
  use_value = std::move(spec.use_value);
  use_priority = std::move(spec.use_priority);
}

StrategyReply CardSkillStrategy::makeReply(SmartAI& ai) {
  Outcome<CardUseDecision> out = thinkCard(ai);
  return {convertThinkResult(out.result), out.value.value_or(0)};
}

// Each drawn card is worth what its best target selection is worth, and the first card worth 0 or
// more ends the walk, so the result need not be the best card in hand.
Outcome<CardUseDecision> CardSkillStrategy::thinkCard(SmartAI& ai) {
  std::vector<int> candidates;
  for (int id : ai.getEnabledCards()) {
    const Card* card = rulesetEngine().getCardById(id);
    if (card && card->skill && card->skill->name == skill_name) candidates.push_back(id);
  }
  // The draw limits how many cards are simulated, each of which costs a full target search.
  const std::vector<int> drawn =
      table::random(candidates, static_cast<int64_t>(std::min(candidates.size(), kMaxCandidates)),
                    globalRandom());
  std::optional<CardUseDecision> best;
  double bestValue = kWorst;
  for (int id : drawn) {
    ai.selectCard(id, true);
    Outcome<std::vector<Player*>> targets = chooseTargets(ai);
    const double value = targets.value.value_or(kWorst);
    // The comparison is strict, so a card for which no target selection was found, valued kWorst,
    // never becomes the answer.
    if (value > bestValue) {
      best =
          CardUseDecision{.card = id, .targets = targets.result.value_or(std::vector<Player*>{})};
      bestValue = value;
    }
    // Leaving here keeps the chosen card selected, and the play phase clears the selection after
    // each reply. A card that was not good enough is unselected below before the next one is
    // clicked.
    if (bestValue >= 0) break;
    ai.unSelectAll();
  }
  if (!best) return {.result = std::nullopt, .value = kWorst};
  return {.result = std::move(best), .value = bestValue};
}

Value CardSkillStrategy::convertThinkResult(const std::optional<CardUseDecision>& decision) const {
  if (!decision) return {};
  // The card is a bare id here, not a map naming a skill, so the seat's renaming of skill replies
  // leaves it as it is.
  return Value::map({{"card", decision->card}, {"targets", Value(idList(decision->targets))}});
}

// The card must already be selected in the UI, because both the target search and the simulated
// use take it from there. All acceptable selections are weighed, with no early stop.
Outcome<std::vector<Player*>> CardSkillStrategy::chooseTargets(SmartAI& ai) {
  std::unique_ptr<AIGameLogic> sim = ai.makeSimulation();
  std::optional<std::vector<Player*>> best;
  double bestValue = kWorst;
  TargetSelectionSearch search = searchTargetSelections(ai);
  while (std::optional<std::vector<Player*>> selection = search.next()) {
    // One simulation serves all selections, so its total must start again: after a selection worth
    // 30, one worth -20 would otherwise read as 10.
    sim->setBenefit(0);
    CardUseData use{.from = &ai.player(), .card = ai.getSelectedCard()};
    use.tos.assign(selection->begin(), selection->end());
    sim->uses().useCard(use);
    const double value = sim->benefit();
    // The first selection is taken whatever its value, and on a tie the earlier one stays.
    if (!best || value > bestValue) {
      best = std::move(*selection);
      bestValue = value;
    }
  }
  if (!best) return {.result = std::vector<Player*>{}, .value = kWorst};
  return {.result = std::move(best), .value = bestValue};
}

// The hook gets the use by reference and may change it. Without a hook the use stays as it was.
void CardSkillStrategy::onUse(const SmartAI& ai, AIGameLogic& logic, CardUseData& use) {
  if (const UseFn* fn = resolveField(ai, *this, &CardSkillStrategy::onUseHook, true))
    (*fn)(*this, logic, use);
}

void CardSkillStrategy::onEffect(const SmartAI& ai, AIGameLogic& logic, CardEffectData& effect) {
  if (const EffectFn* fn = resolveField(ai, *this, &CardSkillStrategy::onEffectHook, true))
    (*fn)(*this, logic, effect);
}

double CardSkillStrategy::keepValue(const SmartAI& ai) {
  const double* v = resolveField(ai, *this, &CardSkillStrategy::keep_value, true);
  return v ? *v : 0;
}

}  // namespace qd
