// AbstractRoom: construction (status skills, request handlers), the living
// players, the current player, the room's card filter, skin data, the
// game-mode queries and the room layer of the snapshot.
#include "ovra/core/abstract_room.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/core/game_mode.h"
#include "ovra/core/engine.h"
#include "ovra/core/package.h"
#include "ovra/core/skin_value.h"
#include "ovra/core/skill_type/status_skills.h"

namespace qd {

namespace {

[[noreturn]] void malformed(std::string_view what) {
  throw Error(fmt::format("malformed room snapshot: {}", what));
}

}  // namespace

// Optional parts are left out of the map rather than written as nil, so a reader has to test
// whether "bg", "body" and "extra_data" are there. "body" goes by is_skel alone, so a skeleton
// skin has the key even when its text is empty.
Value skinValue(const SkinRecord& skin) {
  ValueMap m;
  m.set("name", Value(skin.name));
  m.set("is_skel", Value(skin.is_skel));
  m.set("path", Value(skin.path));
  ValueList files;
  for (const std::string& f : skin.files) files.push_back(Value(f));
  m.set("files", Value(std::move(files)));
  if (skin.bg) m.set("bg", Value(*skin.bg));
  if (skin.is_skel) m.set("body", Value(skin.body));
  if (skin.extra_data) {
    const SkeletonExtraDataSpec& e = *skin.extra_data;
    ValueMap extra;
    // The test is for presence, not for the value: a stored offset of 0 or a static_bg of false is
    // still written, and only an unset field leaves no key.
    auto put = [&extra](std::string_view key, const auto& field) {
      if (field) extra.set(key, Value(*field));
    };
    put("scale", e.scale);
    put("x_offset", e.x_offset);
    put("y_offset", e.y_offset);
    put("shown_anim", e.shown_anim);
    put("normal_anim", e.normal_anim);
    put("attack_anim", e.attack_anim);
    put("special_anim", e.special_anim);
    put("bg_scale", e.bg_scale);
    put("body_scale", e.body_scale);
    put("bg_x_offset", e.bg_x_offset);
    put("bg_y_offset", e.bg_y_offset);
    put("body_x_offset", e.body_x_offset);
    put("body_y_offset", e.body_y_offset);
    put("bg_shown_anim", e.bg_shown_anim);
    put("bg_normal_anim", e.bg_normal_anim);
    put("bg_attack_anim", e.bg_attack_anim);
    put("bg_special_anim", e.bg_special_anim);
    put("body_shown_anim", e.body_shown_anim);
    put("body_normal_anim", e.body_normal_anim);
    put("body_attack_anim", e.body_attack_anim);
    put("body_special_anim", e.body_special_anim);
    put("render_scale", e.render_scale);
    put("static_bg", e.static_bg);
    m.set("extra_data", Value(std::move(extra)));
  }
  return Value(std::move(m));
}

// The members are built in the order the header declares them, and cards_ is handed seats_, so
// seats_ has to stay declared before cards_.
AbstractRoom::AbstractRoom(RoomBase& record)
    : record_(record),
      engine_(rulesetEngine()),
      seats_(record),
      cards_(record, static_cast<EngineRoom&>(*this), seats_) {
  // Null entries are skipped and a skill listed twice is taken once, so a rule that walks a list
  // meets each object a single time.
  for (const auto& [kind, skills] : engine().global_status_skill) {
    std::vector<StatusSkill*>& list = statusSkills_[static_cast<size_t>(kind)];
    for (StatusSkill* s : skills)
      if (s && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
  }
  for (const auto& [command, handlerClass] : kCardRequestHandlers) {
    // A named copy: clang 14 cannot capture a structured binding.
    const auto className = handlerClass;
    // The factory is looked up when a request arrives, not here, so a room can be built before the
    // request layer has registered its classes. The captured name is a view of a string literal
    // and stays valid as long as the handler does.
    record_.addRequestHandler(
        command, [className](RoomBase& room, PlayerBase& player, const Value& data) {
          const RequestHandlerFactory* make = rulesetEngine().getRequestHandlerClass(className);
          if (!make || !*make)
            throw Error(fmt::format("request handler class {} is not registered", className));
          return (*make)(room, player, data);
        });
  }
}

AbstractRoom::~AbstractRoom() = default;

Player& AbstractRoom::addPlayer(std::unique_ptr<Player> player) {
  QD_CHECK(player != nullptr);
  // The reference is taken before the move, because the unique_ptr is null afterwards while the
  // player itself stays at the same address.
  Player& added = *player;
  record_.addPlayer(std::move(player));
  return added;
}

// seats_ is refreshed first because cardPlayers() reads from it. The living list is then filtered
// in its old order: a removed seat drops out, but a new seat is not added here and enters through
// setAlivePlayers or recomputeAlivePlayers.
void AbstractRoom::seatsChanged() {
  seats_.seatsChanged();
  for (Player* p : cardPlayers()) p->room_ = this;
  // A seat given up leaves the living players too.
  SeatArray<PlayerBase*> alive;
  for (PlayerBase* p : alivePlayers_) {
    const auto seats = record_.players();
    if (std::find(seats.begin(), seats.end(), p) != seats.end()) alive.push_back(p);
  }
  alivePlayers_ = alive;
}

// ---- living players ----

void AbstractRoom::setAlivePlayers(std::span<PlayerBase* const> list) {
  // The old list is cleared before the new one is read, so `list` must not be a view of this
  // room's own alive_players().
  alivePlayers_.clear();
  for (PlayerBase* p : list) alivePlayers_.push_back(p);
}

void AbstractRoom::recomputeAlivePlayers() {
  alivePlayers_.clear();
  for (PlayerBase* p : record_.players())
    if (asPlayer(p)->isAlive()) alivePlayers_.push_back(p);
}

// ---- status skills ----

void AbstractRoom::addStatusSkill(StatusSkill* skill) {
  QD_CHECK(skill != nullptr);
  // at() throws for a kind that has no list, so such a skill is refused instead of being written
  // past the array.
  std::vector<StatusSkill*>& list = statusSkills_.at(static_cast<size_t>(skill->kind()));
  if (std::find(list.begin(), list.end(), skill) == list.end()) list.push_back(skill);
}

void AbstractRoom::addTriggerSkill(const TriggerSkill&) {}

const CardRequestView* AbstractRoom::currentCardRequest() const {
  // The cast gives null both when no request is being answered and when the handler does not
  // provide the card view, so callers need just one check.
  return dynamic_cast<const CardRequestView*>(record_.current_request_handler());
}

// ---- turn ----

Player* AbstractRoom::getCurrent() const {
  Player* p = asPlayer(record_.current());
  return p && p->phase() != Phase::NotActive ? p : nullptr;
}

// ---- filters ----

void AbstractRoom::onFilterApplied(const FilterSkill&, const Player*) {}

// Filters chain: each one is asked about the result of those before it. If filters A and B both
// accept card 12, B judges and converts A's view, and B's view alone ends up in filtered_cards
// under 12. The returned pointer is either the real card or that stored view, which a later call
// for the same id may replace.
Card* AbstractRoom::applyFilters(int id, const Player* player, bool judgeEvent) {
  Card* present = cards_.realCard(id);
  if (!present) throw Error(fmt::format("card {} is not a card of this room", id));
  bool replaced = false;
  // By position over the filters present at the start: a filter's hooks may
  // add skills to the room (the list only grows) while it runs.
  const std::vector<StatusSkill*>& filters =
      statusSkills_[static_cast<size_t>(StatusSkillKind::Filter)];
  for (size_t i = 0, n = filters.size(); i < n; ++i) {
    StatusSkill* s = filters[i];
    // The cast is unchecked and relies on the Filter list holding FilterSkill objects only.
    const auto& filter = static_cast<const FilterSkill&>(*s);
    if (!filter.cardFilter(*present, player, judgeEvent)) continue;
    std::shared_ptr<Card> view = filter.viewAs(player, *present);
    // A filter that accepts the card but gives no view counts as not applied: the present card
    // goes on to the next filter unchanged.
    if (!view) continue;
    view->id = id;
    const SkillSkeleton* skel = filter.getSkeleton();
    view->setSkillName(skel ? skel->name : filter.name);
    onFilterApplied(filter, player);
    // The raw pointer is taken before the view is moved into the map, which leaves `view` null.
    // Storing it may also release the previous filter's view, so `present` must already point to
    // the new one.
    present = view.get();
    filtered_cards.insert_or_assign(id, std::move(view));
    replaced = true;
  }
  // Drops the view left by an earlier call, so a card that no filter changes any more shows as its
  // real self.
  if (!replaced) filtered_cards.erase(id);
  return present;
}

// ---- skins ----

Value AbstractRoom::getPlayerSkinsData(int64_t id, const Value& data) const {
  const Player* player = playerById(id);
  if (!player) throw Error("No player! Check whether the player exists or not!");
  const Engine& e = engine();
  ValueMap out;
  // "-" is tested before anything else, so it omits the key even when a skin is set. A choice that
  // is not text counts as "", and an unknown name or an empty general falls back to the current
  // skin. With no current skin either, the key is missing as well.
  auto choose = [&](std::string_view key, const Value& chosen, const std::string& general) {
    Value current = player->skins().get(key);
    std::string name = chosen.isText() ? chosen.asText() : std::string();
    if (name == "-") return;
    if (!name.empty() && !general.empty()) {
      if (const SkinRecord* skin = e.getSkinByName(general, name)) {
        out.set(key, skinValue(*skin));
        return;
      }
    }
    if (!current.isNil()) out.set(key, current);
  };
  choose("main", data.at(2), player->general());
  choose("deputy", data.at(3), player->deputyGeneral());
  return Value(std::move(out));
}

// ---- game mode ----

bool AbstractRoom::isGameMode(std::string_view mode) const {
  // The main mode's list is found first and the room's own setting is then searched in it; a
  // setting that is not text matches nothing.
  auto it = engine().main_mode_list.find(mode);
  if (it == engine().main_mode_list.end()) return false;
  Value setting = record_.getSettings("gameMode");
  if (!setting.isText()) return false;
  return std::find(it->second.begin(), it->second.end(), setting.asText()) != it->second.end();
}

const GameMode* AbstractRoom::getGameMode() const {
  Value setting = record_.getSettings("gameMode");
  if (!setting.isText()) return nullptr;
  auto it = engine().game_modes.find(setting.asText());
  return it == engine().game_modes.end() ? nullptr : it->second;
}

// ---- snapshot ----

Value AbstractRoom::serialize() const { return serializeFor(CardViewer::everyone()); }

Value AbstractRoom::serializeFor(const CardViewer& viewer) const {
  // The qualified call runs the base version even when the room overrides serialize. A virtual
  // call could lead back into this function without end.
  Value out = record_.RoomBase::serialize(viewer, [this, &viewer](const PlayerBase& p) {
    const Player* player = asPlayer(&p);
    return player ? player->serializeFor(viewer) : p.serialize(viewer);
  });
  out.asMap().set("card_manager", cards_.serializeCardManager(viewer));
  return out;
}

// Works in three stages: read the layers, work out and check where the players' cards lie, then
// apply. Every malformed() in this function has to come before takeBack is disarmed.
void AbstractRoom::deserialize(const Value& snapshot) {
  if (!snapshot.isMap()) malformed("not a map");
  // Every layer is read and checked before any is applied. Reading the card
  // manager's layer prints its cards, so that the tags naming them in marks
  // resolve; they are taken back if a later layer is refused, which leaves
  // the room as it was.
  CardManager::CardManagerLayer cards = cards_.stageCardManager(snapshot.get("card_manager"));
  CardManager::StagedCardsGuard takeBack{cards_};
  RoomBase::SnapshotLayer room = record_.readRoomLayer(snapshot);

  // Where the players' cards lie, from the lists being read (a player the
  // snapshot leaves out keeps its own). A card in some pile or in an earlier
  // list is in two places.
  std::set<int> placed;
  for (const std::vector<int>* pile :
       {&cards.drawPile, &cards.discardPile, &cards.processing, &cards.voidPile})
    for (int cid : *pile)
      if (cid != -1) placed.insert(cid);
  // A card position that has passed the checks but is not yet written, because a later player's
  // list may still be refused.
  struct Placement {
    int card;
    CardArea area;
    int64_t owner;
  };
  std::vector<Placement> placements;
  for (PlayerBase* base : record_.players()) {
    Player* p = asPlayer(base);
    const Player::Layer* layer = nullptr;
    // Layers are matched to seats by object, not by position; `layer` stays null for a player the
    // snapshot leaves out.
    for (const auto& [player, read] : room.players)
      if (player == base) layer = static_cast<const Player::Layer*>(read.get());
    auto place = [&](const std::vector<int>& ids, CardArea area) {
      for (int cid : ids) {
        if (cid == -1) continue;
        if (!cards_.isKnownCardId(cid))
          malformed(
              fmt::format("player {} holds card {}, which is no card of this room", p->id(), cid));
        // insert() reports whether the id was new. With card 7 in the discard pile and also in a
        // hand, the pile has entered it already, the second insert fails and the snapshot is
        // refused.
        if (!placed.insert(cid).second) malformed(fmt::format("card {} stands in two places", cid));
        placements.push_back({cid, area, p->id()});
      }
    };
    for (PlayerCardArea area :
         {PlayerCardArea::Hand, PlayerCardArea::Equip, PlayerCardArea::Judge}) {
      // The area values count from 1 and the layer's array from 0, hence the minus one.
      place(layer ? layer->areas[static_cast<size_t>(area) - 1] : p->areaCards(area),
            toCardArea(area));
    }
    // Every named pile is recorded under the one area PlayerSpecial; the placement does not keep
    // the pile's name.
    for (const auto& [name, ids] : layer ? layer->specialCards : p->special_cards())
      place(ids, CardArea::PlayerSpecial);
  }

  // From here on the staged cards belong to the room, so the guard must no longer take them back.
  takeBack.armed = false;
  cards_.applyCardManager(cards);
  record_.applyRoomLayer(room);
  for (const Placement& at : placements) cards_.setCardArea(at.card, at.area, at.owner);
  // Comes after the room layer is applied, since isAlive() has to see the restored players and not
  // their earlier state.
  recomputeAlivePlayers();
}

AbstractRoom* currentAbstractRoom() { return currentRoomAs<AbstractRoom>(); }

// Map entries do not move when others are added, so the pointer stays valid until this skill's own
// entry is erased.
const AbstractRoom::SkillRequestState* currentSkillRequestState(std::string_view skill) {
  const AbstractRoom* room = currentAbstractRoom();
  if (!room) return nullptr;
  auto it = room->skill_request_states.find(skill);
  return it == room->skill_request_states.end() ? nullptr : &it->second;
}

AbstractRoom::SkillRequestState& currentSkillRequestStateForWrite(std::string_view skill) {
  AbstractRoom* room = currentAbstractRoom();
  QD_CHECK(room != nullptr);
  // The search works on the view directly, and a std::string key is built only when the entry is
  // missing. A new entry starts with an empty map as its extra_data.
  auto it = room->skill_request_states.find(skill);
  if (it == room->skill_request_states.end()) {
    it = room->skill_request_states.emplace(std::string(skill), AbstractRoom::SkillRequestState{})
             .first;
  }
  return it->second;
}

}  // namespace qd
