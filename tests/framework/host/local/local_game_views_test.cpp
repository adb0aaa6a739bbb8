// Whole robot games of the role mode on the local host, with the card-id
// audit over every packet to every connection: the views the log is
// printed from, the full view, and a client that fails on a packet.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/host/fake_server_host.h"
#include "framework/host/local/client_recorder.h"
#include "framework/host/local/local_game_host.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "tests/framework/host/local/builtin_local_host.h"

namespace qd::testing {
namespace {

class LocalRoleGames : public BuiltinLocalHost {
 protected:
  struct Audited {
    bool finished = false;
    std::string error;
    std::string winners;
    std::vector<std::string> lines;
    std::vector<std::string> failures;
    int packets = 0;
  };

  // Plays the game with the audit on from the room's first resume.
  Audited play(LocalGameOptions options) {
    Audited out;
    struct Holder {
      std::unique_ptr<CardIdAudit> audit;
      Audited* out = nullptr;
      ~Holder() {
        out->failures = audit->failures();
        out->packets = audit->packets();
      }
    };
    options.onRoomMade = [&out](ServerRoomBase& room) {
      auto holder = std::make_shared<Holder>();
      holder->audit = std::make_unique<CardIdAudit>(dynamic_cast<Room&>(room));
      holder->out = &out;
      return std::shared_ptr<void>(holder);
    };
    LocalGameHost local(host_);
    const LocalGameResult r =
        local.play(options, [&out](const std::string& line) { out.lines.push_back(line); });
    out.finished = r.finished;
    out.error = r.error;
    out.winners = r.winners;
    return out;
  }

};

TEST_F(LocalRoleGames, EveryViewGetsOnlyTheCardsItMaySee) {
  struct Case {
    const char* name;
    std::optional<int> view;
  };
  const Case kCases[] = {{"an outside observer", std::nullopt}, {"seat 2", 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Audited game = play({.seats = 4, .seed = 11, .view = c.view});
    ASSERT_TRUE(game.finished) << game.error;
    EXPECT_GT(game.packets, 100);
    EXPECT_EQ(game.failures, std::vector<std::string>{});
    EXPECT_FALSE(game.lines.empty());
  }
}

// The log's own words (zh_CN, the default language).
constexpr std::string_view kSelf = "（你）";
constexpr std::string_view kUnknownCard = "未知牌";

// A line "<who> 摸了 <n> 张牌 <cards>": who drew and the card text.
struct Draw {
  std::string line, who, cards;
};
std::vector<Draw> drawsIn(const std::vector<std::string>& lines) {
  std::vector<Draw> out;
  for (const std::string& line : lines) {
    const size_t at = line.find(" 摸了 ");
    const size_t cards = line.find("张牌 ", at);
    if (at == std::string::npos || cards == std::string::npos) continue;
    out.push_back({line, line.substr(0, at), line.substr(cards + std::strlen("张牌 "))});
  }
  return out;
}

// The text between `before` and `after` in the line, or nullopt.
std::optional<std::string> between(const std::string& line, std::string_view before,
                                   std::string_view after) {
  const size_t start = line.find(before);
  if (start == std::string::npos) return std::nullopt;
  const size_t end = line.find(after, start + before.size());
  if (end == std::string::npos) return std::nullopt;
  return line.substr(start + before.size(), end - start - before.size());
}

TEST_F(LocalRoleGames, ASeatSeesItsOwnDrawsAndTheFullViewEveryDraw) {
  const Audited seat = play({.seats = 5, .seed = 7, .view = 2});
  ASSERT_TRUE(seat.finished) << seat.error;
  int own = 0;
  int others = 0;
  for (const Draw& d : drawsIn(seat.lines)) {
    SCOPED_TRACE(d.line);
    if (d.who.find(kSelf) != std::string::npos) {
      ++own;
      EXPECT_EQ(d.cards.find(kUnknownCard), std::string::npos);
    } else {
      ++others;
      EXPECT_EQ(d.cards, kUnknownCard);
    }
  }
  EXPECT_GT(own, 0);
  EXPECT_GT(others, 0);

  const Audited full = play({.seats = 5, .seed = 7, .fullView = true});
  ASSERT_TRUE(full.finished) << full.error;
  const std::vector<Draw> draws = drawsIn(full.lines);
  EXPECT_GT(draws.size(), 10U);
  for (const Draw& d : draws) EXPECT_EQ(d.cards.find(kUnknownCard), std::string::npos) << d.line;
}

TEST_F(LocalRoleGames, TheObserversLogNamesPublicCardsAndWhoHurtAndKilledWhom) {
  const Audited game = play({.seats = 8, .seed = 42});
  ASSERT_TRUE(game.finished) << game.error;
  EXPECT_EQ(game.failures, std::vector<std::string>{});
  int shown = 0;
  int damages = 0;
  int kills = 0;
  std::string lastDying;
  for (size_t i = 0; i < game.lines.size(); ++i) {
    const std::string& line = game.lines[i];
    SCOPED_TRACE(line);
    // A card argument is a card's text, never its data.
    EXPECT_EQ(line.find("{\""), std::string::npos);
    // Cards used, played or turned over for a judgement are seen by everybody.
    for (std::string_view before : {"使用了 ", "打出了 ", "的判定牌为 ", "的判定结果为 "}) {
      const size_t at = line.find(before);
      if (at == std::string::npos) continue;
      ++shown;
      const std::string card = line.substr(at + before.size());
      EXPECT_EQ(card.substr(0, card.find("，")).find(kUnknownCard), std::string::npos);
    }
    // "<source> 对 <damaged> 造成了 …", then the damaged player's hp.
    if (std::optional<std::string> damaged = between(line, " 对 ", " 造成了 ")) {
      ++damages;
      const std::string next = i + 1 < game.lines.size() ? game.lines[i + 1] : std::string();
      if (next.find("现在的体力为") != std::string::npos) {
        EXPECT_EQ(next.rfind(*damaged + " 现在的体力为", 0), 0U) << next;
      }
    }
    if (const size_t at = line.find(" 进入濒死状态"); at != std::string::npos)
      lastDying = line.substr(0, at);
    // "<victim> 被 <killer> 击杀": the victim is the one dying.
    if (const size_t at = line.find(" 被 ");
        at != std::string::npos && line.find(" 击杀") != std::string::npos) {
      ++kills;
      EXPECT_EQ(line.substr(0, at), lastDying);
    }
  }
  EXPECT_GT(shown, 10);
  EXPECT_GT(damages, 0);
  EXPECT_GT(kills, 0);
}

TEST_F(LocalRoleGames, AClientErrorIsAWarningAndTheNextPacketGoesOn) {
  std::vector<std::string> lines;
  ClientRecorder recorder(1, "seat 1", [&](const std::string& l) { lines.push_back(l); });
  FakeServerPlayer connection(1);
  memory_.clearCaptured();
  recorder.onNotify(connection, "MoveCards", "\xff\xff not cbor");
  EXPECT_EQ(recorder.failures(), 1);
  const std::vector<std::string> warnings = memory_.logsAt(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("MoveCards"), std::string::npos) << warnings[0];
  recorder.feed("EnterRoom", Value::list({2, 15, Value::map({{"gameMode", "aaa_role_mode"}})}));
  EXPECT_EQ(recorder.failures(), 1);
}

}  // namespace
}  // namespace qd::testing
