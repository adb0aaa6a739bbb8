/*
 * Holds the items of a request's screen by kind and id, and writes what happens to them into the
 * handler's change set. A change runs from the scene to the item's setter, which reports whether
 * the value differed, and from there to a record of the item's data. Records are written while the
 * handler has a change set, so items added before that leave no trace in it. notifyUI hands the
 * collected set to the front-end of a client handler. Removed items wait emptied in a spare list
 * that makeItem draws on, and RoomScene builds on this to serve one handler after another with the
 * same items.
 */
#include "framework/ui_emu/scene.h"

#include <algorithm>
#include <bitset>

#include "framework/ui_emu/request_handler.h"

namespace qd {

namespace {

// Appends a record to the list under `key` of the change set.
void appendRecord(ValueMap& change, std::string_view key, Value record) {
  // Looked up again after the set, because the push must reach the list stored in the change set.
  // An item that changes twice in one change set gets two records, the later one with the newer
  // data.
  Value* list = change.find(key);
  if (list == nullptr) {
    change.set(key, Value::list());
    list = change.find(key);
  }
  list->asList().push_back(std::move(record));
}

}  // namespace

Item* Scene::ItemMap::find(const Value& id) const {
  // Card and seat ids are whole numbers: those compare without the general
  // value comparison.
  if (id.isInt()) {
    const int64_t n = id.asInt();
    for (const auto& item : items_)
      if (item->id().isInt() && item->id().asInt() == n) return item.get();
    return nullptr;
  }
  for (const auto& item : items_)
    if (item->id() == id) return item.get();
  return nullptr;
}

ptrdiff_t Scene::ItemMap::position(const Value& id) const {
  // The value comparison, with whole numbers on both sides compared as such.
  for (size_t i = 0; i < items_.size(); ++i) {
    const Value& other = items_[i]->id();
    // The condition covers both isInt tests, so a whole number against any other type goes to the
    // general comparison.
    if (id.isInt() && other.isInt() ? id.asInt() == other.asInt() : other == id)
      return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

Scene::Scene(RequestHandler& parent, std::string sceneName)
    : parent_(&parent), sceneName_(std::move(sceneName)) {}

// A replacement takes the old item's place in the order: adding ids 1, 2, 1 leaves the new 1
// before 2. The replaced item is destroyed, not kept as a spare.
Item& Scene::addItem(std::unique_ptr<Item> item, Value uiData) {
  ItemMap* map = nullptr;
  for (auto& [kind, items] : items_)
    if (kind == item->kind()) map = &items;
  // A new kind can move the other maps in memory, so a reference from getAllItems or itemList must
  // not be held across the adding of a kind. Items are allocated one by one and stay where they
  // are.
  if (map == nullptr) map = &items_.emplace_back(item->kind(), ItemMap()).second;
  // Taken before the pointer is moved into the map; `item` is null afterwards.
  Item& added = *item;
  if (const ptrdiff_t at = map->position(added.id()); at >= 0)
    map->items_[at] = std::move(item);
  else
    map->items_.push_back(std::move(item));
  if (parent_->hasChange())
    appendRecord(
        parent_->change(), "_new",
        Value::map({{"type", added.kind()}, {"data", added.toData()}, {"ui_data", uiData}}));
  return added;
}

Item& Scene::addItem(std::string_view kind, Value id, Value uiData) {
  return addItem(makeItem(kind, std::move(id)), std::move(uiData));
}

// A spare item already belongs to this scene, so a new kind and id are all it needs.
std::unique_ptr<Item> Scene::makeItem(std::string_view kind, Value id) {
  if (spare_.empty()) return std::make_unique<Item>(*this, kind, std::move(id));
  std::unique_ptr<Item> item = std::move(spare_.back());
  spare_.pop_back();
  item->reset(kind, std::move(id));
  return item;
}

void Scene::releaseItems() {
  // The kinds stay, emptied, so that their lists keep their room: a kind
  // without items reads as one the scene never had.
  for (auto& [kind, map] : items_) {
    for (auto& item : map.items_) {
      item->release();
      spare_.push_back(std::move(item));
    }
    map.items_.clear();
  }
}

// The reference holds until another kind is added to the scene.
std::vector<std::unique_ptr<Item>>& Scene::itemList(std::string_view kind) {
  for (auto& [k, map] : items_)
    if (k == kind) return map.items_;
  return items_.emplace_back(std::string(kind), ItemMap()).second.items_;
}

void Scene::spareItem(std::unique_ptr<Item> item) {
  item->release();
  spare_.push_back(std::move(item));
}

void Scene::releaseOtherKinds(std::span<const std::string_view> kept) {
  for (auto& [kind, map] : items_) {
    if (std::find(kept.begin(), kept.end(), kind) != kept.end()) continue;
    for (auto& item : map.items_) spareItem(std::move(item));
    map.items_.clear();
  }
}

void Scene::removeItem(std::string_view kind, const Value& id, Value uiData) {
  for (auto& [k, map] : items_) {
    if (k != kind) continue;
    for (auto it = map.items_.begin(); it != map.items_.end(); ++it) {
      if ((*it)->id() != id) continue;
      // Held here past the erase, because the caller may have passed the item's own id by
      // reference. The record below still reads that id, so the release must come after it.
      std::unique_ptr<Item> removed = std::move(*it);
      map.items_.erase(it);
      if (parent_->hasChange())
        appendRecord(parent_->change(), "_delete",
                     Value::map({{"type", std::string(kind)}, {"id", id}, {"ui_data", uiData}}));
      removed->release();
      spare_.push_back(std::move(removed));
      // The erase made the iterator invalid, and an id occurs once per kind, so the search ends
      // here.
      return;
    }
  }
}

const Scene::ItemMap& Scene::getAllItems(std::string_view kind) const {
  static const ItemMap kEmpty;
  for (const auto& [k, map] : items_)
    if (k == kind) return map;
  return kEmpty;
}

Item* Scene::item(std::string_view kind, const Value& id) const {
  return getAllItems(kind).find(id);
}

void Scene::update(std::string_view kind, const Value& id, const ValueMap& values) {
  Item* target = item(kind, id);
  if (target == nullptr) return;
  // The values are applied first, and only then is the change set looked for: swapping the two
  // conditions would leave the item unchanged whenever nothing is being recorded.
  if (target->setData(values) && parent_->hasChange())
    appendRecord(parent_->change(), kind, target->toData());
}

void Scene::update(std::string_view kind, const Value& id, std::string_view key,
                   const Value& value) {
  if (Item* target = item(kind, id)) updateItem(*target, key, value);
}

void Scene::updateItem(Item& target, std::string_view key, const Value& value) {
  if (target.setField(key, value)) recordChange(target);
}

void Scene::setEnabled(std::string_view kind, const Value& id, bool on) {
  if (Item* target = item(kind, id)) setEnabled(*target, on);
}

void Scene::recordChange(const Item& target) {
  if (parent_->hasChange()) appendRecord(parent_->change(), target.kind(), target.toData());
}

void Scene::setEnabled(Item& target, bool on) {
  if (target.setEnabled(on)) recordChange(target);
}

void Scene::setSelected(Item& target, bool on) {
  if (target.setSelected(on)) recordChange(target);
}

void Scene::setState(Item& target, const Value& state) {
  if (target.setState(state)) recordChange(target);
}

// Sending does not end the change set. The next event or _finish starts a new one before making
// its own changes.
void Scene::notifyUI() {
  if (parent_->isServerSide()) return;
  parent_->change().set("_type", sceneName_);
  parent_->sendToUI("UpdateRequestUI", Value(parent_->change()));
}

OKScene::OKScene(RequestHandler& parent) : Scene(parent, "Room") { addButtons(); }

// RoomScene::reset lists the same two ids in the same order for its refill, so a button added here
// must be added there too.
void OKScene::addButtons() {
  addItem("Button", "OK");
  addItem("Button", "Cancel");
}

RoomScene::RoomScene(RequestHandler& parent, const ValueList& playerIds,
                     const ValueList& handCardIds, const std::vector<std::string>& skillNames)
    : OKScene(parent) {
  addStanding(playerIds, handCardIds, skillNames);
}

namespace {

// {3, 7, 3} fails at the second 3 by its bit. {5, 2000, 5} leaves the bit pass at 2000, and the
// comparison of pairs then finds the two fives.
bool distinct(const ValueList& ids) {
  // Seat and card ids are small whole numbers: a bit each tells them apart.
  std::bitset<1024> seen;
  bool small = true;
  for (const Value& id : ids) {
    if (!id.isInt() || id.asInt() < 0 || id.asInt() >= 1024) {
      small = false;
      break;
    }
    if (seen.test(id.asInt())) return false;
    seen.set(id.asInt());
  }
  // Every id had its own bit, so the comparison of each pair is needed only for lists with other
  // ids.
  if (small) return true;
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (ids[i].isInt() && ids[j].isInt() ? ids[i].asInt() == ids[j].asInt() : ids[i] == ids[j])
        return false;
  return true;
}

bool distinct(const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (names[i] == names[j]) return false;
  return true;
}

// The two overloads let the one refill template take a list of values, without a copy, or a list
// of names.
const Value& idValue(const Value& id) { return id; }
Value idValue(const std::string& name) { return Value(name); }

// The kinds that reset refills in place and park keeps. Items of any other kind are released by
// both.
constexpr std::string_view kStandingKinds[] = {"Button", "Photo", "CardItem", "SkillButton"};

}  // namespace

void RoomScene::reset(RequestHandler& parent, const ValueList& playerIds,
                      const ValueList& handCardIds, const std::vector<std::string>& skillNames) {
  // Comes first, since the test below and every addItem ask the scene's parent for its change set,
  // and that must be the new handler.
  setParent(parent);
  // A handler with a change set would record every added item, and an id
  // listed twice replaces its first item: both take the path of adding.
  if (parent.hasChange() || !distinct(playerIds) || !distinct(handCardIds) ||
      !distinct(skillNames)) {
    // The emptied items go to the spares, from which the adding below takes them again, in the
    // constructor's order of buttons, photos, cards and skills.
    releaseItems();
    addButtons();
    addStanding(playerIds, handCardIds, skillNames);
    return;
  }
  // The same items as releasing all and adding the lists, made of the items
  // already in place: the seats and often the hand are the same as last time.
  releaseOtherKinds(kStandingKinds);
  static const ValueList kButtons{"OK", "Cancel"};
  refill("Button", kButtons);
  refill("Photo", playerIds);
  refill("CardItem", handCardIds);
  refill("SkillButton", skillNames);
}

// The ids stay on the standing items; the next reset overwrites them by position. Spares need no
// visit, having been emptied when they were released.
void RoomScene::park() {
  releaseOtherKinds(kStandingKinds);
  for (std::string_view kind : kStandingKinds)
    for (const auto& item : itemList(kind)) item->dropObjects();
}

// With five items and three ids, the last two items become spares and three are reset. With seven
// ids, five are reset and two are made, from spares when there are some.
template <class Ids>
void RoomScene::refill(std::string_view kind, const Ids& ids) {
  std::vector<std::unique_ptr<Item>>& list = itemList(kind);
  while (list.size() > ids.size()) {
    spareItem(std::move(list.back()));
    list.pop_back();
  }
  for (size_t i = 0; i < list.size(); ++i) list[i]->reset(kind, idValue(ids[i]));
  for (size_t i = list.size(); i < ids.size(); ++i) list.push_back(makeItem(kind, Value(idValue(ids[i]))));
}

void RoomScene::addStanding(const ValueList& playerIds, const ValueList& handCardIds,
                            const std::vector<std::string>& skillNames) {
  for (const Value& id : playerIds) addItem("Photo", id);
  for (const Value& id : handCardIds) addItem("CardItem", id);
  for (const std::string& name : skillNames) addItem("SkillButton", name);
}

// A nil id spares no item, which is how unselectAllCards and unselectAllTargets clear a whole
// kind. Items that were not selected leave no record.
void RoomScene::unselectOthers(std::string_view kind, const Value& id) {
  for (const auto& item : getAllItems(kind))
    if (id.isNil() || item->id() != id) setSelected(*item, false);
}

void RoomScene::unselectOtherCards(const Value& id) { unselectOthers("CardItem", id); }
void RoomScene::unselectOtherTargets(const Value& id) { unselectOthers("Photo", id); }

void RoomScene::updateTargetEnability(const Value& id, bool enabled) {
  setEnabled("Photo", id, enabled);
}

// "normal" results only when the target is fixed and no photo is enabled. The enabled flags are
// read here, so they must be set before this call.
void RoomScene::updateTargetState(bool targetFixed) {
  bool anyEnabled = false;
  for (const auto& photo : getAllItems("Photo")) anyEnabled = anyEnabled || photo->enabled();
  static const Value kCandidate("candidate");
  static const Value kNormal("normal");
  const Value& state = (!targetFixed || anyEnabled) ? kCandidate : kNormal;
  for (const auto& photo : getAllItems("Photo")) setState(*photo, state);
}

// All three fields go in one update, so a photo gets at most one record, and none when it was
// already in this state.
void RoomScene::disableAllTargets() {
  const ValueMap values{{"state", "normal"}, {"selected", false}, {"enabled", false}};
  for (const auto& photo : getAllItems("Photo")) update("Photo", photo->id(), values);
}

}  // namespace qd
