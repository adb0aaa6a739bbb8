// The card game's client object: its callbacks, the room entry's disabled
// lists, the living players, requests and the players' re-sent state.
#include "ovra/client/client.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/host/host_services.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/engine.h"

namespace qd {

namespace {

// Returns nothing, so that a callback can warn and leave in one statement.
void warn(std::string_view command, std::string_view why) {
  hostServices().qWarning(fmt::format("{}: {}", command, why));
}

}  // namespace

// ---- ClientPlayer ----

ClientPlayer::ClientPlayer(NativeClientPlayer& native) : ClientPlayerBase(native) {}

Value ClientPlayer::serializeFor(const CardViewer& viewer) const {
  return withClientLayer(Player::serializeFor(viewer));
}

// Replays the player's present state as the commands the front-end knows: properties, cards,
// marks, skills, then skill histories. Outside a Client room it sends nothing.
void ClientPlayer::sendDataToUI() {
  auto* client = dynamic_cast<Client*>(room());
  if (!client) return;
  for (std::string_view key : property_keys())
    client->notifyUI("PropertyUpdate", Value::list({id(), key, property(key)}));
  // The cards as synthetic moves from the draw pile, each area that is not
  // empty: hand, equipment, judge, then the private piles.
  ValueList moves;
  // Becomes the data of MoveCards: each card id as text, with whether Self may see that card, next
  // to "merged" and "event_id". Without a Self every card counts as not visible.
  ValueMap shown;
  const auto* self = dynamic_cast<const Player*>(Self());
  const auto addMove = [&](CardArea area, const std::vector<int>& ids,
                           std::optional<std::string_view> pile) {
    if (ids.empty()) return;
    ValueList list;
    for (int cid : ids) {
      list.emplace_back(cid);
      shown.set(std::to_string(cid), self != nullptr && self->cardVisible(cid));
      // A -1 is never filtered.
      if (cid != -1 && client->cards().isKnownCardId(cid)) client->applyFilters(cid, this);
    }
    Value move = Value::map({{"ids", Value(std::move(list))},
                             {"to", id()},
                             {"fromArea", static_cast<int>(CardArea::DrawPile)},
                             {"toArea", static_cast<int>(area)}});
    // Only a private pile has a name; the three other areas pass none.
    if (pile) move.asMap().set("specialName", *pile);
    moves.push_back(std::move(move));
  };
  for (CardArea area : {CardArea::PlayerHand, CardArea::PlayerEquip, CardArea::PlayerJudge})
    addMove(area, client->cards().getCardsByArea(area, this).value_or(std::vector<int>{}),
            std::nullopt);
  for (const auto& [pile, ids] : special_cards()) addMove(CardArea::PlayerSpecial, ids, pile);
  // All areas travel in a single command, and a player without cards causes none.
  if (!moves.empty()) {
    shown.set("merged", Value(std::move(moves)));
    shown.set("event_id", 0);
    client->notifyUI("MoveCards", Value(std::move(shown)));
  }

  for (const auto& [name, value] : mark()) {
    if (!name.isText() || !name.asText().starts_with("@")) continue;
    // A hidden mark is still sent, with the value 0 in place of its own.
    const bool hidden = client->markHiddenInUI(name.asText(), value, *this);
    client->notifyUI("SetPlayerMark",
                     Value::list({id(), name.asText(), hidden ? Value(0) : value}));
  }
  for (Skill* skill : player_skills())
    if (skill->visible) client->notifyUI("AddSkill", Value::list({id(), skill->name}));
  // The names first: the history callback writes the records again.
  std::vector<std::pair<std::string, HistoryRecord>> used;
  // Copied out of the history, because the callback run below writes to the map this loop walks. A
  // record is replayed when its fourth count, the one of scope 4, is above zero.
  for (const auto& [name, record] : skillUsedHistory())
    if (record[3] > 0) used.emplace_back(name, record);
  for (const auto& [name, record] : used) {
    for (int scope = 1; scope <= 4; ++scope) {
      // Scopes count from 1 and the record from 0: with counts {1, 2, 2, 5}, scope 1 is sent as 1
      // and scope 4 as 5.
      Value data = Value::list({id(), name, record[static_cast<size_t>(scope - 1)], scope});
      // Run through the registered callback rather than the player's setter, since the callback
      // also updates the skill's widget.
      if (const ClientBase::Callback* set = client->callback("SetSkillUseHistory"))
        (*set)(*client, data);
    }
  }
}

// ---- Client ----

Client::Client(NativeClient& native)
    : ClientBase(native), AbstractRoom(static_cast<RoomBase&>(*this)), sink_(native) {
  uiSink = &sink_;
  // The stored callback keeps a copy of `body` and is handed its client on each call. Bodies must
  // therefore capture the helpers below by value: they are locals of this constructor, and the
  // callbacks run after it has returned.
  const auto on = [this](std::string_view command, Echo echo, auto body) {
    addCallback(
        command, [body](ClientBase& c, Value& data) { body(dynamic_cast<Client&>(c), data); },
        echo);
  };
  using E = Echo;

  // The room entry: the base's step makes the new object, which then takes
  // its disabled lists; the echo shows the extended list.
  on("EnterRoom", E::Yes,
     [](Client& c, Value& d) { dynamic_cast<Client&>(c.enterRoom(d)).takeDisabledLists(); });
  // As on entry, the lists are taken by the client that changeRoom returns, not by the one that
  // received the command.
  on("ChangeRoom", E::Yes,
     [](Client& c, Value& d) { dynamic_cast<Client&>(c.changeRoom(d)).takeDisabledLists(); });

  // ---- requests, opened for Self ----
  const auto open = [](Client& c, std::string_view command, const Value& data) {
    // Self is looked up on each request, not when the callback is registered, because ChangeSelf
    // can switch it in between.
    PlayerBase* self = Self();
    if (!self) return warn(command, "no Self to answer for");
    c.setupRequestHandler(*self, command, data);
  };
  on("PlayCard", E::Yes, [open](Client& c, Value&) { open(c, "PlayCard", Value{}); });
  on("AskForSkillInvoke", E::Yes, [open](Client& c, Value& d) {
    open(c, "AskForSkillInvoke", Value{});
    // Only after opening is the current handler the one for this request. setPrompt has an effect
    // only if that handler has a change set by then.
    if (auto* handler = dynamic_cast<RequestHandler*>(c.current_request_handler()))
      handler->setPrompt(d.at(1).textOr(""));
  });
  on("AskForUseActiveSkill", E::Yes, [open](Client& c, Value& d) {
    const std::string skill = d.at(0).textOr("");
    // The asked skill's extra data holds until the next such request.
    if (!c.askedActiveSkill_.empty()) {
      // Uses find, so that clearing the previous skill's data does not create a state for it.
      auto it = c.skill_request_states.find(c.askedActiveSkill_);
      if (it != c.skill_request_states.end()) it->second.extra_data = Value::map();
    }
    // Follows the clearing above. When the same skill is asked twice in a row, its old data is
    // emptied and then replaced.
    c.askedActiveSkill_ = skill;
    const Value extra = d.at(3).isMap() ? d.at(3) : Value::map();
    // Stored before the request is opened, so that the skill's state is complete when the handler
    // is set up. Anything but a map in the fourth place counts as an empty map.
    c.skill_request_states[skill].extra_data = extra;
    // Without a skill name in the extra data, the reason set earlier stays in force.
    if (extra.get("skillName").isText()) c.currentResponseReason = extra.get("skillName").asText();
    open(c, "AskForUseActiveSkill", d);
    c.runHooks(&ClientHooks::askForUseActiveSkill, d);
  });
  for (const char* command : {"AskForUseCard", "AskForResponseCard"}) {
    on(command, E::Yes, [open, command](Client& c, Value& d) {
      // Set before opening, so the pattern is in place when the handler is set up. Data without a
      // text here leaves the earlier pattern as it was.
      if (d.at(1).isText()) c.currentResponsePattern = d.at(1).asText();
      open(c, command, d);
    });
  }
  // Not echoed, because the front-end gets the data built by cardChoiceData instead of the command
  // as received.
  on("AskForCardChosen", E::No,
     [](Client& c, Value& d) { c.notifyUI("AskForCardChosen", c.cardChoiceData(d)); });

  // ---- skills ----
  on("AddSkill", E::No, [](Client& c, Value& d) { c.addSkillCallback(d); });
  on("LoseSkill", E::No, [](Client& c, Value& d) { c.loseSkillCallback(d); });
  on("AddStatusSkill", E::No, [](Client& c, Value& d) {
    const Engine& engine = rulesetEngine();
    auto it = engine.skills.find(d.at(0).textOr(""));
    auto* status = it == engine.skills.end() ? nullptr : dynamic_cast<StatusSkill*>(it->second);
    // Reached both by an unknown name and by a skill that is not a status skill.
    if (!status) return warn("AddStatusSkill", "no status skill " + d.at(0).textOr(""));
    c.addStatusSkill(status);
  });
  on("UpdateQuestSkillUI", E::No, [](Client& c, Value& d) {
    const Engine& engine = rulesetEngine();
    auto it = engine.skills.find(d.at(1).textOr(""));
    // An unknown skill skips only this step; the hooks below run in either case.
    if (it != engine.skills.end()) c.updateLimitSkill(d.at(0).intOr(0), *it->second);
    c.runHooks(&ClientHooks::updateQuestSkillUI, d);
  });

  // ---- histories ----
  const auto historyOf = [](Client& c, const Value& d, std::string_view command) -> Player* {
    // A missing id reads as 0. Callers get null after the warning and have to stop there.
    Player* p = c.playerById(d.at(0).intOr(0));
    if (!p) warn(command, fmt::format("no player {}", d.at(0).intOr(0)));
    return p;
  };
  // A count or scope the server left out is none.
  const auto count = [](const Value& v) -> std::optional<int> {
    // No count and a count of zero differ: nil gives none, which the setters receive as such,
    // while 0 is passed on as a count.
    if (!v.isNumeric()) return std::nullopt;
    return static_cast<int>(v.intOr(0));
  };
  const auto scopeOf = [](const Value& v) -> std::optional<HistoryScope> {
    const int64_t n = v.intOr(0);
    // Scopes 1 to 4 pass; 0, 5 or a missing value give none.
    if (n < 1 || n > 4) return std::nullopt;
    return static_cast<HistoryScope>(n);
  };
  // A count needs a scope; a reset has neither.
  const auto consistent = [count, scopeOf](const Value& n, const Value& scope) {
    // Count 3 with scope 2 passes, and so does nil with nil. Count 3 with scope 7 is refused,
    // because 7 is not a scope.
    return !count(n) || scopeOf(scope);
  };
  // A name the engine does not know is passed over without a warning, as a history may be kept for
  // it all the same.
  const auto widget = [](Client& c, int64_t pid, const Value& name) {
    const Engine& engine = rulesetEngine();
    auto it = engine.skills.find(name.textOr(""));
    if (it != engine.skills.end()) c.updateLimitSkill(pid, *it->second);
  };
  on("AddCardUseHistory", E::No, [historyOf](Client& c, Value& d) {
    // A message without a count adds one use.
    if (Player* p = historyOf(c, d, "AddCardUseHistory"))
      p->addCardUseHistory(d.at(1).textOr(""), static_cast<int>(d.at(2).intOr(1)));
  });
  on("SetCardUseHistory", E::No, [=](Client& c, Value& d) {
    Player* p = historyOf(c, d, "SetCardUseHistory");
    // A count without a valid scope is dropped without a warning; only a missing player is
    // reported.
    if (p && consistent(d.at(2), d.at(3)))
      p->setCardUseHistory(d.at(1).textOr(""), count(d.at(2)), scopeOf(d.at(3)));
  });
  on("AddSkillUseHistory", E::No, [historyOf, widget](Client& c, Value& d) {
    Player* p = historyOf(c, d, "AddSkillUseHistory");
    if (!p) return;
    p->addSkillUseHistory(d.at(1).textOr(""), static_cast<int>(d.at(2).intOr(1)));
    // Follows the change of the count, so that the widget is updated from the new state.
    widget(c, p->id(), d.at(1));
  });
  on("AddSkillBranchUseHistory", E::No, [historyOf](Client& c, Value& d) {
    if (Player* p = historyOf(c, d, "AddSkillBranchUseHistory"))
      p->addSkillBranchUseHistory(d.at(1).textOr(""), d.at(2).textOr(""),
                                  static_cast<int>(d.at(3).intOr(1)));
  });
  on("SetSkillUseHistory", E::No, [=](Client& c, Value& d) {
    Player* p = historyOf(c, d, "SetSkillUseHistory");
    if (!p || !consistent(d.at(2), d.at(3))) return;
    p->setSkillUseHistory(d.at(1).textOr(""), count(d.at(2)), scopeOf(d.at(3)));
    widget(c, p->id(), d.at(1));
  });
  on("SetSkillBranchUseHistory", E::No, [=](Client& c, Value& d) {
    // A player not in the room is ignored.
    Player* p = c.playerById(d.at(0).intOr(0));
    // The branch name takes the third place here, so count and scope sit one place later than in
    // SetSkillUseHistory.
    if (!p || !consistent(d.at(3), d.at(4))) return;
    p->setSkillBranchUseHistory(d.at(1).textOr(""), d.at(2).textOr(""), count(d.at(3)),
                                scopeOf(d.at(4)));
  });

  // ---- cards and piles ----
  on("PrepareDrawPile", E::No, [](Client& c, Value& d) {
    // The client's own step comes first, so the hooks find the draw pile already prepared.
    c.prepareDrawPileCallback(d);
    c.runHooks(&ClientHooks::prepareDrawPile, d);
  });
  on("ShuffleDrawPile", E::No, [](Client& c, Value& d) {
    c.shuffleDrawPileCallback(d);
    c.runHooks(&ClientHooks::shuffleDrawPile, d);
  });
  on("SyncDrawPile", E::No, [](Client& c, Value& d) { c.syncDrawPileCallback(d); });
  on("ChangeCardArea", E::No, [](Client& c, Value& d) { c.changeCardAreaCallback(d); });
  on("MoveCards", E::No, [](Client& c, Value& d) { c.moveCards(d); });
  on("ShowCard", E::No, [](Client& c, Value& d) { c.showCard(d); });
  on("ShowVirtualCard", E::No, [](Client& c, Value& d) { c.showVirtualCard(d); });
  on("SetCardFootnote", E::No, [](Client& c, Value& d) {
    std::vector<int> ids;
    // Anything but a list gives no ids, and an entry that is not a number becomes -1 instead of
    // being skipped, so the ids keep their positions.
    for (const Value& v : d.at(0).isList() ? d.at(0).asList() : ValueList{})
      ids.push_back(static_cast<int>(v.intOr(-1)));
    c.setCardNote(ids, d.at(1), d.at(2).truthy());
  });
  on("SetPlayerPile", E::No, [](Client& c, Value& d) {
    Player* p = c.playerById(d.at(0).intOr(0));
    // A private pile is filed by name, so data without one cannot be placed and is refused along
    // with an unknown player.
    if (!p || !d.at(1).isText()) return warn("SetPlayerPile", "no such player or pile");
    c.setPlayerCards(*p, CardArea::PlayerSpecial, d.at(1).asText(), d.at(2));
  });
  // Sent when this view gains sight of a hand (a buddy, a switch to answer
  // for another seat, game over) and when the hand's order is synced. The
  // hand's cards reached this view as -1 entries, so the copy takes the
  // ids here; the UI gets the command as received.
  on("SetPlayerHandCards", E::No, [](Client& c, Value& d) {
    Player* p = c.playerById(d.at(0).intOr(0));
    if (!p) return warn("SetPlayerHandCards", fmt::format("no player {}", d.at(0).intOr(0)));
    c.setPlayerCards(*p, CardArea::PlayerHand, {}, d.at(1));
    c.notifyUI("SetPlayerHandCards", d);
  });
  on("PrintCard", E::No, [](Client& c, Value& d) {
    const std::string name = d.at(0).textOr("");
    std::string refused;
    // A card that cannot be printed ends in a warning, and the exception does not leave the
    // callback. Its text is copied because the exception object is gone after the catch block.
    try {
      c.cards().printCard(name, static_cast<Suit>(d.at(1).intOr(0)),
                          static_cast<int>(d.at(2).intOr(0)));
    } catch (const std::exception& e) {
      refused = e.what();
    }
    if (!refused.empty()) warn("PrintCard", refused);
  });
  on("FilterCard", E::No, [](Client& c, Value& d) {
    const int id = static_cast<int>(d.at(0).intOr(0));
    if (!c.cards().isKnownCardId(id)) return warn("FilterCard", fmt::format("no card {}", id));
    // The player may come as an object or as an id. An object that is not a Player, or an id
    // nobody has, gives null, and the filters are applied with that.
    const Player* p = d.at(1).isObject() ? dynamic_cast<Player*>(d.at(1).asObject())
                                         : c.playerById(d.at(1).intOr(0));
    c.applyFilters(id, p, d.at(2).truthy());
  });
  on("SetCardMark", E::No, [](Client& c, Value& d) {
    const int id = static_cast<int>(d.at(0).intOr(0));
    const std::string name = d.at(1).textOr("");
    if (!c.cards().isKnownCardId(id)) return warn("SetCardMark", fmt::format("no card {}", id));
    // A reference into the card manager's own marks, so the erase and the set below act on the
    // card itself.
    ValueMap& marks = c.cards().cardMarks(id);
    const Value& value = d.at(2);
    // Nil and the whole number 0 both remove the mark. Other values, false and an empty text among
    // them, are stored.
    if (value.isNil() || (value.isInt() && value.asInt() == 0)) {
      marks.erase(name);
    } else {
      marks.set(name, value);
    }
    // A mark whose name does not start with "@" is kept on the card but not sent to the front-end,
    // as with the players' marks.
    if (name.starts_with("@")) c.notifyUI("SetCardMark", d);
  });
  on("AddVirtualEquip", E::No, [](Client& c, Value& d) {
    Player* p = c.playerById(d.get("player").intOr(0));
    if (!p) return warn("AddVirtualEquip", "no such player");
    std::shared_ptr<Card> card;
    std::string refused;
    try {
      card = rulesetEngine().cloneCard(d.get("name").textOr(""), std::nullopt, std::nullopt,
                                       std::nullopt, d.get("subcards"));
    } catch (const std::exception& e) {
      refused = e.what();
    }
    // A clone can fail by an exception or by a null card. Both must stop here, before the card is
    // handed to the player.
    if (!refused.empty() || !card) return warn("AddVirtualEquip", refused);
    p->addVirtualEquip(std::move(card));
  });
  on("RemoveVirtualEquip", E::No, [](Client& c, Value& d) {
    if (Player* p = c.playerById(d.get("player").intOr(0)))
      p->removeVirtualEquip(static_cast<int>(d.get("id").intOr(0)));
  });

  // ---- players and seats ----
  on("SetCurrent", E::No, [](Client& c, Value& d) {
    // Nil means that nobody is current. An id goes through the lookup.
    c.setCurrent(d.at(0).isNil() ? nullptr : c.getPlayerById(d.at(0).intOr(0)));
  });
  on("ChangeSelf", E::No, [](Client& c, Value& d) {
    // The id may arrive bare, as text or as a number, and not inside a list. Text that does not
    // begin with a number reads as 0.
    const int64_t id = d.isText() ? std::atoll(d.asText().c_str()) : d.intOr(0);
    PlayerBase* p = c.getPlayerById(id);
    if (!p) return warn("ChangeSelf", fmt::format("no player {}", id));
    // Self first: the front-end refreshes inside changeSelf.
    setSelfPlayer(p);
    c.client().changeSelf(static_cast<int>(id));
    c.notifyUI("ChangeSelf", id);
  });
  on("AddBuddy", E::No, [](Client& c, Value& d) {
    Player* p = c.playerById(d.at(0).intOr(0));
    if (!p || !d.at(1).isInt()) return;
    // Edited as a copy and given back whole, so the change passes through setBuddyList. An id
    // already in the list is added a second time.
    std::vector<int64_t> buddies = p->buddy_list();
    buddies.push_back(d.at(1).asInt());
    p->setBuddyList(std::move(buddies));
  });
  on("RmBuddy", E::No, [](Client& c, Value& d) {
    Player* p = c.playerById(d.at(0).intOr(0));
    if (!p) return;
    std::vector<int64_t> buddies = p->buddy_list();
    // Finds the first entry only, so an id that was added twice needs two removals.
    auto it = std::find(buddies.begin(), buddies.end(), d.at(1).intOr(0));
    if (it == buddies.end()) return;
    buddies.erase(it);
    p->setBuddyList(std::move(buddies));
  });
  on("ChangeSkin", E::No, [](Client& c, Value& d) {
    const Value& first = d.at(0);
    const int64_t id = first.isText() ? std::atoll(first.asText().c_str()) : first.intOr(0);
    // Text must consist of digits and minus signs. "12a" would convert to 12 but is refused here;
    // "-" passes this test, converts to 0 and is stopped by the test for 0 below.
    const bool number =
        first.isNumeric() || (first.isText() && !first.asText().empty() &&
                              first.asText().find_first_not_of("-0123456789") == std::string::npos);
    Player* p = number && id != 0 ? c.playerById(id) : nullptr;
    if (!p) return;
    p->setSkin(c.getPlayerSkinsData(id, d));
    c.notifyUI("ChangeSkin", d);
  });
  on("LogEvent", E::No, [](Client& c, Value& d) {
    // The dead player leaves the living before the event is passed on, so the front-end already
    // finds the shorter list when it handles the death.
    if (d.get("type").textOr("") == "Death") {
      std::vector<PlayerBase*> alive;
      for (PlayerBase* p : c.alive_players())
        if (p->id() != d.get("to").intOr(0)) alive.push_back(p);
      c.setAlivePlayers(alive);
    }
    c.notifyUI("LogEvent", d);
  });
  on("AddNpc", E::No, [](Client& c, Value& d) {
    c.addPlayerCallback(d, "AddNpc", /*replayCheck=*/false);
    // Done after the adding, so that the newcomer is taken into account.
    c.recomputeAlivePlayers();
  });
}

// The handler goes before the sink it sends to.
Client::~Client() { setCurrentRequestHandler(nullptr); }

void Client::clearResponsePattern() {
  currentResponsePattern.reset();
  currentResponseReason.reset();
}

std::unique_ptr<PlayerBase> Client::createPlayer(NativeClientPlayer& native) {
  return std::make_unique<ClientPlayer>(native);
}

bool Client::markHiddenInUI(std::string_view name, const Value& value,
                            const PlayerBase& player) const {
  // Only names of the form "@[key]rest" can be hidden. In "@[abc]xyz" the bracket closes at
  // position 5, and the three characters from position 2 give the key "abc".
  if (!name.starts_with("@[")) return false;
  const size_t close = name.find(']');
  if (close == std::string_view::npos) return false;
  const Engine& engine = rulesetEngine();
  auto it = engine.qml_marks.find(name.substr(2, close - 2));
  // A mark without an entry, or whose entry has no how_to_show, is shown with its value.
  if (it == engine.qml_marks.end() || !it->second.how_to_show) return false;
  return it->second.how_to_show(name, value, &player) == "#hidden";
}

// Null both when no player has the id and when the player is of another class.
ClientPlayer* Client::clientPlayerOf(int64_t id) const {
  return dynamic_cast<ClientPlayer*>(getPlayerById(id));
}

// Everyone counts as living before the base starts the game. The base is given nil, not the data
// received.
void Client::startGame(const Value& /*data*/) {
  setAlivePlayers(players());
  ClientBase::startGame(Value{});
}

void Client::setPlayerProperty(PlayerBase& player, std::string_view property, const Value& value) {
  // The base stores the value first, whatever the property; after that only "dead" touches the
  // list of the living.
  ClientBase::setPlayerProperty(player, property, value);
  if (property != "dead") return;
  // Worked on as a copy and set as a whole at the end. With 1, 2, 3 alive, the death of 2 leaves
  // 1, 3, and its revival gives 1, 3, 2. A repeated value finds the list already right and changes
  // nothing.
  std::vector<PlayerBase*> alive(alive_players().begin(), alive_players().end());
  auto it = std::find(alive.begin(), alive.end(), &player);
  if (value.truthy()) {
    if (it != alive.end()) alive.erase(it);
  } else if (it == alive.end()) {
    // A revived player comes last.
    alive.push_back(&player);
  }
  setAlivePlayers(alive);
}

void Client::takeDisabledLists() {
  // Without a settings map both disabled lists stay as they are.
  if (!settings.isMap()) return;
  ValueMap& m = settings.asMap();
  Value packs = m.find("disabledPack") && m.get("disabledPack").isList() ? m.get("disabledPack")
                                                                         : Value::list();
  ValueList& list = packs.asList();
  const Engine& engine = rulesetEngine();
  auto it = engine.game_mode_disabled.find(getSettings("gameMode").textOr(""));
  if (it != engine.game_mode_disabled.end()) {
    // Adds the packs the game mode disables, each at most once: a list of "a" with a mode that
    // disables "a" and "b" becomes "a", "b". Taking the lists again therefore adds nothing new.
    for (const std::string& name : it->second)
      if (std::find(list.begin(), list.end(), Value(name)) == list.end()) list.emplace_back(name);
  }
  // Written back because the key may have been missing or not a list, and the settings are what
  // the front-end is shown.
  m.set("disabledPack", packs);
  disabled_packs.clear();
  // Entries that are not texts stay in the settings but do not reach the client's own list.
  for (const Value& v : list)
    if (v.isText()) disabled_packs.push_back(v.asText());
  disabled_generals.clear();
  const Value& generals = m.get("disabledGenerals");
  // A missing or malformed entry counts as an empty list, so the generals cleared above stay
  // cleared.
  for (const Value& v : generals.isList() ? generals.asList() : ValueList{})
    if (v.isText()) disabled_generals.push_back(v.asText());
}

Value Client::serialize() const {
  Value out = AbstractRoom::serialize();
  // The snapshot names its viewer under "you"; without a Self the key is left out.
  if (const PlayerBase* self = Self()) out.asMap().set("you", self->id());
  return out;
}

void Client::deserialize(const Value& snapshot) {
  AbstractRoom::deserialize(snapshot);
  // The snapshot names the cards this view may not see as -1: the game's
  // card set is what the game mode builds for this room, as at the start.
  std::string refused;
  // When building fails, the assignment does not happen and gameCards_ keeps its value. The
  // failure is reported, and the hooks still run.
  try {
    gameCards_ = cards().builtDrawPile();
  } catch (const std::exception& e) {
    refused = e.what();
  }
  if (!refused.empty()) warn("Reconnect", refused);
  runHooks(&ClientHooks::deserialize, snapshot);
}

// `list` picks which of the hook lists to run, so one function serves every command. Callers do
// their own step before calling it.
void Client::runHooks(std::vector<ClientHooks::After> ClientHooks::*list, const Value& data) {
  ClientHooks* h = hooks();
  if (!h) return;
  // By index: a hook may add to the list that runs.
  for (size_t i = 0; i < (h->*list).size(); ++i) (h->*list)[i](*this, data);
}

// The first request for a name creates its slot holding null, which the caller can fill through
// the reference.
std::shared_ptr<void>& Client::addonSlot(std::string_view name) {
  auto it = addonSlots_.find(name);
  if (it == addonSlots_.end()) it = addonSlots_.emplace(std::string(name), nullptr).first;
  return it->second;
}

// Creates nothing, unlike addonSlot. A null result means there is no slot of that name; a slot
// that exists may still hold a null pointer.
const std::shared_ptr<void>* Client::findAddonSlot(std::string_view name) const {
  auto it = addonSlots_.find(name);
  return it == addonSlots_.end() ? nullptr : &it->second;
}

// Makes every player, Self included, a buddy of Self, replacing the previous buddy list.
void Client::showEveryHand() {
  auto* self = dynamic_cast<Player*>(Self());
  if (!self) return;
  std::vector<int64_t> everyone;
  for (const PlayerBase* p : players()) everyone.push_back(p->id());
  self->setBuddyList(std::move(everyone));
}

std::string Client::encodeOwnCopy(const Value& value) const {
  return encodeCborFor(value, CardViewer::everyone());
}

void Client::carryDisabledLists(ClientBase& fresh) {
  ClientBase::carryDisabledLists(fresh);
  // The base's part is carried in any case; the disabled generals are a field of Client, so
  // another kind of client does not get them.
  if (auto* next = dynamic_cast<Client*>(&fresh)) next->disabled_generals = disabled_generals;
}

const ClientClass& clientClass() {
  // Built on the first call and kept for the rest of the program, together with its single hooks
  // object. Hooks added to that object are therefore not tied to one client's lifetime.
  static const ClientClass klass{.name = "Client",
                                 .create = [](NativeClient& native) -> std::unique_ptr<ClientBase> {
                                   return std::make_unique<Client>(native);
                                 },
                                 .hooks = std::make_shared<ClientHooks>()};
  return klass;
}

}  // namespace qd
