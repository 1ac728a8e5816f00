#pragma once
// The AI Investigation Report as JSON, for tools.

#include "ai/reports/InvestigationReportContext.h"
#include "ai/reports/InvestigationReportOptions.h"
#include "ai/reports/ReportSink.h"
#include "ai/reports/ReportView.h"

namespace qv {

// True when every write was taken.
bool writeInvestigationReportJson(ReportSink& sink, const InvestigationInfo& info,
                                  const TraceEventSource& events, const InvestigationReportOptions& options,
                                  const InvestigationReportContext& context);

}  // namespace qv
