#pragma once
// The Go To dialog as a restored text tab is moved to its saved time. The Go To component implements it;
// it lives here because it stands above the session restore.

#include "core/time/TimeValue.h"

namespace qv::app {

class IRestoredTimes {
 public:
  virtual ~IRestoredTimes() = default;

  // Starts Go To Time on the active document.
  virtual void goToTime(const RecordTime& time) = 0;
};

}  // namespace qv::app
