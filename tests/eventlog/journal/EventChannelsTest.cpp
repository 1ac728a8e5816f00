#include "eventlog/journal/EventChannels.h"

#include <gtest/gtest.h>

#include "core/text/Utf.h"
#include "support/SharedFixtures.h"

namespace qv {
namespace {

TEST(EventChannelsTest, TheJournalIsTheChannelOfThisSystem) {
  const auto channels = listEventChannels();
  ASSERT_TRUE(channels);
  ASSERT_EQ(channels->size(), 1u);
  EXPECT_EQ((*channels)[0].name, u"Journal");
  EXPECT_EQ((*channels)[0].type, 1u);
  EXPECT_FALSE((*channels)[0].classic);
}

TEST(EventChannelsTest, ASavedLogsPropertiesComeFromItsFile) {
  EventLogSource source;
  source.kind = EventLogSourceKind::LogFile;
  source.path = utf8ToUtf16(test::sharedFixture("evtx/sysmon.evtx"));
  const EventChannelProperties properties = readChannelProperties(source);
  EXPECT_FALSE(properties.openError);
  EXPECT_EQ(properties.info.name, source.path);
  EXPECT_EQ(properties.logFilePath, source.path);
  EXPECT_EQ(properties.recordCount, 358u);
  EXPECT_EQ(properties.oldestRecord, 1742u);
  EXPECT_EQ(properties.fileSize, 1'118'208u);
  EXPECT_TRUE(properties.lastWriteTime);

  source.path = u"/nonexistent/x.evtx";
  const EventChannelProperties missing = readChannelProperties(source);
  ASSERT_TRUE(missing.openError);
  EXPECT_EQ(missing.openError->kind, ErrorKind::NotFound);
  EXPECT_FALSE(missing.fileSize);
}

}  // namespace
}  // namespace qv
