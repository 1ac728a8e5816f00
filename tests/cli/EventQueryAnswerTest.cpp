#include "cli/commands/EventQueryAnswer.h"

#include <gtest/gtest.h>

#include "cli/support/CliTestSupport.h"
#include "cli/text/ExitCode.h"
#include "core/base/Format.h"
#include "eventlog/channel/EventLogError.h"

namespace qv {
namespace {

// Three events, newest first; record 3 keeps the XML it was read from, the others are read again, and
// the second read of record 2 fails as a reader that was killed does.
class SecondReadFails final : public IEventChannel {
 public:
  bool isLiveChannel() const override { return false; }
  void setFormatMessages(bool) override {}
  Status query(std::u16string_view, bool) override {
    left_ = 3;
    return {};
  }
  Result<std::size_t> nextFromQuery(std::vector<ChannelEvent>& events, std::size_t) override {
    const std::size_t given = left_;
    for (; left_ > 0; --left_) {
      ChannelEvent event;
      event.row.recordId = left_;
      event.row.message = format(u"message {}", left_);
      event.provider = u"p";
      if (left_ == 3) event.xml = u"<Event>3 kept</Event>";
      events.push_back(std::move(event));
    }
    return given;
  }
  void closeQuery() override {}
  Status subscribe(std::u16string_view, bool) override { return makeError(ErrorKind::Unsupported, "test"); }
  EventWaitHandle subscriptionEvent() const override { return kNoEventWaitHandle; }
  Result<std::size_t> nextFromSubscription(std::vector<ChannelEvent>&, std::size_t) override { return 0; }
  void closeSubscription() override {}
  Status formatMessages(std::span<const std::uint64_t>, std::vector<EventMessage>&) override { return {}; }
  Result<EventDetails> renderEvent(std::uint64_t recordId) override {
    if (recordId == 2) return evtxReaderError(kEvtxReaderSignalBase + 9);
    EventDetails details;
    details.recordId = recordId;
    details.xml = format(u"<Event>{}</Event>", recordId);
    return details;
  }
  Result<std::optional<EventRow>> oldestEvent() override { return std::optional<EventRow>(); }
  Result<std::optional<EventRow>> newestEvent() override { return std::optional<EventRow>(); }
  ChannelStatistics statistics() const override { return {}; }

 private:
  std::size_t left_ = 0;
};

// An event whose XML cannot be read again is said by its record and cause, counted at the close, and
// the exit code is the failure's, in text and in jsonl; the other events are printed whole, each with
// its own XML, kept or read again.
TEST(EventQueryAnswerTest, AnEventWhoseXmlCannotBeReadIsSaidCountedAndFailsTheCommand) {
  cli::EventLogRequest request;
  request.source.kind = EventLogSourceKind::LogFile;
  request.source.path = u"/logs/a.evtx";
  request.history = cli::EventHistoryKind::All;
  request.xml = true;
  const std::string warning =
      "Warning: record 2: its XML could not be read: the event log is damaged or too large to read: its "
      "reader stopped on signal 9\nWarning: 1 of 3 events printed without its XML: it could not be read\n";
  for (const cli::OutputFormat mode : {cli::OutputFormat::Text, cli::OutputFormat::Jsonl}) {
    cli::ParsedCommandLine parsed;
    parsed.global.output = mode;
    SecondReadFails channel;
    test::CapturedOutput out;
    EXPECT_EQ(answerEventQuery(parsed, request, channel, {}, out), cli::OperationFailed);
    EXPECT_EQ(out.err, warning);
    if (mode == cli::OutputFormat::Text) {
      EXPECT_EQ(out.out, "<Event>1</Event>\n<Event>3 kept</Event>\n");  // no empty line for record 2
    } else {
      EXPECT_NE(out.out.find("\"recordId\":2,\"message\":\"message 2\",\"xml\":\"\""), std::string::npos)
          << out.out;
      EXPECT_NE(out.out.find("\"xml\":\"<Event>1</Event>\""), std::string::npos) << out.out;
      EXPECT_NE(out.out.find("\"xml\":\"<Event>3 kept</Event>\""), std::string::npos) << out.out;
    }
  }
}

}  // namespace
}  // namespace qv
