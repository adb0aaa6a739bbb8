// Card patterns parsed once per text: the cache shares one parsed form per
// text and stays bounded whatever texts arrive.
#include <gtest/gtest.h>

#include <string>

#include "ovra/core/exppattern.h"
#include "tests/ovra/core/card_fixture.h"

namespace qd::testing {
namespace {

class HardeningValuePatterns : public CardTest {};

TEST_F(HardeningValuePatterns, ATextIsParsedOnceAndMatchesAsParsed) {
  const auto first = Exppattern::ParseCached("slash,jink|.|heart");
  EXPECT_EQ(Exppattern::ParseCached("slash,jink|.|heart"), first);
  EXPECT_EQ(*first, Exppattern::Parse("slash,jink|.|heart"));
  EXPECT_TRUE(real(2).matchPattern("slash,jink|.|heart"));
  EXPECT_FALSE(real(1).matchPattern("slash,jink|.|heart"));
  EXPECT_THROW((void)Exppattern::ParseCached("^slash)"), Error);
  EXPECT_THROW((void)Exppattern::ParseCached("^slash)"), Error);  // errors are not kept
}

TEST_F(HardeningValuePatterns, TheCacheIsBounded) {
  for (int i = 0; i < 5000; ++i) (void)Exppattern::ParseCached(".|.|.|.|.|.|" + std::to_string(i));
  EXPECT_GT(Exppattern::cachedPatternCount(), 0u);
  EXPECT_LE(Exppattern::cachedPatternCount(), 1024u);
  EXPECT_TRUE(real(3).matchPattern(".|.|.|.|.|.|3"));
}

}  // namespace
}  // namespace qd::testing
