#pragma once
// The window as the Problems list sees it: the places an entry leads to, and the open documents whose sources
// and folder configuration files have problems to list.

#include <cstdint>
#include <optional>
#include <string>

#include "app/views/recordpane/LineViewHost.h"

namespace qv {
class LocalConfigStore;
class Workspace;
}  // namespace qv

namespace qv::app {

class IProblemsHost {
 public:
  virtual ~IProblemsHost() = default;

  // The file opened in a tab (at the line, when given), as a request from another process would open it.
  virtual void openFile(const std::u16string& path, std::optional<std::uint64_t> line) = 0;
  // A menu command of the window, as if its item was chosen.
  virtual void runCommand(std::uint16_t id) = 0;
  virtual void exportTable(TableExportRequest request) = 0;
  // Null before the window made them.
  virtual Workspace* workspace() const = 0;
  virtual LocalConfigStore* localConfig() const = 0;
};

}  // namespace qv::app
