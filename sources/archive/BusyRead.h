#pragma once
// What a job does after a read that failed. A busy source fails nothing: an archive entry whose tab
// readers are all in use is read again after a pause, one still decoding toward the position at once,
// and any other busy answer (a share read in the background) after a pause. Every other error is a
// failure of the read.

#include <cstdint>
#include <string>

#include "core/base/Error.h"

namespace qv {

// The pause before a busy read is asked again, unless the decoding moved toward it.
inline constexpr std::int64_t kBusyReadRetryMs = 100;

struct BusyRead {
  bool retry = false;             // the same read is to be made again; false: the read failed
  std::int64_t afterMs = 0;       // when retrying: 0 at once, else the pause
  bool waitingForReader = false;  // when retrying: every archive reader is in use
};

BusyRead busyReadOf(const Error& error);
// What a job shows while its read waits for an archive reader to become free.
std::u16string waitingForReaderText();
// Whether the read that failed with `error` is to be made again.
inline bool isBusyRead(const Error& error) {
  return busyReadOf(error).retry;
}

}  // namespace qv
