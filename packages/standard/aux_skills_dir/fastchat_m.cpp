// A name-only skill that the chat front-end refers to; it carries no effect.
#include "ovra/core/extension.h"

namespace qd::standard::fastchat_m {

std::unique_ptr<EffectSkeleton> declare() { return CreateSkill({.name = "fastchat_m"}); }

}  // namespace qd::standard::fastchat_m
