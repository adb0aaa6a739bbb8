// Test fixture of card moves: rooms of the card world on the fake host under
// the card-id audit, a room whose skill gain and loss is scripted, hooks at
// the move points, and readers of the "MoveCards" packets.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/skill.h"
#include "framework/core/trigger_data.h"
#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/movecard.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/server/scene_asker.h"
#include "tests/ovra/server/scene_board.h"
#include "tests/ovra/server/scene_moves.h"

namespace qd::testing {

// A room whose skill gain and loss only writes a line to the trace:
// "+skill@player" or "-skill@player", with the number of "MoveCards"
// packets seat 1 had received by then. Its card choice answers from a
// script and keeps the questions; the processing area's clean-up moves
// the cards plainly.
class ScriptedSkillRoom : public Room {
 public:
  explicit ScriptedSkillRoom(NativeRoom& native)
      : Room(native,
             {.asker = SceneAsker::make, .board = SceneBoard::make, .moves = SceneMoves::make}) {
    SceneBoard::of(*this).skills = [this](Player& p, std::span<const std::string> names,
                                          const AddLoseSkillsOptions& options) {
      handleAddLoseSkills(p, names, options);
    };
    SceneMoves::of(*this).cleanUp = [this](std::span<const int> ids, std::string_view skill) {
      cleanProcessingArea(ids, skill);
    };
    SceneAsker::of(*this).chooseCard = [this](Player& p, const AskToChooseCardParams& params) {
      return askToChooseCard(p, params);
    };
  }
  std::vector<std::string> trace;
  std::function<size_t()> movesSeen = [] { return size_t{0}; };
  std::vector<int> chosenCards;
  std::vector<AskToChooseCardParams> cardQuestions;

  int askToChooseCard(Player&, const AskToChooseCardParams& params) {
    cardQuestions.push_back(params);
    QD_CHECK(!chosenCards.empty());
    const int id = chosenCards.front();
    chosenCards.erase(chosenCards.begin());
    return id;
  }
  void cleanProcessingArea(std::span<const int> ids, std::string_view skillName) {
    std::vector<int> left;
    for (int id : ids)
      if (cards().getCardArea(id) == CardArea::Processing) left.push_back(id);
    moveCardTo(left, CardArea::DiscardPile, nullptr,
               {.reason = ReasonPutIntoDiscardPile, .skillName = std::string(skillName)});
  }

  void handleAddLoseSkills(Player& player, std::span<const std::string> names,
                           const AddLoseSkillsOptions&) {
    for (const std::string& name : names) {
      const bool lose = name.starts_with("-");
      trace.push_back(fmt::format("{}{}@{} after {}", lose ? "-" : "+",
                                  lose ? name.substr(1) : name, player.id(), movesSeen()));
    }
  }
};

// Acts once per firing (for seat 1) and hands the hook the record.
template <typename Record>
class RecordHook : public TriggerSkill {
 public:
  using Effect = std::function<void(Record&)>;
  RecordHook(std::string name, const TriggerEventClass& event, Effect effect)
      : TriggerSkill(std::move(name), event, 1), effect_(std::move(effect)) {}
  bool triggerable(TriggerEvent&, PlayerBase*, PlayerBase& seat, Value&) const override {
    return seat.id() == 1;
  }
  bool effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value& data) const override {
    effect_(triggerData<Record>(data));
    return false;
  }

 private:
  Effect effect_;
};
using MoveHook = RecordHook<CardsMoveBatch>;
using DrawHook = RecordHook<DrawData>;

// The payloads of one command that reached a connection, in order; a
// card travels as its tag's content (an id, or a virtual card's map).
inline std::vector<Value> packetsOf(const FakeServerPlayer& connection, std::string_view command) {
  CborTagTable tags;
  tags.set(Card::kCborTag, [](uint64_t, const Value& content) { return content; });
  tags.set(Card::kVirtualCborTag, [](uint64_t, const Value& content) { return content; });
  CborDecodeOptions options;
  options.tags = &tags;
  std::vector<Value> out;
  for (const auto& packet : connection.notifications()) {
    if (packet.command != command) continue;
    std::optional<Value> v = decodeCbor(packet.data, options);
    out.push_back(v ? *v : Value());
  }
  return out;
}

// The card ids of every entry of every "MoveCards" a connection received,
// in order (-1 for a hidden one).
inline Ids movedIds(const FakeServerPlayer& connection) {
  Ids out;
  for (const Value& packet : packetsOf(connection, "MoveCards"))
    for (const Value& move : packet.at(0).asList())
      for (const Value& info : move.get("moveInfo").asList())
        out.push_back(static_cast<int>(info.get("cardId").asInt()));
  return out;
}

// Hooks the skill to the room's logic for the rest of the scene.
inline void hook(Room& r, const TriggerSkill& h) { r.logic->addTriggerSkill(&h); }

class CardMoveTest : public RoomTest {
 protected:
  CardMoveTest() {
    skel_ = std::make_unique<SkillSkeleton>("crossbow_skill");
    crossbowSkill = skel_->createSkill();
    bladeSkel_ = std::make_unique<SkillSkeleton>("blade_skill");
    bladeSkill = bladeSkel_->createSkill();
    // The printed cards and their kinds, which the virtual cards copy.
    for (const char* name : {"crossbow", "blade"}) {
      Skill* skill = std::string_view(name) == "crossbow" ? crossbowSkill : bladeSkill;
      equipOf(const_cast<Card*>(engine.getCardKind(name))).equip_skill = skill;
      equipOf(engine.getCardById(std::string_view(name) == "crossbow" ? 6 : 7)).equip_skill = skill;
    }
  }

  static EquipCard& equipOf(Card* card) {
    auto* equip = dynamic_cast<EquipCard*>(card);
    EXPECT_NE(equip, nullptr);
    return *equip;
  }

  QdTest::Options options(int seats, Value settings = Value::map()) {
    return {.seats = seats, .makeRoom = [this, settings](NativeRoom& native) {
              static_cast<FakeRoom&>(native).setSettings(encodeCbor(settings));
              auto made = std::make_unique<ScriptedSkillRoom>(native);
              audit = std::make_unique<CardIdAudit>(*made);
              return made;
            }};
  }

  // Plays the scene with seat 1 current; afterwards no packet may have
  // leaked a card and nothing may have failed inside the room.
  void play(QdTest& t, const std::function<void(ScriptedSkillRoom&)>& scene) {
    t.runInRoom([&](ServerRoomBase& server) {
      auto& r = static_cast<ScriptedSkillRoom&>(server);
      r.movesSeen = [&t] { return packetsOf(t.connection(1), "MoveCards").size(); };
      // Seats in a ring, seat 1 current: timing points walk it.
      const auto players = r.cardPlayers();
      for (size_t i = 0; i < players.size(); ++i) {
        players[i]->setSeat(static_cast<int>(i) + 1);
        players[i]->setNext(players[(i + 1) % players.size()]);
      }
      r.recomputeAlivePlayers();
      r.setCurrent(players[0]);
      scene(r);
    });
    for (const std::string& line : t.host().logsAt(LogLevel::Critical)) ADD_FAILURE() << line;
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->failures(), std::vector<std::string>{});
    audit.reset();
  }

  Skill* crossbowSkill = nullptr;
  Skill* bladeSkill = nullptr;
  std::unique_ptr<CardIdAudit> audit;

 private:
  std::unique_ptr<SkillSkeleton> skel_, bladeSkel_;
};

}  // namespace qd::testing
