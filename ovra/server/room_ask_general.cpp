// The room's requests about generals: choosing generals of an offer under a
// registered choose-general rule, the dealing dialog that shares generals
// out to many players at once with their kingdoms, and the kingdom choice of
// players whose general may belong to several kingdoms. Every reply is
// checked against what its seat was offered; a refused reply counts as no
// answer, so the seat takes its default.
#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/core/string_helpers.h"
#include "framework/host/host_services.h"
#include "framework/server/request.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/player.h"
#include "ovra/core/setting_bounds.h"
#include "ovra/server/room.h"
#include "ovra/server/room_asker.h"

namespace qd {
namespace {

// Serves as the command of the offer request, and as the focus text of both that request and the
// dealing dialog, whose command is kCustomDialog.
constexpr std::string_view kAskForGeneral = "AskForGeneral";
constexpr std::string_view kCustomDialog = "CustomDialog";
constexpr std::string_view kAskForChoices = "AskForChoices";
// Not a command: the kingdom request is sent as kAskForChoices, and this text goes into its focus
// text and its payload.
constexpr std::string_view kAskForKingdom = "AskForKingdom";
constexpr std::string_view kKingdomKey = "kingdom";
// The most names a reply may carry: more than any offer.
constexpr size_t kMaxReplyNames = 64;

using Names = std::vector<std::string>;

// Turns names into a list of text values, the shape in which offers and defaults are sent and in
// which replyTexts reads answers back.
Value textValues(std::span<const std::string> texts) {
  Value out = Value::list();
  for (const std::string& t : texts) out.asList().push_back(Value(t));
  return out;
}

bool contains(std::span<const std::string> list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The texts of a reply list; none when it is no list of texts or too long.
std::optional<Names> replyTexts(const Value& reply) {
  // The length is tested before anything is copied, so an oversized reply costs no work. An empty
  // list passes and gives an empty Names, which is not the same as none.
  if (!reply.isList() || reply.asList().size() > kMaxReplyNames) return std::nullopt;
  Names out;
  for (const Value& v : reply.asList()) {
    // One entry that is no text spoils the whole list; the entries read before it are dropped too.
    if (!v.isText()) return std::nullopt;
    out.push_back(v.asText());
  }
  return out;
}

// The offered general each chosen name stands for: itself when offered,
// else (with convert) an offered general of the same true name that no
// earlier name stands for, the chosen one being usable in this room. None
// when a name stands for nothing or a name repeats.
std::optional<Names> offeredOrigins(std::span<const std::string> chosen,
                                    std::span<const std::string> offer, bool convert) {
  // The result runs parallel to the chosen names: origins[i] is the offered general that chosen[i]
  // stands for. With offer {a, b} and a chosen x that shares the true name of b, the result for
  // {a, x} is {a, b}.
  const Engine& e = rulesetEngine();
  Names origins;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const std::string& name = chosen[i];
    // Looks only at the names before i, so the first of two equal names passes and the second one
    // refuses the whole choice.
    if (std::find(chosen.begin(), chosen.begin() + i, name) != chosen.begin() + i)
      return std::nullopt;
    std::optional<std::string> origin;
    if (contains(offer, name) && !contains(origins, name)) {
      origin = name;
    } else if (convert && e.canUseGeneral(name)) {
      const std::string& trueName = e.getGeneral(name)->trueName;
      for (const std::string& g : offer) {
        const General* offered = e.getGeneral(g);
        // An offered general that is itself among the chosen names is passed over, so that it
        // stays free for its own entry. With cao_a and cao_b offered and {cao_x, cao_a} chosen,
        // all of one true name, cao_x stands for cao_b and cao_a for itself.
        if (offered && offered->trueName == trueName && !contains(origins, g) &&
            !contains(chosen, g)) {
          origin = g;
          break;
        }
      }
    }
    if (!origin) return std::nullopt;
    origins.push_back(*origin);
  }
  return origins;
}

// Replays the chosen names through the rule on the offered generals they
// stand for: each selectable after those before it, the whole feasible.
std::optional<std::string> ruleRefuses(const ChooseGeneralSpec& rule,
                                       std::span<const std::string> origins, const Value& offer,
                                       const Value& extra) {
  // An empty reason means the choice is accepted. For origins {a, b} the filter is asked about a
  // with nothing picked, then about b with {a} picked, and then feasible is asked about {a, b}.
  std::optional<std::string> reason;
  try {
    // The loop stops at the first refusal. A rule without a card_filter selects nothing, so under
    // it no choice but the empty one can get past this loop.
    for (size_t i = 0; i < origins.size() && !reason; ++i)
      if (!rule.card_filter || !rule.card_filter(origins[i], origins.first(i), offer, extra))
        reason = fmt::format("{} is not selectable", origins[i]);
    // A rule without a feasible check sets no further condition: whatever passed the filter
    // stands, whatever its count.
    if (!reason && rule.feasible && !rule.feasible(origins, offer, extra))
      reason = "the choice is not feasible";
  } catch (const std::exception& ex) {
    // A rule that throws refuses this one reply; the exception does not travel on into the code
    // that polls the request.
    reason = std::string("the rule failed: ") + ex.what();
  }
  return reason;
}

// The hegemony order of an offer: the generals of wei, shu, wu, qun, jin
// and wild, each group in offer order, then the other kingdoms' groups in
// the order they are first met.
Names hegemonyOrder(const Names& offer) {
  const Engine& e = rulesetEngine();
  static constexpr std::string_view kOrder[] = {"wei", "shu", "wu", "qun", "jin", "wild"};
  // An unknown general gets the empty kingdom. That forms a group of its own below, so the general
  // is still in the result.
  auto kingdomOf = [&](const std::string& g) {
    const General* general = e.getGeneral(g);
    return general ? general->kingdom : std::string();
  };
  Names groups;
  for (std::string_view k : kOrder) groups.emplace_back(k);
  // Each kingdom enters the groups once, so the result holds the same generals as the offer, none
  // lost or doubled. An offer of a (wu), b (wei), c (god), d (wu) comes out as b, a, d, c.
  for (const std::string& g : offer)
    if (!contains(groups, kingdomOf(g))) groups.push_back(kingdomOf(g));
  Names out;
  for (const std::string& k : groups)
    for (const std::string& g : offer)
      if (kingdomOf(g) == k) out.push_back(g);
  return out;
}

// The kingdoms the dealt general (with its deputy in hegemony) may take.
Names kingdomsFor(std::span<const std::string> names, const AskToChooseIniticalGeneralParams& p) {
  const Engine& e = rulesetEngine();
  // No names, or an unknown first general, gives no kingdoms. The dealing check then accepts just
  // the blank kingdom, and the dealing itself sets none.
  if (names.empty() || !e.getGeneral(names[0])) return {};
  // Outside hegemony the first general alone decides; a deputy in names[1] has no say in the
  // kingdoms.
  if (!p.isHeg) return e.getKingdomsNeedToChoose(names[0]);
  std::optional<std::string_view> deputy;
  if (names.size() > 1) deputy = names[1];
  return e.getKingdomInHegemony(names[0], deputy, std::span<const std::string>(p.enabledKingdoms));
}

// The check of a dealing reply: [c names joined by ",", "kingdom," and one
// kingdom the names may take, or nothing after the comma].
Request::Validator dealingCheck(Names offer, size_t c, bool convert,
                                const AskToChooseIniticalGeneralParams& params) {
  // The offer and the parameters are held by value, because the check runs later, when the loop
  // that built it has moved on to other seats.
  return [offer = std::move(offer), c, convert,
          params](const Value& reply) -> std::optional<std::string> {
    const std::optional<Names> texts = replyTexts(reply);
    // With c = 2 a full reply looks like ["zhaoyun,machao", "kingdom,shu"]; with the kingdom left
    // open its second text is just "kingdom,".
    if (!texts || texts->size() != 2) return "the reply is not two texts";
    Names names;
    for (std::string_view n : str::split((*texts)[0], ",")) names.emplace_back(n);
    if (names.size() != c) return fmt::format("{} generals chosen, not {}", names.size(), c);
    if (!offeredOrigins(names, offer, convert)) return "a general is not offered";
    const std::string& extra = (*texts)[1];
    const std::string prefix = std::string(kKingdomKey) + ",";
    if (!extra.starts_with(prefix)) return "the extra choice is not a kingdom";
    const std::string kingdom = extra.substr(prefix.size());
    // A blank kingdom passes on purpose: the dealing fills it in after the reply. A named one is
    // tested against the names as chosen, not against the offered generals they stand for.
    if (!kingdom.empty() && !contains(kingdomsFor(names, params), kingdom))
      return fmt::format("kingdom {} is not open to the general", kingdom);
    return std::nullopt;
  };
}

// When boundedSetting gives no value, the request keeps the timeout it was built with.
void setGeneralTimeout(const RoomBase& room, Request& request) {
  if (std::optional<int64_t> t = boundedSetting(room, "generalTimeout"))
    request.timeout = static_cast<int>(*t);
}

}  // namespace

// ---- generals of an offer ----

std::vector<std::string> RoomAsker::askToChooseGeneral(Player& player,
                                                       const AskToChooseGeneralParams& params) {
  const auto& rules = rulesetEngine().choose_general_rule;
  const auto found = rules.find(params.rule);
  // An unknown rule ends the ask with an empty choice before any request is made.
  if (found == rules.end()) return {};
  const ChooseGeneralSpec& rule = found->second;
  // When exactly as many generals are wanted as are offered, there is nothing to choose: with n =
  // 2 and two offered, both come back at once, and neither the player nor the rule is asked.
  if (static_cast<int64_t>(params.generals.size()) == params.n) return params.generals;

  Value extra = params.extra_data.isMap() ? params.extra_data : Value::map();
  // The rule's functions receive extra and not params, so the count reaches them through "n". An
  // "n" the caller has set already is kept.
  if (!extra.asMap().contains("n")) extra.asMap().set("n", Value(int64_t{params.n}));
  const Value offer = textValues(params.generals);
  // Worked out before the seat is looked up, since a player without a seat gets this same
  // fallback. A rule without a default_choice falls back to no generals.
  const Names fallback = rule.default_choice ? rule.default_choice(offer, extra) : Names{};

  ServerPlayerBase* seat = record_.toSeat(&player);
  if (!seat) return fallback;
  Request request(*seat, std::string(kAskForGeneral));
  request.focus_text = std::string(kAskForGeneral);
  setGeneralTimeout(record_, request);
  request.setData(*seat, Value::list({offer, params.n, params.no_convert, params.heg, params.rule,
                                      params.prompt, extra}));
  request.setDefaultReply(*seat, textValues(fallback));
  // The order of the tests matters: offeredOrigins needs plain names, and the rule is then asked
  // about the origins. A converted name is thus judged as the offered general it stands for, which
  // is the one the rule finds in offer. The rule is held by reference to the engine's table, and
  // the request ends with this call.
  request.setValidator(
      *seat,
      [&rule, offerNames = params.generals, offer, extra,
       convert = !params.no_convert](const Value& reply) -> std::optional<std::string> {
        const std::optional<Names> chosen = replyTexts(reply);
        if (!chosen) return "the reply is not a list of names";
        const std::optional<Names> origins = offeredOrigins(*chosen, offerNames, convert);
        if (!origins) return "a general is not offered";
        return ruleRefuses(rule, *origins, offer, extra);
      });
  // The names are returned as the player chose them, not as their origins, so with conversion
  // allowed the result can hold a general that was not in params.generals.
  const std::optional<Names> chosen = replyTexts(request.getResult(*seat));
  return chosen ? *chosen : fallback;
}

// ---- the dealing dialog ----

InitialGeneralChoice RoomAsker::askToChooseIniticalGeneral(
    Player&, AskToChooseIniticalGeneralParams& params) {
  // Thrown before any general is drawn from the pile, so a refused call leaves the pile as it was.
  if (!params.lordDeputy.empty() && params.lordGeneral.empty())
    throw Error("can't assign lordDeputy but left lordGeneral empty");
  const std::vector<Player*> targets = params.targets;
  InitialGeneralChoice out;
  // This return also protects the division of the pool by n further down, which needs at least one
  // target.
  if (targets.empty()) return out;
  const size_t c = params.needDeputy ? 2 : 1;
  const size_t n = targets.size();

  Names pool;
  size_t each = static_cast<size_t>(std::max(0, params.num));
  if (params.generals) {
    pool = *params.generals;
    // The division rounds down: 13 generals for 4 targets makes 3 each, and the thirteenth is
    // dealt to nobody. It stays in the pool and goes back with the unchosen ones when returnPile
    // is set.
    each = pool.size() / n;
  } else {
    const int perTarget = params.isLord ? params.num + params.lordNum : params.num;
    pool = actions_.seats().getNGenerals(static_cast<int>(n) * perTarget * static_cast<int>(c));
  }

  std::vector<ServerPlayerBase*> seats;
  for (Player* p : targets)
    if (ServerPlayerBase* s = record_.toSeat(p)) seats.push_back(s);
  // targets, seats and defaults are read with one index. A target without a seat would shift all
  // later seats by one and give players each other's offers, so the counts must agree here.
  QD_CHECK_EQ(seats.size(), n);
  Request request(seats, std::string(kCustomDialog));
  request.focus_text = std::string(kAskForGeneral);
  setGeneralTimeout(record_, request);
  // Read once for all seats, so that what the dialog is told and what dealingCheck allows cannot
  // differ.
  const bool convertDisabled = record_.getSettings("disableSameConvert").truthy();
  const Engine& e = rulesetEngine();

  std::vector<Value> defaults(n);
  for (size_t i = 0; i < n; ++i) {
    // Target i gets the pool from i * each up to the next target's start, cut at the pool's end.
    // With each = 3 and a pool of 5, target 0 gets entries 0 to 2, target 1 gets 3 and 4, and
    // target 2 gets an empty offer.
    const size_t from = std::min(pool.size(), i * each);
    const size_t to = std::min(pool.size(), from + each);
    Names offer(pool.begin() + static_cast<std::ptrdiff_t>(from),
                pool.begin() + static_cast<std::ptrdiff_t>(to));
    // Reordered before the dialog data, the default and the check are made from it, so all three
    // work on one order.
    if (params.isHeg) offer = hegemonyOrder(offer);
    Player& target = *targets[i];
    // With hideRole the role goes out as empty text, so the target's real role is not in the data
    // sent.
    Value prop = Value::map({{"generals", textValues(offer)},
                             {"choiceNum", static_cast<int64_t>(c)},
                             {"lordGeneral", params.lordGeneral},
                             {"lordDeputy", params.lordDeputy},
                             {"selfRole", params.hideRole ? std::string() : target.role()},
                             {"lordRole", params.lordRole},
                             {"hegemony", params.isHeg},
                             {"hideRole", params.hideRole},
                             {"convertDisabled", convertDisabled},
                             {"enabledKingdoms", textValues(params.enabledKingdoms)}});
    Value model = Value::map({{"name", "ChooseInitialGeneralModel"},
                              {"uri", "SennOvra.Models.Popups"},
                              {"prop", std::move(prop)}});
    Value component = Value::map({{"name", "ChooseInitialGeneralBox"},
                                  {"uri", "SennOvra.Pages.Popups"},
                                  {"model", std::move(model)}});
    request.setData(*seats[i], Value::map({{"component", std::move(component)}}));

    const Names drawn = record_.tableRandomPick(offer, static_cast<int64_t>(c));
    std::string first;
    for (const std::string& g : drawn) first += (first.empty() ? "" : ",") + g;
    if (params.isHeg) {
      // The first general that pairs with some other, with its first match.
      for (const std::string& g : offer) {
        // Partners are sought over the whole offer, also before g. If a pairs with nobody and b
        // pairs first with d, the default is "b,d"; if no pair exists, the random draw stays.
        auto match = std::find_if(offer.begin(), offer.end(), [&](const std::string& g2) {
          return g2 != g && e.canMatchInHegemony(g, g2, params.enabledKingdoms);
        });
        if (match != offer.end()) {
          first = g + "," + *match;
          break;
        }
      }
    }
    // The default leaves the kingdom blank, so a silent player gets his through the same random
    // pick as one who named none.
    defaults[i] = Value::list({first, std::string(kKingdomKey) + ","});
    request.setDefaultReply(*seats[i], defaults[i]);
    request.setValidator(*seats[i], dealingCheck(offer, c, !convertDisabled, params));
  }

  // Starts as the whole pool, with the generals that were dealt to nobody, and loses one entry for
  // each general taken.
  Names unchosen = pool;
  for (size_t i = 0; i < n; ++i) {
    Player& target = *targets[i];
    std::optional<Names> texts = replyTexts(request.getResult(*seats[i]));
    // Anything but two texts is replaced by the default built for this seat, so the two indexes
    // below exist.
    if (!texts || texts->size() != 2) texts = replyTexts(defaults[i]);
    Names names;
    for (std::string_view name : str::split((*texts)[0], ",")) names.emplace_back(name);
    const std::vector<std::string_view> pair = str::split((*texts)[1], ",");
    std::string key = pair.empty() ? std::string() : std::string(pair[0]);
    std::string value = pair.size() > 1 ? std::string(pair[1]) : std::string();
    if (value.empty()) {
      // Picked from the kingdoms the taken generals allow. When there are none, the value stays
      // blank and setKingdom is skipped.
      const Names kingdoms = kingdomsFor(names, params);
      if (std::optional<std::string> k = record_.tableRandomPick(kingdoms)) value = *k;
    }

    if (!params.skipSetup) {
      if (names.size() == c) {
        room_.prepareGeneral(target, names[0], c == 2 ? names[1] : std::string(), true);
      } else {
        // Only a dealt offer short of c generals gets here: replies with
        // another count are refused before.
        hostServices().qCritical("not reasonable reply!");
        record_.gameOver("");
      }
      // Comes after prepareGeneral, so the chosen kingdom is the one written last.
      if (key == kKingdomKey && !value.empty()) {
        target.setKingdom(value);
        room_.notifyOwnerProperty(target, "kingdom");
      }
    }
    out.generals[&target] = names;
    out.extra[&target] = {key, value};

    if (params.returnPile) {
      for (const std::string& name : names) {
        auto at = std::find(unchosen.begin(), unchosen.end(), name);
        if (at == unchosen.end()) {
          // A same-name general replaced the dealt one: the last of its
          // true name leaves the copy instead.
          const General* g = e.getGeneral(name);
          // The test comes before the decrement, so k counts down to 0 without the unsigned value
          // being used after it wraps. If cao_x makes cao_b leave and a later target took cao_b
          // itself, this search lets another copy, say cao_a, leave for him, so the number
          // returned stays right.
          for (size_t k = unchosen.size(); g && k-- > 0;) {
            const General* other = e.getGeneral(unchosen[k]);
            if (other && other->trueName == g->trueName) {
              at = unchosen.begin() + static_cast<std::ptrdiff_t>(k);
              break;
            }
          }
        }
        if (at != unchosen.end()) unchosen.erase(at);
      }
    }
  }
  // Waits until all targets are handled, since a general still in unchosen earlier may belong to a
  // later target.
  if (params.returnPile) actions_.seats().returnToGeneralPile(unchosen, "random");
  return out;
}

// ---- kingdoms ----

void RoomAsker::askToChooseKingdom(std::optional<std::vector<Player*>> players) {
  // No list means all living players, while a list that is given but empty asks nobody.
  std::vector<Player*> list;
  if (players) {
    list = std::move(*players);
  } else {
    const PlayerList alive = actions_.queries().getAlivePlayers();
    list.assign(alive.begin(), alive.end());
  }
  const Engine& e = rulesetEngine();
  std::vector<std::pair<Player*, Names>> kept;
  for (Player* p : list) {
    const General* g = e.getGeneral(p->general());
    // A general with a second kingdom offers its own first, and that order matters because the
    // front entry is the default. Other players are offered what the engine maps their present
    // kingdom to.
    Names kingdoms =
        g && g->subkingdom ? Names{g->kingdom, *g->subkingdom} : e.getKingdomMap(p->kingdom());
    // Players with nothing to choose or without a seat drop out here, so seats[i] below belongs to
    // kept[i] and is not null.
    if (!kingdoms.empty() && record_.toSeat(p)) kept.emplace_back(p, std::move(kingdoms));
  }
  if (kept.empty()) return;

  std::vector<ServerPlayerBase*> seats;
  for (const auto& [p, kingdoms] : kept) seats.push_back(record_.toSeat(p));
  Request request(seats, std::string(kAskForChoices));
  request.focus_text = std::string(kAskForKingdom);
  std::vector<ServerPlayerBase*> focus;
  // All living players with a seat are shown as the focus, not just the ones asked.
  for (const Player* p : actions_.queries().getAlivePlayers())
    if (ServerPlayerBase* s = record_.toSeat(p)) focus.push_back(s);
  request.focus_players = std::move(focus);
  for (size_t i = 0; i < kept.size(); ++i) {
    const Names& kingdoms = kept[i].second;
    const Value offer = textValues(kingdoms);
    request.setData(*seats[i], Value::list({offer, offer, Value::list({1, 1}), false,
                                            std::string(kAskForKingdom), "#ChooseInitialKingdom",
                                            false, true}));
    request.setDefaultReply(*seats[i], Value::list({kingdoms.front()}));
    // The check keeps its own copy of the kingdoms. It wants exactly one text, so an empty list is
    // refused as well.
    request.setValidator(*seats[i], [kingdoms](const Value& reply) -> std::optional<std::string> {
      const std::optional<Names> texts = replyTexts(reply);
      if (!texts || texts->size() != 1 || !contains(kingdoms, texts->front()))
        return "the reply is not one of the kingdoms offered";
      return std::nullopt;
    });
  }
  // A second loop, so that data, default and check are in place for all seats before the first
  // result is read.
  for (size_t i = 0; i < kept.size(); ++i) {
    Player& p = *kept[i].first;
    const Names& kingdoms = kept[i].second;
    const std::optional<Names> texts = replyTexts(request.getResult(*seats[i]));
    // Only an offered kingdom is taken; anything else is the first one.
    p.setKingdom(texts && texts->size() == 1 && contains(kingdoms, texts->front())
                     ? texts->front()
                     : kingdoms.front());
    room_.notifyOwnerProperty(p, "kingdom");
  }
}

}  // namespace qd
