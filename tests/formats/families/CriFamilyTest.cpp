/*
 * Checks two entry points for CRI container log lines: parseCriFields, which splits a line into
 * fields, and isCriLine, which only tells whether a line has that shape.
 */
#include "formats/families/CriFamily.h"

#include "support/records/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

using test::namesAndValues;
using test::NameValues;

TEST(CriFamilyTest, LinesAndTheirShape) {
  ParsedRecord partial;
  ASSERT_TRUE(parseCriFields(u"2024-01-02T10:00:00.1Z stderr P part of a line", partial));
  EXPECT_EQ(partial.fieldByName(u"flag")->note, u"partial");
  // Only stderr puts a number on the stream field; for stdout hasNumber stays false.
  EXPECT_EQ(partial.fieldByRole(SemanticRole::Stream)->number, 3);
  EXPECT_EQ(partial.fieldByRole(SemanticRole::Message)->value, u"part of a line");
  ParsedRecord noMessage;
  // The line may end right after the flag: the message field is still added, with an empty value.
  // With no flag either, as in the oneSpace case, parsing fails.
  ASSERT_TRUE(parseCriFields(u"2024-01-02T10:00:00Z stdout F", noMessage));
  EXPECT_EQ(noMessage.fieldByName(u"flag")->note, u"complete");
  EXPECT_FALSE(noMessage.fieldByName(u"stream")->hasNumber);
  EXPECT_EQ(noMessage.fieldByName(u"message")->value, u"");
  ParsedRecord oneSpace;
  EXPECT_FALSE(parseCriFields(u"2024-01-02T10:00:00Z stdout", oneSpace));

  EXPECT_TRUE(isCriLine(u"2024-01-02T10:00:00.1Z stdout F hello"));
  // This line differs from the accepted one only in the space where the T belongs, and the next
  // only in its stream name.
  EXPECT_FALSE(isCriLine(u"2024-01-02 10:00:00.1Z stdout F hello"));
  EXPECT_FALSE(isCriLine(u"2024-01-02T10:00:00.1Z stdin F hello"));
}

}  // namespace
}  // namespace qv
