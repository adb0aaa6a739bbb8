// Fire attack's hook for other content: a rewrite of the discard request
// that the user is asked, held in the effect's extra data.
#pragma once

#include <functional>
#include <string>

#include "ovra/core/extension.h"

namespace qd::maneuvering {

// One entry of "extra_effect" in a fire attack's extra data (a list or a
// map of them): given the room, the effect, the card the target showed and
// the request as prepared so far, it gives the request to ask. Entries run
// in insertion order. A live object that never travels: a client sees nil.
class FireAttackDiscardRewrite final : public Object {
 public:
  using Rewrite = std::function<AskToDiscardParams(RoomActions&, CardEffectData&, const Card& shown,
                                                   AskToDiscardParams)>;
  explicit FireAttackDiscardRewrite(Rewrite rewrite) : rewrite_(std::move(rewrite)) {}

  AskToDiscardParams operator()(RoomActions& room, CardEffectData& effect, const Card& shown,
                                AskToDiscardParams params) const {
    return rewrite_ ? rewrite_(room, effect, shown, std::move(params)) : params;
  }
  std::string toString() const override { return "FireAttackDiscardRewrite"; }

  // An entry of extra_effect holding the rewrite.
  static Value make(Rewrite rewrite) {
    return Value(
        std::shared_ptr<Object>(std::make_shared<FireAttackDiscardRewrite>(std::move(rewrite))));
  }

 private:
  Rewrite rewrite_;
};

}  // namespace qd::maneuvering
