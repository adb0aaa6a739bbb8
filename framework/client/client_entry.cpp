// The client's packet entry and the creation of its first client object.
#include "framework/client/client_entry.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>

#include "framework/client/i18n/tables.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/host/host_services.h"
#include "framework/startup.h"

namespace qd {

namespace {

constexpr std::array<std::string_view, 6> kPlainTextCommands = {
    "ErrorMsg", "ErrorDlg", "Heartbeat", "ServerMessage", "UpdateAvatar", "UpdatePassword"};

// Requests whose response pattern and reason start cleared.
constexpr std::array<std::string_view, 4> kPatternClearing = {
    "PlayCard", "AskForUseActiveSkill", "AskForUseCard", "AskForResponseCard"};

bool isOneOf(std::string_view command, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), command) != names.end();
}

}  // namespace

// A function-local static, built on the first call: one table for the whole process, shared by
// every native client.
std::map<std::string, ClientBase::Callback, std::less<>>& clientCallbackTable() {
  static std::map<std::string, ClientBase::Callback, std::less<>> table;
  return table;
}

bool isPlainTextCommand(std::string_view command) { return isOneOf(command, kPlainTextCommands); }

// Only the outermost entry, which finds depth 0, loads the holder's Self; a nested entry goes on
// with the Self already in force.
ClientEntryScope::Depth::Depth(ClientHolder& h) : holder(h) {
  if (holder.depth++ == 0) setClientSelf(holder.self);
}

// Self is saved at every level, but replaced objects are freed only at depth 0: with two nested
// entries, the inner exit (2 to 1) keeps them and the outer exit (1 to 0) frees them.
ClientEntryScope::Depth::~Depth() {
  holder.self = ClientSelf();
  if (--holder.depth == 0) holder.replaced.clear();
}

// The member order matters: depth_ must come first, because self_ reads the ClientSelf() that
// Depth may just have loaded.
ClientEntryScope::ClientEntryScope(NativeClient& native)
    : depth_(native.clientHolder()),
      instance_(native.clientHolder().current.get()),
      self_(ClientSelf()) {}

// Looks the object up on each call, so after a replacement it returns the new client, not the one
// the scope was opened on.
ClientBase& ClientEntryScope::client() const {
  auto* c = dynamic_cast<ClientBase*>(depth_.holder.current.get());
  QD_CHECK(c != nullptr);
  return *c;
}

void startClientEntry() {
  clientCallbackTable().clear();
  HostServices& host = hostServices();
  if (isInPackageLayout(host.pwd())) host.cd("../..");
  // Start-up has loaded the packages: a framework text replaces a package's
  // text of the same key and language.
  if (EngineBase* engine = currentEngine()) {
    if (engine->sealed())
      installAfterStartUp(*engine, i18n::loadFrameworkTranslations);
    else
      i18n::loadFrameworkTranslations(*engine);
  }
}

// The factory runs before the holder is touched, so one that throws leaves the current client in
// place. Only the address of klass is kept, so it must outlive the object.
void CreateClient(NativeClient& client, const ClientClass& klass) {
  QD_CHECK(static_cast<bool>(klass.create));
  std::unique_ptr<ClientBase> fresh = klass.create(client);
  QD_CHECK(fresh != nullptr);
  fresh->setKlass(&klass);
  ClientHolder& holder = client.clientHolder();
  // Parked rather than destroyed, since one of its handlers may still be running further up the
  // stack.
  if (holder.current) holder.replaced.push_back(std::move(holder.current));
  holder.current = std::move(fresh);
  // Outside an entry ClientInstance is left alone; the next ClientEntryScope sets it from the
  // holder.
  if (holder.depth > 0) replaceClientInstance(holder.current.get());
}

void CreateClient(NativeClient& client) {
  const BoardGame game = Qd().getBoardGame();
  if (!game.client_klass)
    throw Error(fmt::format("the board game {} has no client class", game.name));
  CreateClient(client, *game.client_klass);
}

void ClientCallback(NativeClient& client, std::string_view command, std::string_view payload,
                    bool isRequest) {
  if (!client.clientHolder().current) throw Error("ClientCallback before CreateClient");
  ClientEntryScope scope(client);
  // Stays valid even if the handler replaces the client, because the scope holds the depth above
  // 0.
  ClientBase* c = &scope.client();

  if (c->recording && c->record.isList()) {
    // Integer division drops the remainder: 1999 microseconds are recorded as 1 ms.
    const int64_t ms = hostServices().GetMicroSecond() / 1000;
    // Built by moves: a list from braces would copy the payload once more.
    ValueList entry;
    entry.reserve(4);
    entry.emplace_back(ms);
    entry.emplace_back(isRequest);
    entry.emplace_back(command);
    // The payload is kept undecoded, so a replay can feed it through this same function.
    entry.push_back(Value::bytes(std::string(payload)));
    c->record.asList().emplace_back(std::move(entry));
  }

  const ClientBase::Callback* handler = c->callback(command);
  if (!handler) {
    auto it = clientCallbackTable().find(command);
    if (it != clientCallbackTable().end()) handler = &it->second;
  }

  Value data;
  if (isPlainTextCommand(command)) {
    data = Value(payload);
  } else {
    CborDecodeOptions options;
    options.tags = &c->cborTags();
    std::optional<Value> decoded = decodeCbor(payload, options);
    if (!decoded) throw Error(fmt::format("cbor decode error on {}", command));
    data = std::move(*decoded);
  }

  // Must precede the handler, or a pattern it sets would be wiped.
  if (isOneOf(command, kPatternClearing)) c->clearResponsePattern();

  if (handler) {
    if (command.starts_with("AskFor") || command == "PlayCard") c->notifyUI("CancelRequest", {});
    // A copy: the handler may replace the table that holds it.
    const ClientBase::Callback run = *handler;
    run(*c, data);
  } else {
    // Echoing belongs to the handler, so the UI gets the command from here only when none was
    // found.
    c->notifyUI(command, data);
  }
}

}  // namespace qd
