// The loader of the framework's translation tables.
#include <fmt/format.h>

#include <vector>

#include "framework/client/i18n/tables.h"
#include "framework/core/config.h"
#include "framework/core/engine_base.h"
#include "framework/host/host_services.h"

namespace qd::i18n {

// Joins the three languages' tables into one list and loads it into the engine, then checks the
// configured language against what the engine holds. The list is built on the first call and kept,
// so the returned span stays valid for later callers.
std::span<const Table> frameworkTables() {
  static const std::vector<Table> all = [] {
    std::vector<Table> out;
    for (std::span<const Table> language : {zhCNTables(), enUSTables(), viVNTables()})
      out.insert(out.end(), language.begin(), language.end());
    return out;
  }();
  return all;
}

void loadFrameworkTranslations(EngineBase& engine) {
  for (const Table& table : frameworkTables()) {
    Value texts = Value::map();
    for (const auto& [key, text] : table.entries) texts.asMap().set(key, text);
    // The default language's tables name none.
    engine.loadTranslationTable(texts, table.language == kDefaultLanguage
                                           ? std::nullopt
                                           : std::optional<std::string_view>(table.language));
  }
  // Checked only after the loop, since the lookup in engine.translations must see the tables just
  // loaded.
  const Value& language = Config().get("language");
  if (language.isNil()) return;
  // The type is tested first because the lookup below reads the value as text. Either case only
  // warns; the setting itself is left as it is.
  if (!language.isText())
    hostServices().qWarning(fmt::format("The configured language {} is not a text; using {}.",
                                        language.toDebugString(), kDefaultLanguage));
  else if (!engine.translations.contains(language.asText()))
    hostServices().qWarning(fmt::format("The configured language {} has no translations; using {}.",
                                        language.asText(), kDefaultLanguage));
}

}  // namespace qd::i18n
