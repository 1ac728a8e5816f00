/*
 * Checks that this system offers its journal as the one channel, and that a saved log's properties
 * are read from its file and written out as text. The second test then points the same source at a
 * path that does not exist, where the failure is kept inside the returned properties.
 */
#include "eventlog/journal/EventChannels.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/files/SharedFixtures.h"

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
  VARNEK_REQUIRE_SHARED_FIXTURES();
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
  const std::u16string text = eventPropertiesText(properties, source);
  // Position 0 means that the text opens with the name, which for a saved log is its whole path.
  EXPECT_EQ(text.find(u"Name: " + source.path + u"\nLog file: "), 0u) << utf16ToUtf8(text);
  EXPECT_NE(text.find(u"\nEvents in the log: 358\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"\n\nURI: evtx://"), std::u16string::npos);
  EXPECT_EQ(text.find(u"Type: "), std::u16string::npos) << "a saved log has no channel configuration";

  source.path = u"/nonexistent/x.evtx";
  const EventChannelProperties missing = readChannelProperties(source);
  ASSERT_TRUE(missing.openError);
  EXPECT_EQ(missing.openError->kind, ErrorKind::NotFound);
  EXPECT_FALSE(missing.fileSize);
  // Properties that could not be read still give a text, with the failure told in its Log line.
  EXPECT_NE(
      eventPropertiesText(missing, source).find(u"Log: The file does not exist or is not an event log.\n"),
      std::u16string::npos);
}

}  // namespace
}  // namespace qv
