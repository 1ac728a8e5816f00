#pragma once
// The AI Investigation Report as text, for people: UTF-8, CR LF, local times, "," grouping.

#include <cstdint>
#include <string>

#include "ai/reports/InvestigationReportContext.h"
#include "ai/reports/InvestigationReportOptions.h"
#include "ai/reports/ReportSink.h"
#include "ai/reports/ReportView.h"

namespace qv {

// True when every write was taken.
bool writeInvestigationReportText(ReportSink& sink, const InvestigationInfo& info,
                                  const TraceEventSource& events, const InvestigationReportOptions& options,
                                  const InvestigationReportContext& context);

// "Varnek-AI-Investigation-{id}.txt".
std::u16string investigationReportFileName(const InvestigationInfo& info);
// "-" for 0; the context's local time, else ISO 8601 UTC.
std::u16string reportTimeText(std::int64_t ticks, const InvestigationReportContext& context);
// The 8 characters after the first blank or "T" of reportTimeText.
std::u16string reportTimeOfDay(std::int64_t ticks, const InvestigationReportContext& context);
// "250 ms", "90.0 s", "10 min"; empty for 0 or less.
std::u16string reportDurationText(std::int64_t ticks);
std::u16string traceOutcomeText(const TraceEvent& event);
// "key value; key value".
std::u16string keyValueListText(const TracePairs& pairs);

}  // namespace qv
