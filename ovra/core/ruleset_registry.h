// RulesetRegistry: what cards and the live-object decoders read from the
// ruleset engine: cards by id with the current room's printed cards and
// filtered versions, virtual copies of registered kinds, generals by name.
// The ruleset engine implements it; while one lives it is rulesetRegistry().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "framework/core/value.h"

namespace qd {

class Card;
enum class Suit : int;

class RulesetRegistry {
 public:
  // The first live registry becomes rulesetRegistry(); a second one while
  // it lives raises qd::Error.
  RulesetRegistry();
  virtual ~RulesetRegistry();
  RulesetRegistry(const RulesetRegistry&) = delete;
  RulesetRegistry& operator=(const RulesetRegistry&) = delete;

  // Ids from 1 are real cards, ids from -2 down the current room's printed
  // cards; unless ignoreFilter is set, the current room's filtered version of
  // the id comes first. 0, -1 and unknown ids give null.
  virtual const Card* getCardById(int id, bool ignoreFilter = false) const = 0;
  // A virtual copy (id 0) of the registered kind of that name with the suit
  // and number given, carrying the kind's package. An unregistered name
  // raises "Attempt to clone a card that not added to engine: name=%s".
  virtual std::shared_ptr<Card> cloneCard(std::string_view name, std::optional<Suit> suit,
                                          std::optional<int> number) const = 0;
  // Whether a kind of that name is registered, so that cloneCard succeeds.
  virtual bool hasCardKind(std::string_view name) const = 0;
  // The registered general of that name, or null.
  virtual Object* findGeneral(std::string_view name) const = 0;
  // Every real card in id order (the card with id n at position n - 1);
  // empty until the post-load pass has given the ids.
  virtual std::span<Card* const> allCards() const = 0;

  // A number no earlier registry of the process had, so that data derived
  // from one registry's cards can tell a later registry apart even when it
  // lives at the same address.
  uint64_t generation() const { return generation_; }

 private:
  uint64_t generation_;
};

// The live registry, or null.
RulesetRegistry* rulesetRegistry();

}  // namespace qd
