// Start-up of the built-in content for the subcommands that play games on
// this machine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "framework/host/host_services.h"
#include "framework/startup.h"

namespace qd::app {

// An instance of the built-in packages on the host (the seed, when given,
// seeds the process-wide generator); null once the reason start-up failed
// is on the standard error.
std::unique_ptr<Instance> startBuiltinInstance(HostServices& host, std::optional<int64_t> seed);

}  // namespace qd::app
