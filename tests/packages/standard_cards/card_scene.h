// Scenes with the standard deck in a server room whose card requests answer
// from a script: who was asked what, seats round the table at 4 of 4 hp,
// the deck dealt into the draw pile, and the card-id audit over every
// packet.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/test_kit/qd_test.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "tests/ovra/server/scene_asker.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {

// One scripted answer: `who` uses or plays `card` (0 declines) on the
// targets; `then` runs as the answer is given.
struct Reply {
  int64_t who = 0;
  int card = 0;
  std::vector<int64_t> targets{};
  std::function<void()> then{};
};

// The card requests answer from `replies`: a reply is taken only by a
// request that asks its player, so any other request is declined. A
// request for an effect the player may not respond to asks nobody.
class ScriptedRoom : public Room {
 public:
  explicit ScriptedRoom(NativeRoom& native) : Room(native, {.asker = SceneAsker::make}) {
    asker().useCard = [this](Player& p, const AskToUseCardParams& params) {
      return askToUseCard(p, params);
    };
    asker().nullification = [this](std::span<Player* const> ps, const AskToUseCardParams& params) {
      return askToNullification(ps, params);
    };
    asker().response = [this](Player& p, const AskToUseCardParams& params) {
      return askToResponse(p, params);
    };
  }
  SceneAsker& asker() { return SceneAsker::of(*this); }
  struct Asked {
    std::string command;
    std::vector<int64_t> players;
    std::string prompt;
    std::string pattern;
    Value extra;
  };
  std::deque<Reply> replies;
  std::vector<Asked> asked;

  RecordRef<CardUseRecord> askToUseCard(Player& player, const AskToUseCardParams& params) {
    Player* const one[] = {&player};
    std::optional<Reply> r = take("AskForUseCard", one, params);
    if (!r) return nullptr;
    CardUseData use{.from = &player, .card = realCard(r->card)};
    for (int64_t id : r->targets) use.addTarget(*playerById(id));
    answer(use.responseToEvent, params);
    if (params.event_data && use.card->is_passive) use.toCard = params.event_data->card;
    return makeRecord<CardUseRecord>(std::move(use));
  }
  RecordRef<CardUseRecord> askToNullification(std::span<Player* const> players,
                                              const AskToUseCardParams& params) {
    std::optional<Reply> r = take("AskForNullification", players, params);
    if (!r) return nullptr;
    CardUseData use{.from = playerById(r->who), .card = realCard(r->card)};
    answer(use.responseToEvent, params);
    return makeRecord<CardUseRecord>(std::move(use));
  }
  std::optional<RespondCardData> askToResponse(Player& player, const AskToUseCardParams& params) {
    Player* const one[] = {&player};
    std::optional<Reply> r = take("AskForResponseCard", one, params);
    if (!r) return std::nullopt;
    RespondCardData response{.from = &player, .card = realCard(r->card)};
    answer(response.responseToEvent, params);
    return response;
  }

  // The prompts of the requests of one command, in order.
  std::vector<std::string> prompts(std::string_view command) const {
    std::vector<std::string> out;
    for (const Asked& a : asked)
      if (a.command == command) out.push_back(a.prompt);
    return out;
  }

  // A handle to the engine's card of the id, which outlives the room.
  static std::shared_ptr<Card> realCard(int id) {
    auto* card = const_cast<Card*>(rulesetEngine().getCardById(id));
    EXPECT_NE(card, nullptr) << id;
    return std::shared_ptr<Card>(std::shared_ptr<Card>(), card);
  }

 private:
  std::optional<Reply> take(std::string command, std::span<Player* const> players,
                            const AskToUseCardParams& params) {
    std::vector<int64_t> ids;
    for (const Player* p : players)
      if (!params.event_data || !params.event_data->isDisresponsive(p)) ids.push_back(p->id());
    if (ids.empty()) return std::nullopt;
    asked.push_back({std::move(command), ids, params.prompt, params.pattern, params.extra_data});
    if (replies.empty() || std::find(ids.begin(), ids.end(), replies.front().who) == ids.end())
      return std::nullopt;
    Reply r = std::move(replies.front());
    replies.pop_front();
    if (r.card == 0) return std::nullopt;
    if (r.then) r.then();
    return r;
  }
  static void answer(EffectRef& ref, const AskToUseCardParams& params) {
    if (params.event_data) ref = EffectRef(*params.event_data);
  }
};

inline Player& seat(ScriptedRoom& room, int64_t id) { return *room.playerById(id); }
// Cards from the draw pile into the player's hand.
inline void give(ScriptedRoom& room, Player& player, const std::vector<int>& ids) {
  room.obtainCard(player, ids);
}
inline std::vector<int> hand(const Player& player) {
  return player.getCardIds(PlayerCardArea::Hand);
}

// Seats 1 … n round the table at 4 of 4 hp with every equipment slot,
// seat 1 current in his play phase, the deck in the draw pile.
inline void seatRound(Room& room) {
  const auto players = room.cardPlayers();
  for (size_t i = 0; i < players.size(); ++i) {
    Player& p = *players[i];
    p.setSeat(static_cast<int>(i) + 1);
    p.setNext(players[(i + 1) % players.size()]);
    p.setHp(4), p.setMaxHp(p.hp());
    p.setEquipSlots({std::string(Player::WeaponSlot), std::string(Player::ArmorSlot),
                     std::string(Player::DefensiveRideSlot),
                     std::string(Player::OffensiveRideSlot)});
  }
  room.recomputeAlivePlayers();
  room.setCurrent(players[0]);
  players[0]->setPhase(Phase::Play);
  room.cards().prepareDrawPile();
}

class CardScene : public BuiltinTest {
 protected:
  QdTest::Options options(int seats) {
    return {.seats = seats, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<ScriptedRoom>(native);
              audit_ = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }

  // The round of seatRound, then the scene, after which no packet may have
  // leaked a card and every scripted reply must have been taken.
  void play(QdTest& t, const std::function<void(ScriptedRoom&)>& scene) {
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<ScriptedRoom&>(server);
      seatRound(room);
      scene(room);
      EXPECT_TRUE(room.replies.empty()) << room.replies.size() << " replies left";
    });
    ASSERT_TRUE(audit_);
    EXPECT_EQ(audit_->failures(), std::vector<std::string>{});
    audit_.reset();
  }

  // Seats with these roles (seat 1 current), the role mode and game_rule
  // in force; then the scene.
  void inRoleGame(QdTest& t, const std::vector<std::string>& roles,
                  const std::function<void(ScriptedRoom&)>& scene) {
    play(t, [&](ScriptedRoom& room) {
      room.settings.asMap().set("gameMode", "aaa_role_mode");
      for (size_t i = 0; i < roles.size(); ++i) room.cardPlayers()[i]->setRole(roles[i]);
      room.addSkill("game_rule");
      scene(room);
      sceneReturned_ = true;
    });
  }
  // Whether the scene of inRoleGame ran to its end: a game over inside it
  // never returns.
  bool sceneReturned_ = false;

  std::unique_ptr<CardIdAudit> audit_;
};

}  // namespace qd::testing
