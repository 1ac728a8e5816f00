#include "ai/trace/TraceRecords.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/text/Utf.h"

namespace qv {
namespace {

TEST(ActivityKindTest, AJournalNameReadsBackAsItsKindExactlyAsWritten) {
  struct Case {
    std::u16string_view name;
    std::optional<TraceOperation> kind;
  };
  const Case cases[] = {
      {u"status", TraceOperation::status}, {u"eventLog", TraceOperation::eventLog},
      {u"other", TraceOperation::other},   {u"searchResults", TraceOperation::searchResults},
      {u"EventLog", std::nullopt},         {u"eventlog", std::nullopt},
      {u"eventLog ", std::nullopt},        {u"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseActivityKind(c.name), c.kind) << toUtf8(c.name);
  for (std::size_t code = 0; code < kTraceOperationCount; ++code) {
    const auto kind = static_cast<TraceOperation>(code);
    EXPECT_EQ(parseActivityKind(traceOperationName(kind)), kind) << code;
  }
}

}  // namespace
}  // namespace qv
