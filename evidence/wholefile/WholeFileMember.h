#pragma once
// One open file kept entire as a package member: read from its start up to its length at the moment
// of the request, redacted line by line, streamed into the member in paced slices of at most 8 MiB, so
// nothing is copied first or held whole. UTF-8 files (with or without a byte-order mark) only.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/redaction/RedactionSet.h"
#include "core/ids/Sha256.h"
#include "evidence/package/EvidenceManifest.h"

namespace qv {

class ByteSource;
struct FormatContext;
class ZipWriter;

inline constexpr std::uint64_t kWholeFileSliceBytes = 8'388'608;
inline constexpr std::uint64_t kDefaultWholeFileReadRate = 67'108'864;

// The member name of a whole file: its first 64 characters, anything but A-Z, a-z, 0-9, '-', '.' and
// '_' as '_', leading dots removed; "file.log" for an empty name or one a package member already has.
std::string wholeFileMemberName(std::u16string_view fileName);

// Why a whole file could not be kept: the capture's failure code and the sentence for people.
struct WholeFileFailure {
  std::string_view
      code;  // "source_unavailable", "package_write_failed", "evidence_limit_exceeded", "cancelled"
  std::u16string message;
};

class WholeFileMember {
 public:
  struct Input {
    ByteSource* file = nullptr;
    std::u16string displayName;
    std::uint64_t lengthAtCapture = 0;
    std::uint32_t sourceIndex = 1;
    std::uint64_t readRate = kDefaultWholeFileReadRate;  // bytes per second; 0 is unpaced
    std::uint64_t packageLimit = 0;                      // for the message when the member outgrows it
    // The file's format, when known: a value only its field's name marks (a CSV column) is redacted too.
    std::shared_ptr<const FormatContext> format;
    // An archive entry or compressed log: read until it ends, wherever that lies (its decoded length is
    // not known beforehand, and it does not grow); `lengthAtCapture` becomes where it ended.
    bool toItsEnd = false;
  };
  WholeFileMember(Input input, RedactionSet redactor);

  // One slice: false once the file is written whole or on failure (see failure()).
  bool step(ZipWriter& writer, const std::atomic<bool>* cancel = nullptr);
  bool written() const { return written_; }
  const std::optional<WholeFileFailure>& failure() const { return failure_; }
  // The wait before the next slice that keeps the reading at its rate.
  std::chrono::milliseconds delay() const { return delay_; }

  // Once written: the member's record, and the source's single range and note.
  const ManifestArtifact& artifact() const { return artifact_; }
  const ManifestRange& range() const { return range_; }
  // The bytes read: the length at capture, or where an entry read to its end ended.
  std::uint64_t length() const { return input_.lengthAtCapture; }
  const RedactionSet& redactor() const { return redactor_; }
  std::uint64_t lines() const { return lines_; }

 private:
  bool begin(ZipWriter& writer);
  bool fail(std::string_view code, std::u16string message);
  bool put(ZipWriter& writer, std::string_view bytes);
  // The next line's bytes from `position_`, its line end included, cut at the length at capture.
  bool nextLine(std::string& line);
  bool finishMember(ZipWriter& writer);

  Input input_;
  RedactionSet redactor_;
  bool started_ = false;
  bool written_ = false;
  std::uint64_t position_ = 0;
  bool exact_ = true;
  std::uint64_t lines_ = 0;
  std::uint64_t replacements_ = 0;
  Sha256 memberHash_;
  std::uint64_t memberBytes_ = 0;
  Sha256 sourceHash_;
  std::string path_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t bufferStart_ = 0;
  std::optional<WholeFileFailure> failure_;
  std::chrono::milliseconds delay_{0};
  ManifestArtifact artifact_;
  ManifestRange range_;
  ManifestRange changed_;  // the spans redaction changed, gathered as the lines are written
};

}  // namespace qv
