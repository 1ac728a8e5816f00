// A format context that goes on from the line heads detection read must learn what a context reading
// every line itself learns, and must not take a tally read from other text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/detection/ContentDetection.h"
#include "formats/profile/FormatContext.h"
#include "support/files/SharedFixtures.h"

namespace qv {
namespace {

std::u16string numberedLine(std::u16string_view before, int i, std::u16string_view after) {
  std::u16string line(before);
  line += utf8ToUtf16(std::to_string(10 + i % 50));
  line += after;
  line += u'\n';
  return line;
}

// Application-log lines, one order (timestamp, level, thread, logger) with a stack trace now and then.
std::u16string threadThenLoggerLines(int lines) {
  std::u16string text;
  for (int i = 0; i < lines; ++i) {
    text += numberedLine(u"2024-03-11T08:00:", i,
                         u".080Z WARN  [pool-1-thread-2] o.s.web.Dispatcher - call failed");
    if (i % 17 == 5) text += u"\tat com.acme.Svc.run(Svc.java:42)\n";
  }
  return text;
}

// Level first, then time and a bracketed name.
std::u16string levelFirstLines(int lines) {
  std::u16string text;
  for (int i = 0; i < lines; ++i) text += numberedLine(u"INFO 2024-05-01 10:00:", i, u" [worker] started");
  return text;
}

std::u16string styledLines(std::u16string_view before, std::u16string_view after, int lines) {
  std::u16string text;
  for (int i = 0; i < lines; ++i) text += numberedLine(before, i, after);
  return text;
}

AppLogLayout freshLayout(std::u16string_view head) {
  return makeFormatContext(kFormatAppLog, head, {}).appLogLayout;
}

TEST(HeadLayoutReuseTest, ContextGoesOnFromDetectionAsIfItReadEveryLine) {
  struct Case {
    const char* name;
    std::u16string head;
    bool learns;  // the case is only worth its place when a layout is learnt
  };
  const Case cases[] = {
      {"one order over many lines", threadThenLoggerLines(150), true},
      {"fewer lines than detection reads", threadThenLoggerLines(12), true},
      {"the order changes after detection's lines", threadThenLoggerLines(40) + levelFirstLines(160), true},
      {"the order changes within detection's lines", levelFirstLines(25) + threadThenLoggerLines(100), true},
      {"two orders tied line for line",
       threadThenLoggerLines(1) + levelFirstLines(1) + threadThenLoggerLines(1) + levelFirstLines(1), false},
      {"syslog", styledLines(u"Mar 11 08:00:", u" web-03 sshd[2212]: accepted", 80), false},
      {"access log",
       styledLines(u"10.0.0.1 - - [11/Mar/2024:08:00:", u" +0000] \"GET / HTTP/1.1\" 200 5", 80), false},
      {"json lines",
       styledLines(u"{\"ts\": \"2024-03-11T08:00:", u"Z\", \"level\": \"INFO\", \"msg\": \"x\"}", 80), false},
      {"no lines", u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string tail = levelFirstLines(30);
    const ContentDetection detection = detectFormatByContent(u"app.log", c.head, tail);
    const AppLogLayout fresh = freshLayout(c.head);
    EXPECT_EQ(makeFormatContext(kFormatAppLog, c.head, {}, &detection.headLayout).appLogLayout, fresh);
    if (c.learns) {
      EXPECT_GT(fresh.count, 0);
    }
  }
}

TEST(HeadLayoutReuseTest, TallyOfOtherTextIsNotTaken) {
  // The same length, another order: a tally taken from it would give its order.
  const std::u16string read = levelFirstLines(60);
  std::u16string other = threadThenLoggerLines(60);
  other.resize(read.size(), u'x');
  const ContentDetection detection = detectFormatByContent(u"app.log", read, u"");
  ASSERT_NE(freshLayout(other), freshLayout(read));
  EXPECT_EQ(makeFormatContext(kFormatAppLog, other, {}, &detection.headLayout).appLogLayout,
            freshLayout(other));
  // The same start, cut shorter: the tally holds lines past the cut.
  const std::u16string_view cut = std::u16string_view(read).substr(0, read.size() / 4);
  EXPECT_EQ(makeFormatContext(kFormatAppLog, cut, {}, &detection.headLayout).appLogLayout, freshLayout(cut));
}

TEST(HeadLayoutReuseTest, SharedFixturesAgree) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(test::sharedFixturesFolder(), error)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes(64 * 1024, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::u16string head = utf8ToUtf16(bytes);
    const ContentDetection detection = detectFormatByContent(utf8ToUtf16(entry.path().string()), head, u"");
    EXPECT_EQ(makeFormatContext(kFormatAppLog, head, {}, &detection.headLayout).appLogLayout,
              freshLayout(head));
  }
}

}  // namespace
}  // namespace qv
