#pragma once
// The window as Forensic Mode's window parts see it: the open sources the session report lists and the
// menus they reach.

#include <cstdint>

class QMenu;
class QWidget;

namespace qv {
class Workspace;
}  // namespace qv

namespace qv::app {

class IForensicHost {
 public:
  virtual ~IForensicHost() = default;

  virtual QWidget& window() = 0;
  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  // A menu shown outside the menu bar gets the menu bar's item states, and its choice runs as a command.
  virtual void watchMenuStates(QMenu& menu) = 0;
  virtual void dispatchCommand(std::uint16_t id) = 0;
};

}  // namespace qv::app
