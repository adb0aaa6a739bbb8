// A started client game of players 1 (Self, liubei), 2 (guanyu) and 3
// (zhangfei), whose draw pile holds the test cards 1 … 13, and "MoveCards"
// batches written as plain rows. Every log and footnote key translates to
// its name and its placeholders, so a log line shows which fields it got.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/ovra/client/client_fixture.h"

namespace qd::testing {

using Cards = std::vector<int>;
using Texts = std::vector<std::string>;

// One move of a batch as the server sends it; 0 leaves a player out.
struct Row {
  Cards ids;
  int from = 0;
  int to = 0;
  CardArea fromArea = CardArea::Unknown;
  CardArea toArea = CardArea::Unknown;
  MoveReason reason = ReasonJustMove;
  int proposer = 0;
  const char* skill = nullptr;
  std::optional<int> position{};
  const char* special = nullptr;
  bool visible = false;

  Value toValue() const {
    Value infos = Value::list();
    for (int id : ids) {
      Value info = Value::map({{"cardId", id}, {"fromArea", static_cast<int>(fromArea)}});
      if (special && fromArea == CardArea::PlayerSpecial)
        info.asMap().set("fromSpecialName", special);
      infos.asList().push_back(info);
    }
    Value m = Value::map({{"moveInfo", infos},
                          {"toArea", static_cast<int>(toArea)},
                          {"moveReason", static_cast<int>(reason)}});
    ValueMap& map = m.asMap();
    if (from) map.set("from", from);
    if (to) map.set("to", to);
    if (proposer) map.set("proposer", proposer);
    if (skill) map.set("skillName", skill);
    if (position) map.set("drawPilePosition", *position);
    if (special && toArea == CardArea::PlayerSpecial) map.set("specialName", special);
    if (visible) map.set("moveVisible", true);
    return m;
  }
};

// Markup dropped: what the log line reads as.
inline std::string plain(std::string text) {
  static const std::regex kTag("<[^>]*>");
  return std::regex_replace(text, kTag, "");
}

struct MovesClient : ClientFixture {
  MovesClient() {
    world.engine.loadTranslationTable({{"playerstr_self", "(me)"}, {"jianxiong", "Jianxiong"}});
    // Only the keys that take a third argument show it.
    for (const char* key : {"$GetCardsFromPile", "$AddToPile", "$PutCard", "$PutCardNoFrom"})
      world.engine.loadTranslationTable(
          {{key, std::string(key) + ":%from;%to;%card;%arg;%arg2;%arg3"}});
    for (const char* key :
         {"$DrawCards", "$GotCardBack", "$RecycleCard", "$GiveCards", "$MoveCards",
          "$PreyCardsFromPile", "$LightningMove", "$InstallEquip", "$PasteCard", "$UninstallEquip",
          "$ViewCardFromDrawPile", "$TurnOverCardFromDrawPile", "$DiscardOther", "$DiscardCards",
          "$PutToDiscard"})
      world.engine.loadTranslationTable({{key, std::string(key) + ":%from;%to;%card;%arg;%arg2"}});
    for (const char* key : {"$$DiscardCards", "$$PutCard", "$$TurnOverCard", "##ShowCard"})
      world.engine.loadTranslationTable({{key, std::string(key) + ":%from"}});
    enterWith({2, 3});
    send("StartGame", Value{});
    const char* generals[] = {"liubei", "guanyu", "zhangfei"};
    for (int id = 1; id <= 3; ++id) {
      send("PropertyUpdate", Value::list({id, "general", generals[id - 1]}));
      send("PropertyUpdate", Value::list({id, "seat", id}));
    }
    Value pile = Value::list();
    for (int id = 1; id <= 13; ++id) pile.asList().emplace_back(id);
    send("PrepareDrawPile", pile);
    native.clearUiCommands();
  }

  Client& c() const { return client(); }
  Player& player(int64_t id) const { return *client().playerById(id); }
  Cards area(CardArea a, int64_t id) const {
    return client().cards().getCardsByArea(a, &player(id)).value_or(Cards{});
  }
  void setHand(int id, const Cards& cards) {
    Value list = Value::list();
    for (int card : cards) list.asList().emplace_back(card);
    send("SetPlayerHandCards", Value::list({id, list}));
  }
  void moves(const std::vector<Row>& rows, int eventId = 0) {
    Value list = Value::list();
    for (const Row& r : rows) list.asList().push_back(r.toValue());
    send("MoveCards", Value::list({list, eventId}));
  }
  // The plain texts of the UI commands of that name, in order; a footnote
  // reads "id:text".
  Texts ui(std::string_view command) const {
    Texts out;
    for (const auto& cmd : native.uiCommands()) {
      if (cmd.command != command) continue;
      if (cmd.data.isList())
        out.push_back(std::to_string(cmd.data.at(0).intOr(0)) + ":" +
                      plain(cmd.data.at(1).textOr("")));
      else
        out.push_back(plain(cmd.data.textOr("")));
    }
    return out;
  }
  // A card's log text as the log shows it.
  std::string card(int id) const {
    return plain(world.engine.getCardById(id, /*ignoreFilter=*/true)->toLogString());
  }
  // The text with each "@id" replaced by that card's log text.
  std::string withCards(const std::string& text) const {
    static const std::regex kCard("@(\\d+)");
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), kCard), end; it != end; ++it) {
      out.append(last, (*it)[0].first);
      out += card(std::stoi((*it)[1].str()));
      last = (*it)[0].second;
    }
    return out.append(last, text.cend());
  }
};

}  // namespace qd::testing
