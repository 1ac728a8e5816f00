// The notice over a tail view's rows: kept while the file is away, shown for 5 seconds after an event.

#include <gtest/gtest.h>

#include <string>

#include "app/views/logview/TailNotice.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

constexpr std::int64_t kSecond = 10'000'000;

TEST(TailNoticeTest, SaysWhileTheFileIsAwayAndForFiveSecondsAfterAnEvent) {
  const std::int64_t event = 1'000 * kSecond;
  struct Case {
    LiveStatus availability;
    LiveEvent lastEvent;
    std::int64_t sinceEvent;
    std::u16string text;
  };
  const Case cases[] = {
      {LiveStatus::Live, LiveEvent::Replaced, 1 * kSecond,
       u"File was replaced (rotation) \u2014 following the new file"},
      {LiveStatus::Live, LiveEvent::Truncated, 0, u"File was truncated \u2014 showing the new content"},
      {LiveStatus::Live, LiveEvent::Restored, 5 * kSecond - 1, u"File is back"},
      {LiveStatus::Live, LiveEvent::Restored, 5 * kSecond, u""},
      {LiveStatus::Live, LiveEvent::AccessRecovered, 0, u"File is accessible again"},
      {LiveStatus::Live, LiveEvent::NetworkBack, 0, u"Network source is back"},
      // An event that names no change of the file, or none at all, says nothing.
      {LiveStatus::Live, LiveEvent::FormatChanged, 0, u""},
      {LiveStatus::Live, LiveEvent::None, 0, u""},
      // Away: the notice lasts as long as the state, however old the event.
      {LiveStatus::Missing, LiveEvent::Missing, 600 * kSecond,
       u"File not found \u2014 waiting for it to appear"},
      {LiveStatus::Unreadable, LiveEvent::AccessLost, 600 * kSecond, u"File not accessible \u2014 retrying"},
      {LiveStatus::Offline, LiveEvent::NetworkUnavailable, 600 * kSecond,
       u"Network source unavailable \u2014 checking again; the data shown stays"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(noticeText(c.availability, c.lastEvent, event, event + c.sinceEvent), c.text)
        << static_cast<int>(c.lastEvent) << " after " << c.sinceEvent;
  }
}

}  // namespace
}  // namespace qv::app
