// The translation table of the configured language for the UI query module,
// resolved once per query: the same answers as Engine::translate without an
// allocation each, and whether a key has a translation at all.
#pragma once

#include <string>
#include <string_view>

#include "framework/core/config.h"
#include "framework/core/engine_base.h"

namespace qd::ui_args {

class Translator {
 public:
  explicit Translator(const EngineBase& engine) {
    const std::string language = configLanguage();
    auto it = engine.translations.find(language);
    if (it == engine.translations.end()) it = engine.translations.find(kDefaultLanguage);
    table_ = it == engine.translations.end() ? nullptr : &it->second;
  }
  // The translation, or null when the key has none.
  const std::string* find(std::string_view key) const {
    if (!table_) return nullptr;
    auto it = table_->find(key);
    return it == table_->end() ? nullptr : &it->second;
  }
  // The translation, else the key itself.
  std::string_view operator()(std::string_view key) const {
    const std::string* t = find(key);
    return t ? std::string_view(*t) : key;
  }

 private:
  const TranslationTable* table_ = nullptr;
};

}  // namespace qd::ui_args
