#include "mcp/tools/search/AnalysisSecretGuard.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/record/ParsedRecord.h"

namespace qv::mcp::detail {
namespace {

TEST(AnalysisSecretGuardTest, ARowsTextFieldsAndValuesAreTakenFromWhatTheClientSees) {
  const std::shared_ptr<AnalysisValueGuard> guard = analysisGuardFor(InvestigationEnvironment{});
  ASSERT_TRUE(guard);
  ParsedRecord record;
  record.addOwnedField(u"user", u"bob");
  record.addOwnedField(u"api_key", u"Z1W8X3QJ7Z5W2X9Q");
  record.addOwnedField(u"note", u"retry with Z1W8X3QJ7Z5W2X9Q soon");
  guard->beginRow(u"login user=bob password=QWXZJ1Q2W3 from 10.0.0.1", &record);
  EXPECT_EQ(guard->rowText(), u"login user=bob password=*** from 10.0.0.1");
  const ParsedRecord* masked = guard->rowRecord();
  ASSERT_NE(masked, nullptr);
  ASSERT_EQ(masked->fields.size(), 3u);
  EXPECT_EQ(masked->fields[0].value, u"bob");
  EXPECT_EQ(masked->fields[1].value, u"***");
  // A field's own secret masks it in the other fields too.
  EXPECT_EQ(masked->fields[2].value, u"retry with *** soon");
  // A value derived from the row that still holds a piece of the row's password.
  std::u16string derived = u"pw QWXZJ1Q2W3";
  EXPECT_TRUE(guard->mask(derived));
  EXPECT_EQ(derived.find(u"QWXZJ1"), std::u16string::npos);
  std::u16string plain = u"from 10.0.0.1";
  EXPECT_FALSE(guard->mask(plain));
}

}  // namespace
}  // namespace qv::mcp::detail
