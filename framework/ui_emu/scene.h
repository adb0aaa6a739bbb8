// The scenes of the emulated request screen: the items of a handler filed by
// kind and id (both in the order of adding, so that a sweep over a kind is the
// same on every run), and the operations that record each change into the
// handler's change set.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"
#include "framework/ui_emu/item.h"

namespace qd {

class RequestHandler;

class Scene {
 public:
  // The items of one kind, keyed by id, in the order of adding.
  class ItemMap {
   public:
    Item* find(const Value& id) const;
    const std::vector<std::unique_ptr<Item>>& items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

   private:
    friend class Scene;
    // Where the item whose id equals `id` is, or -1.
    ptrdiff_t position(const Value& id) const;
    std::vector<std::unique_ptr<Item>> items_;
  };

  Scene(RequestHandler& parent, std::string sceneName);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  virtual ~Scene() = default;

  RequestHandler& parent() const { return *parent_; }
  const std::string& sceneName() const { return sceneName_; }

  // Files the item under its kind and id, replacing an item of the same kind
  // and id; with a change set the record goes under "_new".
  Item& addItem(std::unique_ptr<Item> item, Value uiData = Value());
  // Makes an item of that kind and id and adds it.
  Item& addItem(std::string_view kind, Value id, Value uiData = Value());
  // A new item of this scene, made of a removed one when there is one.
  std::unique_ptr<Item> makeItem(std::string_view kind, Value id);
  // Removes the item when it exists, recorded under "_delete".
  void removeItem(std::string_view kind, const Value& id, Value uiData = Value());
  // The items of a kind; an empty map when the scene has none.
  const ItemMap& getAllItems(std::string_view kind) const;
  Item* item(std::string_view kind, const Value& id) const;
  // Applies the values to the item when it exists; a change is recorded
  // under the item's kind.
  void update(std::string_view kind, const Value& id, const ValueMap& values);
  // The same for one field.
  void update(std::string_view kind, const Value& id, std::string_view key, const Value& value);
  // The same for an item of this scene at hand (a sweep over a kind).
  void updateItem(Item& target, std::string_view key, const Value& value);
  // update(kind, id, "enabled", on) and updateItem(target, "selected", on)
  // without the field's name looked up.
  void setEnabled(std::string_view kind, const Value& id, bool on);
  void setEnabled(Item& target, bool on);
  void setSelected(Item& target, bool on);
  // updateItem(target, "state", state).
  void setState(Item& target, const Value& state);
  // Sends the change set to the UI front-end (a client handler only).
  void notifyUI();
  // Removes every item without a record, keeping them emptied for reuse.
  void releaseItems();

 protected:
  void setParent(RequestHandler& parent) { parent_ = &parent; }
  // Records the item's data under its kind when the handler has a change
  // set.
  void recordChange(const Item& target);
  // The items of a kind, for a scene that refills them in place; a kind the
  // scene has not had yet is added empty.
  std::vector<std::unique_ptr<Item>>& itemList(std::string_view kind);
  // Empties the item and keeps it for makeItem to reuse.
  void spareItem(std::unique_ptr<Item> item);
  // Releases every item of the kinds not listed, without a record.
  void releaseOtherKinds(std::span<const std::string_view> kept);

 private:
  RequestHandler* parent_;
  std::string sceneName_;
  std::vector<std::pair<std::string, ItemMap>> items_;
  // Removed items, emptied, for makeItem to reuse.
  std::vector<std::unique_ptr<Item>> spare_;
};

// The scene with the buttons OK and Cancel, both disabled.
class OKScene : public Scene {
 public:
  explicit OKScene(RequestHandler& parent);

 protected:
  void addButtons();
};

// The room: the buttons, a photo per alive player, a card item per hand card
// and a button per active or view-as skill. The caller lists those; the
// items are standing ones, made before the handler has a change set.
class RoomScene : public OKScene {
 public:
  RoomScene(RequestHandler& parent, const ValueList& playerIds, const ValueList& handCardIds,
            const std::vector<std::string>& skillNames);
  // Makes this scene, for another handler, what the constructor makes of
  // the lists, reusing its items.
  void reset(RequestHandler& parent, const ValueList& playerIds, const ValueList& handCardIds,
             const std::vector<std::string>& skillNames);

  // Lets go of every item but the standing kinds' and of everything those
  // hold of a game, keeping the items for the next reset to reuse in place.
  void park();

  void unselectOtherCards(const Value& id);
  void unselectAllCards() { unselectOtherCards(Value()); }
  void unselectOtherTargets(const Value& id);
  void unselectAllTargets() { unselectOtherTargets(Value()); }
  void updateTargetEnability(const Value& id, bool enabled);
  // Every photo's state: with a fixed target "candidate" when any photo is
  // enabled, else "normal"; without, "candidate".
  void updateTargetState(bool targetFixed);
  void disableAllTargets();

 private:
  void addStanding(const ValueList& playerIds, const ValueList& handCardIds,
                   const std::vector<std::string>& skillNames);
  // Makes the kind's items those of the ids, in order, with their first
  // fields, reusing the items there by position. The ids must differ.
  template <class Ids>
  void refill(std::string_view kind, const Ids& ids);
  void unselectOthers(std::string_view kind, const Value& id);
};

}  // namespace qd
