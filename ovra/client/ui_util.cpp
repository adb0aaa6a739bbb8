// The UI query module's table and the readers of its arguments.
#include "ovra/client/ui_util.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <utility>

#include "framework/core/current_room.h"
#include "framework/host/host_services.h"
#include "ovra/client/ui_util_args.h"
#include "ovra/client/ui_util_request.h"
#include "ovra/client/ui_util_summary.h"

namespace qd {

// Stores and runs the members of the UI query module and converts their arguments and answers.
// ovraClientUtil fills one table through the four add functions on first use and then hands it out
// as const. callOnClient puts the client instance and Self in place for one call and goes on to
// UiModule::call, which finds the method, runs it and turns a std::exception into a warning and
// nil. The ui_args readers check position and kind before a value is used, and refuse logs a
// misuse and gives back the fallback.
void UiModule::addMethod(std::string name, Method method) {
  for (Member& m : members_) {
    if (m.name == name) {
      m.method = std::move(method);
      m.value = Value{};
      return;
    }
  }
  members_.push_back(Member{std::move(name), std::move(method), Value{}});
}

void UiModule::addField(std::string name, Value value) {
  for (Member& m : members_) {
    if (m.name == name) {
      // Clearing the method turns the entry into a field: call, field and hasMethod tell the two
      // kinds apart by whether a method is set.
      m.method = nullptr;
      m.value = std::move(value);
      return;
    }
  }
  members_.push_back(Member{std::move(name), nullptr, std::move(value)});
}

const UiModule::Member* UiModule::find(std::string_view name) const {
  // Both add functions replace a member of the same name, so the first match is the only one.
  for (const Member& m : members_)
    if (m.name == name) return &m;
  return nullptr;
}

Value UiModule::call(std::string_view name, std::span<const Value> args) const {
  const Member* member = find(name);
  if (!member || !member->method) {
    hostServices().qWarning(fmt::format("UI query {} is no method", name));
    return {};
  }
  // Capture the error and warn after the handler: no host call inside it.
  std::optional<std::string> error;
  Value out;
  try {
    out = member->method(*this, args);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error) {
    hostServices().qWarning(fmt::format("UI query {} failed: {}", name, *error));
    return {};
  }
  return out;
}

Value UiModule::field(std::string_view name) const {
  const Member* member = find(name);
  return member && !member->method ? member->value : Value{};
}

bool UiModule::hasMethod(std::string_view name) const {
  const Member* member = find(name);
  return member && member->method;
}

std::vector<std::string> UiModule::memberNames() const {
  std::vector<std::string> names;
  names.reserve(members_.size());
  for (const Member& m : members_) names.push_back(m.name);
  return names;
}

const UiModule& ovraClientUtil() {
  // The order of the add functions fixes the order of memberNames, and a later one would replace
  // an earlier member of the same name.
  static const UiModule module = [] {
    UiModule m;
    addRosterQueries(m);
    addCardQueries(m);
    addRequestQueries(m);
    addSummaryQueries(m);
    return m;
  }();
  return module;
}

Value callOnClient(NativeClient& native, std::string_view member, std::span<const Value> args) {
  RoomBase* client = native.clientHolder().current.get();
  if (!client) return {};
  // The instance guard comes first, so ClientSelf() runs with this client already in place. Both
  // guards last until the call has returned.
  ClientInstanceGuard instance(client);
  SelfGuard self(ClientSelf());
  return ovraClientUtil().call(member, args);
}

namespace ui_args {

const std::string* text(Args args, size_t i) {
  if (i >= args.size() || !args[i].isText()) return nullptr;
  return &args[i].asText();
}

std::optional<int64_t> integer(Args args, size_t i) {
  if (i >= args.size()) return std::nullopt;
  const Value& v = args[i];
  if (v.isInt()) return v.asInt();
  if (v.isNumber()) {
    const double d = v.asNumber();
    // Whole values inside the 64-bit range only.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.2e18)
      return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

bool flag(Args args, size_t i) { return i < args.size() && args[i].truthy(); }

std::optional<std::vector<std::string>> textList(Args args, size_t i) {
  if (i >= args.size() || !args[i].isList()) return std::nullopt;
  std::vector<std::string> out;
  for (const Value& v : args[i].asList()) {
    if (!v.isText()) return std::nullopt;
    out.push_back(v.asText());
  }
  return out;
}

Value refuse(std::string_view member, Value empty) {
  hostServices().qWarning(fmt::format("UI query {}: arguments of the wrong kind", member));
  return empty;
}

Value listOf(const std::vector<std::string>& texts) {
  ValueList out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.emplace_back(t);
  return Value(std::move(out));
}

Value listOf(const std::vector<int>& ids) {
  ValueList out;
  out.reserve(ids.size());
  for (int id : ids) out.emplace_back(id);
  return Value(std::move(out));
}

}  // namespace ui_args

}  // namespace qd
