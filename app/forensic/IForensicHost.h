#pragma once
// The window as Forensic Mode's window parts see it: what the session report lists (the open sources,
// the AI investigations, the evidence saved) and the menus they reach.

#include <cstdint>
#include <memory>

class QMenu;
class QWidget;

namespace qv {
class EvidenceStore;
class InvestigationTraceService;
class Workspace;
}  // namespace qv

namespace qv::app {

class IForensicHost {
 public:
  virtual ~IForensicHost() = default;

  virtual QWidget& window() = 0;
  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  // Null while no trace is recorded or no store is open.
  virtual std::shared_ptr<InvestigationTraceService> investigationTrace() const = 0;
  virtual std::shared_ptr<EvidenceStore> evidenceStore() const = 0;
  // A menu shown outside the menu bar gets the menu bar's item states, and its choice runs as a command.
  virtual void watchMenuStates(QMenu& menu) = 0;
  virtual void dispatchCommand(std::uint16_t id) = 0;
};

}  // namespace qv::app
