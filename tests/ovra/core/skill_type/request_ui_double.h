// A client request handler that records what the widget protocol asks of
// it, under a class name the test gives; and helpers that play widget
// events into a skill as the request handler stores them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/room_base.h"
#include "framework/core/value.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/skill_type/active_skill.h"

namespace qd::testing {

class RecordingRequestUI : public RequestHandlerBase, public SkillRequestUI {
 public:
  explicit RecordingRequestUI(std::string className) : className_(std::move(className)) {}
  void setup() override {}
  void notifyUI() override {}
  std::string_view handlerClassName() const override { return className_; }
  void clearSelectedCards() override { calls.push_back("clear"); }
  void selectTarget(int64_t id) override { calls.push_back("select " + std::to_string(id)); }
  void pressOkAndFinish() override { calls.push_back("ok"); }

  std::vector<std::string> calls;

 private:
  std::string className_;
};

// Makes the double the room's current request handler.
inline RecordingRequestUI& installRequestUI(AbstractRoom& room, std::string className) {
  auto ui = std::make_unique<RecordingRequestUI>(std::move(className));
  RecordingRequestUI& ref = *ui;
  room.roomBase().setCurrentRequestHandler(std::move(ui));
  return ref;
}

inline Value optionEvent(std::string option) {
  return Value::map({{"elemType", "OptionBox"}, {"option", std::move(option)}});
}
inline Value itemEvent(std::string name, int64_t cid) {
  return Value::map({{"elemType", "ExpandItem"}, {"name", std::move(name)}, {"cid", cid}});
}

// The names of the refresh data's expanded items, with "*" after each
// one that can be chosen.
inline std::vector<std::string> itemNames(const Value& refresh) {
  std::vector<std::string> out;
  const Value& items = refresh.get("expandItems");
  if (!items.isList()) return out;
  for (const Value& item : items.asList()) {
    std::string name = item.get("name").textOr("?");
    if (item.get("prop").get("additional_prop").get("selectable").truthy()) name += "*";
    out.push_back(std::move(name));
  }
  return out;
}

}  // namespace qd::testing
