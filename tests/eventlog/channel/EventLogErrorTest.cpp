/*
 * Checks how event log error codes become an ErrorKind, how an error and its source become one
 * sentence for the user, and how an event is matched against search text. The first two build on
 * each other: eventLogError keeps code and context beside the kind, and describeEventLogError
 * needs all three, since one kind can have several sentences. The tests only build values and
 * compare them, so no event log is opened.
 */
#include "eventlog/channel/EventLogError.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "eventlog/channel/ChannelEvent.h"

namespace qv {
namespace {

EventLogSource channelSource(std::u16string name) {
  // `kind` keeps its default here; savedLog has to set LogFile, and the sentences differ between
  // the two.
  EventLogSource source;
  source.channel = std::move(name);
  return source;
}

EventLogSource savedLog(std::u16string path) {
  EventLogSource source;
  source.kind = EventLogSourceKind::LogFile;
  source.path = std::move(path);
  return source;
}

TEST(EventLogErrorTest, CodesMapToKinds) {
  struct Case {
    std::uint32_t code;
    ErrorKind kind;
  };
  const Case cases[] = {
      {2, ErrorKind::NotFound},        {1168, ErrorKind::NotFound},     {15036, ErrorKind::NotFound},
      {5, ErrorKind::AccessDenied},    {995, ErrorKind::Cancelled},     {1223, ErrorKind::Cancelled},
      {1460, ErrorKind::TimedOut},     {15001, ErrorKind::InvalidData}, {15014, ErrorKind::InvalidData},
      {15021, ErrorKind::InvalidData}, {15022, ErrorKind::IoError},     {15038, ErrorKind::InvalidData},
      {15009, ErrorKind::Unsupported}, {15011, ErrorKind::FileChanged}, {15012, ErrorKind::FileChanged},
      {1722, ErrorKind::IoError},      {15013, ErrorKind::IoError},
  };
  for (const Case& c : cases) {
    const Error error = eventLogError(c.code, "EvtNext");
    // Compares the whole Error: code and context must come through unchanged, not just the kind.
    EXPECT_EQ(error, (Error{c.kind, c.code, "EvtNext"})) << c.code;
  }
}

TEST(EventLogErrorTest, SentencesDependOnKindCodeAndSource) {
  // Written in lower case on purpose: the sentence for code 5 must still recognise the channel and
  // print its name as "Security".
  const EventLogSource security = channelSource(u"security");
  const EventLogSource system = channelSource(u"System");
  // The file name contains Security as well, yet code 5 must give the general sentence, because
  // this is a saved log and not the channel.
  const EventLogSource saved = savedLog(u"/logs/Security.evtx");
  struct Case {
    Error error;
    // A pointer because the source may be absent, as in the second row for code 15007.
    const EventLogSource* source;
    std::u16string_view text;
  };
  // Codes 1168 and 2 are both NotFound but read differently. The Unsupported rows made without a
  // code are told apart by their context and by the kind of source.
  const Case cases[] = {
      {eventLogError(1168, "EvtSeek"), &saved,
       u"The event is no longer in the log (cleared or overwritten)."},
      {eventLogError(2, "EvtOpenLog"), &saved, u"The file does not exist or is not an event log."},
      {eventLogError(15007, "EvtQuery"), &system, u"This channel does not exist on this computer."},
      {eventLogError(15007, "EvtQuery"), nullptr, u"This channel does not exist on this computer."},
      {eventLogError(5, "EvtQuery"), &security,
       u"Access denied - the Security log is readable by administrators and members of the Event Log Readers "
       u"group. Varnek does not elevate."},
      {eventLogError(5, "EvtQuery"), &saved,
       u"Access denied - this account may not read this log. Varnek does not elevate."},
      {eventLogError(15011, "EvtNext"), &system,
       u"The log changed under the query (cleared or overwritten)."},
      {eventLogError(15001, "EvtQuery"), &system, u"The query is not valid Event Log XPath: invalid data"},
      {eventLogError(15009, "EvtSubscribe"), &system,
       u"The system does not deliver this channel's events LIVE."},
      {makeError(ErrorKind::Unsupported, "EvtSubscribe"), &saved, u"A saved log has no LIVE events."},
      {eventLogError(1722, "EvtSubscribe"), &system, u"The systemd journal: I/O error"},
      {makeError(ErrorKind::Unsupported, kNoWindowsEventLogContext), &system,
       u"There is no event log named \"System\" on this system: it has the systemd journal (\"Journal\"), "
       u"and saved .evtx logs and journal files open by path."},
      {makeError(ErrorKind::Unsupported, kNoWindowsEventLogContext), &saved,
       u"Event logs cannot be read on this system: /logs/Security.evtx"},
      {makeError(ErrorKind::Unsupported, kRemoteEventLogContext), &system,
       u"Event logs of other computers cannot be read; open a saved log of that computer instead."},
  };
  for (const Case& c : cases) EXPECT_EQ(describeEventLogError(c.error, c.source), c.text) << c.error;
}

TEST(ChannelEventTest, TextTestLooksAtMessageProviderAndDecimalId) {
  ChannelEvent event;
  event.row.message = u"The Print Spooler service entered the Running state.";
  event.row.eventId = 7036;
  event.provider = u"Service Control Manager";
  struct Case {
    // Must already be in lower case; the event's own text is compared without regard to case, so
    // "spooler" finds "Spooler".
    std::u16string_view lowerText;
    bool matches;
  };
  // Empty text matches every event. The id is searched as decimal digits: "703" is part of "7036",
  // while "7037" is not.
  const Case cases[] = {
      {u"", true},    {u"spooler", true}, {u"control man", true},
      {u"703", true}, {u"7037", false},   {u"stopped", false},
  };
  for (const Case& c : cases) EXPECT_EQ(event.matchesText(c.lowerText), c.matches) << toUtf8(c.lowerText);
}

}  // namespace
}  // namespace qv
