// Tests of the room's notifications: the current player, dealt generals and
// who hears of them, owner-only marks, focus, effects, skill announcements,
// the seat's notified histories and buddies, and each view's snapshot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/skill.h"
#include "framework/core/trigger_data.h"
#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/misc.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/core/card_game_room.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

// Plays short scenes in rooms of two to five seats and then reads the packets that reached the
// fake connections, or the snapshot the room would serialize for a given view. The scene's lambda
// changes the room, and the checks after it compare what the owner, the other seats and outside
// observers heard. The fixture registers a few generals and skills whose tags and flags steer the
// announcements, and two trigger skills step into the room's events or record them. Most privacy
// checks come in pairs, so a secret must be absent for one view and present for its owner.
Value ids(const Ids& list) {
  Value out = Value::list();
  for (int id : list) out.asList().push_back(Value(id));
  return out;
}

// A player's mark as a snapshot carries it (marks travel as CBOR bytes).
Value snapshotMark(const Value& snapshot, int64_t player, std::string_view mark) {
  const Value& bytes = snapshot.get("players").get(player).get("mark");
  // Nil comes back for a missing player, missing marks, bytes that do not decode and a mark that
  // is not there. A nil check therefore means something only beside a view that does get the mark.
  if (!bytes.isText() && !bytes.isBytes()) return Value();
  std::optional<Value> marks = decodeCbor(bytes.asText());
  return marks ? marks->get(mark) : Value();
}

// Whether a "PropertyUpdate" or "SetPlayerMark" of that name reached the
// connection.
bool heard(const FakeServerPlayer& connection, std::string_view command, std::string_view name) {
  // Element 0 of the packet is the player's id and element 1 the name. The id is not compared, so
  // an update about any seat counts.
  for (const Value& v : received(connection, command))
    if (v.at(1) == Value(std::string(name))) return true;
  return false;
}

// Replaces the main general being prepared and attaches a skill.
class Replacer : public TriggerSkill {
 public:
  // Bound to the timing point that fires while a general is being prepared, so it can change the
  // choice before the room applies it.
  Replacer() : TriggerSkill("replacer", PreparingGeneral(), 1) {}
  // Asked for every seat; acts for the prepared player's own.
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target == &seat;
  }
  bool effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value& data) const override {
    // The data arrives as a plain Value; a null here means it is not this record, and the hook
    // then leaves everything as it was.
    PrepareGeneralData* record = recordOf<PrepareGeneralData>(data);
    if (!record) return false;
    // The new choice and the attached skill travel back inside the record. The false returned
    // below carries none of it.
    record->results.general = "ex__liubei";
    record->attachSkill("ult");
    return false;
  }
};

// Records each qd.CardShown that fires for a seat.
class ShownRecorder : public TriggerSkill {
 public:
  // A flat copy of one firing, with ids instead of pointers. The defaulted comparison lets a test
  // compare the whole list in a single check, order included.
  struct Seen {
    int64_t target;
    Ids cardIds;
    int64_t from;
    bool operator==(const Seen&) const = default;
  };
  ShownRecorder() : TriggerSkill("shown_recorder", CardShown(), 1) {}
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target == &seat;
  }
  bool effect(TriggerEvent&, PlayerBase* target, PlayerBase&, Value& data) const override {
    const CardShownData* record = recordOf<CardShownData>(data);
    if (!record) return false;
    // A firing without a "from" player is stored as 0. The card ids are copied, so the entry does
    // not depend on the record after the effect returns.
    seen.push_back({target->id(), record->cardIds, record->from ? record->from->id() : 0});
    return false;
  }
  // Mutable because effect() is const, and in firing order.
  mutable std::vector<Seen> seen;
};

// Generals of two true names, and skills with and without the limited and
// quest tags, over the card world; every scene's packets pass the audit.
class RoomNotifyTest : public RoomSceneTest {
 protected:
  // Generals are created first, then the package is installed, and the skills are registered last.
  // The general that names "ult" refers to it by name before that skill exists in the engine.
  RoomNotifyTest() {
    pkg = std::make_unique<Package>("notify_generals");
    // Shares its true name with "liubei", which is what lets the pile test take out one when the
    // other is chosen.
    General::create(*pkg, "ex__liubei", "shu", 4);
    General::create(*pkg, "diaochan", "qun", 3, std::nullopt, Gender::Female);
    General::create(*pkg, "zhugeliang", "shu", 3).addSkill("ult");
    pkg->install(engine);
    engine.postLoadAdded();
    skill("ult", {"Limited"});
    // Limited like "ult" but muted, so it shows that the tag alone does not bring the full-screen
    // announcement.
    skill("quiet_ult", {"Limited"})->mute = true;
    // The only skill here given an animation type; it comes back as "skill_type" in the plain
    // announcement.
    skill("plain", {})->anim_type = "offensive";
    skill("quest", {"Quest"});
  }

  // Registers under the given name, replacing an entry of that name, and returns the skill so that
  // the caller can set further flags. The engine gets a raw pointer, so the skeleton is kept in
  // the fixture as long as the tests may use the skill.
  Skill* skill(const std::string& name, std::vector<std::string> tags) {
    auto skel = std::make_unique<SkillSkeleton>(name);
    skel->setTags(std::move(tags));
    Skill* s = skel->createSkill();
    engine.skills[name] = s;
    skeletons.push_back(std::move(skel));
    return s;
  }

  std::unique_ptr<Package> pkg;
  std::vector<std::unique_ptr<SkillSkeleton>> skeletons;
};

using RoomNotify = RoomNotifyTest;
using ViewSnapshot = RoomNotifyTest;

TEST_F(RoomNotify, SetCurrentSendsTheIdOrAnEmptyList) {
  QdTest t(options<>(5));
  play(t, [&](Room& room) {
    // Index 4 is the fifth seat, whose id is 5; that is the number expected in the bytes below.
    room.setCurrent(room.cardPlayers()[4]);
    room.setCurrent(nullptr);
  });
  const auto& packets = t.connection(1).notifications();
  std::vector<std::string> bytes;
  for (const auto& p : packets)
    if (p.command == "SetCurrent") bytes.push_back(p.data);
  // Two calls give two packets, and the sizes are asserted first because both entries are indexed
  // next.
  ASSERT_EQ(bytes.size(), 2u);
  // CBOR for an array of one element (0x81) holding the unsigned integer 5 (0x05).
  EXPECT_EQ(bytes[0], std::string("\x81\x05"));
  // Compared after decoding: no current player must arrive as an empty list, not as nil or as an
  // id of 0.
  EXPECT_EQ(decodeCbor(bytes[1]), Value::list());
}

TEST_F(RoomNotify, PrepareGeneralTellsTheOwnerAloneUnlessPublic) {
  struct Heard {
    const char* command;
    const char* name;
  };
  // These five updates would give the choice away, so they depend on the flag. Gender is missing
  // from the list on purpose: it is checked apart, because it reaches the others in both runs.
  const std::vector<Heard> secrets = {{"PropertyUpdate", "general"},
                                      {"PropertyUpdate", "deputyGeneral"},
                                      {"PropertyUpdate", "kingdom"},
                                      {"SetPlayerMark", "InitialGeneral"},
                                      {"SetPlayerMark", "ExtraAttachedSkills"}};
  // A fresh room for both values of the flag, so no packet of the private run can be counted in
  // the public one.
  for (bool pub : {false, true}) {
    SCOPED_TRACE(pub);
    QdTest t(options<>(2));
    play(t, [&](Room& room) {
      // An outside observer of A who may not see A's cards.
      t.nativeRoom().createObserver(21);
      room.addObserver(21);
      // Holds both names about to be prepared and one more; after the call only "liubei" may
      // remain.
      room.general_pile = {"liubei", "diaochan", "zhangfei"};
      room.prepareGeneral(*room.cardPlayers()[0], "diaochan", "zhangfei", pub);
      const Player& a = *room.cardPlayers()[0];
      EXPECT_EQ(a.general(), "diaochan");
      EXPECT_EQ(a.deputyGeneral(), "zhangfei");
      // The kingdom follows the main general: "diaochan" was created as "qun", and the deputy does
      // not change that.
      EXPECT_EQ(a.kingdom(), "qun");
      EXPECT_EQ(a.gender(), Gender::Female);
      EXPECT_EQ(room.general_pile, std::vector<std::string>{"liubei"});
      // What B's reconnect would show of A's secret marks.
      const Value snap = room.serialize(NotifyView{room.serverPlayers()[1], false});
      // Live packets and snapshots are separate ways for a secret to get out, so the snapshot for
      // seat 2 is checked too. The mark must be missing exactly when the flag is false.
      EXPECT_EQ(snapshotMark(snap, 1, "InitialGeneral").isNil(), !pub);
      const Value& props = snap.get("players").get(1).get("properties");
      for (const char* secret : {"general", "deputyGeneral", "kingdom"})
        EXPECT_EQ(props.get(secret).isNil(), !pub) << secret;
      EXPECT_FALSE(props.get("gender").isNil());
      // The owner's own view has the general in both runs, which shows that the room does keep it
      // and only filters it for others.
      const Value own = room.serialize(NotifyView{room.serverPlayers()[0], false});
      EXPECT_EQ(own.get("players").get(1).get("properties").get("general"), Value("diaochan"));
    });
    for (const Heard& h : secrets) {
      SCOPED_TRACE(h.name);
      EXPECT_TRUE(heard(t.connection(1), h.command, h.name));
      // Seat 2 and the observer must agree with the flag, while the owner hears all five updates
      // in either run.
      EXPECT_EQ(heard(t.connection(2), h.command, h.name), pub);
      EXPECT_EQ(heard(*t.nativeRoom().findPlayer(21), h.command, h.name), pub);
    }
    EXPECT_TRUE(heard(t.connection(2), "PropertyUpdate", "gender"));
    // The last mark the owner is sent is the one for attached skills. With no hook to attach any,
    // its value is an empty list.
    EXPECT_EQ(last(t.connection(1), "SetPlayerMark").at(2), Value::list());
  }
}

TEST_F(RoomNotify, PrepareGeneralTakesTheHooksGeneralOutOfThePileByTrueName) {
  QdTest t(options<>(2));
  // Declared outside the scene because the room's logic is handed only its address.
  Replacer replacer;
  play(t, [&](Room& room) {
    Player& a = *room.cardPlayers()[0];
    room.general_pile = {"diaochan", "liubei", "guanyu"};
    linkSeats(room);
    room.logic->addTriggerSkill(&replacer);
    // The call asks for "diaochan" and the hook answers "ex__liubei". The pile has no such entry,
    // but its "liubei" shares the true name and goes, while "diaochan" stays because nobody took
    // it.
    room.prepareGeneral(a, "diaochan");
    EXPECT_EQ(a.general(), "ex__liubei");
    // The pile's liubei shares the replacement's true name.
    EXPECT_EQ(room.general_pile, (std::vector<std::string>{"diaochan", "guanyu"}));
    // This mark keeps what was asked for, not what the hook made of it: "diaochan" as main general
    // and nil for the deputy that was not given.
    EXPECT_EQ(a.getMark("InitialGeneral"), Value::list({"diaochan", Value()}));
    EXPECT_EQ(a.getMark("ExtraAttachedSkills"), Value::list({"ult"}));
  });
}

TEST_F(RoomNotify, PrepareGeneralKeepsAnUnknownDeputy) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    Player& a = *room.cardPlayers()[0];
    // Set beforehand, so the test can tell "left as it was" from "emptied" when the requested
    // deputy turns out to be unknown.
    a.setDeputyGeneral("zhangfei");
    room.general_pile = {"ex__liubei", "diaochan"};
    room.prepareGeneral(a, "diaochan", "nobody");
    EXPECT_EQ(a.general(), "diaochan");
    EXPECT_EQ(a.deputyGeneral(), "zhangfei");
    EXPECT_EQ(room.general_pile, std::vector<std::string>{"ex__liubei"});
    // The mark records the requested names even where one was not applied, so it reads "nobody"
    // while the seat's deputy is still "zhangfei".
    EXPECT_EQ(a.getMark("InitialGeneral"), Value::list({"diaochan", "nobody"}));
  });
}

TEST_F(RoomNotify, SetGeneralsIgnoreUnknownNamesAndKeepTheGeneralPrivate) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    Player& a = *room.cardPlayers()[0];
    room.setPlayerGeneral(a, "nobody", true);
    room.setDeputyGeneral(a, "nobody");
    // Neither unknown name may leave a trace: the general is still the empty string it started as.
    EXPECT_EQ(a.general(), "");
    room.setPlayerGeneral(a, "diaochan", true, true);
    room.setDeputyGeneral(a, "zhangfei");
    EXPECT_EQ(a.kingdom(), "qun");
    EXPECT_EQ(a.deputyGeneral(), "zhangfei");
    // Serializes the room anew at each call, so the same question can be asked before and after
    // the broadcast and get a different answer. It looks at seat 1 through the eyes of seat 2.
    auto othersSee = [&](const char* property) {
      return !room.serialize(NotifyView{room.serverPlayers()[1], false})
                  .get("players")
                  .get(1)
                  .get("properties")
                  .get(property)
                  .isNil();
    };
    EXPECT_FALSE(othersSee("general"));
    EXPECT_FALSE(othersSee("deputyGeneral"));
    // Once told to everybody, the general is in every snapshot.
    room.broadcastProperty(a, "general");
    EXPECT_TRUE(othersSee("general"));
    // The broadcast opens only the property it names; the deputy stays hidden.
    EXPECT_FALSE(othersSee("deputyGeneral"));
  });
  // After the scene as well, seat 2 has heard nothing of these two, although seat 1 was told both.
  for (const char* name : {"kingdom", "deputyGeneral"}) {
    EXPECT_TRUE(heard(t.connection(1), "PropertyUpdate", name));
    EXPECT_FALSE(heard(t.connection(2), "PropertyUpdate", name));
  }
  // The private "general" came before the broadcast one.
  std::vector<Value> generals;
  for (const Value& v : received(t.connection(2), "PropertyUpdate"))
    if (v.at(1) == Value("general")) generals.push_back(v);
  // Exactly one update of the general reaches seat 2. If the private setting had leaked, the same
  // packet would be here twice.
  EXPECT_EQ(generals, std::vector<Value>{Value::list({1, "general", "diaochan"})});
  EXPECT_TRUE(heard(t.connection(2), "PropertyUpdate", "gender"));
}

TEST_F(RoomNotify, SkillAnnouncements) {
  // One row gives the skill and the optional type passed in, then the animation expected and
  // whether the room pauses for it.
  struct Case {
    const char* skill;
    std::optional<std::string> type;
    const char* animation;
    Value name;
    bool waits;
  };
  // A limited skill gets the full-screen form unless it is muted, and the type "big" brings that
  // form to a skill without the tag. A name the engine does not know still gets the plain form.
  const std::vector<Case> cases = {
      {"ult", std::nullopt, "InvokeUltSkill", Value("ult"), true},
      {"quiet_ult", std::nullopt, "InvokeSkill", Value("quiet_ult"), false},
      {"plain", "big", "InvokeUltSkill", Value("plain"), true},
      {"plain", std::nullopt, "InvokeSkill", Value("plain"), false},
      {"no_such_skill", std::nullopt, "InvokeSkill", Value("no_such_skill"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    // A new room per row keeps the recorded delays and packets apart, so the counts below belong
    // to this row alone.
    QdTest t(options<>(2));
    play(t, [&](Room& room) {
      room.media().notifySkillInvoked(*room.cardPlayers()[0], c.skill, c.type);
    });
    const Value anim = last(t.connection(2), "Animate");
    EXPECT_EQ(anim.get("type"), Value(c.animation));
    EXPECT_EQ(anim.get("name"), c.name);
    EXPECT_EQ(anim.get("player"), Value(1));
    // The two forms carry different keys: the plain one has the skill's animation type, empty
    // where none was set or the skill is unknown, and the full-screen one says whether the skill
    // is the deputy's.
    if (std::string(c.animation) == "InvokeSkill") {
      const char* expected = std::string(c.skill) == "plain" ? "offensive" : "";
      EXPECT_EQ(anim.get("skill_type"), Value(expected));
    } else {
      EXPECT_EQ(anim.get("deputy"), Value(false));
    }
    // One log line is written in whichever form the skill is shown.
    EXPECT_EQ(logsOf(t.connection(2), "#InvokeSkill").size(), 1u);
    // The full-screen form delays the room once, by 2000; the plain one must not hold up play at
    // all, hence the empty list.
    EXPECT_EQ(t.nativeRoom().delays(), c.waits ? std::vector<int>{2000} : std::vector<int>{});
  }
}

TEST_F(RoomNotify, FullScreenAnnouncementNamesTheDeputysSkill) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    // This general was given "ult" in the fixture and "diaochan" was not, so the same skill is the
    // deputy's for seat 1 and not for seat 2.
    room.cardPlayers()[0]->setDeputyGeneral("zhugeliang");
    room.cardPlayers()[1]->setDeputyGeneral("diaochan");
    room.media().notifySkillInvoked(*room.cardPlayers()[0], "ult");
    room.media().notifySkillInvoked(*room.cardPlayers()[1], "ult");
  });
  const std::vector<Value> anims = received(t.connection(1), "Animate");
  ASSERT_EQ(anims.size(), 2u);
  EXPECT_EQ(anims[0].get("deputy"), Value(true));
  EXPECT_EQ(anims[1].get("deputy"), Value(false));
}

TEST_F(RoomNotify, SkillAnnouncementWithTargetsLogsTheirIds) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    // Third seat first, on purpose: the log must keep the caller's order, {3, 2}, and not sort the
    // ids.
    const std::vector<int64_t> tos = {room.cardPlayers()[2]->id(), room.cardPlayers()[1]->id()};
    room.media().notifySkillInvoked(*room.cardPlayers()[0], "plain", std::nullopt, tos);
  });
  // With targets the log line has another type, so a search for "#InvokeSkill" would be the wrong
  // place to look for it.
  const std::vector<Value> logs = logsOf(t.connection(1), "#InvokeSkillTo");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].get("to"), Value::list({3, 2}));
  EXPECT_EQ(logs[0].get("arg"), Value("plain"));
}

TEST_F(RoomNotify, SuperLightBoxDefaultsAndWaits) {
  {
    // Without arguments the animation carries default data and no path, and the room waits 3000 in
    // a single delay.
    QdTest t(options<>(2));
    play(t, [&](Room& room) { room.media().doSuperLightBox(); });
    const Value anim = last(t.connection(1), "Animate");
    EXPECT_EQ(anim.get("type"), Value("SuperLightBox"));
    EXPECT_TRUE(anim.get("path").isNil());
    EXPECT_EQ(anim.get("data"), Value::map({{"pause", 2000}, {"fade", 500}}));
    EXPECT_EQ(t.nativeRoom().delays(), std::vector<int>{3000});
  }
  {
    // With a path alone it is the other way round: the path is sent, the data is nil, and the room
    // goes on without a delay.
    QdTest t(options<>(2));
    play(t, [&](Room& room) { room.media().doSuperLightBox("qml/box.qml"); });
    const Value anim = last(t.connection(1), "Animate");
    EXPECT_EQ(anim.get("path"), Value("qml/box.qml"));
    EXPECT_TRUE(anim.get("data").isNil());
    EXPECT_EQ(t.nativeRoom().delays(), std::vector<int>{});
  }
}

TEST_F(RoomNotify, EffectPayloads) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    room.media().setEmotion(*room.cardPlayers()[1], "slash", true);
    // Card emotions reuse the "player" key for the card's id. The "is_card" flag is what lets a
    // client tell card 7 from a player with id 7.
    room.media().setCardEmotion(7, "judgegood");
    const std::vector<int64_t> targets = {3, 1};
    room.media().doIndicate(2, targets);
    room.media().sendFootnote({1, 2}, Value::map({{"type", "#Note"}}));
    room.media().sendCardVirtName({3}, "slash", true);
    room.media().broadcastPlaySound("./audio/system/chain");
  });
  const std::vector<Value> anims = received(t.connection(3), "Animate");
  // Emotion, card emotion and indication all travel as "Animate"; the footnote, the virtual name
  // and the sound have commands of their own and do not add to the three.
  ASSERT_EQ(anims.size(), 3u);
  EXPECT_EQ(
      anims[0],
      Value::map({{"player", 2}, {"emotion", "slash"}, {"permanent", true}, {"type", "Emotion"}}));
  EXPECT_EQ(anims[1],
            Value::map(
                {{"player", 7}, {"emotion", "judgegood"}, {"is_card", true}, {"type", "Emotion"}}));
  // Each target is wrapped in a list of its own, so {3, 1} arrives as [[3], [1]].
  EXPECT_EQ(anims[2].get("to"), Value::list({Value::list({3}), Value::list({1})}));
  EXPECT_EQ(anims[2].get("from"), Value(2));
  EXPECT_EQ(last(t.connection(3), "SetCardFootnote"),
            Value::list({ids({1, 2}), Value::map({{"type", "#Note"}}), false}));
  EXPECT_EQ(last(t.connection(3), "SetCardVirtName"), Value::list({ids({3}), "slash", true}));
  EXPECT_EQ(last(t.connection(3), "LogEvent"),
            Value::map({{"name", "./audio/system/chain"}, {"type", "PlaySound"}}));
}

TEST_F(RoomNotify, FocusOfAFakeSkillHidesItsHolder) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    // The first packet expected below names the alive seats, so the list is brought up to date
    // before any focus is sent.
    room.recomputeAlivePlayers();
    Player& a = *room.cardPlayers()[0];
    // Only "ult" is faked; "plain" is used right after it as the ordinary case.
    a.addFakeSkill("ult");
    room.notifyMoveFocus(a, "ult", 5000);
    room.notifyMoveFocus(a, "plain", 5000);
  });
  const std::vector<Value> focus = received(t.connection(2), "MoveFocus");
  ASSERT_EQ(focus.size(), 2u);
  // The list names all three seats and the skill name is blank, so a viewer cannot tell from the
  // focus who is being asked or for what.
  EXPECT_EQ(focus[0], Value::list({Value::list({1, 2, 3}), "", 5000}));
  // An ordinary skill names the one seat and the skill openly.
  EXPECT_EQ(focus[1], Value::list({Value::list({1}), "plain", 5000}));
}

TEST_F(RoomNotify, QuestAndLimitSkillUi) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    Player& a = *room.cardPlayers()[0];
    // The third argument marks the quest as failed, and the outcome is kept in a mark whose name
    // ends with the skill's name.
    room.board().updateQuestSkillState(a, "quest", true);
    EXPECT_EQ(a.getMark("__questPre_quest"), Value("failed"));
    // "plain" has no quest tag and is refused with an error. The refusal also sends nothing: its
    // only packet below comes after the one for "ult".
    EXPECT_NE(errorOf([&] { room.board().updateQuestSkillState(a, "plain"); }), "");
    a.addSkill("ult");
    a.addSkill("plain");
    // Sends one update for each of the two skills just added, in that order. "plain" is included
    // although it has no limited tag; "quest" is not repeated, since the seat was never given it.
    room.board().updateAllLimitSkillUI(a);
  });
  EXPECT_EQ(received(t.connection(2), "UpdateQuestSkillUI"),
            (std::vector<Value>{Value::list({1, "quest"}), Value::list({1, "ult"}),
                                Value::list({1, "plain"})}));
}

TEST_F(RoomNotify, HistoriesTravelWithAbsentCountsAndScopes) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    Player& a = *room.cardPlayers()[0];
    // The added count is 1 by default, which is the last number in the packet checked below.
    a.addCardUseHistory("slash");
    a.setCardUseHistory("slash", 0, HistoryScope::Phase);
    // No name, count or scope means clear everything. The packet then carries an empty name and
    // nil for the other two, so a client can tell "all" from a count of 0.
    a.setCardUseHistory();
    a.addSkillBranchUseHistory("ult", "b", 2);
    a.setSkillUseHistory();
    // The room's own count is cleared too, not just the clients'.
    EXPECT_EQ(a.usedCardTimes("slash"), 0);
  });
  const Value nil;
  // The scope travels as a number: the Phase reset arrives with a 1 at the end.
  EXPECT_EQ(received(t.connection(2), "SetCardUseHistory"),
            (std::vector<Value>{Value::list({1, "slash", 0, 1}), Value::list({1, "", nil, nil})}));
  EXPECT_EQ(last(t.connection(2), "AddCardUseHistory"), Value::list({1, "slash", 1}));
  EXPECT_EQ(last(t.connection(2), "AddSkillBranchUseHistory"), Value::list({1, "ult", "b", 2}));
  // Clearing the skill histories clears the branches first.
  std::vector<std::string> order;
  // The prefix matches both commands that set skill histories and leaves out the ones that add to
  // them.
  for (const auto& p : t.connection(2).notifications())
    if (p.command.starts_with("SetSkill")) order.push_back(p.command);
  EXPECT_EQ(order, (std::vector<std::string>{"SetSkillBranchUseHistory", "SetSkillUseHistory"}));
}

TEST_F(RoomNotify, BuddiesShowTheHandToTheirViewsAlone) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    // Cards of all three kinds belong to the second seat, which becomes the buddy: a hand, a pile
    // with a "$" name and a pile without it.
    place(room, CardArea::PlayerHand, {1, 2}, &b);
    place(room, CardArea::PlayerSpecial, {3}, &b, "$stash");
    place(room, CardArea::PlayerSpecial, {4}, &b, "open");
    a.addBuddy(b);
    // Removed at once, so the packets below cover both steps.
    a.removeBuddy(b);
  });
  // That two seats are buddies is told to the third one as well; only the cards are kept from it.
  EXPECT_EQ(last(t.connection(3), "AddBuddy"), Value::list({1, 2}));
  EXPECT_EQ(last(t.connection(3), "RmBuddy"), Value::list({1, 2}));
  // Still the real ids although the buddy has been removed: ending the bond sends no further hand
  // packet.
  EXPECT_EQ(last(t.connection(1), "SetPlayerHandCards"), Value::list({2, ids({1, 2})}));
  // Only the "$stash" pile is sent. The pile named "open" needs no packet, so a second entry here
  // would be a needless one.
  EXPECT_EQ(received(t.connection(1), "SetPlayerPile"),
            std::vector<Value>{Value::list({2, "$stash", ids({3})})});
  EXPECT_TRUE(received(t.connection(3), "SetPlayerHandCards").empty());
}

TEST_F(RoomNotify, VirtualEquipReplacesTheOldCardFirst) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    Player& a = *room.cardPlayers()[0];
    // The real card 5 is the subcard of both virtual ones that follow, which is what makes them
    // compete for the same place.
    place(room, CardArea::PlayerEquip, {5}, &a);
    a.addVirtualEquip(
        engine.cloneCard("slash", std::nullopt, std::nullopt, std::nullopt, Value::list({5})));
    // Built on the same card 5, so the slash must go before the jink comes in.
    a.addVirtualEquip(
        engine.cloneCard("jink", std::nullopt, std::nullopt, std::nullopt, Value::list({5})));
    // One virtual card per real one: the slash is gone, not kept beside the jink.
    EXPECT_EQ(a.virtual_equips().size(), 1u);
    // Removing what is not there tells nobody anything.
    EXPECT_EQ(a.removeVirtualEquip(6), nullptr);
  });
  std::vector<std::string> order;
  for (const auto& p : t.connection(2).notifications())
    if (p.command.ends_with("VirtualEquip")) order.push_back(p.command);
  // The removal comes between the two additions, so a client reading in order never holds two
  // virtual cards for card 5. The failed removal of 6 adds no fourth packet.
  EXPECT_EQ(order,
            (std::vector<std::string>{"AddVirtualEquip", "RemoveVirtualEquip", "AddVirtualEquip"}));
  EXPECT_EQ(last(t.connection(2), "AddVirtualEquip"),
            Value::map({{"player", 1}, {"name", "jink"}, {"subcards", ids({5})}}));
}

TEST_F(RoomNotify, OwnerOnlyMarksReachNoOtherView) {
  QdTest t(options<>(2));
  play(t, [&](Room& room) {
    Player& a = *room.cardPlayers()[0];
    // Stored in the room but told to seat 1 alone, so later snapshots have to filter it too.
    room.board().setPlayerMarkForOwner(a, "@secret", 3);
    // A view of seat 2 that does not watch as an observer; the same view of seat 1 below still
    // contains the 3.
    const Value other = room.serialize(NotifyView{room.serverPlayers()[1], false});
    EXPECT_TRUE(snapshotMark(other, 1, "@secret").isNil());
    const Value own = room.serialize(NotifyView{room.serverPlayers()[0], false});
    EXPECT_EQ(snapshotMark(own, 1, "@secret"), Value(3));
  });
  EXPECT_EQ(last(t.connection(1), "SetPlayerMark"), Value::list({1, "@secret", 3}));
  EXPECT_TRUE(received(t.connection(2), "SetPlayerMark").empty());
}

TEST_F(RoomNotify, ShowCardsLogsTracksAndFires) {
  QdTest t(options<>(3));
  // Has to outlive the scene, both because the logic holds its address and because its list is
  // read afterwards.
  ShownRecorder recorder;
  play(t, [&](Room& room) {
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    linkSeats(room);
    room.logic->addTriggerSkill(&recorder);
    place(room, CardArea::PlayerHand, {1, 3}, &a);
    // Already in the discard pile, so this card can be shown without a player to show it.
    place(room, CardArea::DiscardPile, {2});
    // No disclosure: the shown card is known to every seat's tracker, which
    // lets every view be sent its id.
    room.media().showCards({1}, &a);
    room.media().showCards({2});
    // Shown by the first seat to the second: the packet still names the shower, while the event
    // fires for the second seat.
    room.media().showCards({3}, &a, &b);
    room.media().showVirtualCard(Value("slash"), &a);
  });
  // The middle element is the shower's id, and nil for card 2, which nobody shows. Naming a target
  // does not change the packet, as card 3 proves.
  EXPECT_EQ(received(t.connection(2), "ShowCard"),
            (std::vector<Value>{Value::list({ids({1}), 1, 0}), Value::list({ids({2}), Value(), 0}),
                                Value::list({ids({3}), 1, 0})}));
  EXPECT_EQ(last(t.connection(2), "ShowVirtualCard"), Value::list({"slash", 1, Value(), 0}));
  // Three showings give three lines; the virtual card is not logged under this type.
  const std::vector<Value> logs = logsOf(t.connection(3), "#ShowCard");
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].get("from"), Value(1));
  EXPECT_EQ(logs[0].get("card"), ids({1}));
  // The key is left nil instead of holding 0 when a card is shown by nobody.
  EXPECT_TRUE(logs[1].get("from").isNil());
  // The proposer is the target (the shower by default); nobody's showing
  // has no seat to fire for.
  EXPECT_EQ(recorder.seen, (std::vector<ShownRecorder::Seen>{{1, {1}, 1}, {2, {3}, 1}}));
}

TEST_F(RoomNotify, AnimDelayAsksEveryAlivePlayerAndIgnoresReplies) {
  QdTest t(options<>(2));
  // Whatever a reply holds, the pause neither reads nor checks it.
  QdTest::setNextReplies(t.connection(1), {Value::map({{"card", 99}})});
  QdTest::setNextReplies(t.connection(2), {Value::list({Value::list({Value::list({-7})})})});
  // Set after the pause, so it stays false if a malformed reply makes the call throw.
  bool wentOn = false;
  play(t, [&](Room& room) {
    // The pause asks the alive seats, so the list is made current first.
    room.recomputeAlivePlayers();
    room.media().animDelay(2);
    wentOn = true;
  });
  EXPECT_TRUE(wentOn);
  // A reply that had been checked could have left a warning in the host's log; there must be none.
  EXPECT_EQ(t.host().logsAt(LogLevel::Warning), std::vector<std::string>{});
  for (int seat : {1, 2}) {
    // Both connections must have received the empty request, which shows that the pause really
    // went out to the players.
    bool asked = false;
    for (const auto& r : t.connection(seat).requests())
      asked = asked || r.command == "EmptyRequest";
    EXPECT_TRUE(asked) << seat;
  }
}

// ---- snapshots per view ----

TEST_F(ViewSnapshot, ReconnectAndObserverSeeWhatTheyMay) {
  // The setting must change only what observers see. The checks of the seats' own views expect the
  // same in both runs.
  for (bool observersSee : {false, true}) {
    SCOPED_TRACE(observersSee);
    QdTest t(options<>(2, Value::map({{"enableObserverViewCard", observersSee}})));
    play(t, [&](Room& room) {
      Player& a = *room.cardPlayers()[0];
      Player& b = *room.cardPlayers()[1];
      place(room, CardArea::DrawPile, {7, 8, 9});
      place(room, CardArea::PlayerHand, {1}, &a);
      place(room, CardArea::PlayerHand, {2, 3}, &b);
      // Card 2 is in the second seat's hand, so the mark itself would tell the first seat which
      // card is there.
      room.board().setCardMark(*engine.getCardById(2), "@m", 1);
      const Value mine = room.serialize(NotifyView{room.serverPlayers()[0], false});
      EXPECT_EQ(mine.get("you"), Value(1));
      EXPECT_EQ(mine.get("round_count"), Value(0));
      EXPECT_EQ(mine.get("players").get(1).get("player_cards").get(1), ids({1}));
      // Hidden cards become -1 one by one, so the count of two stays visible while the ids do not.
      EXPECT_EQ(mine.get("players").get(2).get("player_cards").get(1), ids({-1, -1}));
      EXPECT_EQ(mine.get("card_manager").get("draw_pile"), ids({-1, -1, -1}));
      // B's marked hand card leaves A's snapshot without card marks.
      EXPECT_TRUE(mine.get("card_manager").get("card_marks").isNil());
      EXPECT_FALSE(room.serialize(NotifyView{room.serverPlayers()[1], false})
                       .get("card_manager")
                       .get("card_marks")
                       .isNil());
      // The same seat watched by an observer: its hand is shown as 1 or as -1, depending on the
      // setting, where the seat itself always sees 1.
      const Value watched = room.serialize(NotifyView{room.serverPlayers()[0], true});
      EXPECT_EQ(watched.get("players").get(1).get("player_cards").get(1),
                ids({observersSee ? 1 : -1}));
      // The round count of a snapshot comes from this banner and reads 0 as long as it is not set,
      // as checked above.
      room.setBanner("RoundCount", 4);
      EXPECT_EQ(room.serialize(NotifyView{room.serverPlayers()[1], false}).get("round_count"),
                Value(4));
    });
  }
}

// The snapshots a reconnecting seat and an outside observer are sent, through
// the room's own "Reconnect" and "Observe".
TEST_F(ViewSnapshot, ReconnectAndObserveSendWhatTheViewKnows) {
  for (bool observersSee : {false, true}) {
    SCOPED_TRACE(observersSee);
    QdTest t(options<>(2, Value::map({{"enableObserverViewCard", observersSee}})));
    // The room picks the id of the printed card during the scene, and the checks after the scene
    // need it.
    int printed = 0;
    play(t, [&](Room& room) {
      Player& a = *room.cardPlayers()[0];
      Player& b = *room.cardPlayers()[1];
      place(room, CardArea::DrawPile, {7, 8});
      place(room, CardArea::PlayerHand, {1}, &a);
      place(room, CardArea::PlayerHand, {2, 3}, &b);
      // Put down before the card is printed, so the void's order is 4, 11 and then the printed
      // card.
      place(room, CardArea::Void, {4, 11});
      printed = room.printCard("slash", Suit::Spade, 1).id;
      room.media().showCards({2}, &b);
      room.board().setPlayerMarkForOwner(b, "@secret", 1);
      t.nativeRoom().createObserver(21);
      // Joins after the cards, the showing and the mark are in place, so its first snapshot has to
      // contain or hide all of them.
      room.addObserver(21);
      // The last step for the same reason: the packet holds the room as it is at this moment.
      room.serverPlayers()[0]->reconnect();
    });
    const FakeServerPlayer* observer = t.nativeRoom().findPlayer(21);
    // Asserted because the pointer is dereferenced just below.
    ASSERT_NE(observer, nullptr);
    const Value mine = last(t.connection(1), "Reconnect");
    const Value watched = last(*observer, "Observe");
    // The reconnecting seat and the observer of that seat know equally little about the second
    // seat, so one set of checks serves both.
    for (const Value* snapshot : {&mine, &watched}) {
      // The shown card is known to all; the other stays hidden.
      EXPECT_EQ(snapshot->get("players").get(2).get("player_cards").get(1), ids({2, -1}));
      EXPECT_EQ(snapshot->get("card_manager").get("draw_pile"), ids({-1, -1}));
      // The derived card and the printed one are no secret; card 4 is.
      EXPECT_EQ(snapshot->get("card_manager").get("void"), ids({-1, 11, printed}));
      // The mark was set for its owner alone, and neither view belongs to that seat.
      EXPECT_TRUE(snapshotMark(*snapshot, 2, "@secret").isNil());
    }
    EXPECT_EQ(mine.get("players").get(1).get("player_cards").get(1), ids({1}));
    // Unlike the shown card 2, the watched seat's own hand depends on the setting: 1 if observers
    // may view cards, otherwise -1.
    EXPECT_EQ(watched.get("players").get(1).get("player_cards").get(1),
              ids({observersSee ? 1 : -1}));
    EXPECT_EQ(watched.get("settings").get("isObserver"), Value(true));
    // A client reading the snapshot keeps the void as it was sent.
    std::unique_ptr<CardGameRoom> client = readSnapshotInto(makeRoom(2), mine);
    // The -1 has to survive the reading in its place; dropping it would shift the order and make
    // the pile shorter than the server's.
    EXPECT_EQ(client->cards().void_pile(), (Ids{-1, 11, printed}));
  }
}

}  // namespace
}  // namespace qd::testing
