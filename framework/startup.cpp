// The start-up sequence.
#include "framework/startup.h"

#include <fmt/format.h>

#include <set>

#include "framework/core/codec.h"
#include "framework/core/config.h"
#include "framework/core/error.h"
#include "framework/core/string_helpers.h"
#include "framework/lib/rand.h"

namespace qd {
namespace {

// Read while files can still be read freely: in the in-package layout the
// file lies two levels up, outside what content may open.
Value readClientConfig(HostServices& host) {
  std::string path = kClientConfigFile;
  if (isInPackageLayout(host.pwd())) path = "../../" + path;
  std::optional<std::string> text = host.readFile(path);
  if (!text) return Value::map({{"language", kDefaultLanguage}});
  std::optional<Value> config = parseJson(*text);
  if (!config) throw Error(fmt::format("{}: not a valid JSON text", kClientConfigFile));
  return *config;
}

}  // namespace

bool isInPackageLayout(const std::string& workingDirectory) {
  return str::endsWith(workingDirectory, "packages/quendrel-core");
}

Instance::Instance(HostServices& host) : host_(host), hostGuard_(host) {}

// The engine goes first, while the host is still installed.
Instance::~Instance() { engine_.reset(); }

std::unique_ptr<Instance> startup(StartupOptions options) {
  HostServices& host = options.host ? *options.host : hostServices();
  auto instance = std::make_unique<Instance>(host);

  // The codecs, the helpers and the class descriptors are compiled in; the
  // process-wide generator is seeded from the operating system unless a
  // seed is given, since a clock seed would let players work out the deck.
  if (options.seed) seedGlobalRandom(*options.seed);

  setConfig(readClientConfig(host));

  // Content reaches files, runs units and reads the clock only through the
  // restricted facilities (framework/core/restricted_io.h); nothing here
  // needs to be taken away.

  instance->engine_ = options.makeEngine ? options.makeEngine() : std::make_unique<EngineBase>();
  EngineBase& engine = *instance->engine_;
  QD_CHECK(&engine == currentEngine());

  if (options.registerBoardGames) options.registerBoardGames(engine);

  if (options.quickStartConfig) {
    std::optional<Value> quick = parseJson(*options.quickStartConfig);
    if (!quick) throw Error("The quick-start configuration is not a valid JSON text");
    engine.quickStartConfig = std::move(*quick);
  }

  if (options.packages) engine.loadPackages(*options.packages);

  // Once per distinct engine: board games sharing the engine would otherwise
  // give out card ids twice.
  std::set<EngineBase*> done;
  for (auto& [name, game] : engine.boardgames) {
    if (game.engine && done.insert(game.engine).second) game.engine->postLoad();
  }
  // From here every room and every piece of content only reads the engine.
  for (EngineBase* e : done) e->seal();
  engine.seal();
  host.qInfo(fmt::format("[Core] Loaded {} boardgame(s).", engine.boardgames.size()));
  host.qInfo(fmt::format("[Core] Loaded {} game mode(s).", engine.gameModeCount()));
  return instance;
}

}  // namespace qd
