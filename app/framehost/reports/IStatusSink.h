#pragma once
// The status strip as a feature sees it: one message at a time, shown as a problem or not.

#include <cstdint>
#include <string>

namespace qv::app {

class IStatusSink {
 public:
  virtual ~IStatusSink() = default;
  virtual void setStatus(const std::u16string& text, bool problem) = 0;
  // A message about where the caret was put (a Go To): it goes once the caret of the active tab moves
  // away from `caret`.
  virtual void setStatusAtCaret(const std::u16string& text, bool problem, std::uint64_t caret) {
    (void)caret;
    setStatus(text, problem);
  }
};

}  // namespace qv::app
