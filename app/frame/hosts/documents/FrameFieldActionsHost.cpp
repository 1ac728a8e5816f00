#include "app/frame/hosts/documents/FrameFieldActionsHost.h"

#include "app/alerts/AlertsComponent.h"
#include "app/findbar/FindBarComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/tableexport/ExportService.h"

namespace qv::app {

void FrameFieldActionsHost::openAndFind(std::uint32_t viewId, const std::u16string& text,
                                        const FindSettings& query) {
  frame_.findBar().openAndFind(viewId, text, query);
}

void FrameFieldActionsHost::showAddAlert(const FindSettings* text) {
  frame_.alerts().showAddAlert(text);
}

IExportService& FrameFieldActionsHost::tableExport() {
  return frame_.tableExport();
}

}  // namespace qv::app
