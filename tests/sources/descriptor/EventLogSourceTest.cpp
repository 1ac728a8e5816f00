#include "sources/descriptor/EventLogSource.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

struct ChannelCase {
  std::u16string_view uri;
  std::u16string_view computer;
  std::u16string_view channel;
  std::u16string_view written;  // the URI written back
};

TEST(EventLogSourceTest, ChannelUrisParseAndRoundTrip) {
  const ChannelCase kCases[] = {
      {u"eventlog://local/Application", u"", u"Application", u"eventlog://local/Application"},
      {u"EVENTLOG://LOCALHOST/System", u"", u"System", u"eventlog://local/System"},
      {u"eventlog://./Security", u"", u"Security", u"eventlog://local/Security"},
      {u"eventlog://local/Microsoft-Windows-Sysmon/Operational", u"", u"Microsoft-Windows-Sysmon/Operational",
       u"eventlog://local/Microsoft-Windows-Sysmon/Operational"},
      {u"eventlog://local/My%20Channel", u"", u"My Channel", u"eventlog://local/My%20Channel"},
      {u"eventlog://local/caf%c3%a9", u"", u"caf\u00E9", u"eventlog://local/caf%C3%A9"},
      {u"eventlog://local/a%23b%25c:d", u"", u"a#b%c:d", u"eventlog://local/a%23b%25c:d"},
      {u"eventlog://local/%F0%9F%98%80x", u"", u"\U0001F600x", u"eventlog://local/%F0%9F%98%80x"},
      {u"eventlog://host-1.corp_x/App", u"host-1.corp_x", u"App", u"eventlog://host-1.corp_x/App"},
  };
  for (const auto& c : kCases) {
    auto source = parseEventLogSourceText(c.uri);
    ASSERT_TRUE(source) << toUtf8(c.uri);
    EXPECT_EQ(source->kind, EventLogSourceKind::Channel);
    EXPECT_EQ(source->computer, c.computer) << toUtf8(c.uri);
    EXPECT_EQ(source->channel, c.channel) << toUtf8(c.uri);
    EXPECT_EQ(eventLogSourceUri(*source), c.written) << toUtf8(c.uri);
    // Parsing the written form again shows that the rewriting loses nothing: the second source
    // must be the same as the first.
    auto again = parseEventLogSourceText(eventLogSourceUri(*source));
    ASSERT_TRUE(again);
    EXPECT_TRUE(sameEventLogSource(*source, *again));
  }
}

TEST(EventLogSourceTest, InvalidTextsGiveNothing) {
  // Both names are 256 units long, one more than the 255 that the last check of this test accepts
  // for a computer.
  const std::u16string longComputer = u"eventlog://" + std::u16string(256, u'a') + u"/App";
  const std::u16string longChannel = u"eventlog://local/" + std::u16string(256, u'c');
  // The escaped cases fail at different stages. %2 and %zz are no complete escapes, %C3 is a cut
  // UTF-8 sequence, %C3%28 has a wrong second byte and %F4%90%80%80 lies above U+10FFFF. %22 and
  // %3F decode well, to a quote and a question mark, so the decoded name is checked too. The array
  // holds views, so the two long strings must outlive it.
  const std::u16string_view kCases[] = {
      u"eventlog:///App",
      u"eventlog://local",
      u"eventlog://my host/App",
      u"eventlog://local/",
      u"eventlog://local/App ",
      u"eventlog://local/ App",
      u"eventlog://local/A*",
      u"eventlog://local/A|B",
      u"eventlog://local/A%2",
      u"eventlog://local/A%C3",
      u"eventlog://local/A%zz",
      u"eventlog://local/%FF",
      u"eventlog://local/%C3%28",
      u"eventlog://local/%F4%90%80%80",
      u"eventlog://local/%22",
      u"eventlog://local/a%3Fb",
      u"evtx://relative/a.evtx",
      u"evtx://",
      u"evtx:///",
      u"evtx:///logs/a\tb.evtx",
      u"file:///logs/a.evtx",
      u"",
      longComputer,
      longChannel,
  };
  for (auto text : kCases) EXPECT_FALSE(parseEventLogSourceText(text)) << toUtf8(text);
  // The counterpart to longComputer: 255 units still parse, which pins the limit from both sides.
  EXPECT_TRUE(parseEventLogSourceText(u"eventlog://" + std::u16string(255, u'a') + u"/App"));
}

TEST(EventLogSourceTest, LogFileUrisKeepThePathAsItStands) {
  // The scheme is matched in any case, but the %20 in the path stays three literal characters.
  // Decoding it would name a different file, since a path may contain a percent sign.
  auto source = parseEventLogSourceText(u"EvTx:///cases/42/My Log%20.evtx");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->kind, EventLogSourceKind::LogFile);
  EXPECT_EQ(source->path, u"/cases/42/My Log%20.evtx");
  EXPECT_EQ(eventLogSourceUri(*source), u"evtx:///cases/42/My Log%20.evtx");
  EXPECT_EQ(eventChannelDisplayName(*source), u"My Log%20.evtx");
}

TEST(EventLogSourceTest, LoneSurrogateIsEncodedAsItsOwnThreeBytes) {
  // 0xD800 is half of a surrogate pair and has no valid UTF-8 form. Its bits spread over three
  // bytes as ED A0 80, and the decoder must take these back so that such a name survives the round
  // trip.
  const std::u16string channel = u"a\xD800z";
  EXPECT_EQ(percentEncodeChannel(channel), u"a%ED%A0%80z");
  EXPECT_EQ(percentDecodeChannel(u"a%ED%A0%80z"), channel);
}

TEST(EventLogSourceTest, IsEventLogUriLooksAtThePrefixOnly) {
  EXPECT_TRUE(isEventLogUri(u"EventLog://x"));
  EXPECT_TRUE(isEventLogUri(u"EVTX://"));
  EXPECT_FALSE(isEventLogUri(u"/var/log/syslog"));
  EXPECT_FALSE(isEventLogUri(u"evtx:/x"));
}

TEST(EventLogSourceTest, DisplayNames) {
  struct Case {
    std::u16string_view channel;
    std::u16string_view shown;
  };
  // The prefix is dropped whatever its case, but not when it is the whole name, because nothing
  // would be left to show.
  constexpr Case kCases[] = {
      {u"Microsoft-Windows-", u"Microsoft-Windows-"},
      {u"microsoft-windows-Sysmon/Operational", u"Sysmon/Operational"},
      {u"Application", u"Application"},
  };
  for (const auto& c : kCases) {
    EventLogSource source;
    source.channel = std::u16string(c.channel);
    EXPECT_EQ(eventChannelDisplayName(source), c.shown);
  }
}

TEST(EventLogSourceTest, SamenessIgnoresCaseOfNamesButNotOfPaths) {
  // %C3%89 and %C3%A9 are the capital and small e with acute, so ignoring case has to reach beyond
  // ASCII.
  auto a = parseEventLogSourceText(u"eventlog://HOST/Caf%C3%89");
  auto b = parseEventLogSourceText(u"eventlog://host/caf%C3%A9");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(sameEventLogSource(*a, *b));
  // The same channel on this computer has an empty computer name, which differs from "host", so
  // the two are different sources.
  auto local = parseEventLogSourceText(u"eventlog://local/caf%C3%A9");
  EXPECT_FALSE(sameEventLogSource(*local, *b));
  auto f1 = parseEventLogSourceText(u"evtx:///x/a.evtx");
  auto f2 = parseEventLogSourceText(u"evtx:///x/A.evtx");
  EXPECT_FALSE(sameEventLogSource(*f1, *f2));
  // Only the scheme differs in case here. It is not part of the path, so it does not make another
  // source.
  EXPECT_TRUE(sameEventLogSource(*f1, *parseEventLogSourceText(u"EVTX:///x/a.evtx")));
}

TEST(EventLogSourceTest, OutsideClientsNamingRemoteComputersOrFilesNeedApproval) {
  struct Case {
    std::u16string_view uri;
    EventLogReach reach;
    bool approvalFromOutside;
  };
  constexpr Case kCases[] = {
      {u"eventlog://local/Application", EventLogReach::LocalChannel, false},
      {u"eventlog://fileserver/Security", EventLogReach::RemoteChannel, true},
      {u"evtx:///etc/shadow", EventLogReach::LogFile, true},
  };
  for (const auto& c : kCases) {
    auto user = parseEventLogSourceText(c.uri);
    // The same text is parsed twice, first with the default origin and then as coming from an
    // outside client.
    auto outside = parseEventLogSourceText(c.uri, SourceOrigin::OutsideClient);
    ASSERT_TRUE(user && outside) << toUtf8(c.uri);
    EXPECT_EQ(eventLogReach(*user), c.reach);
    EXPECT_FALSE(eventLogSourceNeedsApproval(*user)) << toUtf8(c.uri);
    EXPECT_EQ(eventLogSourceNeedsApproval(*outside), c.approvalFromOutside) << toUtf8(c.uri);
    // The origin shows neither in the URI nor in the comparison, so code that needs to know it
    // must keep the source itself and not just its text.
    EXPECT_EQ(eventLogSourceUri(*user), eventLogSourceUri(*outside));
    EXPECT_TRUE(sameEventLogSource(*user, *outside));
  }
}

}  // namespace
}  // namespace qv
