/*
 * Runs a table of queries through textReadsAsFieldCondition, which accepts a plain text only when
 * it has a single field, a comparison and a value.
 */
#include "search/matchers/TextAsCondition.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(TextAsConditionTest, PlainTextWithAFieldAComparisonAndAValueReadsAsACondition) {
  struct Case {
    std::u16string text;
    bool regex;
    bool condition;
    bool reads;
  };
  const Case cases[] = {
      {u"level = error", false, false, true},
      {u"status>=500", false, false, true},
      {u"user.id != 0", false, false, true},
      // Already asked as a condition or a pattern, or not a comparison of one field.
      {u"level = error", false, true, false},
      {u"level = error", true, false, false},
      {u"user exists", false, false, false},
      {u"disk full", false, false, false},
      {u"the value = 5", false, false, false},
      {u"level =", false, false, false},
      {u"= error", false, false, false},
  };
  for (const Case& c : cases) {
    SearchQuery query;
    // Both flags come from the row because they can veto the answer: "level = error" reads as a
    // condition only in the row where neither is set.
    query.text = c.text;
    query.regex = c.regex;
    query.fieldCondition = c.condition;
    EXPECT_EQ(textReadsAsFieldCondition(query), c.reads) << toUtf8(c.text);
  }
}

}  // namespace
}  // namespace qv
