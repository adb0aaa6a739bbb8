// The standard deck's metadata record.
#include "packages/standard_cards/metadata.h"

namespace qd::standard_cards {

// Builds a new nested map on every call, with the four credit lists one level down under
// collaborators, present but empty; the name repeats the string that declarePackage() gives the
// package.
Value metadata() {
  return Value::map({
      {"name", "standard_cards"},
      {"author", "official"},
      {"description", ""},
      {"collaborators", Value::map({{"program", Value::list()},
                                    {"designer", Value::list()},
                                    {"cv", Value::list()},
                                    {"illustrator", Value::list()}})},
      {"dependencies", Value::list()},
      {"extra_files", Value::list()},
  });
}

}  // namespace qd::standard_cards
