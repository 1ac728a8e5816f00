#pragma once
// The tab the user works in: its view state and its document; null without one.

namespace qv {
class DocumentSession;
struct ViewState;
}  // namespace qv

namespace qv::app {

class IActiveViewSource {
 public:
  virtual ~IActiveViewSource() = default;
  virtual ViewState* activeView() const = 0;
  virtual DocumentSession* activeDocument() const = 0;
};

}  // namespace qv::app
