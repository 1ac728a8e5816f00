/*
 * Derives a second package from a saved one and keeps it only if it verifies.
 * writeShareableEvidence opens the original, has shareableManifest strip and relabel its manifest,
 * and lets writeCopy stream the members into a ".partial" file in the target folder. writeCopy
 * checks what it reads against the original's manifest and puts the copy's own artifact records in
 * place, so the manifest text can be produced only at the end. The finished file is then read back
 * from disk, verified and moved to its final name; a failure on the way deletes the work file.
 */
#include "evidence/share/ShareableEvidence.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "core/base/Format.h"
#include "core/export/ExportSink.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/ids/Sha256.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/package/EvidenceReadme.h"
#include "evidence/package/ScopeInventory.h"
#include "evidence/store/EvidencePackageFile.h"
#include "evidence/verify/EvidenceVerification.h"
#include "evidence/zip/PackageFileSink.h"
#include "evidence/zip/ZipWriter.h"
#include "sources/file/FileSource.h"

namespace qv {
namespace {

constexpr std::uint64_t kMaxCopiedMember = 0xFFFF'FFFFu;

// The form that sha256sum reads for binary files: the digest, a space, an asterisk, the file name,
// a line feed. The name is relative, so the check works from the folder that holds both files.
std::string sidecarLine(std::u16string_view sha256, std::u16string_view id) {
  return utf16ToUtf8(sha256) + " *" + utf16ToUtf8(id) + ".zip\n";
}

// Each inventory line again without its path and file identity.
class InventoryRewrite {
 public:
  InventoryRewrite(ZipWriter& writer) : writer_(writer) {}
  // Pieces may end anywhere within a line, so the unfinished tail waits in pending_ for the next
  // call. With the pieces "ab" and "c\nd", the first writes nothing, the second rewrites "abc" and
  // leaves "d" pending.
  Status consume(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
      if (byte != '\n') {
        pending_.push_back(static_cast<char>(byte));
        continue;
      }
      if (auto line = rewriteLine(); !line) return line;
      pending_.clear();
    }
    return ok();
  }
  // Handles a last line that has no line feed. It must run after the whole member was read and
  // before hash() and bytes() are used, or that line would be absent from the copy and its record.
  Status finish() {
    if (pending_.empty()) return ok();
    auto line = rewriteLine();
    pending_.clear();
    return line;
  }
  Sha256& hash() { return hash_; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  // Digest, byte count and archive get the same rewritten span, so the new record describes
  // exactly what the copy holds. The line feed is added here, also to a last line that had none.
  Status rewriteLine() {
    auto line = scopeInventoryLine(pending_);
    if (!line) return makeError(ErrorKind::InvalidData, "scope inventory");
    line->path.clear();
    line->fileId.clear();
    const std::string text = writeScopeInventoryLine(*line) + "\n";
    const std::span<const std::uint8_t> out(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    hash_.update(out);
    bytes_ += out.size();
    return writer_.write(out);
  }
  ZipWriter& writer_;
  std::string pending_;
  Sha256 hash_;
  std::uint64_t bytes_ = 0;
};

// "changed" means that a member read back whole but differs from the original's manifest;
// "damaged" means that it did not read back. The caller words its refusal by this distinction.
enum class CopyOutcome : std::uint8_t { written, failed, changed, damaged };

struct CopyResult {
  // Failure is the default, so every plain "return {}" in writeCopy reports one.
  CopyOutcome outcome = CopyOutcome::failed;
  std::u16string changedPath;  // the member that is not what the manifest lists, or does not read back
};

// A read that failed on the original's own bytes (CRC-32, size, an unreadable line), not on the copy's.
bool damagedRead(const Status& status) {
  return !status &&
         (status.error().kind == ErrorKind::InvalidData || status.error().kind == ErrorKind::FileChanged);
}

// Writes every member and the manifest; stops at the first failure. Each member is hashed as it is read:
// one that is not what the original's manifest lists is never handed on (the inventory is rewritten and
// hashed anew, so the copy's own verification could not tell).
CopyResult writeCopy(const OpenedEvidencePackage& original, EvidenceManifest& copy, ZipWriter& writer) {
  std::vector<ManifestArtifact> records;
  for (const auto& artifact : original.manifest.artifacts) {
    // The readme describes the package it lies in, so it is not copied but written anew below from
    // the copy's manifest.
    if (artifact.role == u"readme") continue;
    const auto entry = original.reader.find(artifact.path);
    if (!entry || !writer.beginEntry(artifact.path)) return {};
    ManifestArtifact record = artifact;
    Sha256 read;
    std::uint64_t readBytes = 0;
    // Sees the bytes as they come from the original, before any rewriting. That keeps the
    // comparison with the original's manifest valid for the inventory too, whose written bytes
    // differ.
    const auto take = [&](std::span<const std::uint8_t> piece) {
      read.update(piece);
      readBytes += piece.size();
    };
    if (artifact.role == u"scope") {
      InventoryRewrite rewrite(writer);
      auto status = original.reader.read(
          *entry,
          [&](std::span<const std::uint8_t> piece) {
            take(piece);
            return rewrite.consume(piece);
          },
          kMaxCopiedMember);
      // Tested before the general failure, which would otherwise blame the target folder for
      // damage in the original.
      if (damagedRead(status)) return {CopyOutcome::damaged, utf8ToUtf16(artifact.path)};
      if (!status || !rewrite.finish()) return {};
      auto digest = rewrite.hash().finish();
      if (!digest) return {};
      // Only the inventory needs new figures: the other members are passed on byte for byte, so
      // the size and digest in their copied records still hold.
      record.bytes = rewrite.bytes();
      record.sha256 = digestHex(*digest);
    } else {
      auto status = original.reader.read(
          *entry,
          [&](std::span<const std::uint8_t> piece) {
            take(piece);
            return writer.write(piece);
          },
          kMaxCopiedMember);
      if (damagedRead(status)) return {CopyOutcome::damaged, utf8ToUtf16(artifact.path)};
      if (!status) return {};
    }
    auto digest = read.finish();
    if (!digest) return {};
    // The member's bytes have already gone to the writer by now. Returning leaves the archive
    // unfinished, and the caller deletes the work file.
    if (readBytes != artifact.bytes || digestHex(*digest) != artifact.sha256) {
      return {CopyOutcome::changed, utf8ToUtf16(artifact.path)};
    }
    if (!writer.endEntry()) return {};
    records.push_back(std::move(record));
  }
  // The order matters from here: the readme is made from the records of the copied members, its
  // own record is added next, and the manifest is made last so that it lists the readme as well.
  copy.artifacts = std::move(records);
  // The text starts with the UTF-8 byte order mark, which counts in the size and digest recorded
  // below.
  const std::string readme = "\xEF\xBB\xBF" + utf16ToUtf8(writeEvidenceReadme(copy));
  const std::span<const std::uint8_t> readmeBytes(reinterpret_cast<const std::uint8_t*>(readme.data()),
                                                  readme.size());
  ManifestArtifact readmeRecord;
  readmeRecord.path = "README.txt";
  readmeRecord.role = u"readme";
  readmeRecord.bytes = readme.size();
  readmeRecord.sha256 = sha256Hex(readmeBytes);
  readmeRecord.storedEncoding = u"UTF-8";
  copy.artifacts.push_back(std::move(readmeRecord));
  const std::string manifest = utf16ToUtf8(writeEvidenceManifest(copy));
  const bool written =
      writer.addEntry("README.txt", readmeBytes) &&
      writer.addEntry("manifest.json",
                      std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size())) &&
      writer.finish();
  return {written ? CopyOutcome::written : CopyOutcome::failed, {}};
}

}  // namespace

// Works on a full copy, so whatever is not cleared here passes into the shareable package, source
// names included. A new manifest field that identifies a machine or a place has to be cleared here
// too. The artifacts are still the original's until writeCopy replaces them.
EvidenceManifest shareableManifest(const EvidenceManifest& original, std::u16string_view newId,
                                   std::u16string_view originalSha256, std::int64_t createdTicks) {
  EvidenceManifest copy = original;
  copy.packageId = std::u16string(newId);
  copy.created = createdTicks;
  copy.shareable = true;
  copy.derivedFrom = {original.packageId, std::u16string(originalSha256)};
  copy.origin = {};
  copy.createdBy.client.clear();
  for (auto& source : copy.sources) {
    source.path.clear();
    source.fileId.clear();
    source.sourceId.clear();
  }
  copy.limitations.emplace_back(kShareableLimitation);
  return copy;
}

Checked<std::u16string> writeShareableEvidence(std::u16string_view originalPath,
                                               std::u16string_view originalSha256, std::u16string_view folder,
                                               std::int64_t createdTicks) {
  auto original = openEvidencePackage(originalPath);
  if (!original) return original.refusal();
  const auto fail = [](std::u16string sentence) {
    return Refusal{std::move(sentence), makeError(ErrorKind::IoError, "shareable evidence")};
  };
  const std::u16string id = newEvidencePackageId(createdTicks);
  EvidenceManifest copy = shareableManifest((*original)->manifest, id, originalSha256, createdTicks);
  const std::u16string base(folder);
  const std::u16string finalPath = base + u"/" + id + u".zip";
  // The work file lies in the target folder itself, so the last step is a rename within one
  // folder.
  const std::u16string workPath = finalPath + u".partial";

  // O_EXCL makes the creation fail if a file of this name is there, so nothing existing is
  // truncated; 0600 limits the file to its owner.
  auto file = createFileChecked(workPath, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (!file) return fail(u"the copy cannot be written in " + base + u": " + errorText(file.error()));
  CopyResult result;
  {
    // The sink takes over the file handle. The block ends the lives of writer and sink before the
    // file is opened again by its path for verification.
    PackageFileSink sink(std::move(*file));
    ZipWriter writer(sink, fileTimeToLocal(createdTicks).value_or(createdTicks));
    result = writeCopy(**original, copy, writer);
    // A copy whose last bytes cannot be flushed counts as failed, even though all the writes
    // before it succeeded.
    if (result.outcome == CopyOutcome::written && !sink.flush()) result.outcome = CopyOutcome::failed;
  }
  if (result.outcome != CopyOutcome::written) {
    (void)deleteFileChecked(workPath);
    if (result.outcome == CopyOutcome::changed) {
      return Refusal{u"the package was changed after it was saved (" + result.changedPath +
                         u" is not the file its manifest lists) - Verify says what is wrong",
                     makeError(ErrorKind::InvalidData, "evidence package")};
    }
    if (result.outcome == CopyOutcome::damaged) {
      return Refusal{
          u"the package is damaged (" + result.changedPath +
              u" does not read back whole: its CRC-32 or size does not match the archive) - Verify "
              u"says what is wrong",
          makeError(ErrorKind::InvalidData, "evidence package")};
    }
    return fail(u"the copy could not be written in " + base);
  }
  // Starting at incomplete makes a work file that cannot be opened or sized take the same path as
  // one that fails verification.
  EvidenceVerification verification;
  verification.verdict = EvidenceVerdict::incomplete;
  if (auto source = FileSource::open(workPath)) {
    // No expected archive digest is passed, as none exists yet; the one computed here goes into
    // the ".sha256" file.
    if (auto size = (*source)->size()) verification = verifyEvidencePackage(**source, *size, {});
  }
  // Without the replace flag an existing file of the final name is never overwritten.
  if (verification.verdict != EvidenceVerdict::valid ||
      !replaceFileRetrying(workPath, finalPath, kMoveWriteThrough)) {
    (void)deleteFileChecked(workPath);
    return fail(u"the copy did not verify, or a file of that name exists");
  }
  (void)writeFileAtomic(finalPath + u".sha256", sidecarLine(verification.archiveSha256, id));
  return finalPath;
}

}  // namespace qv
