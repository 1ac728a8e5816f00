/*
 * Opens a plain file or an archive member for format detection and words what went wrong or was
 * left unread. A refusal pairs an optional reason with an Error; reportCannotOpen takes both and
 * turns them into the message and exit code.
 */
#include "cli/commands/DetectionSource.h"

#include <mutex>

#include "cli/text/ExitCode.h"
#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/probe/SourceSample.h"

namespace qv {

Checked<std::unique_ptr<FileSource>> openDetectionSource(std::u16string_view path) {
  const auto member = parseArchiveMemberRef(path);
  // A path that does not parse as a member reference is opened as an ordinary file.
  if (!member) {
    auto file = FileSource::open(path);
    if (!file) return Refusal{{}, file.error()};
    return std::move(*file);
  }
  auto entry = makeArchiveEntrySource(*member);
  ArchiveFailure failure = ArchiveFailure::None;
  if (auto prepared = entry->prepare(&failure); !prepared) {
    // None means that the archive code gave no cause of its own, so the reason stays empty and the
    // error speaks for itself.
    if (failure == ArchiveFailure::None) return Refusal{{}, prepared.error()};
    return Refusal{archiveErrorText(failure), makeError(archiveFailureErrorKind(failure), "archive entry")};
  }
  if (!entry->isComplete()) {
    // Decodes no further than the sample limit, so a large member may still be incomplete when
    // returned; detectedSizeValue deals with that.
    if (auto decoded = entry->advance(kOnDemandSampleLimit); !decoded) {
      // The failure field belongs to state shared under this mutex, so the lock is held for both
      // the test and the text.
      std::lock_guard state(entry->shared()->stateMutex);
      if (entry->shared()->failure == ArchiveFailure::None) return Refusal{{}, decoded.error()};
      return Refusal{archiveErrorText(entry->shared()->failure), decoded.error()};
    }
  }
  return std::unique_ptr<FileSource>(std::move(entry));
}

void warnIfReadStopped(const cli::ParsedCommandLine& parsed, CliOutput& out, std::u16string_view path,
                       FileSource& source) {
  const ArchiveFailure stop = source.readStopped();
  if (stop == ArchiveFailure::None) return;
  // If the size cannot be had, the warning shows 0 bytes.
  auto size = source.size();
  out.warning(parsed, format(u"'{}' was read only up to {} decompressed: {}", path,
                             formatByteSize(size ? *size : 0), archiveErrorText(stop)));
}

CliValue detectedSizeValue(const cli::ParsedCommandLine& parsed, CliOutput& out, std::u16string_view path,
                           FileSource& source, std::uint64_t probedSize) {
  // A source stopped by a failure returns the probed size without a warning here, as
  // warnIfReadStopped words that case. Only a source that could be read further gets an empty
  // value.
  if (source.isComplete() || source.readStopped() != ArchiveFailure::None) return CliValue(probedSize);
  out.warning(parsed, format(u"'{}' was read only up to {} decompressed, as detection reads it: the size of "
                             u"the whole is not known without decompressing all of it",
                             path, formatByteSize(probedSize)));
  return CliValue();
}

int reportCannotOpen(const cli::ParsedCommandLine& parsed, CliOutput& out, std::u16string_view path,
                     const Error& error, std::u16string_view reason) {
  const int code = cli::statusForErrorKind(error.kind);
  // Both branches return the same code, derived from the error kind; only the wording differs.
  if (reason.empty()) return out.operationError(parsed, error, format(u"cannot open '{}'", path), code);
  return out.error(parsed, code, format(u"cannot open '{}': {}", path, reason), {}, error.code);
}

}  // namespace qv
