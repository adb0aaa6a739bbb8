// The framework's compiled translation tables: for each language one table
// per family of texts (lobby and settings, game concepts, game-log types,
// card footnotes), and the loader that the client entry runs.
#pragma once

#include <span>
#include <string_view>
#include <utility>

namespace qd {

class EngineBase;

namespace i18n {

using Entry = std::pair<std::string_view, std::string_view>;

enum class Family { Lobby, Concepts, GameLog, Footnotes };

struct Table {
  std::string_view language;
  Family family;
  std::span<const Entry> entries;
};

// One language's tables, in family order.
std::span<const Table> zhCNTables();
std::span<const Table> enUSTables();
std::span<const Table> viVNTables();

// Every table in load order: zh_CN, en_US, vi_VN, each by family.
std::span<const Table> frameworkTables();

// Loads every table into the engine in load order, a text replacing the one
// already there for its key and language, so that the framework's texts win
// over the packages' loaded before. Then warns once when the configured
// language is not a text or names a language without any table: either
// reads as zh_CN.
void loadFrameworkTranslations(EngineBase& engine);

}  // namespace i18n
}  // namespace qd
