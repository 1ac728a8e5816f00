/*
 * Decides whether a package still matches what was recorded, in layers that build on one another:
 * the archive's bytes are hashed, the ZIP opened, manifest.json read and parsed, and a Verifier
 * then holds the members and the manifest's own statements against each other. A layer that fails
 * ends the check with its own verdict, since the next ones need what it would have produced. A
 * differing archive hash does not end it, so the problems can still say which member changed.
 * Verifier appends to the caller's result and gathers two flags, from which the verdict is chosen
 * at the end.
 */
#include "evidence/verify/EvidenceVerification.h"

#include <set>
#include <utility>

#include "core/base/Format.h"
#include "core/ids/Sha256.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/ManifestLimits.h"
#include "evidence/package/ScopeInventory.h"
#include "evidence/zip/ZipReader.h"
#include "sources/file/ByteSource.h"

namespace qv {
namespace {

constexpr std::size_t kHashPiece = 262'144;
constexpr std::uint64_t kMaxMemberBytes = 0xFFFF'FFFFu;
// Limits the sentences added by inconsistent. It is compared with the whole problem list, so 200
// missing artifacts already leave no room for them.
constexpr std::size_t kMaxManifestProblems = 200;

// The archive's SHA-256 as hex, or nothing when it cannot be read to its end.
std::optional<std::u16string> hashArchive(ByteSource& source, std::uint64_t size) {
  // A 100-byte archive gets a 100-byte buffer. An empty one skips the loop and yields the SHA-256
  // of no bytes.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHashPiece)));
  Sha256 hash;
  for (std::uint64_t at = 0; at < size;) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
    auto got = source.readAt(at, std::span(buffer).first(want));
    // Zero bytes before `size` is reached counts as a failure: `at` would stand still and the loop
    // would not end.
    if (!got || *got == 0) return std::nullopt;
    // A short read is fine, as the next turn goes on from where it stopped. The clamp keeps the
    // hashed span inside what was asked for.
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(*got, want));
    hash.update(std::span<const std::uint8_t>(buffer.data(), step));
    at += step;
  }
  auto digest = hash.finish();
  if (!digest) return std::nullopt;
  return digestHex(*digest);
}

// "skipped (0 in the inventory, 1 in the manifest), matchesExact (...)": each count the two disagree on.
std::u16string differingCounts(const ScopeCounts& held, const ScopeCounts& said) {
  // Pointers to members let one loop compare and name the numeric counts. A numeric count added to
  // ScopeCounts needs a row here to be named in the sentence.
  const std::pair<std::u16string_view, std::uint64_t ScopeCounts::*> counts[] = {
      {u"entries", &ScopeCounts::entries},
      {u"searched", &ScopeCounts::searched},
      {u"incomplete", &ScopeCounts::incomplete},
      {u"failed", &ScopeCounts::failed},
      {u"skipped", &ScopeCounts::skipped},
      {u"excluded", &ScopeCounts::excluded},
      {u"notRead", &ScopeCounts::notRead},
      {u"withMatches", &ScopeCounts::withMatches},
      {u"evidenceSources", &ScopeCounts::evidenceSources},
      {u"file", &ScopeCounts::file},
      {u"compressed", &ScopeCounts::compressed},
      {u"archiveEntry", &ScopeCounts::archiveEntry},
      {u"archive", &ScopeCounts::archive},
      {u"folder", &ScopeCounts::folder},
      {u"eventLog", &ScopeCounts::eventLog},
      {u"matches", &ScopeCounts::matches}};
  std::u16string text;
  const auto add = [&](std::u16string_view name, const std::u16string& inventory,
                       const std::u16string& manifest) {
    if (!text.empty()) text += u", ";
    text += format(u"{} ({} in the inventory, {} in the manifest)", name, inventory, manifest);
  };
  for (const auto& [name, member] : counts)
    if (held.*member != said.*member) add(name, format(u"{}", held.*member), format(u"{}", said.*member));
  if (held.matchesExact != said.matchesExact)
    add(u"matchesExact", held.matchesExact ? u"true" : u"false", said.matchesExact ? u"true" : u"false");
  return text;
}

// Holds references to the result, the ZIP and the manifest, so these must outlive it and the
// manifest must not be moved from before the checks end. checkArtifacts runs before
// checkConsistency because checkScope relies on missing members having been reported.
class Verifier {
 public:
  Verifier(EvidenceVerification& result, const ZipReader& zip, const EvidenceManifest& manifest)
      : result_(result), zip_(zip), m_(manifest) {}

  // Set by every defect found here except an absent artifact, and beforehand by the caller when
  // the archive's hash differs.
  bool changed = false;
  bool missing = false;

  // Compares in both directions: the manifest's artifacts with the archive, then the archive's
  // entries with the manifest's paths. A defect does not stop the loops, so the problems cover the
  // whole package.
  void checkArtifacts() {
    // The manifest is let through by name, or the second loop would report it as an unlisted
    // member.
    std::set<std::string> listed{"manifest.json"};
    for (const auto& artifact : m_.artifacts) {
      listed.insert(artifact.path);
      const auto entry = zip_.find(artifact.path);
      const std::u16string path = utf8ToUtf16(artifact.path);
      if (!entry) {
        result_.problems.push_back(u"missing: " + path);
        missing = true;
        continue;
      }
      Sha256 hash;
      std::uint64_t count = 0;
      auto read = zip_.read(
          *entry,
          [&](std::span<const std::uint8_t> piece) {
            hash.update(piece);
            count += piece.size();
            return ok();
          },
          kMaxMemberBytes);
      // Counts the artifacts found in the archive, damaged ones included; a missing one has
      // already gone on to the next turn.
      ++result_.artifactsChecked;
      auto digest = hash.finish();
      // The read is judged first: after a failed one, count and hash may cover only part of the
      // member, and comparing them would name the wrong defect.
      if (!read || !digest) {
        result_.problems.push_back(u"damaged: " + path + u" (its CRC-32 or size does not match the archive)");
        changed = true;
      } else if (count != artifact.bytes || digestHex(*digest) != artifact.sha256) {
        result_.problems.push_back(u"changed: " + path + u" (its size or SHA-256 is not the manifest's)");
        changed = true;
      }
    }
    for (const auto& entry : zip_.entries()) {
      if (!listed.contains(entry.name)) {
        result_.problems.push_back(u"not in the manifest: " + utf8ToUtf16(entry.name));
        changed = true;
      }
    }
  }

  // A check stops at its first finding but leaves the others to run, so one manifest gives at most
  // one sentence from each.
  void checkConsistency() {
    checkNumbering();
    checkResults();
    checkArtifactSources();
    checkChangedSpans();
    checkScope();
    checkCompletenessClaim();
  }

 private:
  // The flag is set before the limit is looked at, so a dropped sentence still makes the package
  // modified.
  void inconsistent(std::u16string sentence) {
    changed = true;
    if (result_.problems.size() < kMaxManifestProblems)
      result_.problems.push_back(u"manifest.json: " + sentence);
  }

  // Results and artifacts name sources by number from 1. checkResults looks them up by position,
  // which is only right if the source at position i carries the number i + 1.
  void checkNumbering() {
    for (std::size_t i = 0; i < m_.sources.size(); ++i) {
      if (m_.sources[i].index != i + 1)
        return inconsistent(u"its sources are not numbered 1, 2, 3 ... in order");
    }
  }

  void checkResults() {
    for (const auto& hit : m_.hits) {
      // Zero is refused because the lookup below subtracts one. With three sources, 3 reaches
      // m_.sources[2] and 4 is reported.
      if (hit.source == 0 || hit.source > m_.sources.size()) {
        return inconsistent(
            format(u"result {} names source {}, which it does not list", hit.resultIndex, hit.source));
      }
      const auto& source = m_.sources[hit.source - 1];
      if (hit.event != (source.kind == ManifestSourceKind::eventLog)) {
        return inconsistent(format(u"result {} is not of its source's kind", hit.resultIndex));
      }
      // Unlike the source number, range counts from 0: a source with two ranges has 0 and 1. Event
      // results and results that were not captured are not held to this.
      if (!hit.event && hit.captured && hit.range >= source.ranges.size()) {
        return inconsistent(
            format(u"result {} names a range source {} does not have", hit.resultIndex, hit.source));
      }
    }
  }

  void checkArtifactSources() {
    for (const auto& artifact : m_.artifacts) {
      // Zero passes here, unlike in checkResults; only a number past the end of the list is
      // reported.
      if (artifact.source > m_.sources.size()) {
        return inconsistent(u"an artifact names a source it does not list: " + utf8ToUtf16(artifact.path));
      }
    }
  }

  // A range that names what redaction changed keeps every other byte as the source's: outside its spans it
  // is as long in the member as in the source.
  void checkChangedSpans() {
    for (const ManifestSource& source : m_.sources) {
      if (source.state != u"complete") continue;
      for (const ManifestRange& range : source.ranges) {
        if (range.changed.empty()) continue;
        std::uint64_t sourceChanged = 0;
        std::uint64_t storedChanged = 0;
        // For example, a 100-byte source range whose bytes 40 to 50 became 14 stored bytes has an
        // artifactLength of 104: 100 - 10 and 104 - 14 both give 90. Any other stored length would
        // be reported.
        for (const ManifestSpan& span : range.changed) {
          sourceChanged += span.sourceEnd - span.sourceStart;
          storedChanged += span.artifactLength;
        }
        if (range.sourceEnd - range.sourceStart - sourceChanged != range.artifactLength - storedChanged) {
          return inconsistent(
              format(u"a range of source {} keeps other bytes than the source's outside what it "
                     u"says redaction changed",
                     source.index));
        }
      }
    }
  }

  // Recounts the inventory as it streams out of the archive and compares the result with the
  // counts the manifest states.
  void checkScope() {
    if (!m_.scope.present) return;
    const ManifestArtifact* artifact = findScopeArtifact(m_);
    if (artifact == nullptr) return inconsistent(u"its scope inventory is not one of its artifacts");
    const auto entry = zip_.find(artifact->path);
    // checkArtifacts has already listed the absent member as missing. Calling inconsistent here as
    // well would turn an incomplete package into a modified one.
    if (!entry) return;
    ScopeInventoryCheck check(m_.sources);
    ScopeInventorySplitter splitter(check);
    auto read = zip_.read(
        *entry, [&](std::span<const std::uint8_t> piece) { return splitter.consume(piece); },
        kMaxMemberBytes);
    if (!read) return;
    splitter.finish();
    if (!check.problem().empty()) return inconsistent(u"the scope inventory: " + check.problem());
    const ScopeCounts& held = check.counts();
    // Kept for the caller even when the counts turn out to differ from the manifest's.
    result_.inventoryCounts = held;
    const ScopeCounts& said = m_.scope.counts;
    if (held != said) {
      std::u16string sentence = format(
          u"the scope inventory holds {} sources ({} searched, {} failed, {} with matches, {} with "
          u"evidence) - not what the manifest says ({} sources, {} searched, {} failed, {} with "
          u"matches, {} with evidence)",
          held.entries, held.searched, held.failed, held.withMatches, held.evidenceSources, said.entries,
          said.searched, said.failed, said.withMatches, said.evidenceSources);
      // Where the five counts the sentence shows agree, it names the ones that differ.
      if (held.entries == said.entries && held.searched == said.searched && held.failed == said.failed &&
          held.withMatches == said.withMatches && held.evidenceSources == said.evidenceSources)
        sentence += u"; they differ in " + differingCounts(held, said);
      inconsistent(std::move(sentence));
    }
  }

  // Only a claim of completeness is tested; a package that does not make one passes. The scope
  // figures used are the manifest's own, since comparing them with the inventory is checkScope's
  // part.
  void checkCompletenessClaim() {
    if (!m_.completeness.established || !m_.completeness.complete) return;
    bool holds = allSourcesComplete(m_) && allHitsCaptured(m_);
    if (m_.scope.present) {
      const auto& c = m_.scope.counts;
      holds = holds && c.failed == 0 && c.incomplete == 0 && c.notRead == 0 &&
              m_.scope.inventory == u"complete" &&
              (m_.scope.searchState.empty() || m_.scope.searchState == u"completed");
    }
    if (!holds) inconsistent(u"it says the package is complete, but a source, a result or its scope is not");
  }

  EvidenceVerification& result_;
  const ZipReader& zip_;
  const EvidenceManifest& m_;
};

}  // namespace

EvidenceVerification verifyEvidencePackage(ByteSource& source, std::uint64_t size,
                                           std::u16string_view expectedSha256,
                                           const WrittenManifest* written) {
  // A fresh result already says valid, so every early return below has to set its own verdict.
  EvidenceVerification result;
  const auto hash = hashArchive(source, size);
  if (!hash) {
    result.problems.push_back(u"the archive could not be read to its end");
    result.verdict = EvidenceVerdict::incomplete;
    return result;
  }
  result.archiveSha256 = *hash;
  bool changed = false;
  // The comparison is of exact text: the expected hash must be written the way digestHex writes
  // it, or an unchanged archive would be called modified.
  if (!expectedSha256.empty()) {
    result.archiveHashChecked = true;
    if (expectedSha256 != result.archiveSha256) {
      result.problems.push_back(u"the archive's SHA-256 is not the one recorded when the package was saved");
      changed = true;
    }
  }
  auto zip = ZipReader::open(source, size);
  if (!zip) {
    result.problems.push_back(u"the archive is not a readable ZIP: " +
                              (zip.problem().empty() ? errorText(zip.error()) : zip.problem()));
    // An archive of zero bytes is incomplete; bytes that do not form a ZIP count as modified.
    result.verdict = size == 0 ? EvidenceVerdict::incomplete : EvidenceVerdict::modified;
    return result;
  }
  const auto manifestEntry = zip->find("manifest.json");
  if (!manifestEntry) {
    result.problems.push_back(u"manifest.json is missing");
    // A missing manifest alone means incomplete, but a differing archive hash has already shown a
    // change, and that weighs more.
    result.verdict = changed ? EvidenceVerdict::modified : EvidenceVerdict::incomplete;
    return result;
  }
  auto manifestBytes = zip->readAll(*manifestEntry, kMaxManifestMemberBytes);
  if (!manifestBytes) {
    result.problems.push_back(u"manifest.json is damaged (its CRC-32 or size does not match)");
    result.verdict = EvidenceVerdict::modified;
    return result;
  }
  // A view into manifestBytes, which must stay alive and unchanged while the text is compared and
  // parsed.
  const std::string_view stored(reinterpret_cast<const char*>(manifestBytes->data()), manifestBytes->size());
  // A package just written holds the manifest its writer read back already: parsed once, not twice.
  auto manifest = written != nullptr && stored == written->bytes
                      ? Checked<EvidenceManifest>(written->readBack)
                      : parseEvidenceManifest(utf8ToUtf16(stored));
  if (!manifest) {
    result.problems.push_back(u"manifest.json: " + manifest.problem());
    result.verdict = manifest.error().kind == ErrorKind::Unsupported ? EvidenceVerdict::unsupported
                                                                     : EvidenceVerdict::modified;
    return result;
  }
  Verifier verifier(result, *zip, *manifest);
  // Carries the hash finding over. Without it, a package whose members still match would end as
  // valid although its archive hash differs.
  verifier.changed = changed;
  verifier.checkArtifacts();
  verifier.checkConsistency();
  // Moved only now, since the verifier reads the manifest by reference. Results from the early
  // returns carry no manifest.
  result.manifest = std::move(*manifest);
  // A change outweighs a gap: one altered and one missing artifact together give modified.
  result.verdict = verifier.changed   ? EvidenceVerdict::modified
                   : verifier.missing ? EvidenceVerdict::incomplete
                                      : EvidenceVerdict::valid;
  return result;
}

}  // namespace qv
