// The emulated request UI: the state of one player's answer to one request.
// A client handler tells the UI front-end each change set ("UpdateRequestUI")
// and hands it the reply ("ReplyToServer"); a server handler (the computer
// player's, or a reply's replay) sends nothing and its button operations
// return the reply instead.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/core/room_base.h"
#include "framework/core/value.h"
#include "framework/ui_emu/scene.h"

namespace qd {

// Where a client handler's UI commands go: the client host's front-end, or a
// recorder in tests.
class UiSink {
 public:
  virtual ~UiSink() = default;
  virtual void notifyUI(std::string_view command, const Value& data) = 0;
};

class RequestHandler : public RequestHandlerBase {
 public:
  // `sink` is the front-end of a client room; null on a server room, where
  // nothing is sent. A client handler finishes the room's current handler
  // first, so that its clean-up reaches the front-end before this one's
  // first change set.
  RequestHandler(RoomBase& room, PlayerBase& player, UiSink* sink);
  ~RequestHandler() override;

  RoomBase& room() const { return *room_; }
  PlayerBase& player() const { return *player_; }
  bool isServerSide() const { return sink_ == nullptr; }
  UiSink* sink() const { return sink_; }
  Scene& scene() const { return *scene_; }
  const std::string& prompt() const { return prompt_; }
  bool finished() const { return finished_; }

  void setup() override {}
  void notifyUI() override {
    if (scene_) scene_->notifyUI();
  }
  // Runs once: marks the handler finished, starts a new change set, cleans
  // up (finish) and sends the scene.
  void _finish();
  // Clean-up when the front-end leaves the request.
  virtual void finish() {}
  // One user event on an element; true when it finished the request.
  virtual bool update(std::string_view elemType, const Value& id, std::string_view action,
                      const Value& data);
  // Sets and records the prompt; without a change set does nothing.
  void setPrompt(std::string text);

  // Sends a UI command to the front-end of a client handler.
  void sendToUI(std::string_view command, const Value& data) const;

 protected:
  void setScene(std::unique_ptr<Scene> scene) { scene_ = std::move(scene); }
  std::unique_ptr<Scene> takeScene() { return std::move(scene_); }
  // The prompt a request starts with, kept without being recorded.
  void keepPrompt(std::string text) { prompt_ = std::move(text); }

 private:
  RoomBase* room_;
  PlayerBase* player_;
  UiSink* sink_;
  std::unique_ptr<Scene> scene_;
  std::string prompt_;
  bool finished_ = false;
};

// The client's event entry: gives the current handler a new change set, runs
// the event, then sends the scene, or finishes the handler when the event
// finished the request. No current handler, or an event arriving while
// another is handled, changes nothing.
void updateRequestUI(RoomBase& room, std::string_view elemType, const Value& id,
                     std::string_view action, const Value& data);
// The front-end left the request: finishes the current handler and forgets it.
void finishRequestUI(RoomBase& room);

}  // namespace qd
