/*
 * Checks that lines are joined with CRLF and fields with tabs, and that an optional number follows
 * a text after a colon.
 */
#include "core/text/lists/JoinedText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(JoinedTextTest, JoinLines) {
  EXPECT_EQ(joinLines({}), u"");
  EXPECT_EQ(joinLines({u"only"}), u"only");
  // The break goes between items and not after the last, so two empty lines give one.
  EXPECT_EQ(joinLines({u"", u""}), u"\r\n");
  EXPECT_EQ(joinLines({u"a", u"b", u"c"}), u"a\r\nb\r\nc");
}

TEST(JoinedTextTest, TabSeparatedRowsKeepTheirColumns) {
  EXPECT_EQ(joinTabSeparated({u"path", u"two\r\nlines", u"a\tb"}), u"path\ttwo  lines\ta b");
  EXPECT_EQ(joinTabSeparated({u"", u""}), u"\t");
  EXPECT_EQ(textWithNumber(u"/var/log/app.log", 42), u"/var/log/app.log:42");
  EXPECT_EQ(textWithNumber(u"/var/log/app.log", std::nullopt), u"/var/log/app.log");
}

}  // namespace
}  // namespace qv
