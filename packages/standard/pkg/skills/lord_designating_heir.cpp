// The lord's heir: in the first round a lord who pre-lit the skill names an
// heir at an idle moment. A loyalist heir succeeds a dead lord (taking up to
// two of his cards and 1 max hp and 1 hp) and becomes the shown lord, so
// the game goes on; an heir's death costs his lord 1 hp.
#include <fmt/format.h>

#include <vector>

#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::lord_designating_heir {
namespace {

constexpr std::string_view kName = "lord_designating_heir&";
constexpr std::string_view kHeirMark = "@@heir_of_throne-noclear";

int64_t roundCount(const RoomActions& room) {
  const Value count = room.state().roomBase().getBanner("RoundCount");
  return count.isInt() ? count.asInt() : 0;
}

// The id of the lord the player was named heir by, or 0.
int64_t lordOf(const Player& player) {
  const Value mark = player.getMark(kHeirMark);
  return mark.isInt() ? mark.asInt() : 0;
}

// At any idle moment of the first round, whoever it belongs to.
bool mayDesignate(const Skill&, TriggerCall& c) {
  return c.player.hasSkill(kName) && c.player.role() == "lord" && roundCount(c.room) == 1 &&
         !c.room.state().roomBase().getBanner("heir_designated").truthy();
}

bool chooseHeir(const Skill& skill, TriggerCall& c) {
  std::vector<Player*> others;
  for (Player* p : c.room.queries().getOtherPlayers(c.player)) others.push_back(p);
  if (others.empty()) return false;
  AskToChoosePlayersParams ask{.skill_name = std::string(kName),
                               .prompt = "#lord_designating_heir&",
                               .targets = others,
                               .min_num = 1,
                               .max_num = 1,
                               .cancelable = true};
  const std::vector<Player*> chosen = c.room.asks().askToChoosePlayers(c.player, ask);
  if (chosen.size() != 1) return false;
  c.event.setCostData(skill, Value::map({{"tos", Value::list({chosen.front()->id()})}}));
  return true;
}

bool designate(const Skill& skill, TriggerCall& c) {
  Player* heir =
      c.room.queries().getPlayerById(c.event.getCostData(skill).get("tos").at(0).asInt());
  if (!heir) return false;
  c.room.board().setBanner("heir_designated", true);
  c.room.board().setPlayerMark(*heir, kHeirMark, Value(c.player.id()));
  c.player.loseFakeSkill(kName);
  return false;
}

// A designation not made in the first round lapses as the second begins.
bool designationLapses(const Skill&, TriggerCall& c) {
  return roundCount(c.room) > 1 && c.player.isFakeSkill(kName);
}

void dropDesignation(const Skill&, TriggerCall& c) { c.player.loseFakeSkill(kName); }

bool heirOfDeadLord(const Skill&, TriggerCall& c) {
  const Player* lord = c.data<DeathData>().who;
  return lord && lord->dead() && lord->role() == "lord" && !c.player.dead() &&
         c.player.role() == "loyalist" && lordOf(c.player) == lord->id();
}

bool noQuestion(const Skill&, TriggerCall&) { return true; }

// Every card of his hand and equipment: the usurper's loss is no discard
// of his choosing, so no rule against discarding keeps a card back.
std::vector<int> handAndEquipment(const Player& player) {
  std::vector<int> out;
  for (PlayerCardArea area : {PlayerCardArea::Hand, PlayerCardArea::Equip})
    for (int id : player.getCardIds(area)) out.push_back(id);
  return out;
}

bool succeed(const Skill&, TriggerCall& c) {
  RoomActions& room = c.room;
  Player& heir = c.player;
  const DeathData& death = c.data<DeathData>();
  Player& lord = *death.who;
  const bool usurper = death.killer == &heir;
  room.media().doAnimate("InvokeUltSkill",
                         Value::map({{"name", usurper ? "heir_usurpation" : "heir_succession"},
                                     {"player", heir.id()},
                                     {"deputy", false}}));
  room.media().delay(2000);
  if (usurper) {
    const std::vector<int> own = handAndEquipment(heir);
    if (!own.empty())
      room.throwCard(own, &heir, {.skillName = std::string(kName), .thrower = &heir});
  }
  const bool lordHasCards = !lord.getCardIds(PlayerCardArea::Hand).empty() ||
                            !lord.getCardIds(PlayerCardArea::Equip).empty() ||
                            !lord.getCardIds(PlayerCardArea::Judge).empty();
  if (lordHasCards && !heir.dead()) {
    AskToChooseCardsParams ask;
    ask.target = &lord;
    ask.flag = Value("hej");
    ask.skill_name = std::string(kName);
    ask.prompt = fmt::format("#lord_designating_heir&-xingshang:{}", lord.id());
    ask.min = 1;
    ask.max = 2;
    const std::vector<int> taken = room.asks().askToChooseCards(heir, ask);
    if (!taken.empty())
      room.obtainCard(heir, taken,
                      {.visible = false,
                       .reason = ReasonPrey,
                       .proposer = &heir,
                       .skillName = std::string(kName)});
  }
  if (heir.dead()) return false;
  room.hp().changeMaxHp(heir, 1);
  if (heir.dead()) return false;
  room.hp().recover(makeRecord<RecoverData>(RecoverDataSpec{
      .who = &heir, .num = 1, .recoverBy = &heir, .skillName = std::string(kName)}));
  if (heir.dead()) return false;
  // A plain property change: no role-change point fires, so the new lord
  // is not dealt the designation.
  room.board().setPlayerProperty(heir, "role", Value("lord"));
  room.board().setPlayerProperty(heir, "role_shown", Value(true));
  return false;
}

// Asked of the lord who named the dead loyalist.
bool namedHeirDied(const Skill&, TriggerCall& c) {
  const Player* dead = c.data<DeathData>().who;
  return dead && dead->role() == "loyalist" && !c.player.dead() && lordOf(*dead) == c.player.id();
}

bool penalty(const Skill&, TriggerCall& c) {
  c.room.hp().loseHp(c.player, 1, kName);
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = options::modeSkill(kName);
  for (const TriggerEventClass* point : {&TurnEnd(), &EventPhaseEnd(), &BeforePlayCard()})
    skel->addEffect(
        *point,
        TriggerSpec{.can_trigger = &mayDesignate, .on_cost = &chooseHeir, .on_use = &designate});
  skel->addEffect(RoundStart(),
                  TriggerSpec{.can_refresh = &designationLapses, .on_refresh = &dropDesignation});
  skel->addEffect(BeforeGameOverJudge(), TriggerSpec{.mute = true,
                                                     .anim_type = "support",
                                                     .can_trigger = &heirOfDeadLord,
                                                     .on_cost = &noQuestion,
                                                     .on_use = &succeed,
                                                     .priority = 0});
  skel->addEffect(Deathed(), TriggerSpec{.anim_type = "negative",
                                         .can_trigger = &namedHeirDied,
                                         .on_cost = &noQuestion,
                                         .on_use = &penalty,
                                         .priority = 0});
  skel->addEffect(AfterPropertyChange(), options::fakeSkillFollowsRole(std::string(kName), "lord"));
  return skel;
}

}  // namespace qd::standard::lord_designating_heir
