#include "incidents/capture/RecordFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/families/AppLogHead.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The time as the record's whole first-line head gives it: what timeOf read before it took the time
// alone of a line that starts a record.
RecordTime timeFromWholeHead(const FormatContext& format, std::u16string_view text) {
  std::u16string_view line = text.substr(0, std::min(text.find(u'\n'), text.size()));
  if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
  const LineHead head = format.lineHead(line);
  if (!head.hasTimestamp || head.timestamp.empty()) return {};
  return format.readTime(line.substr(head.timestamp.begin, head.timestamp.end - head.timestamp.begin));
}

AppLogLayout timeLevelThreadLayout() {
  AppLogLayout layout;
  layout.tokenKinds[0] = AppLogTokenKind::Timestamp;
  layout.tokenKinds[1] = AppLogTokenKind::Level;
  layout.tokenKinds[2] = AppLogTokenKind::Bracketed;
  layout.tokenRoles[0] = AppLogSlot::Timestamp;
  layout.tokenRoles[1] = AppLogSlot::Level;
  layout.tokenRoles[2] = AppLogSlot::Thread;
  layout.count = 3;
  return layout;
}

// An application log's record time, for first lines that start a record and ones that do not (a piece
// the limits cut, a file that starts inside a record), with the general reading, a loose header and a
// learnt layout: the same time as the line's whole head gives, and a time for the lines that have one.
TEST(RecordFileReaderTest, AnApplicationRecordTimeIsTheTimeOfItsWholeHead) {
  const std::vector<std::u16string> texts = {
      u"2024-03-11T08:00:00.085Z ERROR [exec-8] com.example.Shop - failed\n\tat x.y(Z.java:1)",
      u"2024-05-01 10:00:00 [WARN] x\r",
      u"[2024-05-01 10:00:00] [error] [Billing] x",
      u"[ 2024-05-01 10:00:00] [INFO] x",
      u"2024-05-01 10:00:00 error [main] x",
      u"2024-05-01 10:00:00 startup done",
      u"2024-05-01 10:00:00 INF",
      u"2024-05-01x10:00:00 ERROR x",
      u"10:00:00 WARN",
      u"Mar 11 10:00:00 INFO x",
      u"java.net.SocketTimeoutException: ERROR x",
      u"\tat com.acme.Svc.run(Svc.java:10)",
      u" 2024-05-01 10:00:00 INFO led by a blank",
      u"",
      u"2024-05-01T10:00:00.123456789+02:00:TRACE:x",
  };
  test::TempFolder folder;
  const std::string path = folder.path("app.log");
  std::ofstream(path) << "2024-05-01 10:00:00 INFO x\n";
  FormatContext general;
  general.kind = kFormatAppLog;
  FormatContext loose = general;
  loose.appLogLooseHeader = true;
  FormatContext learnt = general;
  learnt.appLogLayout = timeLevelThreadLayout();
  std::size_t timed = 0;
  for (const FormatContext& format : {general, loose, learnt}) {
    auto reader = RecordFileReader::open(utf8ToUtf16(path), TextEncoding{},
                                         std::make_shared<const FormatContext>(format));
    ASSERT_TRUE(reader);
    for (const std::u16string& text : texts) {
      const RecordTime time = (*reader)->timeOf(text);
      EXPECT_EQ(time, timeFromWholeHead(format, text))
          << toUtf8(text) << " loose " << format.appLogLooseHeader << " layout "
          << int(format.appLogLayout.count);
      if (time.kind != TimeKind::none) ++timed;
    }
  }
  // Most of the lines carry a time under each reading: the comparison is not one of empty times.
  EXPECT_GE(timed, 3u * 6u);
}

}  // namespace
}  // namespace qv
