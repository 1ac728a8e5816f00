/*
 * Reads saved packages from disk for the rest of the program. openEvidencePackage opens the
 * archive, reads its manifest and returns both together with the file they came from.
 * extractEvidenceForTabs builds on it: it makes the target folder private, then passes the scope
 * inventory and the text of each file source to extractMember. That function reports its result as
 * a code, which is turned into a sentence for the user in one place. Archive digests are not
 * compared here.
 */
#include "evidence/store/EvidencePackageFile.h"

#include <sys/stat.h>

#include "core/base/Format.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/package/ManifestLimits.h"
#include "sources/file/FileSource.h"

namespace qv {
namespace {

// 512 MiB. The refusal in extractEvidenceForTabs names this figure in words, so the two must
// change together.
constexpr std::uint64_t kMaxExtractBytes = 536'870'912;
constexpr std::size_t kMaxSafeNameChars = 80;
constexpr std::u16string_view kReservedInNames = u"<>:\"/\\|?*";

bool fileExists(std::u16string_view path) {
  struct stat info {};
  return ::stat(utf16ToUtf8(path).c_str(), &info) == 0;
}

// Separates faults of the package from those of the target folder; refuseMember gives each failure
// its own sentence and error.
enum class Extracted : std::uint8_t { written, damaged, tooLarge, unreadable, notWritten };

// Writes the member to `target` unless a file is there already (a package never changes). A member that
// does not read back whole is the package's fault, not the folder's, and is said so.
Extracted extractMember(const ZipReader& reader, const ZipEntryInfo& entry, const std::u16string& target) {
  if (fileExists(target)) return Extracted::written;
  // The member is held in memory as a whole before anything is written, so a damaged one leaves no
  // file behind; the limit bounds that memory.
  auto bytes = reader.readAll(entry, kMaxExtractBytes);
  if (!bytes) {
    if (bytes.error().kind == ErrorKind::LimitExceeded) return Extracted::tooLarge;
    return bytes.error().kind == ErrorKind::InvalidData || bytes.error().kind == ErrorKind::FileChanged
               ? Extracted::damaged
               : Extracted::unreadable;
  }
  // Log text: its user's alone, wherever the folder lies.
  return writeFileAtomic(target,
                         std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), 0600)
             ? Extracted::written
             : Extracted::notWritten;
}

}  // namespace

// Cuts first, then replaces, then trims, because the cut itself can leave a dot or space at the
// end. "C:\logs\app.log" becomes "C__logs_app.log", "a:b. " becomes "a_b", and "..." becomes
// "source".
std::u16string safeSourceFileName(std::u16string_view name) {
  std::u16string safe(name.substr(0, kMaxSafeNameChars));
  for (auto& c : safe) {
    if (c < 32 || kReservedInNames.find(c) != std::u16string_view::npos) c = u'_';
  }
  while (!safe.empty() && (safe.back() == u'.' || safe.back() == u' ')) safe.pop_back();
  return safe.empty() ? std::u16string(u"source") : safe;
}

// Each step needs the one before it, and the first failure ends with a sentence for the user.
// Whatever the cause, the refusal carries the error kind InvalidData.
Checked<std::unique_ptr<OpenedEvidencePackage>> openEvidencePackage(std::u16string_view path) {
  const auto refuse = [](std::u16string sentence) {
    return Refusal{std::move(sentence), makeError(ErrorKind::InvalidData, "evidence package")};
  };
  auto source = FileSource::open(path);
  if (!source) return refuse(u"the archive cannot be opened: " + errorText(source.error()));
  auto size = (*source)->size();
  if (!size) return refuse(u"the archive cannot be read");
  auto reader = ZipReader::open(**source, *size);
  if (!reader) {
    // The reader's own description of the problem is preferred; the general error text serves only
    // when there is none.
    return refuse(u"the archive is not a readable ZIP: " +
                  (reader.problem().empty() ? errorText(reader.error()) : reader.problem()));
  }
  const auto entry = reader->find("manifest.json");
  // An archive without a manifest is turned into an error result, so that one check below covers
  // both a missing and an unreadable member.
  auto bytes = entry ? reader->readAll(*entry, kMaxManifestMemberBytes)
                     : Result<std::vector<std::uint8_t>>(makeError(ErrorKind::NotFound, "evidence package"));
  if (!bytes) return refuse(u"manifest.json is missing or damaged");
  auto manifest = parseEvidenceManifest(
      utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
  if (!manifest) return refuse(u"manifest.json: " + manifest.problem());
  // The reader was opened on the FileSource by reference. Moving the unique_ptr leaves that object
  // at its address, and since source is declared before reader in the struct, it is also destroyed
  // after it.
  auto opened = std::make_unique<OpenedEvidencePackage>(
      OpenedEvidencePackage{std::move(*source), *size, std::move(*reader), std::move(*manifest)});
  return opened;
}

// Stops at the first member that fails. Files written before it stay in the folder, and a later
// call finds and lists them instead of writing them again.
Checked<std::vector<std::u16string>> extractEvidenceForTabs(std::u16string_view path,
                                                            std::u16string_view folder) {
  auto opened = openEvidencePackage(path);
  if (!opened) return opened.refusal();
  const auto fail = [](std::u16string sentence) {
    return Refusal{std::move(sentence), makeError(ErrorKind::IoError, "evidence extract")};
  };
  const auto refuseMember = [&](Extracted done, const std::u16string& what, const std::u16string& where) {
    if (done == Extracted::damaged) {
      return Refusal{what +
                         u" is damaged in the package (its CRC-32 or size does not match the archive)"
                         u" - Verify says what is wrong",
                     makeError(ErrorKind::InvalidData, "evidence package")};
    }
    if (done == Extracted::tooLarge) {
      return Refusal{what + u" is larger than 512 MiB, the most that is opened from a package",
                     makeError(ErrorKind::LimitExceeded, "evidence package")};
    }
    if (done == Extracted::unreadable) return fail(what + u" could not be read from the package");
    return fail(what + u" could not be written to " + where);
  };
  // Done after the package was opened, so a refused package creates no folder, and before the
  // first member is written, so no log text lands in a folder that could not be made private.
  if (const Status made = ensurePrivateDirectory(folder); !made)
    return fail(u"the folder " + std::u16string(folder) + u" cannot be kept private: " +
                errorText(made.error()));
  const auto& package = **opened;
  const std::u16string base(folder);
  std::vector<std::u16string> written;
  if (package.manifest.scope.present) {
    if (const auto entry = package.reader.find(package.manifest.scope.artifact)) {
      const std::u16string target = base + u"/scope-inventory.jsonl";
      const Extracted done = extractMember(package.reader, *entry, target);
      if (done != Extracted::written) return refuseMember(done, u"the scope inventory", base);
      written.push_back(target);
    }
  }
  for (const auto& source : package.manifest.sources) {
    if (source.kind != ManifestSourceKind::file) continue;
    // The source's original.txt comes first. If there is none, the loop takes the first artifact
    // with the role "file" that belongs to this source and is in the archive; a source with
    // neither is passed over.
    auto entry = package.reader.find(packageMemberPath(source.index, "original.txt"));
    // A whole file is kept under its own name instead.
    for (const auto& artifact : package.manifest.artifacts)
      if (!entry && artifact.role == u"file" && artifact.source == source.index)
        entry = package.reader.find(artifact.path);
    if (!entry) continue;
    // The index keeps sources of the same name apart: number 7 named "app" gives "source-007
    // app.log".
    const std::u16string target =
        format(u"{}/source-{:03} {}.log", base, source.index, safeSourceFileName(source.name));
    const Extracted done = extractMember(package.reader, *entry, target);
    if (done != Extracted::written) return refuseMember(done, u"the text of " + source.name, base);
    written.push_back(target);
  }
  return written;
}

}  // namespace qv
