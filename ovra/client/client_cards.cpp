// The client's cards: piles and areas as the server syncs them, with -1
// entries for the cards this client may not see, the placement of one
// moved card, and the card-choice data of "AskForCardChosen".
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/host/host_services.h"
#include "ovra/client/client.h"
#include "ovra/core/engine.h"

namespace qd {

namespace {

void warn(std::string_view command, std::string_view why) {
  hostServices().qWarning(fmt::format("{}: {}", command, why));
}

// The ids of a received list; entries that are no number read as -1.
std::vector<int> idList(const Value& v) {
  std::vector<int> ids;
  for (const Value& e : v.isList() ? v.asList() : ValueList{})
    ids.push_back(static_cast<int>(e.intOr(-1)));
  return ids;
}

// Runs a change of the card layer; a refused one is logged after the
// handler (logging is a host call) and changes nothing.
template <typename F>
void guarded(std::string_view command, F&& change) {
  std::string refused;
  try {
    change();
  } catch (const std::exception& e) {
    refused = e.what();
  }
  if (!refused.empty()) warn(command, refused);
}

// The list a placed card is recorded in, or null.
std::vector<int>* recordedList(Client& c, int cardId) {
  if (cardId == -1 || c.cards().getCardArea(cardId) == CardArea::Unknown) return nullptr;
  Player* owner = c.cards().getCardOwner(cardId);
  std::optional<std::string_view> pile;
  if (c.cards().getCardArea(cardId) == CardArea::PlayerSpecial) {
    if (!owner) return nullptr;
    pile = owner->getPileNameOfId(cardId);
    if (!pile) return nullptr;
  }
  return c.cards().liveCardsByArea(c.cards().getCardArea(cardId), owner, pile);
}

}  // namespace

void Client::claimId(int cardId, const std::vector<int>* into) {
  std::vector<int>* list = recordedList(*this, cardId);
  if (!list || list == into) return;
  // A stale entry: the card is elsewhere now, and there it is a card this
  // client cannot name.
  std::replace(list->begin(), list->end(), cardId, -1);
  cards().setCardArea(cardId, CardArea::Unknown);
}

void Client::unplaceUnlisted() {
  const auto listed = [&](int id) {
    Player* owner = cards().getCardOwner(id);
    std::optional<std::string_view> pile;
    if (cards().getCardArea(id) == CardArea::PlayerSpecial && owner)
      pile = owner->getPileNameOfId(id);
    if (cards().getCardArea(id) == CardArea::PlayerSpecial && !pile) return false;
    const std::optional<std::vector<int>> list =
        cards().getCardsByArea(cards().getCardArea(id), owner, pile);
    return list && std::find(list->begin(), list->end(), id) != list->end();
  };
  const int real = static_cast<int>(rulesetEngine().allCards().size());
  for (int id = 1; id <= real; ++id)
    if (cards().getCardArea(id) != CardArea::Unknown && !listed(id))
      cards().setCardArea(id, CardArea::Unknown);
  for (int id = -2; id > cards().next_print_card_id(); --id)
    if (cards().getCardArea(id) != CardArea::Unknown && !listed(id))
      cards().setCardArea(id, CardArea::Unknown);
}

bool Client::applyClientMoveInfo(const MoveCardsData& data, const MoveInfo& info) {
  const int x = info.cardId;
  if (x != -1 && !cards().isKnownCardId(x)) return false;
  std::vector<int>* target = cards().liveCardsByArea(data.toArea, data.to, data.specialName);
  if (!target) return false;
  std::vector<int>* source =
      cards().liveCardsByArea(info.fromArea, data.from, info.fromSpecialName);
  if (source) {
    if (source->empty()) return false;
    auto own = x == -1 ? source->end() : std::find(source->begin(), source->end(), x);
    if (x == -1) {
      // A card this client may not name left: any card of the list may be
      // the one, so no id the list names is sure to be there still.
      for (int& id : *source) {
        if (id == -1) continue;
        cards().setCardArea(id, CardArea::Unknown);
        id = -1;
      }
    }
    if (own == source->end()) own = std::find(source->begin(), source->end(), -1);
    // No -1 to give up: the first entry leaves, and with it its place.
    if (own == source->end()) own = source->begin();
    if (*own != -1 && *own != x) cards().setCardArea(*own, CardArea::Unknown);
    source->erase(own);
  }
  claimId(x, nullptr);
  int at = static_cast<int>(target->size());
  if (data.toArea == CardArea::DrawPile) {
    const int p = data.drawPilePosition.value_or(1);
    at = p == -1 ? at : (p >= 1 && p <= at + 1 ? p - 1 : 0);
  }
  target->insert(target->begin() + at, x);
  if (x != -1) {
    const bool owned =
        data.to && (data.toArea == CardArea::PlayerHand || data.toArea == CardArea::PlayerEquip ||
                    data.toArea == CardArea::PlayerJudge || data.toArea == CardArea::PlayerSpecial);
    cards().setCardArea(x, data.toArea,
                        owned ? std::optional<int64_t>(data.to->id()) : std::nullopt);
  }
  return true;
}

void Client::setPlayerCards(Player& player, CardArea area, std::string_view pile,
                            const Value& ids) {
  const std::vector<int> list = idList(ids);
  for (int id : list)
    if (id != -1 && !cards().isKnownCardId(id))
      return warn("SetPlayerCards", fmt::format("no card {}", id));
  std::vector<int>* into = cards().liveCardsByArea(
      area, &player, area == CardArea::PlayerSpecial ? std::optional(pile) : std::nullopt);
  if (!into) return;
  for (int id : list) claimId(id, into);
  *into = list;
  for (int id : list)
    if (id != -1) cards().setCardArea(id, area, player.id());
  unplaceUnlisted();
}

void Client::prepareDrawPileCallback(const Value& data) {
  guarded("PrepareDrawPile", [&] {
    // The mode's builder runs for the void pile and the game's card set;
    // the draw pile is the server's list.
    cards().prepareDrawPile();
    gameCards_ = cards().draw_pile();
    std::vector<int> pile = idList(data);
    for (int id : pile) claimId(id, &cards().draw_pile());
    cards().replaceDrawPileList(std::move(pile), CardManager::PileRecords::Follow);
  });
}

void Client::shuffleDrawPileCallback(const Value& data) {
  std::vector<int> pile = idList(data);
  bool done = false;
  guarded("ShuffleDrawPile", [&] {
    for (int id : pile) claimId(id, &cards().draw_pile());
    cards().shuffleDrawPile(pile);
    done = true;
  });
  if (done)
    appendLog(Value::map({{"type", "$ShuffleDrawPile"}, {"arg", static_cast<int>(pile.size())}}));
}

void Client::syncDrawPileCallback(const Value& data) {
  std::vector<int> pile = idList(data);
  // The unmasked form leaves card areas as they were; a masked list drops
  // the places of the ids it no longer names.
  const bool masked = std::all_of(pile.begin(), pile.end(), [](int id) { return id == -1; });
  guarded("SyncDrawPile", [&] {
    cards().replaceDrawPileList(std::move(pile), masked ? CardManager::PileRecords::Follow
                                                        : CardManager::PileRecords::Keep);
  });
}

void Client::changeCardAreaCallback(const Value& data) {
  const CardArea area = static_cast<CardArea>(data.at(1).intOr(0));
  if (area != CardArea::DrawPile && area != CardArea::DiscardPile && area != CardArea::Void)
    return warn("ChangeCardArea", "not a pile");
  const std::vector<int> areaCards = idList(data.at(2));
  for (int id : areaCards)
    if (id != -1 && !cards().isKnownCardId(id))
      return warn("ChangeCardArea", fmt::format("no card {}", id));
  std::vector<int>* into = cards().liveCardsByArea(area);
  // The moved cards this client names leave their lists; the -1s among
  // them name no place and are skipped.
  for (int id : idList(data.at(0))) {
    std::vector<int>* from = cards().isKnownCardId(id) ? recordedList(*this, id) : nullptr;
    if (!from || from == into) continue;
    auto at = std::find(from->begin(), from->end(), id);
    if (at != from->end()) from->erase(at);
    cards().setCardArea(id, CardArea::Unknown);
  }
  for (int id : areaCards) claimId(id, into);
  *into = areaCards;
  for (int id : areaCards)
    if (id != -1) cards().setCardArea(id, area);
  unplaceUnlisted();
}

Value Client::cardChoiceData(const Value& data) const {
  const Value& flag = data.at(1);
  const Value& prompt = data.at(2);
  if (flag.isMap()) {
    Value sent = flag;
    sent.asMap().set("prompt", prompt);
    return sent;
  }
  const Value& who = data.at(0);
  const Player* target =
      who.isObject() ? dynamic_cast<const Player*>(who.asObject()) : playerById(who.intOr(0));
  const auto* self = dynamic_cast<const Player*>(Self());
  const std::string letters = flag.textOr("");
  ValueList cardData;
  ValueMap visible;
  struct Area {
    char letter;
    CardArea area;
    const char* name;
    bool alwaysVisible;
  };
  constexpr Area kAreas[] = {{'h', CardArea::PlayerHand, "$Hand", false},
                             {'e', CardArea::PlayerEquip, "$Equip", true},
                             {'j', CardArea::PlayerJudge, "$Judge", false}};
  for (const Area& a : kAreas) {
    if (!target || letters.find(a.letter) == std::string::npos) continue;
    const std::vector<int> ids =
        cards().getCardsByArea(a.area, target).value_or(std::vector<int>{});
    if (ids.empty()) continue;
    ValueList list;
    for (int id : ids) {
      list.emplace_back(id);
      if (!a.alwaysVisible && !(self && self->cardVisible(id, nullptr, /*toChoose=*/true)))
        visible.set(std::to_string(id), false);
    }
    cardData.push_back(Value::list({a.name, Value(std::move(list))}));
  }
  Value out = Value::map({{"card_data", Value(std::move(cardData))}, {"prompt", prompt}});
  if (!visible.empty()) out.asMap().set("visible_data", Value(std::move(visible)));
  return out;
}

}  // namespace qd
