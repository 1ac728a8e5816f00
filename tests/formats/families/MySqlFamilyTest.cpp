/*
 * Checks how a line of the MySQL general log is cut into time, thread, command and argument,
 * comparing names, values and order at once. A line may leave out its time, but one without tabs
 * is refused.
 */
#include "formats/families/MySqlFamily.h"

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

TEST(MySqlFamilyTest, GeneralLogLines) {
  ParsedRecord mysql;
  ASSERT_TRUE(parseMysqlGeneralFields(u"2024-01-02T10:00:00.123456Z\t   12 Query\tSELECT 1", mysql));
  EXPECT_EQ(namesAndValues(mysql), (NameValues{{u"time", u"2024-01-02T10:00:00.123456Z"},
                                               {u"thread", u"12"},
                                               {u"command", u"Query"},
                                               {u"argument", u"SELECT 1"}}));
  ParsedRecord continuation;
  // Two leading tabs stand where the time would be. The record then has no time field at all,
  // rather than an empty one, and the blanks that pad the thread number are dropped.
  ASSERT_TRUE(parseMysqlGeneralFields(u"\t\t    5 Connect\troot@localhost on", continuation));
  EXPECT_EQ(namesAndValues(continuation),
            (NameValues{{u"thread", u"5"}, {u"command", u"Connect"}, {u"argument", u"root@localhost on"}}));
  ParsedRecord noTab;
  EXPECT_FALSE(parseMysqlGeneralFields(u"2024-01-02 12 Query SELECT 1", noTab));
}

}  // namespace
}  // namespace qv
