/*
 * Checks that a parsed event log address and its options end up in one descriptor, with the
 * channel split out, and that the host `local` gives an empty computer name.
 */
#include "workspace/open/OpenOptions.h"

#include <gtest/gtest.h>

#include "eventlog/filter/EventFilter.h"

namespace qv {
namespace {

TEST(OpenOptionsTest, AnEventLogOpenTargetCarriesItsSourceAndOptions) {
  const auto source = parseEventLogSourceText(u"eventlog://local/System");
  // A failed parse has to end the test here, because `*source` is read below.
  ASSERT_TRUE(source);
  EventOptions options;
  options.history.kind = 2;
  options.history.since = 42;
  options.filter.levels = kEventLevelError;
  options.filter.providers = {u"Disk"};
  const SourceDescriptor target = eventLogOpenTarget(*source, options);
  EXPECT_EQ(target.kind, DocumentKind::EventLog);
  EXPECT_EQ(target.eventSource.channel, u"System");
  EXPECT_TRUE(target.eventSource.computer.empty());
  EXPECT_EQ(target.history, options.history);
  EXPECT_EQ(target.filter, options.filter);
  EXPECT_TRUE(target.path.empty());
  EXPECT_EQ(documentKindName(target.kind), u"Event Log");
}

}  // namespace
}  // namespace qv
