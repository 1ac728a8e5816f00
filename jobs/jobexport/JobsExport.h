#pragma once
// The job history exported for people (CSV, for spreadsheets) or for tools (one JSON document of kind
// "varnek.jobs" with the complete provenance). Job metadata only; every free text passes the job
// history's redaction first.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "core/export/ExportSink.h"
#include "jobs/history/JobTextRedactor.h"
#include "jobs/joblist/Job.h"
#include "jobs/jobtexts/JobFilter.h"

namespace qv {

struct JobExportContext {
  std::u16string productVersion;
  std::u16string productCommit;
  std::int64_t exportedAt = 0;
  std::u16string nodeId;
  std::u16string instanceId;
  bool persisted = false;
  std::u16string problem;
  std::u16string scope = u"all";  // "all", "filtered" or "selected"
  JobFilter filter;
  std::u16string filterText;
  JobSort sort;
  std::uint64_t finishedKept = 500;
  std::int64_t maxAge = 6'048'000'000'000;
  // The local time of a UTC time, or nothing (then UTC is written).
  std::function<std::optional<std::int64_t>(std::int64_t)> toLocal;
};

// "2026-11-11 02:41:17 +01:00"; empty for no time.
std::u16string jobExportLocalTime(std::int64_t utcTicks, const JobExportContext& context);

// One job as the JSON export writes it (the AI clients' job record too); every free text passes the
// redactor. `now` gives an unfinished job its elapsed time.
std::u16string writeJobJson(const Job& job, const JobExportContext& context, JobTextRedactor& redactor,
                            std::int64_t now);

Status writeJobsCsv(const std::vector<Job>& jobs, const JobExportContext& context, ExportSink& sink,
                    const std::atomic<bool>* cancel);
Status writeJobsJson(const std::vector<Job>& jobs, const JobExportContext& context, ExportSink& sink,
                     const std::atomic<bool>* cancel);

}  // namespace qv
