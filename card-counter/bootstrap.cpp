// The add-on's hooks on the client and its start-up.
#include "card-counter/bootstrap.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "card-counter/counter.h"
#include "card-counter/counter_slot.h"
#include "ovra/core/extension.h"

namespace qd::counter {

namespace {

// A number as the log carries it: a number, or a text that reads as one.
std::optional<double> numberOf(const Value& v) {
  if (v.isInt()) return static_cast<double>(v.asInt());
  if (v.isNumber()) return v.asNumber();
  if (!v.isText() || v.asText().empty()) return std::nullopt;
  const std::string& text = v.asText();
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return d;
}

void captureGameCards(CardClient& c, const Value& ids) {
  // The received pile names only the cards this view may see: the game's
  // cards are the set the game mode built for it.
  std::vector<int> pool = c.game_cards();
  for (const Value& v : ids.isList() ? ids.asList() : ValueList{})
    if (v.isInt() && v.asInt() > 0 &&
        c.cardRoom().cards().isKnownCardId(static_cast<int>(v.asInt())))
      pool.push_back(static_cast<int>(v.asInt()));
  setCounterPool(c, std::move(pool));
  hostServices().qInfo(fmt::format("[CardCounter] selected pool captured: {} physical cards",
                                   findCounterSlot(c)->pool->size()));
}

void captureRestoredCards(CardClient& client, const Value& /*snapshot*/) {
  const AbstractRoom& c = client.cardRoom();
  std::vector<int> pool = client.game_cards();
  const auto add = [&](std::span<const int> ids) {
    for (int id : ids)
      if (id != -1) pool.push_back(id);
  };
  add(c.cards().draw_pile());
  add(c.cards().discard_pile());
  add(c.cards().processing_area());
  for (const Player* p : c.cardPlayers()) {
    add(p->areaCards(PlayerCardArea::Hand));
    add(p->areaCards(PlayerCardArea::Equip));
    add(p->areaCards(PlayerCardArea::Judge));
    for (const auto& [name, ids] : p->special_cards()) add(ids);
  }
  setCounterPool(client, std::move(pool));
}

// After a reshuffle nothing is known of the draw pile.
void forgetDrawPile(CardClient& c, const Value& /*ids*/) {
  for (Player* p : c.cardRoom().cardPlayers()) {
    KnownCardTracker& tracker = p->knownCards();
    tracker.draw_pile_order.clear();
    tracker.draw_pile = {};
  }
}

void sendHapticCue(CardClient& c, const Value& message) {
  if (!message.isMap() || !message.get("from").isNumeric()) return;
  const std::string type = message.get("type").textOr("");
  std::string_view kind;
  if (type == "#LoseHP" && numberOf(message.get("arg")).value_or(0) > 0) {
    kind = "lose-hp";
  } else if (type == "$TurnStart" || type == "$ExtraTurnStart") {
    kind = "turn";
  }
  if (!kind.empty())
    c.notifyUI("Qd.GameHaptic", Value::map({{"player", message.get("from")}, {"kind", kind}}));
}

// The name of the log's card: a card that came with the log as decoded
// (as filters show it here, a virtual card under the name it was used as),
// a real id by its printed card; none for anything else.
std::string usedCardName(const Value& cards) {
  if (!cards.isList() || cards.size() == 0) return {};
  const Value& first = cards.at(0);
  const Card* card = nullptr;
  if (first.isObject()) {
    card = objectAs<Card>(first);
  } else if (first.isNumeric() && numberOf(first).value_or(0) > 0) {
    guardedCall([&] {
      card = rulesetEngine().getCardById(static_cast<int>(first.intOr(0)), /*ignoreFilter=*/true);
    });
  }
  return card ? card->name : std::string();
}

void sendLogEvents(CardClient& c, const Value& message) {
  if (!message.isMap()) return;
  const std::string type = message.get("type").textOr("");
  const Value& from = message.get("from");
  if (type == "$GameStart") c.notifyUI("Qd.TovashGameStart", Value::map());
  if (type == "#TiansuanResult" && !from.isNil() && message.get("arg").isText())
    c.notifyUI("Qd.TovashPublicLog", Value::map({{"type", "#TiansuanResult"},
                                                 {"player", from},
                                                 {"result", message.get("arg")}}));
  const bool used = type == "#UseCard" || type == "#UseCardToTargets" || type == "#UseCardToCard";
  if (from.isNil() || (!used && type != "#ResponsePlayCard")) return;
  if (used) {
    Value targets = Value::list();
    const Value& to = message.get("to");
    for (const Value& id : to.isList() ? to.asList() : ValueList{})
      if (id.isNumeric()) targets.asList().push_back(id);
    c.notifyUI("Qd.GuanNingSkinAction",
               Value::map({{"player", from}, {"action", "attack"}, {"targets", targets}}));
  }
  const std::string name = usedCardName(message.get("card"));
  if (!name.empty())
    c.notifyUI("Qd.TovashCard", Value::map({{"player", from}, {"cardName", name}}));
}

void sendQuestEvent(CardClient& c, const Value& data) {
  if (!data.isList() || data.at(0).isNil() || data.at(1).textOr("") != "zhongao") return;
  c.notifyUI("Qd.TovashQuest", Value::list({data.at(0), "zhongao"}));
}

ClientHooks::AfterMoves followDrawPile(CardClient& c, std::span<const MoveCardsData> moves) {
  std::optional<MoveBaseline> before;
  if (!guardedCall([&] { before = beforeMoves(c, moves); }) || !before) return {};
  return [b = std::move(*before)](CardClient& room, std::span<const MoveCardsData> applied) {
    guardedCall([&] { afterMoves(room, applied, b); });
  };
}

void rememberRevealed(CardClient& c, const Value& data) {
  guardedCall([&] { (void)rememberRevealedRequest(c, data); });
}

// A skin package's settings page opens the add-on's own page instead.
void routeSettingsPages() {
  for (const auto& [name, package] : Qd().packages) {
    if (!package || !package->customPages.isList()) continue;
    for (Value& page : package->customPages.asList()) {
      if (!page.isMap()) continue;
      const Value& qml = page.get("qml");
      if (qml.get("uri").textOr("") == "SennOvra.Pages" &&
          qml.get("name").textOr("") == "SkinSetting")
        page.asMap().set("qml", Value::map({{"url", "card-counter/SkinSetting"}}));
    }
  }
}

void installHooks(ClientHooks& h) {
  // The cue first: for one log, the haptic cue goes before the other events.
  h.appendLog.emplace_back(&sendHapticCue);
  h.prepareDrawPile.emplace_back(&captureGameCards);
  h.moveCards.emplace_back(&followDrawPile);
  h.askForUseActiveSkill.emplace_back(&rememberRevealed);
  h.shuffleDrawPile.emplace_back(&forgetDrawPile);
  h.deserialize.emplace_back(&captureRestoredCards);
  h.appendLog.emplace_back(&sendLogEvents);
  h.updateQuestSkillUI.emplace_back(&sendQuestEvent);
}

}  // namespace

bool installOn(const ClientClass* klass) { return installClientAddon(klass, &installHooks); }

void bootstrap() {
  // The class the client entry falls back on: the card game's own.
  if (const ClientClass* client = Qd().fallback_client_klass) bootstrap(*client);
}

void bootstrap(const ClientClass& client) {
  installClientAddonEverywhere(client, &installHooks);
  routeSettingsPages();
}

}  // namespace qd::counter
