// Open Evidence as Log and the other results of the incident service's background operations, and the
// click on an alert notification that leads to its incident.

#include <algorithm>
#include <filesystem>

#include <QLineEdit>

#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IncidentsComponent.h"
#include "cli/start/DataFolder.h"
#include "core/base/Error.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "ipc/message/IpcCommand.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// The readable copies of a bundle: "item-" files that are not the kept lines themselves.
std::vector<std::u16string> readableCopiesIn(const std::u16string& folder) {
  // Names are matched on text alone: "item-2.txt" is taken and "item-2.jsonl" is left out. A
  // folder that cannot be opened gives an empty list instead of an exception, because the iterator
  // gets an error code.
  std::vector<std::u16string> paths;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(utf16ToUtf8(folder)), error)) {
    const std::u16string name = utf8ToUtf16(entry.path().filename().string());
    if (name.starts_with(u"item-") && !name.ends_with(u".jsonl"))
      paths.push_back(utf8ToUtf16(entry.path().string()));
  }
  // Directory order is unspecified, so sorting fixes the tab order. It compares text, not numbers:
  // "item-10.txt" comes before "item-2.txt".
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

// Only starts the work: the export runs as an operation of the incident service, and
// onOperationsFinished opens the tabs when that operation comes back.
void IncidentsComponent::openIncident(const OccurrenceSummary& summary) {
  if (!incidentService_) return;
  if (!isFinishedState(summary.state)) {
    status_.setStatus(u"The incident is still capturing its evidence - open it when it has finished.", true);
    return;
  }
  const std::u16string folder = dataFilePath(setup_.paths, 11);
  if (folder.empty()) return;
  // The incident's log text is this user's alone: the temporary Varnek folder must be too.
  Status made = ensurePrivateDirectory(varnekTemporaryFolder());
  // Runs only when the parent folder succeeded, so `made` keeps the first failure for the message
  // below.
  if (made) made = ensurePrivateDirectory(folder);
  if (!made) {
    status_.setStatus(u"The incident could not be opened: " + errorText(made.error()), true);
    return;
  }
  const std::uint64_t number =
      incidentService_->exportOccurrence(summary.id, folder, u"Varnek " + setup_.build.version, summary.id);
  // The number is the only link between this request and its result. 0 stands for no operation and
  // is not kept, as no result would ever match it.
  if (number != 0) pendingEvidenceLogs_.push_back(number);
}

void IncidentsComponent::onOperationsFinished() {
  if (!incidentService_) return;
  // Each finished operation is handled separately; `continue` moves to the next, so one failed
  // export does not hold back the others.
  for (const IncidentService::Operation& operation : incidentService_->takeFinished()) {
    const auto pending =
        std::find(pendingEvidenceLogs_.begin(), pendingEvidenceLogs_.end(), operation.number);
    // Not asked for by openIncident: the result is only reported, and failures go to the log as
    // well.
    if (pending == pendingEvidenceLogs_.end()) {
      status_.setStatus(operation.message, !operation.ok);
      if (!operation.ok) logToOutput(LogCategory::Alerts, operation.message, operation.path);
      continue;
    }
    // Removed before the result is looked at, so a failed or empty export does not leave its
    // number behind.
    pendingEvidenceLogs_.erase(pending);
    if (!operation.ok) {
      status_.setStatus(operation.message, true);
      continue;
    }
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths = readableCopiesIn(operation.path);
    if (open.paths.empty()) {
      status_.setStatus(u"This incident kept no evidence besides its trigger (its details show it).", true);
      continue;
    }
    host_.openRequestedFiles(open);
  }
}

// Answers false before touching the window, so a caller can fall back to something else when the
// event has no incident or the view is not made.
bool IncidentsComponent::showNotifiedIncident(std::uint64_t sequence) {
  const std::u16string id = incidentOfEvent(sequence);
  if (id.empty() || incidentsView_ == nullptr) return false;
  host_.bringToFront();
  peers_->toolViews.showToolView(incidentsView_->toolKey(), true);
  incidentsView_->showIncident(id);
  return true;
}

void IncidentsComponent::showIncidentInView(const std::u16string& incidentId) {
  if (incidentsView_ == nullptr) return;
  peers_->toolViews.showToolView(incidentsView_->toolKey(), true);
  incidentsView_->showIncident(incidentId);
}

bool IncidentsComponent::incidentExists(const std::u16string& id) const {
  return incidentStore_ && incidentStore_->find(id).has_value();
}

// Selects without bringing the tool view forward, unlike showIncidentInView.
void IncidentsComponent::selectIncident(const std::u16string& id) {
  if (incidentsView_ != nullptr) incidentsView_->showIncident(id);
}

void IncidentsComponent::showIncidentsOfAlert(const std::u16string& alertName) {
  if (incidentsView_ == nullptr) return;
  peers_->toolViews.showToolView(incidentsView_->toolKey(), true);
  // Replaces whatever filter text was there.
  incidentsView_->filterBox()->setText(ui::toQString(alertName));
}

void IncidentsComponent::openIncidentInView(const std::u16string& incidentId) {
  host_.bringToFront();
  // Showing the tool view makes the panel and its views when the window has none yet.
  peers_->toolViews.showToolView(u"incidents", true);
  // Tested after the call above, not before, because that call may be what sets the pointer. For
  // the same reason the view is named by its key there.
  if (incidentsView_ != nullptr) incidentsView_->showIncident(incidentId);
}

}  // namespace qv::app
