// "distribution_select_skill": one round of handing cards out to players.
// `residued_list` maps a player id, written as decimal text, to how many
// cards that player may still receive; M is its largest entry. A card lights
// while fewer than `max_num` and fewer than M are chosen and it is in
// `cards`; a player lights while none is chosen, when its id is in `targets`
// and it may still receive as many as are chosen. At least one card, exactly
// one player.
#include <charconv>

#include "packages/standard/aux_skills_dir/aux_strategy_rules.h"

namespace qd::standard::distribution_select_skill {

namespace {

// The player id a key names, when the key is all decimal digits.
std::optional<int64_t> keyId(std::string_view key) {
  int64_t id = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
  if (error != std::errc() || end != key.data() + key.size() || key.empty()) return std::nullopt;
  return id;
}

// A whole-number quota; anything else counts 0.
int64_t quotaOf(const Value& entry) { return entry.isInt() ? entry.asInt() : 0; }

// The largest quota of a decimal key; 0 without one.
int64_t largestQuota(const Value& quotas) {
  int64_t largest = 0;
  if (!quotas.isMap()) return largest;
  for (const auto& [key, entry] : quotas.asMap()) {
    if (!key.isText() || !keyId(key.asText())) continue;
    largest = std::max(largest, quotaOf(entry));
  }
  return largest;
}

// The quota of the player; an absent entry counts 0.
int64_t quotaFor(const Value& quotas, int64_t id) {
  if (!quotas.isMap()) return 0;
  for (const auto& [key, entry] : quotas.asMap()) {
    if (!key.isText()) continue;
    if (std::optional<int64_t> keyed = keyId(key.asText()); keyed && *keyed == id)
      return quotaOf(entry);
  }
  return 0;
}

bool cardFilter(const Skill& skill, const Player&, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  const auto chosen = static_cast<int64_t>(selected.size());
  if (chosen >= aux::intField(skill, "max_num")) return false;
  if (chosen >= largestQuota(skill.extraField("residued_list"))) return false;
  return aux::idInList(skill.extraField("cards"), id);
}

bool targetFilter(const Skill& skill, const Player&, const Player& to,
                  std::span<const int64_t> selected, std::span<const int> selectedCards,
                  const Card*, const Value&) {
  if (!selected.empty() || !aux::idInList(skill.extraField("targets"), to.id())) return false;
  return static_cast<int64_t>(selectedCards.size()) <=
         quotaFor(skill.extraField("residued_list"), to.id());
}

// ---- computer players ----

// Cards first, selected in the request so that only players who may take
// them light up, then the player.
Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  return aux::cardsThenPlayersAnswer<YijiStrategy>(ai, "distribution_select_skill");
}

// The offered player who may still take the most cards (the first of
// equal ones), or null when nobody may take any.
Player* roomiest(SmartAI& ai, const std::vector<Player*>& players) {
  const Value& data = aux::requestData(ai);
  const Value quotas = data.isMap() ? data.get("residued_list") : Value();
  Player* best = nullptr;
  int64_t most = 0;
  for (Player* p : players) {
    const int64_t quota = quotaFor(quotas, p->id());
    if (quota > most) {
      best = p;
      most = quota;
    }
  }
  return best;
}

// Random cards, as many as the roomiest player may take and the request
// allows; nothing when the request may be declined or nobody may take a
// card. Picking the player's share first keeps the handing-over possible.
Outcome<std::vector<int>> randomShare(YijiStrategy&, SmartAI& ai) {
  if (aux::requestCancelable(ai)) return {};
  Player* to = roomiest(ai, ai.getEnabledTargets());
  if (!to) return {};
  const Value& data = aux::requestData(ai);
  const int64_t quota = quotaFor(data.get("residued_list"), to->id());
  const int n = static_cast<int>(std::min<int64_t>(aux::requestInt(ai, "max_num"), quota));
  std::vector<int> cards = aux::randomPicks(ai.getEnabledCards(), std::max(n, 1));
  if (cards.empty()) return {};
  return {.result = std::move(cards), .value = 0};
}

Outcome<std::vector<Player*>> roomiestPlayer(YijiStrategy&, SmartAI& ai) {
  if (aux::requestCancelable(ai)) return {};
  Player* to = roomiest(ai, ai.getEnabledTargets());
  if (!to) return {};
  return {.result = std::vector<Player*>{to}, .value = 0};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "distribution_select_skill"});
  skel->addEffect("active", ActiveSpec{.target_num = 1,
                                       .min_card_num = 1,
                                       .card_filter = &cardFilter,
                                       .target_filter = &targetFilter});
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  skel->addAI(ai::newYijiStrategy({.choose_cards = &randomShare, .choose_players = &roomiestPlayer}));
  return skel;
}

}  // namespace qd::standard::distribution_select_skill
