// The Evidence Library's commands that change a package's catalogue line, never the package: its link
// to an incident, and the answer to an AI client's request to delete it.

#include <QCursor>
#include <QMenu>

#include <algorithm>

#include "app/evidence/EvidenceComponent.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/ILinkableIncidents.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/LocalTime.h"
#include "documents/session/DocumentSession.h"
#include "evidence/store/EvidencePackageFile.h"
#include "evidence/store/EvidenceStore.h"
#include "incidents/model/OccurrenceJson.h"
#include "ipc/message/IpcCommand.h"
#include "sources/file/FileSource.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

namespace {

// Also bounds the numbers on the Link to Incident menu's items, which run from 1 up to this count.
constexpr std::uint64_t kLinkableIncidents = 15;
constexpr std::size_t kTriggerChars = 60;
// Shares one number space with the incident items, so it must stay above kLinkableIncidents: with
// 15 incidents the items carry 1 to 15 and can't be taken for the removal.
constexpr int kRemoveLinkId = 1000;
// Counts the catalog entries read, not the links found: linkedEvidenceText filters by incident
// only afterwards.
constexpr std::uint64_t kLinkedPackagesRead = 500;
constexpr std::size_t kNoteCharsInQuestion = 80;

// The source's file, when it is still the file the package was captured from.
bool stillTheCapturedFile(const ManifestSource& source) {
  // The path alone proves nothing, since a rotation can put another file under the same name, so
  // the identity of the file now there is compared with the one in the manifest. A file that can't
  // be opened or identified counts as not the captured one.
  auto file = FileSource::open(source.path);
  if (!file) return false;
  auto identity = (*file)->identity();
  return identity && fileIdentityText(*identity) == source.fileId;
}

// "app.log.1": a generation a numbered rotation renamed, which the next rotation renames again.
bool isNumberedGeneration(std::u16string_view path) {
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is taken as the
  // name.
  const std::u16string_view name = path.substr(path.rfind(u'/') + 1);
  const std::size_t dot = name.rfind(u'.');
  // The dot must have text on both sides: in "app.log.1" the last dot is at 7 of 9 characters and
  // "1" follows, which passes. "app.log" fails on its letters, ".1" on the leading dot and "app."
  // on the empty ending.
  if (dot == std::u16string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                     [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

void EvidenceComponent::linkEvidenceToIncident(const std::u16string& packageId) {
  if (!evidenceStore_) return;
  // A local copy that the menu's numbers index into. The menu runs its own event loop, so the live
  // incident list may change while it is open without shifting what a choice means.
  const std::vector<OccurrenceSummary> incidents = peers_->incidents.linkableIncidents(kLinkableIncidents);
  const std::optional<EvidenceEntry> entry = evidenceStore_->find(packageId);
  if (!entry) return;
  QMenu menu(host_.dialogOwner());
  menu.setObjectName(QStringLiteral("linkIncidentMenu"));
  for (std::size_t i = 0; i < incidents.size(); ++i) {
    const OccurrenceSummary& incident = incidents[i];
    QAction* item =
        menu.addAction(ui::toQString(format(u"{}  {} - {}", formatLocalTime(incident.triggered, true, false),
                                            incident.alertName, incident.trigger.substr(0, kTriggerChars))));
    // Numbered from 1 and turned back by the subtraction after the choice: the third incident has
    // i = 2, carries 3 and is read from incidents[2].
    item->setData(static_cast<int>(i + 1));
    item->setCheckable(true);
    // A link to an incident outside the fetched ones leaves every item unticked. Remove the Link
    // still works then, because it looks at the entry itself.
    item->setChecked(incident.id == entry->incident);
  }
  if (incidents.empty()) menu.addAction(QStringLiteral("No incidents to link"))->setEnabled(false);
  menu.addSeparator();
  QAction* remove = menu.addAction(QStringLiteral("Remove the Link"));
  remove->setData(kRemoveLinkId);
  remove->setEnabled(!entry->incident.empty());
  const QAction* chosen = menu.exec(QCursor::pos());
  // Dismissing the menu gives null. The "No incidents to link" item carries no number, so it would
  // also end here.
  if (chosen == nullptr || !chosen->data().isValid()) return;
  const int choice = chosen->data().toInt();
  const bool removing = choice == kRemoveLinkId;
  // An empty incident id stands for no link, both in the catalog entry and in what linkIncident is
  // given.
  std::u16string incident = removing ? std::u16string() : incidents[static_cast<std::size_t>(choice - 1)].id;
  if (const Status linked = evidenceStore_->linkIncident(packageId, std::move(incident)); !linked) {
    status_.setStatus(u"The link could not be saved: " + errorText(linked.error()), true);
    return;
  }
  status_.setStatus(
      removing ? u"The incident link was removed (the package itself never changes)."
               : u"Linked to the incident (kept in the Evidence Store's catalog - the package itself never "
                 u"changes).",
      false);
  evidenceChanged();
  // Reached only once the link was saved. The incidents side is told separately because
  // linkedEvidenceText may now answer differently for the old or the new incident.
  peers_->incidents.incidentLinksChanged();
}

void EvidenceComponent::answerEvidenceDeletionRequest(const std::u16string& packageId) {
  if (!evidenceStore_) return;
  // What a failed Keep should say is not settled: the package is gone or the catalog cannot be
  // written, and either shows in the list itself.
  if (!evidenceStore_->clearDeletionRequest(packageId)) return;
  appLog(LogCategory::Application,
         u"The AI client's request to delete " + packageId + u" was rejected by the user");
  status_.setStatus(u"Kept: the AI client's deletion request for " + packageId + u" was rejected.", false);
  evidenceChanged();
}

// Deletes nothing itself. The package stays until the user confirms through deleteEvidenceCommand
// or rejects through answerEvidenceDeletionRequest.
void EvidenceComponent::evidenceDeletionRequested(const std::u16string& packageId) {
  const std::u16string text = u"An AI client asked to delete the evidence package " + packageId +
                              u" - confirm or reject it in the Evidence Library.";
  logToOutput(LogCategory::Application, text);
  status_.setStatus(text, true);
  evidenceChanged();
}

// Opens one log only: the first source in manifest order that is still the captured file, placed
// at the start of its first captured range.
void EvidenceComponent::openEvidenceSourceLog(const std::u16string& packageId) {
  if (!evidenceStore_) return;
  auto opened = openEvidencePackage(evidenceStore_->packagePath(packageId));
  if (!opened) {
    status_.setStatus(u"The package cannot be read - Verify says what is wrong.", true);
    return;
  }
  for (const ManifestSource& source : (*opened)->manifest.sources) {
    // The ranges must not be empty here, because front() is called on them below. These checks
    // also come before the identity check, which has to open the file.
    if (source.kind != ManifestSourceKind::file || source.path.empty() || source.ranges.empty()) continue;
    if (!stillTheCapturedFile(source)) continue;
    Workspace* workspace = host_.workspace();
    // Has to be asked before the open request, after which the document could be found either way.
    // A log the user already had open keeps its own follow mode.
    const bool wasOpen = workspace != nullptr && workspace->findOpenDocument(source.path).has_value();
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(source.path);
    open.offset = source.ranges.front().sourceStart;
    host_.openRequestedFiles(open);
    // A rotated generation opened for its evidence keeps its file at the next rotation, instead of the
    // file that then takes its name.
    if (!wasOpen && workspace != nullptr && isNumberedGeneration(source.path))
      if (const auto documentId = workspace->findOpenDocument(source.path))
        if (DocumentSession* session = workspace->findEntryById(*documentId))
          session->follow().setRotationFollowMode(DocumentFollower::kFollowOriginalFile);
    // Ends at the first match, so the message after the loop appears only when no source
    // qualified.
    return;
  }
  status_.setStatus(
      u"The original files are gone, rotated or replaced - the package keeps the evidence (Open Evidence).",
      true);
}

void EvidenceComponent::deleteEvidenceCommand(const std::u16string& packageId) {
  if (!evidenceStore_) return;
  const std::optional<EvidenceEntry> entry = evidenceStore_->find(packageId);
  if (!entry) return;
  // Read before the removal, as it words both the question and the log line written after the
  // entry is gone.
  const bool requested = !entry->delReq.empty();
  ui::MessageDlgOptions options;
  options.title = u"Delete Evidence";
  options.heading = requested ? u"An AI client asked to delete this evidence package. Delete it?"
                              : u"Delete this evidence package?";
  options.text = format(
      u"{} ({}{}) is deleted from the Evidence Store - its archive and its hash file. Shareable "
      u"copies you made elsewhere stay. This cannot be undone.",
      packageId, formatByteSize(entry->bytes),
      entry->note.empty() ? std::u16string() : u", \"" + entry->note.substr(0, kNoteCharsInQuestion) + u"\"");
  options.icon = 2;
  options.buttons = {{ui::kIdYes, u"&Delete"}};
  // Cancel is the default button, and any answer but Delete, including closing the dialog, leaves
  // the package in place.
  options.defaultButton = ui::kIdCancel;
  if (ui::showMessageDlg(host_.dialogOwner(), options).button != ui::kIdYes) return;
  if (const Status removed = evidenceStore_->remove(packageId); !removed) {
    status_.setStatus(u"The package could not be deleted: " + errorText(removed.error()), true);
  } else {
    appLog(LogCategory::Application, format(u"Evidence package {} deleted by the user{}", packageId,
                                            requested ? u" (confirming an AI client's request)" : u""));
    status_.setStatus(u"Evidence package " + packageId + u" deleted.", false);
  }
  // Runs after a failed removal too, so the views follow the store whichever way it went.
  evidenceChanged();
}

std::u16string EvidenceComponent::linkedEvidenceText(const std::u16string& incidentId) const {
  // While the opening is still held the store counts as not there yet, and the incident's details
  // simply show no evidence lines.
  if (!evidenceStore_ || evidenceStoreOpening_) return {};
  std::u16string text;
  // Expects a non-empty incidentId: packages without a link hold an empty incident and would match
  // an empty one. Each line starts with its own line break, so the text can be appended directly
  // to the details.
  for (const EvidenceEntry& entry : evidenceStore_->list(0, kLinkedPackagesRead).entries)
    if (entry.incident == incidentId)
      text += u"\nLinked evidence package: " + entry.id + (entry.note.empty() ? u"" : u" - " + entry.note);
  return text;
}

}  // namespace qv::app
