// The loader of the standard package's translation tables.
#include "packages/standard/i18n/tables.h"

namespace qd::standard {

void loadStandardTexts(EngineBase& engine) {
  loadTexts(engine, zhCNMainTexts());
  loadTexts(engine, zhCNAuxTexts());
  loadTexts(engine, enUSMainTexts(), "en_US");
  loadTexts(engine, enUSAuxTexts(), "en_US");
  loadTexts(engine, enUSRoleTexts(), "en_US");
  loadTexts(engine, viVNTexts(), "vi_VN");
}

}  // namespace qd::standard
