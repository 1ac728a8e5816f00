/*
 * Finds a log's generations from the names in its folder and writes them as the tool's answer.
 * HistoryJob::run lists the folder on a worker without holding the lock, then publishes the
 * history, the listing result and the done flag together under the job's mutex and wakes the
 * waiting side. PendingHistory::poll takes the same mutex and returns nothing until done is set or
 * the deadline passes. Unlike a discovery, a late history gives an error and not a partial answer.
 */
#include "mcp/tools/files/PendingHistory.h"

#include <sys/stat.h>

#include "ai/access/AiAccessPaths.h"
#include "core/base/Format.h"
#include "core/base/FormatThreeInts.h"
#include "core/files/FolderListing.h"
#include "core/text/find/CaseText.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "mcp/json/JsonOut.h"
#include "search/ledger/StorageKind.h"
#include "series/rotation/RotationHistory.h"

namespace qv::mcp::detail {

namespace {

bool hasToken(const NamePattern& pattern, NamePattern::TokenKind kind) {
  for (const NamePattern::Token& token : pattern.tokens) {
    if (token.kind == kind) return true;
  }
  return false;
}

std::u16string dayText(std::int32_t day) {
  const CivilDate date = civilFromDays(day);
  return formatThreeInts(u"{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

// Says what places a generation in its series. The numbered test comes first, so in a numbered
// history even the current file gets a sequence key; "current" is for the other kinds.
void writeRotationKey(JsonOut& out, const LogGeneration& generation, const LogHistory& history) {
  out.key("rotationKey").beginObject();
  if (history.kind == LogHistory::Kind::Numbered) {
    out.textMember("kind", "sequence").numberMember("generation", generation.number);
  } else if (generation.isCurrent) {
    out.textMember("kind", "current");
  } else if (history.kind == LogHistory::Kind::Dated && history.pattern) {
    out.member("kind", history.pattern->rotationKeyKind()).member("date", dayText(generation.day));
    // A negative secondOfDay means no time is known, and the pattern must also hold a time token.
    // 45,296 seconds is written 12:34:56: 45296 / 3600 is 12, 754 % 60 is 34 and the rest is 56.
    if (generation.secondOfDay >= 0 && hasToken(*history.pattern, NamePattern::TokenKind::Time)) {
      const int second = generation.secondOfDay;
      out.member("time", formatThreeInts(u"{:02}:{:02}:{:02}", second / 3600, second / 60 % 60, second % 60));
    }
    if (hasToken(*history.pattern, NamePattern::TokenKind::Counter))
      out.numberMember("sequence", generation.counter);
  } else {
    out.textMember("kind", "none");
  }
  out.endObject();
}

}  // namespace

bool HistoryJob::run() {
  SeriesFolderScan scan = scanSeriesFolder(accessFileName(path), pattern);
  const std::u16string folder(accessParentFolder(path));
  bool allListed = true;
  // A series may need several masks, each listed on its own; what they find goes into the same
  // scan.
  for (const std::u16string& mask : seriesPatternList(scan)) {
    auto listing = listMatching(
        folder, mask,
        [&](const FileEntry& entry) {
          // Folders and symbolic links are passed over before the access test, so neither is
          // counted as a generation.
          if (S_ISDIR(entry.attributes) || S_ISLNK(entry.attributes)) return true;
          if (accessFilter && !accessFilter(joinPath(folder, entry.name))) return true;
          scan.offerName(entry.name);
          return true;
        },
        &cancelRequested);
    // One failed mask marks the whole listing as failed, and poll then reports an error even if
    // other masks found names.
    if (!listing) allListed = false;
  }
  // Worked out before the lock is taken, so a poll does not wait for it.
  LogHistory read = listLogHistory(scan);
  std::function<void()> wakeNow;
  {
    std::lock_guard lock(mutex);
    history = std::move(read);
    listed = allListed;
    done = true;
    // The callback is copied under the lock but called after its release; a wake that led straight
    // to a poll would otherwise block on this mutex.
    wakeNow = wake;
  }
  if (wakeNow) wakeNow();
  return false;
}

std::optional<ToolOutcome> PendingHistory::poll(Workspace*, bool deadlinePassed) {
  std::lock_guard lock(job_->mutex);
  if (!job_->done) {
    if (!deadlinePassed) return std::nullopt;
    // Asks the listing to stop, since its result will no longer be used.
    job_->cancelRequested.exchange(true);
    return makeToolError(ToolErrorCategory::Unavailable, u"The folder takes longer than 10 s to list.");
  }
  if (!job_->listed)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"The log's folder cannot be listed (gone, or access denied).");
  const LogHistory& history = job_->history;
  const bool numbered = history.kind == LogHistory::Kind::Numbered;
  const bool dated = history.kind == LogHistory::Kind::Dated;
  JsonOut out;
  out.beginObject().member("rootId", rootId_).member("path", job_->path);
  out.textMember("grammar", numbered ? "numbered" : dated ? "dated" : "single");
  if (!history.seriesText.empty()) out.member(dated ? "pattern" : "base", history.seriesText);
  if (numbered) {
    out.textMember("rotationKeyKind", "sequence");
  } else if (dated && history.pattern) {
    out.member("rotationKeyKind", history.pattern->rotationKeyKind());
  } else {
    out.textMember("rotationKeyKind", "none");
  }
  out.member("patternFrom", job_->patternFrom);
  if (!history.currentName.empty()) out.member("fixedCurrentName", history.currentName);
  // The generations are held oldest first, so the last one is the current one.
  if (!history.generations.empty()) out.member("currentGeneration", history.generations.back().name);
  const std::u16string folder(accessParentFolder(job_->path));
  const std::u16string_view named = stripCompressionSuffix(accessFileName(job_->path));
  out.key("generations").beginArray();
  std::uint64_t order = 0;
  // Walks the list backwards so that order 0 is the newest: app.log.2, app.log.1, app.log come out
  // as app.log 0, app.log.1 1, app.log.2 2.
  for (auto it = history.generations.rbegin(); it != history.generations.rend(); ++it, ++order) {
    const LogGeneration& generation = *it;
    out.beginObject().member("name", generation.name).member("path", joinPath(folder, generation.name));
    out.member("storage", storageKindName(storageKindOfArchive(generation.compression)));
    out.numberMember("order", order).boolMember("current", order == 0);
    writeRotationKey(out, generation, history);
    if (numbered) {
      out.numberMember("generation", generation.number);
    } else if (dated && history.pattern && !generation.isCurrent) {
      out.member("place", formatDayNumber(*history.pattern, generation.day, generation.secondOfDay,
                                          generation.counter));
    }
    // Compared without compression suffix or case, so the file that was asked for is marked even
    // if only its compressed form is listed.
    if (equalsIgnoreCase(stripCompressionSuffix(generation.name), named)) out.boolMember("named", true);
    out.endObject();
  }
  out.endArray();
  out.numberMember("generationCount", history.generations.size());
  out.numberMember("copiesSkipped", history.skippedCopyCount);
  if (!history.skippedCopies.empty()) {
    out.key("copies").beginArray();
    for (const std::u16string& copy : history.skippedCopies) out.string(copy);
    out.endArray();
  }
  out.boolMember("truncated", history.trimmed || history.namesThinned);
  if (!history.reason.empty()) out.member("note", u"The dated reading was not used: " + history.reason);
  out.key("searchScope").beginObject().textMember("kind", "history").member("path", job_->path).endObject();
  out.textMember(
      "hint",
      "Names only - nothing was opened or decompressed. varnek_search with this searchScope reads every "
      "generation once, oldest first, compressed ones where they lie; an aggregate covers them all.");
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail
