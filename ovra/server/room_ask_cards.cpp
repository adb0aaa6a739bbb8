// The room's requests for several cards of a player's areas or of titled
// piles under a registered card-picking method. Face-down cards reach the
// chooser as -1 in shuffled positions; the room keeps the real lists, and
// every reply is checked against the offer as the seat received it.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/room_asker.h"

namespace qd {
namespace {

constexpr std::string_view kPoxi = "AskForPoxi";
// This is a method key looked up in poxi_methods, not a request command; askToChooseCards goes out
// under the kPoxi command like any other method.
constexpr std::string_view kCardsChosen = "AskForCardsChosen";
constexpr int kFaceDown = -1;

// Only an explicit false under the id's text key hides a card. A missing entry or a value of
// another type leaves it face up.
bool isFaceDown(int id, const Value& extra) {
  const Value& seen = extra.get("visible_data").get(fmt::format("{}", id));
  return seen.isBool() && !seen.asBool();
}

// Entries that are not integers are skipped and a non-list gives an empty result, so the output
// can be shorter than the pile and its positions may differ from the input's.
std::vector<int> idsOf(const Value& list) {
  std::vector<int> out;
  if (!list.isList()) return out;
  for (const Value& v : list.asList())
    if (v.isInt()) out.push_back(static_cast<int>(v.asInt()));
  return out;
}

Value idValues(std::span<const int> ids) {
  Value out = Value::list();
  for (int id : ids) out.asList().push_back(Value(id));
  return out;
}

}  // namespace

std::vector<int> RoomAsker::askToPoxi(Player& player, AskToPoxiParams& params) {
  return askToPoxiWith(player, params, true);
}

// Builds two versions of the piles, sends the masked one, checks the reply against it, then turns
// the reply into real cards. With drawFaceDown off, a -1 stays in the result and in what
// post_select receives, and the caller must resolve it.
std::vector<int> RoomAsker::askToPoxiWith(Player& player, AskToPoxiParams& params,
                                          bool drawFaceDown) {
  const auto& methods = rulesetEngine().poxi_methods;
  auto it = methods.find(params.poxi_type);
  // An unregistered method yields no cards and the player is never asked.
  if (it == methods.end()) return {};
  const PoxiSpec& method = it->second;

  // The real piles, face-down cards shuffled among their own positions, and
  // the piles as sent, each face-down card a -1.
  Value realPiles = Value::list();
  Value sentPiles = Value::list();
  std::vector<int> faceDown;
  if (params.data.isList()) {
    for (const Value& pile : params.data.asList()) {
      std::vector<int> ids = idsOf(pile.at(1));
      std::vector<size_t> positions;
      for (size_t i = 0; i < ids.size(); ++i)
        if (isFaceDown(ids[i], params.extra_data)) positions.push_back(i);
      // Only the hidden positions trade cards. With 5, 8, 3, 11 where 8 and 11 are hidden,
      // positions 1 and 3 are shuffled, which may give 5, 11, 3, 8; the chooser receives 5, -1, 3,
      // -1.
      if (positions.size() >= 2) {
        std::vector<int> hidden;
        for (size_t i : positions) hidden.push_back(ids[i]);
        record_.shuffleTable(hidden);
        for (size_t k = 0; k < positions.size(); ++k) ids[positions[k]] = hidden[k];
      }
      std::vector<int> sent = ids;
      for (size_t i : positions) {
        // Hidden ids of all piles go into one list, because a -1 in the reply does not say which
        // pile it came from.
        faceDown.push_back(ids[i]);
        sent[i] = kFaceDown;
      }
      realPiles.asList().push_back(Value::list({pile.at(0), idValues(ids)}));
      sentPiles.asList().push_back(Value::list({pile.at(0), idValues(sent)}));
    }
  }
  // The caller's params are overwritten with the shuffled real piles, which default_choice and
  // post_select read below.
  params.data = realPiles;

  // Works on a copy, since replacing visible_data must not alter the caller's extra data, which
  // still needs the real ids.
  Value sentExtra = params.extra_data.isMap() ? params.extra_data.copy() : Value::map();
  if (!faceDown.empty()) {
    Value visible = Value::map();
    for (const auto& [key, seen] : params.extra_data.get("visible_data").asMap()) {
      // Captured by a name of its own: clang before 16 cannot capture a
      // structured binding.
      const bool hiddenId = std::any_of(faceDown.begin(), faceDown.end(), [&shown = key](int id) {
        return MapKey(fmt::format("{}", id)) == shown;
      });
      // The keys are card ids, so leaving a hidden card's entry in would tell the chooser which
      // card lies face down.
      if (!hiddenId) visible.asMap().set(MapKeyView(key), seen);
    }
    // One shared entry replaces the removed ones, so looking up -1 in the sent data still reports
    // a face-down card.
    visible.asMap().set("-1", Value(false));
    sentExtra.asMap().set("visible_data", visible);
  }

  Value result;
  // A player without a seat is not asked; the result stays empty of a list and the method's
  // default choice applies.
  if (ServerPlayerBase* seat = record_.toSeat(&player)) {
    Request request(*seat, std::string(kPoxi));
    request.focus_text = params.poxi_type;
    request.setData(*seat, Value::map({{"type", params.poxi_type},
                                       {"data", sentPiles},
                                       {"extra_data", sentExtra},
                                       {"cancelable", params.cancelable}}));
    const std::vector<int> offered = [&] {
      std::vector<int> out;
      for (const Value& pile : sentPiles.asList())
        for (int id : idsOf(pile.at(1)))
          if (id != kFaceDown) out.push_back(id);
      return out;
    }();
    request.setValidator(
        *seat,
        [&method, offered, hiddenCount = faceDown.size(), sentPiles,
         sentExtra](const Value& reply) -> std::optional<std::string> {
          if (!reply.isList()) return "the reply is not a list";
          std::vector<int> picked;
          size_t downs = 0;
          for (const Value& v : reply.asList()) {
            if (!v.isInt()) return "the reply holds a value that is no card id";
            const int id = static_cast<int>(v.asInt());
            if (id == kFaceDown) {
              // Several -1 entries are legitimate, one for each hidden card, so they are counted
              // against the number hidden instead of being tested for duplicates.
              if (++downs > hiddenCount) return "more face-down cards than offered";
            } else if (std::find(offered.begin(), offered.end(), id) == offered.end()) {
              return fmt::format("card {} is not offered", id);
            } else if (std::find(picked.begin(), picked.end(), id) != picked.end()) {
              return fmt::format("card {} is chosen twice", id);
            }
            // The filter sees only the cards picked before this one, so the order of the reply
            // matters and the id is appended afterwards.
            if (method.card_filter && !method.card_filter(id, picked, sentPiles, sentExtra))
              return fmt::format("card {} may not be chosen", id);
            picked.push_back(id);
          }
          // Runs once on the whole selection, including an empty list, which the loop above lets
          // through.
          if (method.feasible && !method.feasible(picked, sentPiles, sentExtra))
            return "the selection is not feasible";
          return std::nullopt;
        });
    result = request.getResult(*seat);
  }

  // An empty list is still an answer and goes on to post_select; only a missing or refused reply
  // falls back to the default.
  if (!result.isList())
    return method.default_choice ? method.default_choice(params.data, params.extra_data)
                                 : std::vector<int>{};
  std::vector<int> picked = idsOf(result);
  if (drawFaceDown) {
    std::vector<int> left = faceDown;
    for (int& id : picked) {
      if (id != kFaceDown) continue;
      // The draw is 1-based, hence at - 1. With 7, 12, 9 left, a 2 takes 12 and leaves 7, 9, so no
      // card is drawn twice. The validator's count keeps the list from running out.
      const int64_t at = record_.random(1, static_cast<int64_t>(left.size()));
      id = left[static_cast<size_t>(at - 1)];
      left.erase(left.begin() + (at - 1));
    }
  }
  return method.post_select ? method.post_select(picked, params.data, params.extra_data) : picked;
}

std::vector<int> RoomAsker::askToChooseCards(Player& chooser,
                                             const AskToChooseCardsParams& params) {
  // A single mandatory card without a pattern uses the simpler one-card request, whose -1 means no
  // card was available.
  if (params.min == 1 && params.max == 1 && !params.cancelable && params.pattern.empty()) {
    const int id = askToChooseCard(chooser, params);
    return id == kFaceDown ? std::vector<int>{} : std::vector<int>{id};
  }
  Player* target = params.target;
  Value piles = Value::list();
  // The limits travel in the extra data, where the method's filter and feasibility check can read
  // them.
  Value extra = Value::map({{"to", target ? Value(target->id()) : Value()},
                            {"min", params.min},
                            {"max", params.max},
                            {"skillName", params.skill_name}});
  if (!params.prompt.empty()) extra.asMap().set("prompt", Value(params.prompt));
  if (!params.pattern.empty()) extra.asMap().set("pattern", Value(params.pattern));
  std::vector<int> all;
  if (params.flag.isText()) {
    if (!target) return {};
    const std::string& flag = params.flag.asText();
    const std::tuple<char, PlayerCardArea, const char*> areas[] = {
        {'h', PlayerCardArea::Hand, "$Hand"},
        {'e', PlayerCardArea::Equip, "$Equip"},
        {'j', PlayerCardArea::Judge, "$Judge"}};
    Value visible = Value::map();
    for (const auto& [letter, area, title] : areas) {
      // The table fixes the order, so flags "he" and "eh" both list hand before equipment.
      if (flag.find(letter) == std::string::npos) continue;
      const std::vector<int> ids = target->getCardIds(area);
      if (ids.empty()) continue;
      // Only hand cards are tested for visibility; equipment and judge cards are sent with their
      // ids.
      if (area == PlayerCardArea::Hand)
        for (int id : ids)
          if (!chooser.cardVisible(id)) visible.asMap().set(fmt::format("{}", id), Value(false));
      piles.asList().push_back(Value::list({title, idValues(ids)}));
      all.insert(all.end(), ids.begin(), ids.end());
    }
    if (visible.size() > 0) extra.asMap().set("visible_data", visible);
  } else if (params.flag.get("card_data").isList()) {
    for (const Value& pile : params.flag.get("card_data").asList()) {
      const std::vector<int> ids = idsOf(pile.at(1));
      piles.asList().push_back(Value::list({pile.at(0), idValues(ids)}));
      all.insert(all.end(), ids.begin(), ids.end());
    }
  }
  // With no real choice left, everything is returned unasked: two cards on offer and a minimum of
  // 2 return both. A cancelable request is still sent, as declining is a choice.
  if (static_cast<int>(all.size()) <= params.min && !params.cancelable) return all;

  AskToPoxiParams poxi{.poxi_type = std::string(kCardsChosen),
                       .data = piles,
                       .extra_data = extra,
                       .cancelable = params.cancelable};
  // Drawing is switched off so that the -1 entries come back and are resolved from the hand below.
  std::vector<int> picked = askToPoxiWith(chooser, poxi, false);
  // Each -1 becomes one of the target's hand cards not yet chosen.
  const auto downs = std::count(picked.begin(), picked.end(), kFaceDown);
  // For -1, 20, -1 the count is 2 and 20 remains; two other hand cards are then appended after it.
  // Without a target the -1 entries are simply dropped.
  std::erase(picked, kFaceDown);
  if (downs > 0 && target) {
    std::vector<int> rest;
    for (int id : target->getCardIds(PlayerCardArea::Hand))
      if (std::find(picked.begin(), picked.end(), id) == picked.end()) rest.push_back(id);
    for (int id : record_.tableRandomPick(rest, downs)) picked.push_back(id);
  }
  return picked;
}

}  // namespace qd
