/*
 * Lists an archive on a worker and turns the result into one JSON page for the waiting call. run()
 * does the slow listing without holding the lock, then stores a listing or a failure under the
 * job's mutex and calls wake. poll() takes the same mutex, answers nothing while done is false,
 * and builds the page or an error once it is true. A passed deadline or a cancel only raises the
 * atomic flag that the listing was given, so neither waits for the worker.
 */
#include "mcp/tools/files/PendingListing.h"

#include "core/time/TimeText.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp::detail {

namespace {

// Compared with the whole reply text before each entry is added, so the reply can pass it by one
// entry and the closing fields.
constexpr std::size_t kEntryListBytes = 245'760;

}  // namespace

bool ListingJob::run() {
  ArchiveLimits limits;
  limits.maxListedEntries = 10'000;
  // The flag shares the job's ownership: it lives as long as any reader keeps it.
  const ArchiveCancelFlag flag(shared_from_this(), &cancelRequested);
  ArchiveFailure failed = ArchiveFailure::None;
  auto result = listArchiveEntries(path, include, offset, maxEntries, limits, flag, &failed);
  // Copied under the lock but called after it is released: a wake that led straight to poll()
  // would otherwise meet a mutex still held.
  std::function<void()> wakeNow;
  {
    std::lock_guard lock(mutex);
    if (result) {
      listing = std::move(*result);
    } else {
      // A missing result with no reason given becomes Unreadable, so poll() has a real failure to
      // word.
      failure = failed != ArchiveFailure::None ? failed : ArchiveFailure::Unreadable;
    }
    done = true;
    wakeNow = wake;
  }
  if (wakeNow) wakeNow();
  return false;
}

std::optional<ToolOutcome> PendingListing::poll(Workspace*, bool deadlinePassed) {
  std::lock_guard lock(job_->mutex);
  if (!job_->done) {
    if (!deadlinePassed) return std::nullopt;
    job_->cancelRequested.exchange(true);
    return makeToolError(
        ToolErrorCategory::Unavailable,
        u"Listing this archive takes longer than 10 s (a compressed TAR is read from its start to list it). "
        u"Search "
        u"it without listing: varnek_search with {\"kind\":\"archive\",\"path\":...} and entry masks in "
        u"\"include\" - its entries are read one after another as the search reaches them.");
  }
  if (!job_->listing) {
    if (job_->failure == ArchiveFailure::ReadersBusy)
      return makeToolError(ToolErrorCategory::Busy, archiveErrorText(job_->failure));
    return makeToolError(job_->failure == ArchiveFailure::NotThere ? ToolErrorCategory::NotFound
                                                                   : ToolErrorCategory::Unsupported,
                         u"The archive cannot be listed: " + archiveErrorText(job_->failure) + u".");
  }
  const ArchiveListing& listing = *job_->listing;
  JsonOut out;
  out.beginObject().member("rootId", rootId_).member("path", job_->path);
  out.member("archiveFormat", archiveFormatName(listing.kind))
      .numberMember("containerBytes", listing.archiveSize);
  out.key("entries").beginArray();
  std::uint64_t written = 0;
  for (const ArchiveEntryInfo& entry : listing.entries) {
    if (out.text.size() > kEntryListBytes) break;
    out.beginObject().member("entry", entry.name).numberMember("index", entry.index);
    if (entry.size) out.numberMember("sizeBytes", *entry.size);
    if (entry.modified != 0)
      out.member("modified", formatIsoUtcMillis(static_cast<std::int64_t>(entry.modified)));
    if (entry.encrypted) out.boolMember("encrypted", true);
    out.endObject();
    ++written;
  }
  out.endArray();
  out.numberMember("returnedCount", written).numberMember("matching", listing.matched);
  out.boolMember("truncated", listing.truncated || written < listing.entries.size());
  // Counts entries written, not entries listed, so a page cut by size resumes at the first one
  // left out: offset 200 with 150 written and 500 matching gives 350.
  if (job_->offset + written < listing.matched) out.numberMember("nextOffset", job_->offset + written);
  out.key("searchScope").beginObject().textMember("kind", "archive").member("path", job_->path);
  if (!job_->include.empty()) out.member("include", job_->include);
  out.endObject();
  out.textMember(
      "note",
      "Nothing was decompressed to list it: the names, sizes and times come from the archive's directory "
      "(ZIP, 7Z) or headers (TAR, RAR). varnek_search reads entries where they lie - the whole archive, "
      "\"include\" masks, or exactly one \"entry\".");
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail
