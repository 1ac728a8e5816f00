/*
 * Turns a report level into the switches the report writers test, and into the level name they
 * print.
 */
#include "ai/reports/InvestigationReportOptions.h"

namespace qv {

InvestigationReportOptions reportOptionsForLevel(InvestigationReportLevel level) {
  // Standard and Custom match neither branch below, so they return these defaults and differ only
  // in `level`; Summary drops the timeline and nothing else.
  InvestigationReportOptions options;  // the Standard column
  options.level = level;
  if (level == InvestigationReportLevel::Summary) {
    options.timeline = false;
  } else if (level == InvestigationReportLevel::FullAudit) {
    options.parameters = true;
    options.excerpts = true;
    options.exactPaths = true;
    options.nodeIds = true;
    options.pollEvents = true;
  }
  return options;
}

std::u16string_view reportLevelName(InvestigationReportLevel level) {
  switch (level) {
    case InvestigationReportLevel::Summary:
      return u"summary";
    case InvestigationReportLevel::FullAudit:
      return u"fullAudit";
    case InvestigationReportLevel::Custom:
      return u"custom";
    default:
      return u"standard";
  }
}

}  // namespace qv
