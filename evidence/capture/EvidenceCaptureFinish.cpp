// The end of a capture: completeness, README and manifest, the archive read back and verified, then
// committed into the store with its SHA-256 file and catalogue line, and copied to the caller's folder.

#include <algorithm>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/text/Utf.h"
#include "core/time/TimeValue.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/capture/EvidencePackageCopy.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidenceReadme.h"
#include "evidence/store/EvidenceStore.h"
#include "evidence/verify/EvidenceVerification.h"
#include "evidence/zip/PackageFileSink.h"
#include "evidence/zip/ZipWriter.h"
#include "sources/file/FileSource.h"

namespace qv {

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void establishCompleteness(EvidenceManifest& m, const std::vector<std::u16string>& searchReasons) {
  // Written one source after another; the manifest lists them as the search numbered them.
  std::stable_sort(m.hits.begin(), m.hits.end(),
                   [](const ManifestHit& a, const ManifestHit& b) { return a.resultIndex < b.resultIndex; });
  m.completeness.established = true;
  m.completeness.reasons = searchReasons;
  for (const ManifestSource& source : m.sources)
    if (source.state != u"complete") m.completeness.reasons.push_back(source.name + u" was not captured");
  std::size_t missed = 0;
  for (const ManifestHit& hit : m.hits) missed += hit.captured ? 0 : 1;
  if (missed != 0)
    m.completeness.reasons.push_back(
        format(u"{} hit{} could not be captured", missed, missed == 1 ? u"" : u"s"));
  m.completeness.complete = m.completeness.reasons.empty();
  for (const ManifestSource& source : m.sources) {
    if (source.from != 0 && (m.timeRange.from == 0 || source.from < m.timeRange.from))
      m.timeRange.from = source.from;
    if (source.to > m.timeRange.to) m.timeRange.to = source.to;
  }
}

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

bool EvidenceCaptureJob::finishPackage() {
  EvidenceManifest& m = request_.manifest;
  setPhase(u"writing the README and the manifest");
  if (m.artifacts.empty())
    return fail(u"Nothing could be captured: every source was rotated, replaced or could not be read.",
                EvidenceFailureKind::sourceUnavailable);
  establishCompleteness(m, request_.searchReasons);
  m.redaction.applied = true;
  if (!embedAiActivity()) return false;
  const std::string readme = "\xEF\xBB\xBF" + utf16ToUtf8(writeEvidenceReadme(m));
  m.artifacts.push_back(wholeTextArtifact("README.txt", u"readme", readme));
  std::u16string problem;
  auto manifestText = buildEvidenceManifest(m, &problem);
  if (!manifestText)
    return fail(u"The manifest could not be written: " + problem, EvidenceFailureKind::limitExceeded);
  const std::string manifest = utf16ToUtf8(*manifestText);
  if (auto added = writer_->addEntry("README.txt", bytesOf(readme)); !added) return failWrite(added.error());
  if (auto added = writer_->addEntry("manifest.json", bytesOf(manifest)); !added)
    return failWrite(added.error());
  auto archiveBytes = writer_->finish();
  if (!archiveBytes) return failWrite(archiveBytes.error());
  if (const Status flushed = sink_->flush(); !flushed) return failWrite(flushed.error());
  writer_.reset();
  sink_.reset();

  setPhase(u"verifying the package");
  EvidenceVerification verification;
  verification.verdict = EvidenceVerdict::incomplete;
  if (auto source = FileSource::open(workFile_))
    if (auto size = (*source)->size()) verification = verifyEvidencePackage(**source, *size, {});
  if (verification.verdict != EvidenceVerdict::valid)
    return fail(u"The package did not read back as valid: " + (verification.problems.empty()
                                                                   ? std::u16string(u"it cannot be read")
                                                                   : verification.problems.front()),
                EvidenceFailureKind::packageVerifyFailed);
  if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
  auto entry = environment_.store->commitPackage(workFile_, m, *archiveBytes, verification.archiveSha256);
  if (!entry)
    return fail(u"The package could not be saved in the Evidence Store: " + errorText(entry.error()),
                EvidenceFailureKind::packageWriteFailed);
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
    std::lock_guard lock(mutex_);
    status_.copyPath = std::move(copyPath);
    if (!copyWarning.empty()) status_.warnings.push_back(std::move(copyWarning));
    status_.entry = *entry;
    status_.packageBytes = *archiveBytes;
    status_.progress = 1.0;
    status_.phase = u"saved";
    status_.complete = m.completeness.complete;
    status_.completenessReasons = m.completeness.reasons;
    status_.sources = m.sources.size();
    status_.contributingSources = artifactSourceCount(m);
    status_.from = m.timeRange.from;
    status_.to = m.timeRange.to;
    status_.scopeKept = m.scope.present;
    status_.scope = m.scope.counts;
    status_.scopeInventory = m.scope.inventory;
  }
  finish(EvidenceJobState::saved);
  return false;
}

}  // namespace qv
