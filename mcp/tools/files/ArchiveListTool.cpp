// varnek_list_archive_entries: one page of an allowed archive's entries, from its directory or headers.

#include "ai/access/AiAccessPaths.h"
#include "core/tasks/TaskExecutor.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/files/DiskToolChecks.h"
#include "mcp/tools/files/PendingListing.h"
#include "sources/archive/ArchiveKind.h"

namespace qv::mcp::detail {

// Checks the arguments and the access rules on the calling thread, then leaves the reading of the
// archive to a background job. The file name alone decides the path taken: an unknown kind is
// refused, a single compressed stream is answered at once with an empty list, and a real archive
// gets a ListingJob. That job is posted to the executor and shared with a PendingListing, which
// the caller receives as the unfinished answer.
ToolStart listArchiveEntries(std::string_view text, const InvestigationEnvironment& environment,
                             Workspace* workspace) {
  const auto arguments = checkArguments(text, {"path", "include", "offset", "maxEntries"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  // A page holds 200 entries unless asked otherwise, from 1 to 1,000. With "offset" set to 200,
  // the default page size continues after the first page.
  const auto maxEntries = arguments->integer("maxEntries", 200, 1, 1'000);
  if (!maxEntries) return makeToolError(ToolErrorCategory::InvalidArguments, maxEntries.problem());
  const auto offset = arguments->integer("offset", 0, 0, 1'000'000'000);
  if (!offset) return makeToolError(ToolErrorCategory::InvalidArguments, offset.problem());
  // Comes before the path is looked at, so a call that may not list the disk learns nothing about
  // the file it named.
  if (auto refused = requireDiskListing(environment, workspace)) return std::move(*refused);
  const JsonNode* path = arguments->find("path");
  const JsonNode* include = arguments->find("include");
  if (!path || path->kind != JsonKind::String || path->text.empty() ||
      (include && include->kind != JsonKind::String)) {
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"path\" is the archive (an absolute path the AI access rules allow); \"include\" "
                         u"(optional) entry masks: \"*.log\", \"var/log/*\".");
  }
  auto checked = checkNamedFile(ruleStatesOf(environment), path->text);
  if (auto* refused = std::get_if<ToolOutcome>(&checked)) return std::move(*refused);
  // A reference into "checked", not a copy; its path and rootId are moved out further down, so
  // neither may be read after its move.
  NamedFile& file = std::get<NamedFile>(checked);
  const ArchiveKind kind = archiveKindOfName(accessFileName(file.path));
  if (kind == ArchiveKind::None) {
    return makeToolError(
        ToolErrorCategory::Unsupported,
        u"Not a file Varnek reads as an archive: ZIP (ZIP64), TAR, TAR.GZ / TGZ, TAR.ZST, TAR.XZ, "
        u"TAR.BZ2, TAR.LZ4, 7Z, RAR / RAR5, GZIP, ZSTD, XZ, BZIP2, LZ4 (varnek_list_formats: "
        u"archiveFormats).");
  }
  // Such a file has no directory of entries, so no job is needed. The answer keeps the shape of a
  // listing, with an empty array and a count of 0, and adds a searchScope the client can use to
  // search the content.
  if (isCompressedStreamKind(kind)) {
    JsonOut out;
    out.beginObject().member("rootId", file.rootId).member("path", file.path);
    out.member("archiveFormat", archiveFormatName(kind)).key("entries").beginArray().endArray();
    out.numberMember("returnedCount", 0);
    out.key("searchScope").beginObject().textMember("kind", "archive").member("path", file.path).endObject();
    out.textMember("note",
                   "A gzip, zstd, xz, bzip2 or lz4 file holds one log (no entries): search it with this "
                   "searchScope, or as a generation of its log's history (varnek_get_log_history).");
    out.endObject();
    return setToolResult(std::move(out.text));
  }
  // Shared ownership is needed because the executor's task and the pending answer both use the
  // job, and either may finish first.
  auto job = std::make_shared<ListingJob>();
  job->path = std::move(file.path);
  job->include = include ? include->text : std::u16string();
  job->offset = static_cast<std::uint64_t>(*offset);
  job->maxEntries = static_cast<std::uint32_t>(*maxEntries);
  // All fields are set before the post below, since the task may start on another thread at once.
  job->wake = environment.wakePendingTools;
  // The lambda captures the shared pointer by value, which keeps the job alive until the task has
  // run.
  environment.executor->post([job] { return job->run(); }, "mcp archive listing");
  return ToolStart(std::make_unique<PendingListing>(std::move(job), std::move(file.rootId)));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListArchiveEntriesTool = "varnek_list_archive_entries";

// Built once on first use. The property names must match the list given to checkArguments, and the
// range of maxEntries the one enforced there. The offset's upper limit of 1,000,000,000 is in the
// handler only, so the schema does not announce it.
const ToolRegistration& listArchiveEntriesTool() {
  static const ToolRegistration registration{
      toolRow(kListArchiveEntriesTool, "archive_list", "List an archive's entries", kAreaArchive,
              "Lists the entries of an archive (zip, tar, gz, 7z) that the AI access rules allow, with name, "
              "size "
              "and time, filtered by include, from offset, at most maxEntries (default 200). Varnek reads "
              "archives "
              "itself: never unpack them in a shell. Read-only.",
              R"({"type":"object","properties":{)"
              R"("path":{"type":"string"},)"
              R"("include":{"type":"string"},)"
              R"("offset":{"type":"integer","minimum":0},)"
              R"("maxEntries":{"type":"integer","minimum":1,"maximum":1000})"
              R"(},"required":["path"],"additionalProperties":false})"),
      &listArchiveEntries, ToolTraceFamily::Files, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
