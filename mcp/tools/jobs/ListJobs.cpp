// varnek_list_jobs: the window's background jobs as the Jobs view lists them, newest first, filtered and
// paged.

#include <array>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "jobs/jobexport/JobsExport.h"
#include "jobs/joblist/JobList.h"
#include "jobs/jobtexts/JobFilter.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"

namespace qv::mcp::detail {

namespace {

constexpr std::size_t kJobsAnswerBytes = 253'952;
// Matches the maxLength of resultId in the tool's schema. The two have to change together.
constexpr std::size_t kResultIdCharacters = 200;
// One hour in units of 100 ns: 36,000,000,000 × 100 ns = 3,600 s.
constexpr std::int64_t kTicksPerHour = 36'000'000'000;

struct NamedCode {
  std::string_view name;
  std::uint8_t code;
};

// listJobs casts these codes straight to JobType, so each must equal the enum's value. The order
// of the rows decides only the order of the names in a refusal, which is why code 3 can stand
// last.
constexpr std::array<NamedCode, 8> kTypes = {{{"search", 0},
                                              {"index", 1},
                                              {"export", 2},
                                              {"evidence", 4},
                                              {"incident", 5},
                                              {"archive", 6},
                                              {"hash", 7},
                                              {"other", 3}}};
// The codes are cast to JobRequester. Code 0 is a real origin here, so the filter needs a separate
// flag to tell "user" from no argument.
constexpr std::array<NamedCode, 4> kOrigins = {{{"user", 0}, {"aiClient", 1}, {"alert", 2}, {"varnek", 3}}};
// The codes start at 1 because listJobs passes 0 to the filter when no status is given. The same
// holds for the sessions below.
constexpr std::array<NamedCode, 5> kStatuses = {
    {{"running", 1}, {"completed", 2}, {"incomplete", 3}, {"failed", 4}, {"cancelled", 5}}};
constexpr std::array<NamedCode, 2> kSessions = {{{"current", 1}, {"previous", 2}}};

// None when absent; the code of one of the names exactly; else the refusal lists the names.
template <std::size_t N>
Checked<std::optional<std::uint8_t>> namedArgument(const Arguments& arguments, std::string_view name,
                                                   const std::array<NamedCode, N>& table) {
  const JsonNode* node = arguments.find(name);
  if (!node) return std::optional<std::uint8_t>();
  if (node->kind == JsonKind::String) {
    for (const NamedCode& entry : table) {
      // The comparison is exact and case-sensitive, so "Search" is refused. A value that is not a
      // string skips the loop and gets the same refusal.
      if (node->text == utf8ToUtf16(entry.name)) return std::optional<std::uint8_t>(entry.code);
    }
  }
  // For a bad status the text becomes: "status": one of running completed incomplete failed
  // cancelled.
  std::u16string refusal = u"\"" + utf8ToUtf16(name) + u"\": one of";
  for (const NamedCode& entry : table) refusal += u" " + utf8ToUtf16(entry.name);
  return Refusal{std::move(refusal)};
}

constexpr std::string_view kNoteKept =
    "Newest first; session \"previous\" is history of an earlier Varnek session (kept across restarts - its "
    "search numbers are not this session's). origin.kind aiClient with origin.request names an AI client's "
    "call (Output > Application logs the same call with the job's number); result is where the job's outcome "
    "belongs (a search: varnek_get_search; evidence: varnek_get_evidence) - a reference, never the content.";
constexpr std::string_view kNoteRuntime =
    "Newest first. origin.kind aiClient with origin.request names an AI client's call (Output > Application "
    "logs the same call with the job's number); result is where the job's outcome belongs (a search: "
    "varnek_get_search; evidence: varnek_get_evidence) - a reference, never the content. The history is this "
    "Varnek session's only (not kept across restarts here).";

}  // namespace

// The result has three states: a refusal, an empty optional for an absent argument, or a code. A
// caller must rule out the refusal before it looks into the optional.
Checked<std::optional<std::uint8_t>> jobTypeArgument(const Arguments& arguments, std::string_view name) {
  return namedArgument(arguments, name, kTypes);
}
Checked<std::optional<std::uint8_t>> jobOriginArgument(const Arguments& arguments, std::string_view name) {
  return namedArgument(arguments, name, kOrigins);
}
Checked<std::optional<std::uint8_t>> jobStatusArgument(const Arguments& arguments, std::string_view name) {
  return namedArgument(arguments, name, kStatuses);
}
Checked<std::optional<std::uint8_t>> jobSessionArgument(const Arguments& arguments, std::string_view name) {
  return namedArgument(arguments, name, kSessions);
}

// Reads every argument before it looks for the job list, so a bad argument is reported as such
// even when no window is running. It then filters, writes one page of jobs, and closes with paging
// members and the state of the history.
ToolOutcome listJobs(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments =
      checkArguments(text, {"offset", "limit", "type", "origin", "status", "session", "resultId"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto offset = arguments->integer("offset", 0, 0, 1'000'000);
  if (!offset) return makeToolError(ToolErrorCategory::InvalidArguments, offset.problem());
  const auto limit = arguments->integer("limit", 20, 1, 100);
  if (!limit) return makeToolError(ToolErrorCategory::InvalidArguments, limit.problem());
  const auto type = jobTypeArgument(*arguments, "type");
  if (!type) return makeToolError(ToolErrorCategory::InvalidArguments, type.problem());
  const auto origin = jobOriginArgument(*arguments, "origin");
  if (!origin) return makeToolError(ToolErrorCategory::InvalidArguments, origin.problem());
  const auto status = jobStatusArgument(*arguments, "status");
  if (!status) return makeToolError(ToolErrorCategory::InvalidArguments, status.problem());
  const auto session = jobSessionArgument(*arguments, "session");
  if (!session) return makeToolError(ToolErrorCategory::InvalidArguments, session.problem());
  JobFilter filter;
  if (const JsonNode* result = arguments->find("resultId")) {
    // The length counts UTF-16 units. An empty string is refused instead of being taken as no
    // filter.
    if (result->kind != JsonKind::String || result->text.empty() || result->text.size() > kResultIdCharacters)
      return makeToolError(
          ToolErrorCategory::InvalidArguments,
          u"\"resultId\": a search number (\"24\") or a package id (\"ev-...\") as a string.");
    filter.result = result->text;
  }
  const JobList* list = environment.jobs;
  if (!list)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"No Varnek window is running: jobs are the window's background work.");

  // One clock reading serves both the filter and every job written below, so all of them are
  // judged against the same moment.
  const std::int64_t now = preciseNow();
  // Tests whether a type was given, not whether its code is nonzero: "search" has code 0 and must
  // still filter.
  if (*type) {
    filter.hasType = true;
    filter.type = static_cast<JobType>(**type);
  }
  if (*origin) {
    filter.hasOrigin = true;
    filter.origin = static_cast<JobRequester>(**origin);
  }
  filter.state = status->value_or(0);
  filter.session = session->value_or(0);
  // The result holds indexes into list->jobs(), not jobs, so the list must stay unchanged until
  // the loop below has used them.
  const std::vector<std::size_t> selected = filterAndSortJobs(*list, filter, JobSort{}, now);

  JobExportContext context;
  context.nodeId = list->node();
  context.instanceId = list->instance();
  context.persisted = environment.jobHistoryPersisted;
  context.problem = environment.jobHistoryProblem;
  context.toLocal = [](std::int64_t utc) { return fileTimeToLocal(utc); };
  JobTextRedactor redactor;

  JsonOut out;
  out.beginObject().key("jobs").beginArray();
  std::uint64_t returned = 0;
  std::size_t position = static_cast<std::size_t>(*offset);
  // With 45 selected jobs, offset 40 and limit 20, the loop writes 5 jobs and leaves position at
  // 45. An offset past the end writes none.
  for (; position < selected.size() && returned < static_cast<std::uint64_t>(*limit); ++position) {
    const std::string job = toUtf8(writeJobJson(list->jobs()[selected[position]], context, redactor, now));
    // The extra byte leaves room for a separator. A job that does not fit is neither written nor
    // counted, and position stays on it, so the next page begins with that job.
    if (out.text.size() + job.size() + 1 > kJobsAnswerBytes) break;
    out.raw(job);
    ++returned;
  }
  out.endArray()
      .numberMember("offset", static_cast<std::uint64_t>(*offset))
      .numberMember("returned", returned);
  // Counts the jobs that passed the filter, not the whole list.
  out.numberMember("total", selected.size());
  // Offset 50 with 45 selected jobs gives returned 0, nextOffset 50 and hasMore false, so a caller
  // stops there.
  const std::size_t next = std::max<std::size_t>(position, static_cast<std::size_t>(*offset));
  out.numberMember("nextOffset", next).boolMember("hasMore", next < selected.size());

  // A problem text means the history was meant to be kept but is impaired. It is then reported as
  // degraded, not as runtimeOnly, and gets the note about kept history below.
  const bool noted = !environment.jobHistoryProblem.empty();
  out.key("history").beginObject().boolMember("runtimeOnly", !environment.jobHistoryPersisted && !noted);
  out.boolMember("persisted", environment.jobHistoryPersisted);
  if (noted) out.boolMember("degraded", true).member("problem", environment.jobHistoryProblem);
  out.numberMember("finishedKept", list->maxFinished);
  // A negative age counts as 0, and the division drops part hours: 90 minutes give 1.
  out.numberMember("maxAgeHours",
                   static_cast<std::uint64_t>(std::max<std::int64_t>(list->maxAge, 0) / kTicksPerHour));
  // These two counts come from the whole list, whatever the filter selected.
  out.numberMember("running", list->activeCount())
      .numberMember("fromEarlierSessions", countEarlierSessionJobs(*list));
  out.member("instanceId", list->instance()).endObject();
  out.textMember("note", environment.jobHistoryPersisted || noted ? kNoteKept : kNoteRuntime);
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListJobsTool = "varnek_list_jobs";

// The registration is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const ToolRegistration& listJobsTool() {
  // The schema repeats by hand what the handler enforces: the names in the four tables, the limit
  // of 1 to 100 and the length of resultId. A name added to a table has to be added here too.
  static const ToolRegistration registration{
      toolRow(
          kListJobsTool, "jobs_list", "List Varnek's background jobs", kAreaJobs,
          "Lists Varnek's background jobs (searches, indexing, exports, evidence, incidents, archives, "
          "hashes) "
          "of this run or the previous one, filtered by type, origin, status and resultId, from offset, at "
          "most "
          "limit (default 20). Read-only.",
          R"({"type":"object","properties":{)"
          R"("offset":{"type":"integer","minimum":0},)"
          R"("limit":{"type":"integer","minimum":1,"maximum":100},)"
          R"("type":{"type":"string","enum":["search","index","export","evidence","incident","archive","hash","other"]},)"
          R"("origin":{"type":"string","enum":["user","aiClient","alert","varnek"]},)"
          R"("status":{"type":"string","enum":["running","completed","incomplete","failed","cancelled"]},)"
          R"("session":{"type":"string","enum":["current","previous"]},)"
          R"("resultId":{"type":"string","maxLength":200})"
          R"(},"additionalProperties":false,)"
          R"("examples":[{"type":"search","origin":"aiClient","session":"current","limit":20}]})"),
      &toolHandler<&listJobs>, ToolTraceFamily::Jobs, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
