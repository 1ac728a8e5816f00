#pragma once
// What a job does after a read that failed. A busy source fails nothing: an archive entry whose tab
// readers are all in use is read again after a pause, one still decoding toward the position at once,
// and any other busy answer (a share read in the background) after a pause. Every other error is a
// failure of the read.

#include <cstdint>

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

}  // namespace qv
