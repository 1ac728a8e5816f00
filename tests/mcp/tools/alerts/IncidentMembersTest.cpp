/*
 * Checks two writers that add members about incidents to a JSON object already begun: a summary of
 * one alert's incidents, and the origin of a single incident. inObject opens the object, runs the
 * writer and closes it, then hands back the raw text, so the expectations fix member order and
 * commas as well as values. The summary reads a real store in a temporary folder, where one
 * acknowledged incident makes the new count differ from the total.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "incidents/model/IncidentOrigin.h"
#include "incidents/store/IncidentStore.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/alerts/IncidentMembers.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// A day is 24 × 3600 × 10,000,000, so times here count in units of 100 nanoseconds.
constexpr std::int64_t kDay = 864'000'000'000;
constexpr std::int64_t kNow = 134'000'000'000'000'000;

AlertOccurrence incident(std::uint64_t number, std::uint32_t alertNumber, std::int64_t triggered) {
  AlertOccurrence occurrence;
  // Sixteen hex digits padded with zeros: number 1 becomes the id that acknowledge is given below.
  occurrence.id = format(u"{:016x}", number);
  occurrence.alertId = u"alert";
  occurrence.alertNumber = alertNumber;
  occurrence.alertName = format(u"Alert {}", number);
  occurrence.state = IncidentState::complete;
  occurrence.triggered = triggered;
  occurrence.trigger.record.text = u"disk full on sda";
  occurrence.trigger.record.lines = 1;
  return occurrence;
}

template <class Write>
std::string inObject(Write write) {
  mcp::JsonOut out;
  out.beginObject();
  write(out);
  out.endObject();
  return out.text;
}

TEST(IncidentMembers, SummariseAnAlertsIncidentsAndTellTheirOrigin) {
  test::TempFolder temp;
  IncidentStore store(temp.wide("Incidents"), 1000, 90, 1 << 30, [] {});
  ASSERT_TRUE(store.open());
  // Incident 9 is the latest in the store by five days but belongs to alert 2, so it would show up
  // in alert 1's summary if the alert number were ignored.
  for (const AlertOccurrence& occurrence :
       {incident(1, 1, kNow - kDay), incident(2, 1, kNow), incident(9, 2, kNow + 5 * kDay)})
    ASSERT_TRUE(store.writeManifest(occurrence));
  ASSERT_TRUE(store.acknowledge(u"0000000000000001", kNow));

  const auto summaryOf = [&](std::uint32_t alertNumber, const IncidentStore* from) {
    return inObject([&](mcp::JsonOut& out) {
      // A member written first shows that the summary puts its own comma, and that without a store
      // it adds nothing at all.
      out.numberMember("before", 1);
      writeIncidentsSummary(out, alertNumber, from);
    });
  };
  EXPECT_EQ(summaryOf(1, &store), "{\"before\":1,\"incidents\":{\"total\":2,\"new\":1,\"latestAt\":\"" +
                                      toUtf8(formatIsoUtcMillis(kNow)) +
                                      "\",\"latestId\":\"0000000000000002\"}}");
  // An alert without incidents still gets both counts, but no latest time or id.
  EXPECT_EQ(summaryOf(3, &store), "{\"before\":1,\"incidents\":{\"total\":0,\"new\":0}}");
  EXPECT_EQ(summaryOf(1, nullptr), "{\"before\":1}");

  const auto originOf = [](std::u16string_view node, std::u16string_view instance) {
    return inObject([&](mcp::JsonOut& out) {
      writeIncidentOrigin(out, {std::u16string(node), std::u16string(instance)});
      out.numberMember("after", 1);
    });
  };
  const std::u16string node(32, u'a');
  const std::u16string run(32, u'b');
  EXPECT_EQ(originOf(node, run), "{\"origin\":{\"available\":true,\"nodeId\":\"" + toUtf8(node) +
                                     "\",\"instanceId\":\"" + toUtf8(run) + "\"},\"after\":1}");
  // A node without an instance counts as no origin, just like two empty texts.
  for (const auto& [n, r] : {std::pair<std::u16string, std::u16string>{u"", u""}, {node, u""}})
    EXPECT_EQ(originOf(n, r),
              "{\"origin\":{\"available\":false,\"reason\":\"captured by a Varnek that did not "
              "yet record where incidents were captured\"},\"after\":1}");
}

}  // namespace
}  // namespace qv
