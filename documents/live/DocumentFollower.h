#pragma once
// Live following of a document: what one look at its path changes while the file grows, shrinks,
// vanishes or is replaced. It keeps what only following needs (the file's live status, its tail
// signature, its growth, the files replacements left, where a renamed original lies) and rewires the
// source and readers of the session that owns it through the narrow IFollowedDocument. Window thread,
// like the session.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/live/GrowthHistory.h"
#include "documents/live/IFollowedDocument.h"
#include "documents/live/LiveStatus.h"
#include "sources/file/FileIdentity.h"
#include "sources/status/SourceStatus.h"

namespace qv {

struct TailSignatureCheck {
  bool equal = false;
  bool known = false;  // false while the share is still being read
};

class DocumentFollower {
 public:
  static constexpr std::size_t kTailSignatureBytes = 32;
  // Rotation follow modes.
  static constexpr std::uint8_t kFollowPathname = 0;
  static constexpr std::uint8_t kFollowOriginalFile = 1;

  DocumentFollower(IFollowedDocument& document, std::size_t growthSamples);
  DocumentFollower(const DocumentFollower&) = delete;
  DocumentFollower& operator=(const DocumentFollower&) = delete;

  // An observation that is absent is one that was not made (archive entries).
  ObserveResult observe(const std::optional<PathObservation>& observation);
  ObserveResult refresh(const std::optional<PathObservation>& observation);
  void captureTailSignature();
  TailSignatureCheck checkTailSignature();
  ObserveResult onTruncated(std::uint64_t newSize);
  bool reopenAfterOffline();
  ObserveResult followReplacement();
  std::vector<ReplacedFile> takeReplacedFiles();
  // kFollowPathname: a new file under the document's path is followed. kFollowOriginalFile: the file
  // the document has open is followed, also under the names it is renamed to.
  std::uint8_t rotationFollowMode() const;
  void setRotationFollowMode(std::uint8_t mode);
  // The path the document's watch looks at: its own, or the name its original file was renamed to.
  const std::u16string& watchPath() const;
  // Forgets what following kept of the document's files (its teardown).
  void clear();

  LiveStatus liveStatus() const { return liveStatus_; }
  const GrowthHistory& growth() const { return growth_; }
  std::uint64_t appendedBytes() const { return appendedBytes_; }
  const std::vector<std::uint8_t>& tailSignature() const { return tailSignature_; }

 private:
  ObserveResult observeOffline(const PathObservation& observation);
  ObserveResult checkSize(const std::optional<PathObservation>& observation, ObserveResult answer);
  ObserveResult grow(std::uint64_t newSize);
  // Following the original file when the watched path no longer holds it: true when the open file still
  // has a name, which the watch looks at from now on.
  bool followRenamedOriginal();

  IFollowedDocument& document_;
  LiveStatus liveStatus_ = LiveStatus::Live;
  GrowthHistory growth_;
  std::uint64_t appendedBytes_ = 0;
  std::vector<std::uint8_t> tailSignature_;
  bool signaturePending_ = false;
  std::optional<PathObservation> pendingObservation_;
  std::vector<ReplacedFile> replacedFiles_;
  // Following the original file: where it lives after it was renamed away from the document's path;
  // empty before.
  std::u16string renamedOriginal_;
};

}  // namespace qv
