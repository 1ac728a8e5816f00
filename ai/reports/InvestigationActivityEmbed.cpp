/*
 * Renders the JSON and the text report of one investigation into memory, each under its own byte
 * limit, trying the Standard level before the Summary level. A level counts only when both texts
 * come through whole, so the returned pair is of one level.
 */
#include "ai/reports/InvestigationActivityEmbed.h"

#include "ai/reports/InvestigationReportJson.h"
#include "ai/reports/InvestigationReportText.h"
#include "ai/trace/InvestigationTraceService.h"

namespace qv {

std::optional<InvestigationActivityTexts> embeddedInvestigationActivity(
    InvestigationTraceService& service, std::u16string_view id, const InvestigationReportContext& context,
    std::size_t limit) {
  const std::optional<InvestigationInfo> info = service.investigation(id);
  if (!info) return std::nullopt;
  // Each call asks the service again by id, so the two writers walk the events independently.
  // `info` is captured by reference and must outlive those calls.
  const TraceEventSource events = [&service, &info](const std::function<bool(const TraceEvent&)>& visitor) {
    return service.forEachEvent(info->id, visitor);
  };
  for (const InvestigationReportLevel level :
       {InvestigationReportLevel::Standard, InvestigationReportLevel::Summary}) {
    InvestigationReportOptions options = reportOptionsForLevel(level);
    options.exactPaths = false;
    // Fresh sinks for each level keep a cut-off Standard text out of the Summary.
    BoundedStringSink json(limit);
    BoundedStringSink text(limit);
    if (!writeInvestigationReportJson(json, *info, events, options, context) || json.overflow ||
        !writeInvestigationReportText(text, *info, events, options, context) || text.overflow)
      continue;
    InvestigationActivityTexts texts{std::move(json.text), std::move(text.text), {}};
    if (level == InvestigationReportLevel::Summary)
      texts.note =
          u"the AI activity was too long for the package: its summary is embedded (Varnek's AI Investigation "
          u"Report "
          u"has the timeline)";
    return texts;
  }
  return std::nullopt;
}

}  // namespace qv
