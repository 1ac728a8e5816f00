/*
 * Feeds access-log lines to parseWebAccessFields under three format ids and checks the fields that
 * land in the ParsedRecord. One combined line is read as Apache combined and then as Apache
 * common, and generated lines go through the Nginx format to vary the request. Each call gets its
 * own record, so field counts start from zero.
 */
#include "formats/families/WebAccessFamily.h"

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

TEST(WebAccessFamilyTest, WebAccessLines) {
  // The user agent holds escaped quotes, which must not end the token, and the expected value
  // keeps their backslashes. The trailing word adds no field.
  const std::u16string combined =
      u"10.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 200 2326 \"http://x/\" "
      u"\"Mozilla \\\"4\\\"\" extra";
  ParsedRecord record;
  ASSERT_TRUE(parseWebAccessFields(kFormatApacheCombined, combined, record));
  EXPECT_EQ(namesAndValues(record), (NameValues{{u"client", u"10.0.0.1"},
                                                {u"ident", u"-"},
                                                {u"user", u"frank"},
                                                {u"time", u"10/Oct/2000:13:55:36 -0700"},
                                                {u"request", u"GET /a.gif HTTP/1.0"},
                                                {u"method", u"GET"},
                                                {u"path", u"/a.gif"},
                                                {u"protocol", u"HTTP/1.0"},
                                                {u"status", u"200"},
                                                {u"bytes", u"2326"},
                                                {u"referer", u"http://x/"},
                                                {u"user_agent", u"Mozilla \\\"4\\\""}}));
  // The path is at depth 1 because it is a part split out of the request field.
  EXPECT_EQ(record.fieldByRole(SemanticRole::Url)->depth, 1);
  EXPECT_EQ(record.fieldByRole(SemanticRole::Status)->number, 200);

  ParsedRecord common;
  ASSERT_TRUE(parseWebAccessFields(kFormatApacheCommon, combined, common));
  EXPECT_EQ(common.fields.size(), 10u);  // 7 tokens and the three parts of the request

  struct Case {
    std::u16string_view request;
    std::size_t parts;
  };
  // A lone dash has no parts, so that line gives just the 7 tokens; "GET /x" adds a method and a
  // path, which makes 9.
  for (const Case& c : {Case{u"-", 0}, Case{u"GET /x", 2}, Case{u"GET /x HTTP/1.1", 3}}) {
    std::u16string line = u"h - - [t] \"" + std::u16string(c.request) + u"\" 400 0";
    ParsedRecord r;
    ASSERT_TRUE(parseWebAccessFields(kFormatNginx, line, r));
    EXPECT_EQ(r.fields.size(), 7 + c.parts) << toUtf8(c.request);
  }
  // The line stops inside the quoted request, before any status, so the parse must report failure.
  ParsedRecord shortLine;
  EXPECT_FALSE(parseWebAccessFields(kFormatNginx, u"a b c [d e] \"f", shortLine));
}

}  // namespace
}  // namespace qv
