// The registration of the card game's request handler classes by name.
#pragma once

namespace qd {

class Engine;

// Registers "ReqActiveSkill", "ReqResponseCard", "ReqUseCard", "ReqPlayCard"
// and "ReqInvoke" with the engine, which builds them for the rooms.
void registerRequestHandlerClasses(Engine& engine);

}  // namespace qd
