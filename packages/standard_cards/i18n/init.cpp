// The loader of the standard deck's translation tables.
#include "packages/standard_cards/i18n/tables.h"

namespace qd::standard_cards {

void loadDeckTexts(EngineBase& engine) {
  loadTexts(engine, zhCNTexts());
  loadTexts(engine, enUSTexts(), "en_US");
  loadTexts(engine, viVNTexts(), "vi_VN");
}

}  // namespace qd::standard_cards
