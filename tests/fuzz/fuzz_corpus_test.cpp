// The checked-in fuzz corpus replayed through the fuzz targets' entries:
// every file of tests/fuzz/corpus/<target>/ runs through <target>'s entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "tests/fuzz/fuzz_entries.h"
#include "tests/ovra/core/card_world.h"

namespace qd::fuzz {
// Names the target in test listings (found by argument-dependent lookup).
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

namespace {

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, ReplaysEveryFile) {
  const std::filesystem::path folder =
      std::filesystem::path(QD_FUZZ_CORPUS_DIR) / std::string(GetParam().name);
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  WorldScope world;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GetParam().entry(bytes);
    ++files;
  }
  EXPECT_GT(files, 0) << "no corpus in " << folder;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(targets()),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qd::fuzz
