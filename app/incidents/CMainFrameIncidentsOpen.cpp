// Open Evidence as Log and the other results of the incident service's background operations, and the
// click on an alert notification that leads to its incident.

#include <algorithm>
#include <filesystem>

#include "app/entry/DataFolder.h"
#include "app/frame/CMainFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "core/base/Error.h"
#include "core/files/FileHelpers.h"
#include "core/log/AppLog.h"
#include "core/text/Utf.h"
#include "incidents/service/IncidentService.h"
#include "ipc/message/IpcCommand.h"

namespace qv::app {
namespace {

// The readable copies of a bundle: "item-" files that are not the kept lines themselves.
std::vector<std::u16string> readableCopiesIn(const std::u16string& folder) {
  // A folder that cannot be opened gives an empty list here: the error code overload yields an end
  // iterator instead of throwing, and the caller treats an empty list as an incident without
  // evidence.
  std::vector<std::u16string> paths;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(utf16ToUtf8(folder)), error)) {
    const std::u16string name = utf8ToUtf16(entry.path().filename().string());
    // Of "item-1.log", "item-1.jsonl" and "manifest.json", just the first passes.
    if (name.starts_with(u"item-") && !name.ends_with(u".jsonl"))
      paths.push_back(utf8ToUtf16(entry.path().string()));
  }
  // Directory iteration has no defined order, so the sort fixes it. It compares text:
  // "item-10.log" comes before "item-2.log".
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

// Nothing opens here yet. The export runs as an operation of the service, and onOperationsFinished
// opens its files once the number remembered below comes back.
void CMainFrame::openIncident(const OccurrenceSummary& summary) {
  if (!incidentService_) return;
  if (!isFinishedState(summary.state)) {
    setStatus(u"The incident is still capturing its evidence - open it when it has finished.", true);
    return;
  }
  const std::u16string folder = dataFilePath(start_->paths, 11);
  if (folder.empty()) return;
  if (const Status made = ensureDirectory(folder); !made) {
    setStatus(u"The incident could not be opened: " + errorText(made.error()), true);
    return;
  }
  const std::uint64_t number =
      incidentService_->exportOccurrence(summary.id, folder, u"Varnek " + start_->build.version, summary.id);
  if (number != 0) pendingEvidenceLogs_.push_back(number);
}

// Finished operations of all kinds arrive together. A number found in pendingEvidenceLogs_ marks
// an export begun by openIncident; any other operation is just reported, and logged when it
// failed.
void CMainFrame::onOperationsFinished() {
  if (!incidentService_) return;
  for (const IncidentService::Operation& operation : incidentService_->takeFinished()) {
    const auto pending =
        std::find(pendingEvidenceLogs_.begin(), pendingEvidenceLogs_.end(), operation.number);
    if (pending == pendingEvidenceLogs_.end()) {
      setStatus(operation.message, !operation.ok);
      if (!operation.ok) logToOutput(LogCategory::Alerts, operation.message, operation.path);
      continue;
    }
    // Erased before the result is looked at, so a failed or empty export leaves no number behind.
    pendingEvidenceLogs_.erase(pending);
    if (!operation.ok) {
      setStatus(operation.message, true);
      continue;
    }
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths = readableCopiesIn(operation.path);
    if (open.paths.empty()) {
      setStatus(u"This incident kept no evidence besides its trigger (its details show it).", true);
      continue;
    }
    openFiles(open);
  }
}

bool CMainFrame::showNotifiedIncident(std::uint64_t sequence) {
  const std::u16string id = incidentOfEvent(sequence);
  // Both are checked before the window is touched, so false means that nothing was raised or
  // shown.
  if (id.empty() || incidentsView_ == nullptr) return false;
  bringToFront();
  showToolView(incidentsView_->toolKey(), true);
  incidentsView_->showIncident(id);
  return true;
}

}  // namespace qv::app
