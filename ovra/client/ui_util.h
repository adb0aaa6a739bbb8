// The card game's UI query module: one table of named members over values
// that the UI front-end calls as methods to fill its general overview,
// search and filter pages, package settings and card and skill views; and
// the typed queries behind those members. Every query reads the engine, the
// current client object and Self, and only `updatePackageEnable` changes
// anything (the client's disabled package list).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"
#include "framework/host/client_host.h"
#include "ovra/core/card.h"

namespace qd {

// A table of named members: methods, called with the table itself and the
// front-end's arguments, and plain fields. Members keep the order in which
// they were added.
class UiModule {
 public:
  using Method = std::function<Value(const UiModule& self, std::span<const Value> args)>;

  // A later member of a name replaces the earlier one in its place.
  void addMethod(std::string name, Method method);
  void addField(std::string name, Value value);

  // The method's answer. An unknown member, a field, and a method that
  // raises answer nil with a warning: nothing reaches the front-end.
  Value call(std::string_view name, std::span<const Value> args = {}) const;
  Value call(std::string_view name, std::initializer_list<Value> args) const {
    return call(name, std::span<const Value>(args.begin(), args.size()));
  }
  // A field's value; nil for a method or an unknown name.
  Value field(std::string_view name) const;
  bool hasMethod(std::string_view name) const;
  std::vector<std::string> memberNames() const;

 private:
  struct Member {
    std::string name;
    Method method;  // empty for a field
    Value value;
  };
  const Member* find(std::string_view name) const;
  std::vector<Member> members_;
};

// The card game's query module, built once.
const UiModule& ovraClientUtil();

// The front-end's call of a member of the query module on a native client:
// its client object is the client instance and its own player Self for the
// call. Nil without a client object.
Value callOnClient(NativeClient& native, std::string_view member, std::span<const Value> args);

// The members of each topic, added to a module.
void addRosterQueries(UiModule& module);
void addCardQueries(UiModule& module);

namespace ui_query {

// ---- generals and packages ----

// The general record of a name; the general "diaochan" stands in for a name
// that is not registered (an empty map when that one is not registered
// either).
Value generalData(std::string_view name);
Value generalDetail(std::string_view name);
// The skin record with `url` = path + name; nil when the general has no
// skin of that name.
Value skinByName(std::string_view general, std::string_view skin);

std::vector<std::string> allGeneralPacks();
std::vector<std::string> allCardPacks();
// Empty for a name that names no package.
std::vector<std::string> packageGenerals(std::string_view package);
std::vector<int> packageCards(std::string_view package);
// The package's generals, not totally hidden, whose name or translated name
// holds the word; the empty word answers packageGenerals.
std::vector<std::string> searchGenerals(std::string_view package, std::string_view word);
std::vector<std::string> searchAllGenerals(std::string_view word);
Value allProperties();

// The general filter's sixteen fields; an empty text or list leaves its
// field out of the test.
struct GeneralFilter {
  std::string name;
  std::string title;
  std::string headnote;
  std::string endnote;
  std::vector<std::string> kingdoms;
  std::vector<std::string> maxHps;
  std::vector<std::string> hps;
  std::vector<std::string> genders;
  std::string skillName;
  std::string skillDesc;
  std::string designer;
  std::string voiceActor;
  std::string illustrator;
  std::string audioText;
  std::vector<std::string> enabledStates;
  std::vector<std::string> skinStates;
};
// A filter record of the front-end: a map whose fields, where present, are
// texts or lists of texts (whole numbers in a list read as their decimal
// text); a missing field is unused. Nullopt for anything else.
std::optional<GeneralFilter> readGeneralFilter(const Value& record);
// The names of the matching generals of every general package, in load
// order and package order.
std::vector<std::string> filterAllGenerals(const GeneralFilter& filter);
// Whether one of the general's voice lines (death line, "!" line, the skill
// lines of each skill) holds the text.
bool audioHasText(std::string_view general, std::string_view text);

// Enabled takes the package off the current client's disabled list (its
// first occurrence), disabled puts it on when absent. Nothing without a
// client.
void updatePackageEnable(std::string_view package, bool enabled);
// The usable generals, each true name once, leaving out the test package.
int availableGeneralsNum();

// ---- cards and skills ----

// "none", "delayed_trick", "weapon" … by sub-type.
std::string_view cardSubtypeString(CardSubtype subtype);
// The card record of an id: the card the room's filter skills show when
// `filter` is set, else the printed card; {cid, known = false} when there
// is none.
Value cardData(int id, bool filter);
// "" when no card bears the name.
std::string cardExtensionByName(std::string_view name);
// The empty text for an id without a card.
std::string cardName(int id, bool filter);
std::string cardUIName(int id, bool filter);
std::string cardDescription(int id);
// The virtual card over the id in that player's areas, or in the first
// player's (seat order) that has one when the id names no player; nil when
// none.
Value virtualEquipData(int64_t playerId, int cardId);
// Whether a card, given as an id, a selection text {"skill", "subcards"} or
// a card name or pattern, fits the pattern. A text that is no pattern, a
// selection that is no JSON map or names no skill answer false.
bool cardFitPattern(const Value& card, std::string_view pattern);
// Nil for a name that names no skill.
Value skillData(std::string_view name);
// The player's skill entries; another player's equipment and attached ("&")
// skills are left out. Empty for an id that names no player.
Value playerSkills(int64_t playerId);

}  // namespace ui_query

}  // namespace qd
