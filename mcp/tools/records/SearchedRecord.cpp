/*
 * Reads a record again from a file that a search has read, with its neighbours if asked, and
 * answers once the reading is done. searchedRecordAnswer checks the source and the access rules,
 * fills a SearchedRecordJob and posts it to the executor, where the reading proceeds in slices. A
 * PendingSearchedRecord shares the job and is polled until the job is done or the deadline has
 * passed. The mutex and the done flag hand the outcome from the worker to the polling side, while
 * stop carries the wish to give up the other way.
 */
#include "mcp/tools/records/SearchedRecord.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/search/AccessFilter.h"
#include "search/ledger/StorageKind.h"
#include "search/reread/SearchedRecordRead.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::uint32_t kSearchedRecordDeadlineMs = 8'000;

// Checks every path again where the reader opens it, by the rules of the call.
struct SearchedRecordJob {
  // The reader is given the address of stop, so the job must stay in one place while it is read;
  // it is created once and shared by pointer.
  explicit SearchedRecordJob(qv::SourceRecord record) : read(std::move(record), &stop) {}

  std::atomic<std::uint8_t> stop{0};
  SearchedRecordRead read;
  std::mutex mutex;
  // Set under the mutex after the last slice. From then on the worker leaves read alone, so the
  // outcome can be used.
  bool done = false;
  std::function<void()> wake;
};

// Runs readSearchedRecord again and again until it returns false. The task shares ownership of the
// job, which therefore lives on if the waiting tool is dropped; the executor is held by reference
// and must outlive the task.
void searchedRecordSlice(const std::shared_ptr<SearchedRecordJob>& job, TaskExecutor& executor) {
  executor.post(
      [job, &executor] {
        if (!readSearchedRecord(job->read)) {
          {
            std::lock_guard lock(job->mutex);
            job->done = true;
          }
          // Called after the lock is released, so a wake that leads straight to poll does not meet
          // a mutex this thread still holds.
          if (job->wake) job->wake();
          return false;
        }
        // With no wait asked for, returning true goes on to the next slice. Otherwise this task
        // ends and a delayed one starts the slices again, so no worker is held during the wait.
        if (job->read.retryAfterMs == 0) return true;
        executor.postAfter(
            [job, &executor] {
              searchedRecordSlice(job, executor);
              return false;
            },
            static_cast<std::int64_t>(job->read.retryAfterMs), "mcp searched record");
        return false;
      },
      "mcp searched record");
}

void writeSliceRecord(JsonOut& out, const SliceRecord& record, const EvidenceLocator& locator, bool isResult,
                      const RecordSlice& slice, const ContextLimits& limits) {
  out.beginObject()
      .numberMember("recordStart", record.recordStart)
      .numberMember("recordEnd", record.recordEnd);
  out.numberMember("lines", record.lines);
  if (isResult) out.numberMember("lineStart", locator.lineStart).boolMember("isResult", true);
  bool shortened = false;
  // The smaller of the call's text limit and the room left after what is already written, so
  // records of one answer can get different budgets.
  const std::size_t budget = std::min<std::uint64_t>(limits.maxTextBytes, textRoom(out.text.size()));
  out.member("text", protectedPrefix(record.text, budget, shortened, record.textTruncated));
  // One flag covers two cuts: the one made here and the one the reader made at its own text limit.
  if (shortened || record.textTruncated) out.boolMember("textTruncated", true);
  if (record.state == 1) out.textMember("state", "growingAtEndOfData");
  if (record.state == 2) out.textMember("state", "truncatedBySafetyLimit");
  if (slice.format && limits.maxFields != 0) {
    ParsedRecord parsed;
    // Parses the text as it was read, not the shortened text written above, so a field beyond the
    // text budget can still be shown.
    if (slice.format->parseLine(record.text, parsed) && !parsed.fields.empty()) {
      out.key("fields").beginArray();
      std::uint64_t written = 0;
      for (const RecordField& field : parsed.fields) {
        if (written >= limits.maxFields) break;
        bool cut = false;
        out.beginObject().member("name", field.name);
        out.member("value", protectedPrefix(field.value, limits.maxFieldBytes, cut, record.textTruncated));
        if (cut) out.boolMember("valueTruncated", true);
        out.endObject();
        ++written;
      }
      out.endArray();
      // With 12 parsed fields and a limit of 8, 8 are written and fieldsOmitted is 4.
      if (written < parsed.fields.size()) out.numberMember("fieldsOmitted", parsed.fields.size() - written);
    }
  }
  out.key("evidenceRef");
  // The locator's lineStart belongs to the result alone; a neighbour uses its own start for both
  // positions.
  writeSearchedRecordRef(out, locator.searchId, locator.sourceIndex, record.recordStart,
                         isResult ? locator.lineStart : record.recordStart);
  out.endObject();
}

class PendingSearchedRecord final : public PendingTool {
 public:
  PendingSearchedRecord(EvidenceLocator locator, std::optional<AroundCounts> around, ContextLimits limits,
                        std::shared_ptr<SearchedRecordJob> job)
      : PendingTool(kSearchedRecordDeadlineMs),
        locator_(locator),
        around_(around),
        limits_(limits),
        job_(std::move(job)) {}

  std::optional<ToolOutcome> poll(Workspace* /*workspace*/, bool deadlinePassed) override {
    {
      std::lock_guard lock(job_->mutex);
      // Looked at before the deadline, so a reading that finished just in time is still answered.
      if (job_->done) return answer();
    }
    if (!deadlinePassed) return std::nullopt;
    // The worker is asked to stop but not waited for. Asking again starts a new job from the
    // beginning.
    job_->stop = 1;
    return makeToolError(
        ToolErrorCategory::Busy,
        u"Reading the record took too long (a record deep in a compressed file is decoded from the "
        u"file's start) - ask again.");
  }

  void cancel() override { job_->stop = 1; }

 private:
  // Needs done to be set and the mutex held, as in poll; until then the outcome belongs to the
  // worker.
  ToolOutcome answer() const {
    const Result<RecordSlice>& outcome = job_->read.outcome;
    if (!outcome) {
      const Error& error = outcome.error();
      // Repeating the call cannot bring back a missing or changed file, so these kinds ask for a
      // new search, while a stopped reading below is only Busy.
      if (error.kind == ErrorKind::NotFound || error.kind == ErrorKind::FileChanged)
        return makeToolError(
            ToolErrorCategory::StaleSource,
            u"The file is not the one the search read any more (changed, rotated away, replaced or "
            u"deleted) - search again.");
      if (error.kind == ErrorKind::Cancelled)
        return makeToolError(ToolErrorCategory::Busy, u"Reading the record was stopped - ask again.");
      return makeToolError(ToolErrorCategory::Unavailable,
                           u"The record could not be read now: " + errorText(error));
    }
    const RecordSlice& slice = *outcome;
    const qv::SourceRecord& source = job_->read.sourceRecord;
    JsonOut out;
    out.beginObject().textMember("readFrom", "searchedFile").numberMember("searchId", locator_.searchId);
    out.numberMember("source", locator_.sourceIndex);
    out.key("file").beginObject().member("name", source.displayName);
    // For an archive member this is the entry name, and the archive's own path is written as
    // container. A member without an entry name falls back to the source's path.
    out.member("path",
               source.isArchiveMember() && !source.entryName.empty() ? source.entryName : source.path);
    if (source.isArchiveMember()) {
      out.member("storageKind", storageKindName(storageKindOfArchive(source.archiveKind)));
      out.member("container", source.archivePath);
      if (!source.entryName.empty()) out.member("entry", source.entryName);
      out.numberMember("decodedBytes", slice.decodedBytes);
    }
    out.member("formatId", source.formatId).endObject();
    // Splits the list: with target 2 of 5 records, 0 and 1 go to "before", 2 is "record", and 3
    // and 4 go to "after". If the index lies past the end, "record" is left out.
    const auto target = static_cast<std::size_t>(slice.targetIndex);
    if (around_) {
      out.key("before").beginArray();
      for (std::size_t i = 0; i < target && i < slice.records.size(); ++i)
        writeSliceRecord(out, slice.records[i], locator_, false, slice, limits_);
      out.endArray();
      if (slice.beforeCut) out.boolMember("beforeCut", true);
    }
    if (target < slice.records.size()) {
      out.key("record");
      writeSliceRecord(out, slice.records[target], locator_, true, slice, limits_);
    }
    if (around_) {
      out.key("after").beginArray();
      for (std::size_t i = target + 1; i < slice.records.size(); ++i)
        writeSliceRecord(out, slice.records[i], locator_, false, slice, limits_);
      out.endArray();
    }
    out.endObject();
    return setToolResult(std::move(out.text));
  }

  EvidenceLocator locator_;
  std::optional<AroundCounts> around_;
  ContextLimits limits_;
  std::shared_ptr<SearchedRecordJob> job_;
};

}  // namespace

ToolStart searchedRecordAnswer(const InvestigationEnvironment& environment, Workspace& workspace,
                               const EvidenceLocator& locator, std::optional<AroundCounts> around,
                               const ContextLimits& limits) {
  // The limit keeps a large index from turning negative in the cast: 4294967295 becomes
  // 2147483647.
  const std::optional<qv::SourceRecord> source = workspace.searchService().sourceRecord(
      locator.searchId, static_cast<std::int32_t>(std::min<std::uint32_t>(locator.sourceIndex, INT32_MAX)));
  if (!source || source->event || source->path.empty())
    return makeToolError(
        ToolErrorCategory::NotFound,
        u"The search has no such file source (\"source\" is a result's index into the search's "
        u"sources) - pass the evidenceRef back as Varnek gave it.");
  if (!environment.extendedAvailable)
    return makeToolError(
        ToolErrorCategory::CapabilityUnavailable,
        u"Reading a file that is not open in Varnek is off while Varnek runs in safe mode (the "
        u"user's AI access rules apply again when it starts normally).");
  // Access is judged by the file on disk, which for an archive member is the archive, as an entry
  // name is only a name inside it.
  const std::u16string& physical = source->isArchiveMember() ? source->archivePath : source->path;
  const AiPathCheck access = environment.judgeAccess(physical);
  if (!access.allowed) return toolErrorFromError(accessError(access.outside, access.message, {}));
  if (!environment.executor)
    return makeToolError(ToolErrorCategory::Unavailable, u"Varnek cannot read files for AI clients now.");

  auto job = std::make_shared<SearchedRecordJob>(*source);
  job->read.recordStart = locator.recordStart;
  job->read.lineStart = locator.lineStart;
  if (around) {
    job->read.recordsBefore = around->before;
    job->read.recordsAfter = around->after;
  }
  // The reader may fetch more text than the answer shows. writeSliceRecord cuts it to
  // maxTextBytes, while the field parser sees the longer text.
  job->read.textLimit = std::max<std::uint64_t>(limits.maxTextBytes, SearchedRecordRead::kMinTextLimit);
  // Read as the search read it: the same encoding, format choices and custom formats.
  if (const auto session = workspace.searchService().findSession(locator.searchId))
    job->read.probeOptions = session->openOptions.probe;
  job->read.accessFilter = aiAccessFilter(environment);
  job->wake = environment.wakePendingTools;
  // All settings of the job must be made before this call, since the first slice may run on
  // another thread at once.
  searchedRecordSlice(job, *environment.executor);
  return ToolStart(std::make_unique<PendingSearchedRecord>(locator, around, limits, std::move(job)));
}

// Goes through the result pages in order and returns the first match, so the cost grows with the
// hits before it. lineStart is compared too because one record can have hits on several lines.
std::optional<std::uint64_t> findSearchedResultIndex(Workspace& workspace, std::uint64_t searchId,
                                                     std::uint32_t sourceIndex, std::uint64_t recordStart,
                                                     std::uint64_t lineStart) {
  const SearchService& service = workspace.searchService();
  for (std::uint64_t offset = 0;;) {
    const SearchService::HitPage page = service.viewPage(searchId, offset);
    for (const ResultEntry& hit : page.hits) {
      // The sign is tested before the cast, since -1 would become 4294967295 and could equal a
      // sourceIndex.
      if (hit.source >= 0 && static_cast<std::uint32_t>(hit.source) == sourceIndex &&
          hit.recordStart == recordStart && hit.lineStart == lineStart)
        return hit.index;
    }
    // A page that is not full is the last one. If the hits fill the last page exactly, the next
    // page is empty and ends the loop here.
    if (page.hits.size() < SearchService::HitPage::kMaxHits) return std::nullopt;
    offset += page.hits.size();
  }
}

}  // namespace qv::mcp::detail
