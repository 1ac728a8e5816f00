/*
 * Sends the problem list's file openings through the frame's IPC command path, and its commands
 * and table exports to the frame.
 */
#include "app/frame/hosts/panels/FrameProblemsHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/tableexport/ExportService.h"

namespace qv::app {

void FrameProblemsHost::openFile(const std::u16string& path, std::optional<std::uint64_t> line) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(path);
  open.line = line;
  frame_.handleIpcCommand(open);
}

void FrameProblemsHost::runCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

void FrameProblemsHost::exportTable(TableExportRequest request) {
  frame_.tableExport().exportTable(std::move(request));
}

Workspace* FrameProblemsHost::workspace() const {
  return frame_.state().workspace_.get();
}

LocalConfigStore* FrameProblemsHost::localConfig() const {
  return frame_.state().localConfig_.get();
}

}  // namespace qv::app
