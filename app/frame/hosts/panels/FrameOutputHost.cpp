/*
 * Turns file openings into an OpenFiles IPC command and hands tables to the frame's export
 * service.
 */
#include "app/frame/hosts/panels/FrameOutputHost.h"

#include "app/frame/CMainFrame.h"
#include "app/tableexport/ExportService.h"

namespace qv::app {

void FrameOutputHost::openFile(const std::u16string& path) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(path);
  frame_.handleIpcCommand(open);
}

void FrameOutputHost::exportTable(TableExportRequest request) {
  frame_.tableExport().exportTable(std::move(request));
}

std::function<void()> FrameOutputHost::appLogLinesPoster() {
  // Captures the frame's address and a copy of the alive flag, not this host; a null or false flag
  // makes the call do nothing.
  return [frame = &frame_, alive = frame_.aliveFlag()] {
    if (alive && alive->load()) postFrameMessage(frame, FrameMessage::AppLogLines);
  };
}

}  // namespace qv::app
