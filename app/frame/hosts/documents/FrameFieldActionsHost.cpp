/*
 * Gives the field menus the export service the window keeps, without keeping one itself.
 */
#include "app/frame/hosts/documents/FrameFieldActionsHost.h"

#include "app/frame/CMainFrame.h"
#include "app/tableexport/ExportService.h"

namespace qv::app {

IExportService& FrameFieldActionsHost::tableExport() {
  return frame_.tableExport();
}

}  // namespace qv::app
