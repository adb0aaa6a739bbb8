// The UI query module's card and skill queries: card records, names and
// descriptions as the viewer sees them, virtual equipment, pattern fitting,
// skill records and a player's skill list.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/client/client_base.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/core/skill.h"
#include "ovra/client/ui_util.h"
#include "ovra/client/ui_util_args.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_types.h"
#include "ovra/core/engine.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd {

namespace {

// Answers the front-end's questions about cards and skills with display records and texts.
// addCardQueries registers the members; their methods check the arguments, give a fallback for the
// wrong kinds and pass typed values to the ui_query functions. Those take cards and skills from
// the rules engine, and players and card holders from the current client. Self is the viewer for
// whom names and descriptions are worded. The filter flag of several card queries chooses between
// the card as the room's filter skills show it and the printed one.
constexpr std::string_view kSubtypeStrings[] = {
    "none", "delayed_trick", "weapon", "armor", "defensive_ride", "offensive_ride", "treasure"};

// The current client object as a card-game room, or null.
const AbstractRoom* clientCards() { return dynamic_cast<const AbstractRoom*>(currentClient()); }

// Null both when there is no Self and when Self is not a card-game Player, so callers test a
// single case.
const Player* selfPlayer() { return dynamic_cast<const Player*>(Self()); }

const Player* clientPlayer(int64_t id) {
  const AbstractRoom* cards = clientCards();
  return cards ? cards->playerById(id) : nullptr;
}

const Card* cardByFlag(int id, bool filter) {
  // The engine's parameter has the opposite sense, hence the negation: filter = true asks for
  // ignoreFilter = false.
  return rulesetEngine().getCardById(id, /*ignoreFilter=*/!filter);
}

// The card whose name the viewer sees: with the filter flag, the virtual
// card that covers the id in its holder's areas, else the card by the flag.
const Card* namedCard(int id, bool filter) {
  const Card* card = cardByFlag(id, filter);
  if (!card || !filter) return card;
  if (const AbstractRoom* cards = clientCards()) {
    // Without a card-game client, a holder or a virtual card over the id, the search falls through
    // to the card already found by the flag.
    if (const Player* holder = cards->cards().getCardOwner(id)) {
      if (const Card* virt = holder->getVirtualEquip(id)) return virt;
    }
  }
  return card;
}

// The "@" marks with a set value other than 0, in the order they were set.
Value shownMarks(const Card& card) {
  ValueList out;
  // Marks of a card with an id live in the current card room.
  if (card.id != 0 && !dynamic_cast<const AbstractRoom*>(currentRoom())) return Value(out);
  for (const auto& [key, value] : card.marks()) {
    if (!key.isText() || !key.asText().starts_with("@")) continue;
    if (value.isNil() || (value.isNumeric() && value.asNumber() == 0)) continue;
    out.push_back(Value::map({{"k", key.asText()}, {"v", value}}));
  }
  return Value(std::move(out));
}

bool endsWith(std::string_view text, std::string_view end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

namespace ui_query {

std::string_view cardSubtypeString(CardSubtype subtype) {
  const int i = static_cast<int>(subtype);
  // Sub-types count from 1 and the array from 0: sub-type 3 reads index 2, "weapon". Values
  // outside 1 to 7 give an empty text.
  return i >= 1 && i <= 7 ? kSubtypeStrings[i - 1] : std::string_view{};
}

Value cardData(int id, bool filter) {
  const Card* card = cardByFlag(id, filter);
  if (!card) return Value::map({{"cid", id}, {"known", false}});
  ValueMap out;
  out.set("cid", id);
  const Card* printed = nullptr;
  // A filtered card that carries a skill name is listed under its printed name, and its own name
  // goes into virt_name. If the printed card is "peach" and the shown one "slash", name is "peach"
  // and virt_name "slash", while suit, number and type are those of the shown card.
  if (filter && !card->skillName().empty()) printed = cardByFlag(id, /*filter=*/false);
  out.set("name", printed ? printed->name : card->name);
  out.set("extension", card->package ? card->package->extensionName : "");
  out.set("number", card->number);
  out.set("suit", suitString(card->suit));
  out.set("color", colorString(card->color));
  out.set("mark", shownMarks(*card));
  out.set("type", static_cast<int>(card->type));
  out.set("subtype", cardSubtypeString(card->sub_type));
  if (printed) out.set("virt_name", card->name);
  if (const auto* weapon = dynamic_cast<const Weapon*>(card)) {
    const AbstractRoom* cards = clientCards();
    const Player* holder = cards ? cards->cards().getCardOwner(id) : nullptr;
    // The range is worked out for the card's holder. A weapon that nobody holds, or one seen
    // without a card-game client, is measured for Self.
    const PlayerBase* who = holder ? static_cast<const PlayerBase*>(holder) : Self();
    out.set("attack_range", weapon->getAttackRange(who));
  }
  return Value(std::move(out));
}

std::string cardExtensionByName(std::string_view name) {
  for (const Card* card : rulesetEngine().cards) {
    // The first card of that name in the engine's list decides, and a card without a package
    // answers the empty text.
    if (card->name == name) return card->package ? card->package->extensionName : "";
  }
  return "";
}

std::string cardName(int id, bool filter) {
  const Card* card = namedCard(id, filter);
  return card ? card->getDynamicName(Self()) : "";
}

std::string cardUIName(int id, bool filter) {
  const Card* card = namedCard(id, filter);
  if (!card) return "";
  // The order matters: a card's own ui_name wins over the "+1" and "-1" of the rides, and those
  // win over the dynamic name.
  if (card->ui_name) return rulesetEngine().translate(*card->ui_name);
  if (card->sub_type == CardSubtype::SubtypeDefensiveRide) return "+1";
  if (card->sub_type == CardSubtype::SubtypeOffensiveRide) return "-1";
  return card->getDynamicName(Self());
}

std::string cardDescription(int id) {
  // There is no flag here: the description is that of the filtered card, and a virtual card
  // covering the id is not considered, unlike in cardName.
  const Card* card = cardByFlag(id, /*filter=*/true);
  return card ? card->getDynamicDescription(Self()) : "";
}

Value virtualEquipData(int64_t playerId, int cardId) {
  const AbstractRoom* cards = clientCards();
  if (!cards) return {};
  const Card* virt = nullptr;
  // A valid player id limits the search to that player: the answer is nil even when somebody else
  // has a virtual card over this id.
  if (const Player* p = cards->playerById(playerId)) {
    virt = p->getVirtualEquip(cardId);
  } else {
    for (const Player* p : cards->cardPlayers()) {
      // The assignment inside the condition is intended. After a loop without a hit, virt is null
      // again and the query answers nil.
      if ((virt = p->getVirtualEquip(cardId))) break;
    }
  }
  if (!virt) return {};
  ValueMap out;
  out.set("name", virt->name);
  // The cid is the first subcard of the virtual card, not the id that was asked for, and it is
  // left out when there are no subcards.
  if (!virt->subcards.empty()) out.set("cid", virt->subcards.front());
  out.set("extension", virt->package ? virt->package->extensionName : "");
  out.set("suit", suitString(virt->suit));
  out.set("number", virt->number);
  out.set("type", static_cast<int>(virt->type));
  if (auto subtype = virt->getSubtypeString()) out.set("subtype", *subtype);
  return Value(std::move(out));
}

bool cardFitPattern(const Value& card, std::string_view pattern) {
  std::shared_ptr<const Exppattern> exp;
  try {
    // The pattern is parsed before the card is looked at, so a malformed pattern answers false for
    // every kind of card.
    exp = Exppattern::ParseCached(pattern);
  } catch (const Error&) {
    return false;
  }
  if (card.isInt()) return exp->match(static_cast<int>(card.asInt()));
  if (!card.isText()) return false;
  const std::string& text = card.asText();
  // A leading brace marks a selection in JSON. Any other text is matched as a card name or
  // pattern, and that can raise an Error of its own.
  if (!text.starts_with("{")) {
    try {
      return exp->matchExp(text);
    } catch (const Error&) {
      return false;
    }
  }
  std::optional<Value> selection = parseJson(text);
  if (!selection || !selection->isMap() || !selection->get("skill").isText()) return false;
  const Engine& engine = rulesetEngine();
  auto it = engine.skills.find(selection->get("skill").asText());
  if (it == engine.skills.end() || !it->second) return false;
  const auto* viewAs = dynamic_cast<const ViewAsSkill*>(it->second);
  // A skill that is no ViewAsSkill has no card to build and test here, so its selection counts as
  // fitting.
  if (!viewAs) return true;
  const Player* self = selfPlayer();
  if (!self) return false;
  std::vector<int> ids;
  const Value& subcards = selection->get("subcards");
  if (subcards.isList()) {
    for (const Value& v : subcards.asList()) {
      // One entry that is no integer rejects the whole selection. Missing subcards are allowed and
      // leave ids empty, for skills that need no cards.
      if (!v.isInt()) return false;
      ids.push_back(static_cast<int>(v.asInt()));
    }
  } else if (!subcards.isNil()) {
    return false;
  }
  // The skill's own code: a failure counts as no card.
  std::shared_ptr<Card> made;
  try {
    made = viewAs->viewAs(*self, ids, {});
  } catch (const std::exception&) {
    return false;
  }
  // A null card means that the skill makes nothing of these ids, which counts as not fitting.
  return made && exp->match(*made);
}

Value skillData(std::string_view name) {
  const Engine& engine = rulesetEngine();
  auto it = engine.skills.find(name);
  if (it == engine.skills.end() || !it->second) return {};
  const Skill& skill = *it->second;
  ValueMap out;
  out.set("skill", engine.getSkillName(name, std::nullopt, selfPlayer()));
  out.set("orig_skill", name);
  out.set("extension", skill.package ? skill.package->extensionName : "");
  const bool active =
      dynamic_cast<const ActiveSkill*>(&skill) || dynamic_cast<const ViewAsSkill*>(&skill);
  out.set("freq", active ? "active" : "notactive");
  // Strict tags: a wake skill is "wake", never compulsory or limited.
  auto tagged = [&](SkillTag tag) { return skill.hasTag(tag, /*compulsory_expand=*/false); };
  // The first matching tag decides, so a skill tagged both Compulsory and Limited reads
  // "compulsory". Without one of the four tags the record has no frequency key.
  if (tagged(SkillTag::Compulsory)) {
    out.set("frequency", "compulsory");
  } else if (tagged(SkillTag::Limited)) {
    out.set("frequency", "limit");
  } else if (tagged(SkillTag::Wake)) {
    out.set("frequency", "wake");
  } else if (tagged(SkillTag::Quest)) {
    out.set("frequency", "quest");
  }
  const SkillSkeleton* skel = skill.getSkeleton();
  const bool switching = tagged(SkillTag::Switch) || tagged(SkillTag::Rhyme);
  // This is the skeleton's name, which can differ from the name that was asked for. It is empty
  // for a skill that neither switches nor rhymes, or that has no skeleton.
  out.set("switchSkillName", switching && skel ? skel->name : "");
  return Value(std::move(out));
}

Value playerSkills(int64_t playerId) {
  ValueList out;
  const Player* player = clientPlayer(playerId);
  if (!player) return Value(std::move(out));
  const Engine& engine = rulesetEngine();
  // Compares the objects themselves. Without a Self every player counts as another one, and the
  // narrower list below applies.
  const bool isSelf = player == selfPlayer();
  for (const Skill* skill : player->player_skills()) {
    if (!skill->visible) continue;
    if (!isSelf && (skill->isEquipmentSkill(player) || endsWith(skill->name, "&"))) continue;
    const SkillSkeleton* skel = skill->getSkeleton();
    std::string_view origName = skel ? std::string_view(skel->name) : skill->name;
    // A skeleton name that no skill carries shows under the skill's own.
    std::string_view shown = engine.skills.count(origName) ? origName : skill->name;
    ValueList related;
    if (skel) {
      for (const std::string& r : skel->related_skills) related.emplace_back(r);
    }
    // The title is looked up by the shown name but the description by the skill's own name, so the
    // two lookups can use different keys.
    out.push_back(Value::map({
        {"name", engine.getSkillName(shown, std::nullopt, player, /*with_effectable=*/true)},
        {"description", engine.getDescription(skill->name, std::nullopt, player)},
        {"orig_name", origName},
        {"related_skills", Value(std::move(related))},
    }));
  }
  return Value(std::move(out));
}

}  // namespace ui_query

void addCardQueries(UiModule& m) {
  using ui_args::Args;
  using ui_args::refuse;
  namespace q = ui_query;

  ValueList subtypes;
  // The field is filled from the array that cardSubtypeString reads, so the front-end's list and
  // the subtype texts in card records agree.
  for (std::string_view s : kSubtypeStrings) subtypes.emplace_back(s);
  m.addField("cardSubtypeStrings", Value(std::move(subtypes)));

  // A card id; ids outside the int range name no card.
  auto cardId = [](Args a, size_t i) -> std::optional<int> {
    std::optional<int64_t> id = ui_args::integer(a, i);
    if (!id) return std::nullopt;
    // An id such as 3000000000 goes on as 0 and gets the ordinary answer without a warning. Only a
    // missing or non-whole argument gives none, which the members refuse.
    if (*id < INT32_MIN || *id > INT32_MAX) return 0;
    return static_cast<int>(*id);
  };

  m.addMethod("getCardData", [cardId](const UiModule&, Args a) {
    std::optional<int> id = cardId(a, 0);
    if (!id) return refuse("getCardData", Value::map());
    Value out = q::cardData(*id, ui_args::flag(a, 1));
    // The asked id as given, also one outside the int range.
    out.asMap().set("cid", a[0]);
    return out;
  });
  ui_args::addTextMethod(m, "getCardExtensionByName", "", q::cardExtensionByName);
  m.addMethod("getCardName", [cardId](const UiModule&, Args a) {
    std::optional<int> id = cardId(a, 0);
    return id ? Value(q::cardName(*id, ui_args::flag(a, 1))) : refuse("getCardName", "");
  });
  m.addMethod("getCardUIName", [cardId](const UiModule&, Args a) {
    std::optional<int> id = cardId(a, 0);
    return id ? Value(q::cardUIName(*id, ui_args::flag(a, 1))) : refuse("getCardUIName", "");
  });
  m.addMethod("getCardDescription", [cardId](const UiModule&, Args a) {
    std::optional<int> id = cardId(a, 0);
    return id ? Value(q::cardDescription(*id)) : refuse("getCardDescription", "");
  });
  m.addMethod("getVirtualEquipData", [cardId](const UiModule&, Args a) {
    std::optional<int64_t> player = ui_args::integer(a, 0);
    std::optional<int> id = cardId(a, 1);
    if (!player || !id) return refuse("getVirtualEquipData", Value{});
    return q::virtualEquipData(*player, *id);
  });
  m.addMethod("cardFitPattern", [](const UiModule&, Args a) {
    const std::string* pattern = ui_args::text(a, 1);
    if (a.empty() || !pattern) return refuse("cardFitPattern", false);
    // A whole real counts as the id it names.
    Value card = a[0];
    // 7.0 is tested as id 7, while 7.5 answers false without a warning.
    if (card.isNumber()) {
      std::optional<int64_t> id = ui_args::integer(a, 0);
      if (!id || *id < INT32_MIN || *id > INT32_MAX) return Value(false);
      card = Value(*id);
    }
    if (!card.isInt() && !card.isText()) return refuse("cardFitPattern", false);
    // The query casts the id to int, so the range is checked first. A larger value would otherwise
    // be cut down to the id of some other card.
    if (card.isInt() && (card.asInt() < INT32_MIN || card.asInt() > INT32_MAX)) return Value(false);
    return Value(q::cardFitPattern(card, *pattern));
  });
  ui_args::addTextMethod(m, "getSkillData", Value{}, q::skillData);
  m.addMethod("getPlayerSkills", [](const UiModule&, Args a) {
    // Player ids stay 64-bit all the way, so the int range check of cardId is not applied to them.
    std::optional<int64_t> id = ui_args::integer(a, 0);
    return id ? q::playerSkills(*id) : refuse("getPlayerSkills", Value::list());
  });
}

}  // namespace qd
