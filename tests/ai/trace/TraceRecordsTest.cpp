/*
 * Checks that journal names and activity kinds map to each other exactly, with no folding of case
 * and no trimming.
 */
#include "ai/trace/TraceRecords.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(ActivityKindTest, AJournalNameReadsBackAsItsKindExactlyAsWritten) {
  struct Case {
    std::u16string_view name;
    std::optional<ActivityKind> kind;
  };
  const Case cases[] = {
      {u"status", ActivityKind::status}, {u"eventLog", ActivityKind::eventLog},
      {u"other", ActivityKind::other},   {u"searchResults", ActivityKind::searchResults},
      {u"EventLog", std::nullopt},       {u"eventlog", std::nullopt},
      {u"eventLog ", std::nullopt},      {u"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseActivityKind(c.name), c.kind) << toUtf8(c.name);
  // Walks the numeric codes, so the kinds must stay contiguous from 0 up to the count; a kind
  // without a name of its own fails here.
  for (std::size_t code = 0; code < kTraceOperationCount; ++code) {
    const auto kind = static_cast<ActivityKind>(code);
    EXPECT_EQ(parseActivityKind(activityKindName(kind)), kind) << code;
  }
}

}  // namespace
}  // namespace qv
