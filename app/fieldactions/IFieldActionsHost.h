#pragma once
// The window as the field menus see it: the find bar that finds a field in a tab, the Add Alert dialog,
// and the exports the Record pane's fields go to.

#include <cstdint>
#include <string>

namespace qv {
struct FindSettings;
}  // namespace qv

namespace qv::app {

class IExportService;

class IFieldActionsHost {
 public:
  virtual ~IFieldActionsHost() = default;

  // Opens the find bar on the tab with `text` and `query` and finds forward.
  virtual void openAndFind(std::uint32_t viewId, const std::u16string& text, const FindSettings& query) = 0;
  // Add Alert... with the text proposed.
  virtual void showAddAlert(const FindSettings* text) = 0;
  // The exports of the window's lists, attached on first use.
  virtual IExportService& tableExport() = 0;
};

}  // namespace qv::app
