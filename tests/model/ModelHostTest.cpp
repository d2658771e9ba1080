/*
 * Checks which host ModelHost() gives: a silent default with the asked option off, the fake while
 * its TScopedHost lives, then the default again.
 */
#include <gtest/gtest.h>

#include "support/FakeHost.h"

TEST(ModelHost, SilentHostWithoutWindowAndScopedFake) {
  EXPECT_EQ(ModelHost().NikonTagName("NCTG", "17"), "17");
  EXPECT_FALSE(ModelHost().Option("optcbDontWriteMETABox"));
  {
    TFakeHost fake;
    fake.Options["optcbDontWriteMETABox"] = true;
    TScopedHost scope(fake);
    ModelHost().DebugLog("line");
    EXPECT_TRUE(ModelHost().Option("optcbDontWriteMETABox"));
    ASSERT_EQ(fake.Log.size(), 1u);
  }
  EXPECT_FALSE(ModelHost().Option("optcbDontWriteMETABox"));
}
