// ServerPlayer: fake and pre-lit skills, hiding a general behind "anjiang"
// and revealing it with the kingdom rule, and the seat's private state sent
// again on reconnection.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/core/skill.h"
#include "framework/server/log_message.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/server/events/misc.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {
namespace {

// Runs a seat whose general names can be covered by the placeholder "anjiang". Hiding puts the
// true name into a mark for the owner, swaps the real skills for fake ones and works out the
// gender again. Revealing reads that mark back, drops the fakes, changes the hero and then settles
// kingdom and gender. Fake and pre-lit skills are announced to the owner's views and kept in
// lists, from which a reconnecting owner is told again. A slot revealed without a usable mark
// turns into the blank general.
constexpr std::string_view kHidden = "anjiang";
constexpr std::string_view kBlank = "blank_shibing";
constexpr std::string_view kRevealSkill = "reveal_skill&";

// Hiding, revealing and the search by skill name all take the mark's name from here, so they agree
// on which slot a hidden name belongs to.
std::string_view markName(bool isDeputy) { return isDeputy ? "__heg_deputy" : "__heg_general"; }

// The engine's skill of that name, or null.
Skill* engineSkill(std::string_view name) {
  const auto& skills = rulesetEngine().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : it->second;
}

// An untagged skill gives false for both places, so true means the skill is bound to the place
// asked about.
bool taggedFor(const Skill& skill, bool deputyPlace) {
  return skill.hasTag(deputyPlace ? SkillTag::DeputyPlace : SkillTag::MainPlace);
}

}  // namespace

// ---- fake and pre-lit skills ----

Skill* ServerPlayer::addFakeSkill(Skill& skill) {
  // The base class decides: on null nothing was added, and neither the list nor the owner's views
  // are touched.
  Skill* added = Player::addFakeSkill(skill);
  if (!added) return nullptr;
  // One entry per skill, because reconnect() sends one "AddSkill" for each entry.
  if (std::find(_manually_fake_skills.begin(), _manually_fake_skills.end(), &skill) ==
      _manually_fake_skills.end())
    _manually_fake_skills.push_back(&skill);
  serverRoom().notifyOwnerViews(*this, "AddSkill", Value::list({id(), skill.name, true}));
  return added;
}

Skill* ServerPlayer::loseFakeSkill(Skill& skill) {
  Skill* lost = Player::loseFakeSkill(skill);
  if (!lost) return nullptr;
  // Without this a reconnecting owner would be told of a fake skill that is already gone.
  std::erase(_manually_fake_skills, &skill);
  serverRoom().notifyOwnerViews(*this, "LoseSkill", Value::list({id(), skill.name, true}));
  return lost;
}

void ServerPlayer::prelightSkill(Skill& skill, bool isPrelight) {
  Room& room = serverRoom();
  // Two lists are at work. _prelighted_skills remembers what was already handed to the room and
  // keeps its entries when the light goes off, so switching on and off does not add the skill
  // again; prelighted_skills holds what is lit now.
  if (std::find(_prelighted_skills.begin(), _prelighted_skills.end(), &skill) ==
          _prelighted_skills.end() &&
      !hasSkill(skill)) {
    _prelighted_skills.push_back(&skill);
    room.addSkill(skill);
  }
  // Related skills are switched together with their main skill: one with two related skills adds
  // three entries. The owner is sent only the main skill's name.
  std::vector<Skill*> entries{&skill};
  for (Skill* related : skill.related_skills)
    if (related) entries.push_back(related);
  for (Skill* entry : entries) {
    if (isPrelight) {
      prelighted_skills.push_back(entry);
    } else if (auto it = std::find(prelighted_skills.begin(), prelighted_skills.end(), entry);
               it != prelighted_skills.end()) {
      prelighted_skills.erase(it);
    }
  }
  room.notifyOwnerViews(*this, "PrelightSkill", Value::list({skill.name, isPrelight}));
}

bool ServerPlayer::isPrelighted(const Skill& skill) const {
  return std::find(prelighted_skills.begin(), prelighted_skills.end(), &skill) !=
         prelighted_skills.end();
}

// ---- hiding ----

void ServerPlayer::hideGeneral(bool isDeputy) {
  Room& room = serverRoom();
  const Engine& e = rulesetEngine();
  // Copied before the slot is overwritten: the mark, the skill loop and the final event all need
  // the true name.
  const std::string name = isDeputy ? deputyGeneral() : general();
  // Decided: the hidden name is the owner's secret, not a broadcast mark.
  room.board().setPlayerMarkForOwner(*this, markName(isDeputy), Value(name));
  if (isDeputy) {
    room.setDeputyGeneral(*this, kHidden);
  } else {
    room.setPlayerGeneral(*this, kHidden);
  }
  // Without "anjiang" in the engine the slot still hides the name that the
  // broadcast below would otherwise tell everybody.
  if (isDeputy) {
    setDeputyGeneral(std::string(kHidden));
  } else {
    setGeneral(std::string(kHidden));
  }
  room.broadcastProperty(*this, isDeputy ? "deputyGeneral" : "general");
  if (const General* hidden = e.getGeneral(name)) {
    for (const std::string& skillName : hidden->getSkillNameList()) {
      Skill* skill = engineSkill(skillName);
      // With both flags set, a nullified skill or one on a dead seat still counts as held and is
      // taken away.
      if (!skill || !hasSkill(*skill, {.ignoreNullified = true, .ignoreAlive = true})) continue;
      const std::string lose = "-" + skillName;
      room.board().handleAddLoseSkills(*this, std::span<const std::string>(&lose, 1),
                                       {.sendlog = false});
      // A skill bound to the opposite place is lost but gets no fake copy. When the main general
      // is hidden, isDeputy is false, so the test is for the DeputyPlace tag.
      if (taggedFor(*skill, !isDeputy)) continue;
      // A compulsory skill also brings "reveal_skill&"; revealGeneral() decides when that one may
      // go.
      if (skill->hasTag(SkillTag::Compulsory)) {
        if (Skill* reveal = engineSkill(kRevealSkill)) addFakeSkill(*reveal);
      }
      addFakeSkill(*skill);
    }
  }
  // The names are read after hiding, so a covered slot counts with the placeholder's gender, if
  // the engine knows it. The main general goes first: should the placeholder be agender, a hidden
  // main beside an open female deputy makes the seat female.
  setGender(Gender::Agender);
  const General* main = e.getGeneral(general());
  const General* deputy = deputyGeneral().empty() ? nullptr : e.getGeneral(deputyGeneral());
  if (main && main->gender != Gender::Agender) {
    setGender(main->gender);
  } else if (deputy && deputy->gender != Gender::Agender) {
    setGender(deputy->gender);
  }
  room.broadcastProperty(*this, "gender");
  room.flow().trigger(GeneralHidden(), this, Value(name));
}

// ---- revealing ----

void ServerPlayer::revealGeneral(bool isDeputy, bool no_trigger) {
  // Only a slot showing "anjiang" can be revealed, so a repeated call does nothing.
  // revealGenerals() relies on this when it calls for both slots unasked.
  if ((isDeputy ? deputyGeneral() : general()) != kHidden) return;
  Room& room = serverRoom();
  const Engine& e = rulesetEngine();
  // The blank general stands in when the mark is no text or names nobody. Even that may be absent
  // from the engine, hence the null checks on the result.
  auto hiddenOf = [&](bool deputySlot) {
    const Value mark = getMark(markName(deputySlot));
    const General* g = mark.isText() ? e.getGeneral(mark.asText()) : nullptr;
    return g ? g : e.getGeneral(kBlank);
  };
  const General* revealed = hiddenOf(isDeputy);
  const std::string name = revealed ? revealed->name : std::string(kBlank);

  // Fake skills are dropped at once. The other names are collected as "-name" and taken off only
  // after changeHero(), when the new general is in place.
  std::vector<std::string> noted;
  if (revealed) {
    for (const std::string& skillName : revealed->getSkillNameList(/*include_lord=*/true)) {
      Skill* skill = engineSkill(skillName);
      if (skill && isFakeSkill(*skill)) {
        loseFakeSkill(*skill);
      } else {
        noted.push_back("-" + skillName);
      }
    }
  }

  // "reveal_skill&" stays while the other slot hides a compulsory fake skill
  // that the slot being revealed does not exclude.
  bool keepReveal = false;
  if ((isDeputy ? general() : deputyGeneral()) == kHidden) {
    if (const General* other = hiddenOf(!isDeputy)) {
      for (const std::string& skillName : other->getSkillNameList(/*include_lord=*/true)) {
        const Skill* skill = engineSkill(skillName);
        keepReveal = keepReveal || (skill && skill->hasTag(SkillTag::Compulsory) &&
                                    !taggedFor(*skill, isDeputy) && isFakeSkill(*skill));
      }
    }
  }
  if (!keepReveal) {
    if (Skill* reveal = engineSkill(kRevealSkill)) loseFakeSkill(*reveal);
  }

  // Read before the hero changes, because the rule below starts from the kingdom shown until now.
  const std::string oldKingdom = kingdom();
  room.seats().changeHero(*this, name,
                          {.isDeputy = isDeputy, .maxHpChange = false, .kingdomChange = false});
  if (!noted.empty()) room.board().handleAddLoseSkills(*this, noted, {.sendlog = false});

  // A seat that is already wild stays wild, whatever its marks say.
  if (oldKingdom == "wild") {
    setKingdom("wild");
  } else {
    const Value kingdomMark = getMark("__heg_kingdom");
    // The "__heg_wild" mark counts only when the main general is revealed; a deputy goes on to the
    // kingdom mark.
    if (!isDeputy && getMark("__heg_wild") == Value(1)) {
      setKingdom("wild");
    } else if (kingdomMark.isText()) {
      setKingdom(kingdomMark.asText());
    }
    if (oldKingdom == "unknown" && kingdom() != "wild") {
      // A late joiner of a crowded kingdom without a living lord goes wild.
      const auto players = room.cardPlayers();
      const auto others = std::count_if(players.begin(), players.end(), [&](const Player* p) {
        return p != this && p->kingdom() == kingdom();
      });
      const bool lordAlive = std::any_of(players.begin(), players.end(), [&](const Player* p) {
        return !p->dead() && p->kingdom() == kingdom() &&
               (p->general().find("lord") != std::string::npos ||
                p->deputyGeneral().find("lord") != std::string::npos);
      });
      // Dead seats count among the others, but not as a lord. The half is rounded down: with 8 or
      // 9 seats, four others of the kingdom are enough and three are not. This seat can itself be
      // the lord, as its new name is already set.
      if (others >= static_cast<std::ptrdiff_t>(players.size() / 2) && !lordAlive)
        setKingdom("wild");
    }
  }
  room.broadcastProperty(*this, "kingdom");

  const General* main = e.getGeneral(general());
  // On a male seat with an open male main general, revealing a female deputy leaves the gender
  // alone.
  if (revealed && (gender() == Gender::Agender || (main && gender() != main->gender))) {
    setGender(revealed->gender);
    room.broadcastProperty(*this, "gender");
  }
  room.sendLog(LogMessage{.type = "#RevealGeneral",
                          .from = id(),
                          .arg = Value(isDeputy ? "deputyGeneral" : "mainGeneral"),
                          .arg2 = Value(name)});
  // Only the revealed slot is filled in, which tells listeners which one it was.
  ShowGeneralDataSpec shown;
  (isDeputy ? shown.d : shown.m) = name;
  auto record = makeRecord<ShowGeneralData>(shown);
  room.flow().trigger(GeneralShown(), this, recordValue(record));
  if (!no_trigger && room.logic) fireGeneralRevealed(*room.logic, *this, record);
}

void ServerPlayer::revealGenerals() {
  // Both calls hold back the revealed event, so that one joint event with both names follows.
  // GeneralShown still fires for each slot that is opened.
  revealGeneral(false, true);
  revealGeneral(true, true);
  auto text = [this](bool deputySlot) -> std::optional<std::string> {
    const Value mark = getMark(markName(deputySlot));
    return mark.isText() ? std::optional<std::string>(mark.asText()) : std::nullopt;
  };
  Room& room = serverRoom();
  if (room.logic)
    fireGeneralRevealed(
        *room.logic, *this,
        makeRecord<ShowGeneralData>(ShowGeneralDataSpec{.m = text(false), .d = text(true)}));
}

void ServerPlayer::revealBySkillName(std::string_view skill_name) {
  const Engine& e = rulesetEngine();
  auto holds = [&](bool deputySlot) {
    if ((deputySlot ? deputyGeneral() : general()) != kHidden) return false;
    const Value mark = getMark(markName(deputySlot));
    // A slot whose mark names no general holds no skill to reveal it by.
    const General* g = mark.isText() ? e.getGeneral(mark.asText()) : nullptr;
    if (!g) return false;
    const std::vector<std::string> names = g->getSkillNameList(/*include_lord=*/true);
    return std::find(names.begin(), names.end(), skill_name) != names.end();
  };
  // The main slot is asked first: if both hidden generals have the skill, only the main one is
  // revealed.
  if (holds(false)) {
    revealGeneral(false);
  } else if (holds(true)) {
    revealGeneral(true);
  }
}

// ---- reconnection ----

void ServerPlayer::reconnect() {
  ServerPlayerBase::reconnect();
  Room& room = serverRoom();
  // "AddSkill" goes out before "PrelightSkill" for the same skill, and the light is repeated only
  // for skills in the fake list.
  for (const Skill* skill : _manually_fake_skills) {
    room.notifyOwnerViews(*this, "AddSkill", Value::list({id(), skill->name, true}));
    if (isPrelighted(*skill))
      room.notifyOwnerViews(*this, "PrelightSkill", Value::list({skill->name, true}));
  }
  // The bound is inclusive, so the Visibility kind is sent too; a kind numbered after it would not
  // be.
  for (uint8_t kind = 0; kind <= static_cast<uint8_t>(StatusSkillKind::Visibility); ++kind) {
    for (const StatusSkill* skill : room.statusSkills(static_cast<StatusSkillKind>(kind)))
      room.notifyOwnerViews(*this, "AddStatusSkill", Value::list({skill->name}));
  }
}

}  // namespace qd
