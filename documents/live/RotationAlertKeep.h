#pragma once
// What a rotation must not take from a document's live alerts and their incidents: the bytes appended
// to a local file that the alerts have not evaluated yet (so that a copy-and-truncate cannot take them
// before they are), and the last few files rotations left, held for the incidents of their alerts.
// Window thread; the document hands it what it reads and what it left.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "documents/live/HeldGeneration.h"
#include "sources/file/ByteSource.h"

namespace qv {

class KeptBytesSource;

class RotationAlertKeep {
 public:
  static constexpr std::uint64_t kKeptAlertBytes = 8'388'608;
  static constexpr std::size_t kHeldGenerations = 4;

  // The file grew from `oldSize` to `newSize` and its alerts have not evaluated from `from` on: keeps
  // [from, newSize) of `file`, reading only what was not kept yet. Alerts too far behind keep nothing.
  void keepUnevaluated(ByteSource& file, std::uint64_t from, std::uint64_t oldSize, std::uint64_t newSize);
  void forgetKept();
  // The kept bytes when they end at `size`, handed over and kept no longer; none otherwise.
  std::shared_ptr<KeptBytesSource> takeKeptEndingAt(std::uint64_t size);
  // The kept bytes holding `offset` as a file of that generation; none when they do not.
  std::optional<HeldGeneration> keptHolding(std::uint64_t offset, HeldGeneration generation) const;

  // Holds a file a rotation left; the oldest goes beyond kHeldGenerations.
  void hold(HeldGeneration held);
  std::optional<HeldGeneration> held(std::uint64_t generation) const;
  void releaseHeld() { held_.clear(); }

 private:
  std::uint64_t keptBase_ = 0;
  std::vector<std::uint8_t> kept_;
  std::vector<HeldGeneration> held_;  // oldest first
};

}  // namespace qv
