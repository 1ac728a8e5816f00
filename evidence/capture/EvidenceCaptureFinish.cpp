// The end of a capture: completeness, README and manifest, the archive read back and verified, then
// committed into the store with its SHA-256 file and catalogue line, and copied to the caller's folder.

#include <algorithm>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "evidence/capture/CaptureWindow.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/capture/EvidencePackageCopy.h"
#include "evidence/capture/HitNotes.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/package/EvidenceReadme.h"
#include "evidence/store/EvidenceStore.h"
#include "evidence/verify/EvidenceVerification.h"
#include "evidence/zip/PackageFileSink.h"
#include "evidence/zip/ZipWriter.h"
#include "sources/file/FileSource.h"

namespace qv {

namespace {

// The span only points into the string, so the string must outlive its use; a temporary may be
// passed only where the call is done with the bytes before it returns.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Sources beyond this many are only counted. With 23 sources not complete, 20 get a reason each
// and one more line says that 3 more are partial or unavailable.
constexpr std::size_t kMaxSourceReasons = 20;
constexpr std::size_t kMaxJobWarnings = 50;

// The earliest and latest comparable times among the kept ranges and the hits, widened to the capture's
// window when it has one; else the note that none compares.
void setTimeRange(EvidenceManifest& m, const CaptureWindow& window) {
  // Both stay empty until a time compares, so a legitimate tick value is never mixed up with a
  // starting value. Times that recordTimeUtc cannot place are passed over.
  std::optional<std::int64_t> earliest, latest;
  const auto take = [&](const RecordTime& time) {
    const std::optional<std::int64_t> ticks = recordTimeUtc(time);
    if (!ticks) return;
    if (!earliest || *ticks < *earliest) earliest = *ticks;
    if (!latest || *ticks > *latest) latest = *ticks;
  };
  for (const ManifestSource& source : m.sources)
    for (const ManifestRange& range : source.ranges) {
      take(range.firstTime);
      take(range.lastTime);
    }
  for (const ManifestHit& hit : m.hits) take(hit.time);
  // Event logs and metric sets carry their own span in UTC ticks.
  for (const ManifestSource& source : m.sources) {
    // A span end of 0 means not set and must not pull the range down to zero. Sources with ranges
    // are left out here because their first and last times were already taken above.
    if (source.ranges.empty() && source.from != 0 && (!earliest || source.from < *earliest))
      earliest = source.from;
    if (source.ranges.empty() && source.to != 0 && (!latest || source.to > *latest)) latest = source.to;
  }
  if (window.bounded()) {
    const std::int64_t from = window.utcFrom.value_or(0);
    // utcTo is exclusive while the manifest's range includes its last tick: a window ending at
    // 1000 is listed as ending at 999.
    const std::int64_t to = window.utcTo ? *window.utcTo - 1 : 0;
    // The earlier of the window's start and the earliest time wins, but a start of 0 counts as
    // absent. A window from 500 with a hit at 300 gives 300; a window without a start gives 300 as
    // well, not 0.
    m.timeRange.from =
        from != 0 && earliest ? std::min(from, *earliest) : (from != 0 ? from : earliest.value_or(0));
    m.timeRange.to = latest ? std::max(to, *latest) : to;
  } else if (earliest && latest) {
    m.timeRange.from = *earliest;
    m.timeRange.to = *latest;
  } else {
    m.timeRange.note = u"no captured record has a comparable date and time";
  }
}

// Gathers each reason why the package is less than the search asked for; the package is complete
// exactly when none is found. It reads source states, notes and hits, so it must run after these
// are final, and before the README and the manifest are written from its result.
void establishCompleteness(EvidenceManifest& m, const std::vector<std::u16string>& searchReasons,
                           const std::vector<std::u16string>& cutTexts, std::size_t moreCutSources,
                           std::size_t scopeLines) {
  // Written one source after another; the manifest lists them as the search numbered them.
  std::stable_sort(m.hits.begin(), m.hits.end(),
                   [](const ManifestHit& a, const ManifestHit& b) { return a.resultIndex < b.resultIndex; });
  std::vector<std::u16string>& reasons = m.completeness.reasons;
  // The assignment replaces whatever reasons the manifest held, so the list starts with those of
  // the search alone.
  reasons = searchReasons;
  reasons.insert(reasons.end(), cutTexts.begin(), cutTexts.end());
  if (moreCutSources != 0)
    reasons.push_back(format(
        u"{} more sources had a hit's context cut (the manifest's limitations say which)", moreCutSources));
  std::size_t partial = 0;
  for (const ManifestSource& source : m.sources) {
    if (source.state == u"complete") continue;
    // Counting goes on past the limit, since the summary line below needs the full number.
    if (++partial > kMaxSourceReasons) continue;
    // The last note is quoted here, whereas the job's warnings in finishPackage quote a source's
    // first one.
    reasons.push_back(source.name + u": " + source.state +
                      (source.notes.empty() ? std::u16string() : u" - " + source.notes.back()));
  }
  if (partial > kMaxSourceReasons)
    reasons.push_back(format(u"{} more sources are partial or unavailable (the manifest's sources say which)",
                             partial - kMaxSourceReasons));
  std::size_t missed = 0;
  for (const ManifestHit& hit : m.hits) missed += hit.captured ? 0 : 1;
  if (missed != 0)
    reasons.push_back(
        format(u"{} result{} could not be kept: {} source changed or was gone before it was read", missed,
               missed == 1 ? u"" : u"s", missed == 1 ? u"its" : u"their"));
  if (m.scope.present) {
    // These counts are the ones writeScopeInventory added up from the lines it wrote, so the scope
    // phase has to come before this.
    const ScopeCounts& counts = m.scope.counts;
    if (counts.failed != 0 || counts.incomplete != 0 || counts.notRead != 0)
      reasons.push_back(
          format(u"the search's scope: {} source(s) could not be read, {} not to their end, {} never "
                 u"reached (scope/sources.jsonl names them)",
                 counts.failed, counts.incomplete, counts.notRead));
    // Only these two inventory values add a reason; with any other value the inventory itself does
    // not make the package incomplete.
    if (m.scope.inventory == u"cut")
      reasons.push_back(format(u"the scope inventory does not list every source ({} listed{})", scopeLines,
                               counts.excluded == 0
                                   ? std::u16string()
                                   : format(u", {} excluded files only counted", counts.excluded)));
    else if (m.scope.inventory == u"results")
      reasons.push_back(
          u"the search kept no scope inventory (restored, saved results, a sequence or file names): only its "
          u"results' sources are listed - no conclusion about the others");
  }
  m.completeness.established = true;
  // An empty list is the sole test, so a new kind of gap only makes a package incomplete if it
  // adds a reason above.
  m.completeness.complete = reasons.empty();
}

// "Nothing could be preserved", with the last note of the first source that has one.
std::u16string nothingPreservedText(const EvidenceManifest& m) {
  std::u16string text =
      u"Nothing could be preserved - the sources were gone or changed before the evidence was saved "
      u"(deleted, "
      u"truncated or rotated away)";
  for (const ManifestSource& source : m.sources)
    if (!source.notes.empty()) return text + u": " + source.name + u": " + source.notes.back();
  return text;
}

// Describes a member that is held in memory as a whole. Size and hash are those of the text before
// it is packed, as for the members streamed through beginMember and endMember. The caller must
// pass the same bytes it gave to the writer.
ManifestArtifact wholeTextArtifact(std::string path, std::u16string role, const std::string& bytes) {
  ManifestArtifact artifact;
  artifact.path = std::move(path);
  artifact.role = std::move(role);
  artifact.bytes = bytes.size();
  artifact.sha256 = sha256Hex(bytesOf(bytes));
  artifact.storedEncoding = u"UTF-8";
  artifact.redacted = false;
  return artifact;
}

}  // namespace

// Adds the activity of the linked investigation as two members. Activity that can't be had is
// noted as a limitation and the capture goes on; only a failed write ends it with false. It has to
// run before the README and manifest are built, because it changes the artifacts and limitations
// they are written from.
bool EvidenceCaptureJob::embedAiActivity() {
  EvidenceManifest& m = request_.manifest;
  if (!m.investigation.present || !request_.activity) return true;
  std::string json, text;
  std::u16string warning;
  if (!request_.activity(json, text, warning)) {
    m.limitations.push_back(
        u"the AI investigation's activity could not be embedded (it is no longer kept) - the package names "
        u"the investigation only");
    return true;
  }
  const std::pair<const char*, const std::string*> members[] = {{"ai/activity.json", &json},
                                                                {"ai/activity.txt", &text}};
  for (const auto& [path, bytes] : members) {
    if (auto added = writer_->addEntry(path, bytesOf(*bytes)); !added) return failWrite(added.error());
    m.artifacts.push_back(wholeTextArtifact(path, u"aiActivity", *bytes));
  }
  m.investigation.activityEmbedded = true;
  if (!warning.empty()) m.limitations.push_back(std::move(warning));
  return true;
}

// Closes, checks and commits the package in one slice. It returns false on success too, because
// false tells runSlice's caller that no further slice is due; the outcome is in the status. The
// order matters: states and notes are settled first, then completeness, the README and last the
// manifest that lists them.
bool EvidenceCaptureJob::finishPackage() {
  EvidenceManifest& m = request_.manifest;
  setPhase(u"verifying");
  setTimeRange(m, window_);
  // A log source meant for hits that kept no range kept nothing.
  for (ManifestSource& source : m.sources)
    if (source.kind == ManifestSourceKind::file && source.state == u"complete" && source.role == u"hits" &&
        source.ranges.empty())
      source.state = u"unavailable";
  // Whatever made the notes, the manifest must read back.
  for (ManifestSource& source : m.sources) fitManifestNotes(source.notes);
  const ManifestArtifact* scopeArtifact = findScopeArtifact(m);
  // The scope inventory alone is no evidence. With it as the only artifact the test is 1 > 1, so
  // nothing counts as kept; one log member beside it makes 2 > 1.
  const bool keptMembers = m.artifacts.size() > (scopeArtifact != nullptr ? 1u : 0u);
  // A search that found nothing may still be saved for its scope inventory, as proof of what was
  // searched. Otherwise an empty package is refused before anything more is written.
  if (!keptMembers && !(request_.nothingFound && m.scope.present))
    return fail(nothingPreservedText(m), EvidenceFailureKind::sourceUnavailable);
  establishCompleteness(m, request_.searchReasons, cutTexts_, moreCutSources_, request_.scope.size());
  m.redaction.applied = true;
  if (m.redaction.profile.empty()) m.redaction.profile = u"standard";
  if (!embedAiActivity()) return false;
  // The leading three bytes are the UTF-8 byte order mark. They are part of the string, so the
  // artifact's size and hash cover them.
  const std::string readme = "\xEF\xBB\xBF" + utf16ToUtf8(writeEvidenceReadme(m));
  if (auto added = writer_->addEntry("README.txt", bytesOf(readme)); !added) return failWrite(added.error());
  m.artifacts.push_back(wholeTextArtifact("README.txt", u"readme", readme));
  EvidenceManifest readBack;
  // Built after the last artifact was added, so the manifest lists every other member but not
  // itself. The read-back form is kept for the verification below.
  auto manifestText = buildEvidenceManifest(m, &readBack);
  if (!manifestText) return fail(manifestText.problem(), EvidenceFailureKind::limitExceeded);
  const std::string manifest = utf16ToUtf8(*manifestText);
  manifestBytes_ = manifest.size();
  if (auto added = writer_->addEntry("manifest.json", bytesOf(manifest)); !added)
    return failWrite(added.error());
  auto archiveBytes = writer_->finish();
  if (!archiveBytes) return failWrite(archiveBytes.error());
  if (const Status flushed = sink_->flush(); !flushed) return failWrite(flushed.error());
  // The writer was built on a reference to the sink and so has to go first. Both are gone before
  // the file is opened for reading.
  writer_.reset();
  sink_.reset();

  auto source = FileSource::open(workFile_);
  if (!source)
    return fail(u"The written package could not be read back: " + errorText(source.error()),
                EvidenceFailureKind::packageWriteFailed);
  auto size = (*source)->size();
  if (!size)
    return fail(u"The written package could not be read back: " + errorText(size.error()),
                EvidenceFailureKind::packageWriteFailed);
  // Hands the verification the manifest as it was built in memory, next to the archive read from
  // disk.
  const WrittenManifest written{manifest, readBack};
  const EvidenceVerification verification = verifyEvidencePackage(**source, *size, {}, &written);
  // Lets go of the work file before the store takes it over.
  source->reset();
  if (verification.verdict != EvidenceVerdict::valid)
    return fail(u"The written package did not verify (" +
                    std::u16string(verificationVerdictName(static_cast<std::uint8_t>(verification.verdict))) +
                    u"): " +
                    (verification.problems.empty() ? std::u16string() : verification.problems.front()),
                EvidenceFailureKind::packageVerifyFailed);
  // The last point where a cancel takes effect: once the package is committed, the capture ends as
  // saved.
  if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
  auto entry = environment_.store->commitPackage(workFile_, m, *archiveBytes, verification.archiveSha256);
  if (!entry)
    return fail(u"The package could not be added to the Evidence Store: " + errorText(entry.error()),
                EvidenceFailureKind::packageWriteFailed);
  // The package now belongs to the store. With the path still set, discardWork, which the
  // destructor calls, would delete whatever lies there.
  workFile_.clear();
  std::u16string copyPath, copyWarning;
  if (!request_.copyFolder.empty()) {
    // The package is saved either way; a failed copy is a warning of the capture.
    auto copied = copyPackageToFolder(environment_.store->packagePath(m.packageId), request_.copyFolder,
                                      m.packageId, verification.archiveSha256);
    if (copied)
      copyPath = std::move(*copied);
    else
      copyWarning = u"the copy to " + request_.copyFolder + u" failed: " + errorText(copied.error());
  }
  {
    // The lock ends with this block because finish takes the same mutex. All that the status needs
    // from the manifest is copied here, since finish empties the request that holds it.
    std::lock_guard lock(mutex_);
    status_.copyPath = std::move(copyPath);
    if (!copyWarning.empty()) status_.warnings.push_back(std::move(copyWarning));
    status_.entry = *entry;
    status_.packageBytes = *archiveBytes;
    status_.progress = 1.0;
    status_.phase = u"saved";
    status_.complete = m.completeness.complete;
    status_.completenessReasons = m.completeness.reasons;
    status_.hitsNotKept = static_cast<std::uint64_t>(
        std::count_if(m.hits.begin(), m.hits.end(), [](const ManifestHit& hit) { return !hit.captured; }));
    status_.sources = m.sources.size();
    status_.contributingSources = artifactSourceCount(m);
    status_.from = m.timeRange.from;
    status_.to = m.timeRange.to;
    status_.scopeKept = m.scope.present;
    status_.scope = m.scope.counts;
    status_.scopeInventory = m.scope.inventory;
    std::vector<std::u16string> lines = m.limitations;
    for (const ManifestSource& listed : m.sources)
      if (listed.state != u"complete")
        lines.push_back(format(u"{}: {}{}", listed.name, listed.state,
                               listed.notes.empty() ? std::u16string() : u" - " + listed.notes.front()));
    // Warnings already present, such as the quota's or a failed copy's, use up the same limit.
    // With 2 present and 60 lines to add, 48 are added and 12 are only counted in a closing line.
    std::size_t beyond = 0;
    for (std::u16string& line : lines) {
      if (status_.warnings.size() < kMaxJobWarnings)
        status_.warnings.push_back(std::move(line));
      else
        ++beyond;
    }
    if (beyond != 0)
      status_.warnings.push_back(format(u"... and {} more - the package's manifest lists each", beyond));
  }
  finish(EvidenceJobState::saved);
  return false;
}

}  // namespace qv
