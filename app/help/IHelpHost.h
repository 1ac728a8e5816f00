#pragma once
// The window as Help sees it: the window itself and where the program's own files are. The parts that
// can hold the keyboard focus and what the active tab shows it takes from its peers.

#include <string>

class QWidget;

namespace qv::app {

class IHelpHost {
 public:
  virtual ~IHelpHost() = default;

  virtual const QWidget& window() const = 0;
  // The folder of the executable, beside which the local copy of Help lies.
  virtual const std::u16string& executableFolder() const = 0;
};

}  // namespace qv::app
