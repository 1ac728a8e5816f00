#pragma once
// The window as Help sees it: the parts that can hold the keyboard focus, what the active tab shows and
// where the program's own files are.

#include <cstdint>
#include <string>

class QWidget;

namespace qv::app {

class CToolPanel;

class IHelpHost {
 public:
  virtual ~IHelpHost() = default;

  virtual const QWidget& window() const = 0;
  // The side and bottom panels; null while the window has not made them.
  virtual const QWidget* explorerPanel() const = 0;
  virtual const QWidget* inspectorPanel() const = 0;
  virtual const CToolPanel* toolPanel() const = 0;
  virtual bool isEventLogTab(std::uint32_t viewId) const = 0;
  virtual bool metricsTabActive() const = 0;
  // The folder of the executable, beside which the local copy of Help lies.
  virtual const std::u16string& executableFolder() const = 0;
};

}  // namespace qv::app
