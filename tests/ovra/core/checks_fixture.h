// Test fixture of the use checks, card targets, presets and tracker: the
// card-game room of RoomTest, card skills and status skills whose answers
// each test gives, and a request view the test sets.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {

// The overrides only forward to the function fields and numbers below, which a test assigns. The
// defaults of unset functions differ: canUse and modTargetFilter allow, fixTargets gives no
// answer, and targetFilter refuses.
class TestCardSkill : public CardSkill {
 public:
  using CardSkill::CardSkill;
  bool canUse(const Player& p, const Card& c, const Value& e) const override {
    return !usable || usable(p, c, e);
  }
  std::optional<std::vector<int64_t>> fixTargets(const Player& p, std::span<const int>,
                                                 const Card& c, const Value& e) const override {
    return fix ? fix(p, c, e) : std::nullopt;
  }
  int getMinTargetNum(const Player&) const override { return minTargets; }
  int getMaxTargetNum(const Player&, const Card&) const override { return maxTargets; }
  bool modTargetFilter(const Player& p, const Player& to, std::span<const int64_t>, const Card&,
                       const Value&) const override {
    return !modFilter || modFilter(p, to);
  }
  bool targetFilter(const Player& p, const Player& to, std::span<const int64_t> selected,
                    std::span<const int>, const Card&, const Value&) const override {
    // Only the first selected id reaches the function, so the answer is false while nothing is
    // selected, even with pairFilter set. The emptiness test must stand before selected[0].
    return pairFilter && !selected.empty() && pairFilter(p, to, selected[0]);
  }
  std::function<bool(const Player&, const Card&, const Value&)> usable;
  std::function<std::optional<std::vector<int64_t>>(const Player&, const Card&, const Value&)> fix;
  std::function<bool(const Player&, const Player&)> modFilter;
  // (user, second, first's id)
  std::function<bool(const Player&, const Player&, int64_t)> pairFilter;
  int minTargets = 1;
  int maxTargets = 0;
};

// An unset function forbids nothing, so a test assigns just the prohibitions it is about. Here
// true means forbidden, the reverse of canUse in TestCardSkill.
class TestProhibit : public ProhibitSkill {
 public:
  using ProhibitSkill::ProhibitSkill;
  // The pointer from is passed on without a null check, so a test function that reads it must know
  // that its caller gives a player.
  bool isProhibited(const Player* from, const Player& to, const Card& card) const override {
    return target && target(from, to, card);
  }
  bool prohibitUse(const Player& p, const Card& c) const override { return use && use(p, c); }
  bool prohibitResponse(const Player& p, const Card& c) const override {
    return response && response(p, c);
  }
  bool prohibitDiscard(const Player& p, const Card& c) const override {
    return discard && discard(p, c);
  }
  bool prohibitPindian(const Player& f, const Player& t) const override {
    return pindian && pindian(f, t);
  }
  std::function<bool(const Player*, const Player&, const Card&)> target;
  std::function<bool(const Player&, const Card&)> use, response, discard;
  std::function<bool(const Player&, const Player&)> pindian;
};

// Answers have three states: true and false are decisions, while nullopt, also the answer of an
// unset function, gives none.
class TestVisibility : public VisibilitySkill {
 public:
  using VisibilitySkill::VisibilitySkill;
  std::optional<bool> moveVisible(const Player* p, const MoveInfo& i,
                                  const MoveCardsData& m) const override {
    return move ? move(p, i, m) : std::nullopt;
  }
  std::optional<bool> cardVisible(const Player& p, const Card& c, bool) const override {
    return card ? card(p, c) : std::nullopt;
  }
  std::optional<bool> roleVisible(const Player& p, const Player& t) const override {
    return role ? role(p, t) : std::nullopt;
  }
  std::function<std::optional<bool>(const Player*, const MoveInfo&, const MoveCardsData&)> move;
  std::function<std::optional<bool>(const Player&, const Card&)> card;
  std::function<std::optional<bool>(const Player&, const Player&)> role;
};

class TestTargetModFix : public TargetModSkill {
 public:
  using TargetModSkill::TargetModSkill;
  std::optional<std::vector<int64_t>> getFixedTargets(const Player&, const Skill&, const Card&,
                                                      const Value&) const override {
    return fixed;
  }
  // Nullopt until a test sets it; an engaged but empty list is a different answer from nullopt.
  std::optional<std::vector<int64_t>> fixed;
};

// A request being answered: a response or a use, with its extra data.
class TestRequest : public RequestHandlerBase, public CardRequestView {
 public:
  TestRequest(bool response, Value extra) : response_(response), extra_(std::move(extra)) {}
  void setup() override {}
  void notifyUI() override {}
  bool isResponseRequest() const override { return response_; }
  Value requestExtraData() const override { return extra_; }

 private:
  bool response_;
  Value extra_;
};

class ChecksTest : public RoomTest {
 protected:
  // Gives the cards the engine holds at this moment the one shared cardSkill, so a field changed
  // on it affects them all. A card added later isn't covered.
  ChecksTest() {
    for (Card* c : engine.cards) c->skill = &cardSkill;
  }
  template <typename T>
  T& status(std::string name) {
    // The room gets a plain pointer while owned_ keeps the object. It lives on the heap, so moving
    // the unique_ptr or growing owned_ leaves that pointer and the returned reference valid.
    auto s = std::make_unique<T>(std::move(name));
    T& ref = *s;
    room->addStatusSkill(&ref);
    owned_.push_back(std::move(s));
    return ref;
  }
  // Ids start at 1 and the index at 0, so card(3) is engine.cards[2]. The id must lie between 1
  // and the number of cards; nothing here checks it.
  Card& card(int id) { return *engine.cards[static_cast<size_t>(id - 1)]; }
  template <typename List>
  static std::vector<int64_t> idsOf(const List& players) {
    // Keeps the order of the players, so a test can compare their order as well as their set.
    std::vector<int64_t> out;
    for (const Player* p : players) out.push_back(p->id());
    return out;
  }
  static Value idList(std::initializer_list<int64_t> ids) {
    ValueList l;
    for (int64_t id : ids) l.push_back(Value(id));
    return Value(std::move(l));
  }

  TestCardSkill cardSkill{"test_card_skill"};

 private:
  std::vector<std::unique_ptr<StatusSkill>> owned_;
};

}  // namespace qd::testing
