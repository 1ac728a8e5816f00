#include "ai/reports/InvestigationActivityEmbed.h"

#include <gtest/gtest.h>

#include "ai/reports/ReportFixture.h"
#include "ai/trace/InvestigationTraceService.h"

namespace qv {
namespace {

TEST(InvestigationActivityEmbedTest, ALongActivityFallsBackToItsSummaryOrIsLeftOut) {
  std::int64_t now = test::kTraceEpoch;
  InvestigationTraceService service({}, nullptr, nullptr, [&now] { return now; });
  const std::u16string id = service.findOrStartInvestigation(test::stdioOrigin(3), false, u"disk full");
  for (int i = 0; i < 40; ++i) {
    TraceEvent event = test::tracedCall(id, ++now);
    event.summary = std::u16string(100, u'x');
    service.record(event);
  }
  const InvestigationReportContext context = test::fixedContext();
  const auto standard = embeddedInvestigationActivity(service, id, context, 64 * 1024);
  ASSERT_TRUE(standard);
  EXPECT_TRUE(standard->note.empty());
  EXPECT_NE(standard->text.find("Timeline\r\n"), std::string::npos);
  EXPECT_NE(standard->json.find(R"("level":"standard")"), std::string::npos);

  const auto summary = embeddedInvestigationActivity(service, id, context, 4096);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->text.find("Timeline\r\n"), std::string::npos);
  EXPECT_NE(summary->json.find(R"("level":"summary")"), std::string::npos);
  EXPECT_TRUE(summary->note.starts_with(u"the AI activity was too long for the package"));

  EXPECT_FALSE(embeddedInvestigationActivity(service, id, context, 1000));
  EXPECT_FALSE(embeddedInvestigationActivity(service, u"inv-0000000000000000", context));
}

}  // namespace
}  // namespace qv
