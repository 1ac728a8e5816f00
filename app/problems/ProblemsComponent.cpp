/*
 * Keeps one window's problem list and passes its changes on to the view, the panel and the status
 * strip. Reports enter through setProblem and leave through clearProblem or dismissProblem, and
 * each of these ends in problemsChanged when something is to be shown. The update methods derive
 * entries from the open documents: they work out which keys apply now, clear those that no longer
 * do, then set the rest. Links to the tool panel and other peers exist only between takePeers and
 * releasePeers, while the list itself can change outside that span.
 */
#include "app/problems/ProblemsComponent.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

#include "app/commands/CommandIds.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/problems/CProblemsView.h"
#include "app/problems/IProblemsHost.h"
#include "app/problems/ProblemKey.h"
#include "app/views/logview/TailNotice.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "formats/profile/FormatContext.h"
#include "ipc/dispatch/ISettingsWindowRequests.h"
#include "os/integration/ShellOpen.h"
#include "sources/file/PathHelpers.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// These words are the first half of the keys. Updating and clearing build the same key from them
// independently, so both sides must use the same constant or an entry would stay listed.
constexpr std::u16string_view kMissingProblem = u"missing";
constexpr std::u16string_view kAccessProblem = u"access";
constexpr std::u16string_view kOfflineProblem = u"offline";
constexpr std::u16string_view kStoppedProblem = u"stopped";
constexpr std::u16string_view kLocalConfigProblem = u"local-config";
constexpr std::u16string_view kFormatProblem = u"format";
constexpr std::uint8_t kSourceProblemCategory = static_cast<std::uint8_t>(ProblemSource::Monitoring);

}  // namespace

// Only references are kept, so the paths, host, strip and status sink must outlive the component.
ProblemsComponent::ProblemsComponent(const FrameServices& services, IProblemsHost& host)
    : paths_(services.start.paths), host_(host), strip_(services.strip), status_(services.status) {}

// Takes the report by value and moves its texts into the list's own record; the title becomes the
// description, which updateFormatProblems later compares against.
void ProblemsComponent::setProblem(FrameProblem report, bool onlyIfAbsent) {
  if (onlyIfAbsent && problems_.contains(report.key)) return;
  Problem problem;
  problem.key = std::move(report.key);
  problem.severity = report.severity;
  problem.source = report.category;
  problem.description = std::move(report.title);
  problem.file = std::move(report.path);
  problem.target = std::move(report.target);
  // The change counter is read before and after the add, so an add that leaves it alone causes no
  // refresh.
  const std::uint64_t before = problems_.changes();
  problems_.add(std::move(problem), preciseNow());
  if (problems_.changes() != before) problemsChanged();
}

// Clearing a key that isn't listed does nothing and refreshes nothing, so callers may clear
// without asking first.
void ProblemsComponent::clearProblem(const std::u16string& key) {
  if (problems_.remove(key)) problemsChanged();
}

// Runs after every change to the list. A view that is not active is skipped here, and without a
// tool panel only the view and strip steps remain.
void ProblemsComponent::problemsChanged() {
  // The view first: its header buttons follow its rows.
  if (problemsView_ != nullptr && problemsView_->active()) problemsView_->refresh();
  if (CToolPanel* panel = shownPanel()) panel->refreshActiveView();
  strip_.updateStatusStrip();
}

std::vector<std::u16string> ProblemsComponent::problemKeys() const {
  std::vector<std::u16string> keys;
  for (const Problem& problem : problems_.entries()) keys.push_back(problem.key);
  return keys;
}

void ProblemsComponent::dismissProblem(std::uint64_t id) {
  // Zero stands for the whole list. The front id is read anew on each turn because dismissing
  // shortens the entries, and the loop ends only when none are left. The refresh below then
  // happens once, not per entry.
  if (id == 0) {
    while (!problems_.empty()) problems_.dismiss(problems_.entries().front().id);
  } else {
    problems_.dismiss(id);
  }
  problemsChanged();
}

// Each kind uses only the target fields it needs: File passes text and optional line, Reveal
// passes text, and the others ignore both. The Settings case goes through the peers, so it needs
// takePeers to have run.
void ProblemsComponent::openProblemTarget(const ProblemTarget& target) {
  switch (target.kind) {
    case ProblemTargetKind::File:
      host_.openFile(target.text, target.line);
      return;
    case ProblemTargetKind::SettingsFile:
      // The path comes from the window's data paths, which is why updateFormatProblems can leave
      // the target text empty.
      host_.openFile(paths_.settingsFile, std::nullopt);
      return;
    case ProblemTargetKind::Reveal:
      revealPath(target.text);
      return;
    case ProblemTargetKind::Settings:
      peers_->settingsWindow.openSettingsWindow();
      return;
    case ProblemTargetKind::ManageAlerts:
      host_.runCommand(cmd::kManageAlerts);
      return;
    case ProblemTargetKind::None:
      return;
  }
}

bool ProblemsComponent::revealPath(const std::u16string& path) {
  if (path.empty()) return false;
  // A runner that is set answers alone; neither the file system nor the status line is touched
  // then.
  if (revealRunner_) return revealRunner_(path);
  // The file manager on the session bus selects the file; xdg-open can only open its folder.
  const QFileInfo info(ui::toQString(path));
  // A folder stands for itself, anything else for its parent: "/var/log/app.log" gives "/var/log".
  // A path that no longer exists is not a directory either, so it also falls back to its parent.
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  const Checked<void> revealed = revealInFileManager(path, ui::fromQString(folder));
  if (revealed) return true;
  status_.setStatus(u"The file manager could not be opened for " + path + u": " + revealed.problem(), true);
  return false;
}

// Brings the entries of one path in line with the session's state. It can be called repeatedly,
// since keys are built from the path and setting a listed key goes to the same entry.
void ProblemsComponent::updateSourceProblems(const DocumentSession& session) {
  const std::u16string& path = session.path();
  const std::u16string missing = problemKey(kMissingProblem, path);
  const std::u16string access = problemKey(kAccessProblem, path);
  const std::u16string offline = problemKey(kOfflineProblem, path);
  // The three kinds exclude each other: the others go before the one that applies is set.
  std::optional<FrameProblem> current;
  switch (session.liveStatus()) {
    case LiveStatus::Live:
      break;
    case LiveStatus::Missing:
      // The target is the parent folder, since the file itself is not there to be shown; the other
      // two states point at the path itself.
      current = FrameProblem{missing,
                             u"File not found - waiting for it to appear",
                             path,
                             kProblemWarning,
                             kSourceProblemCategory,
                             ProblemTarget{ProblemTargetKind::Reveal, parentPath(path), {}}};
      break;
    case LiveStatus::Unreadable:
      current = FrameProblem{access,
                             u"File is not accessible - Varnek keeps retrying",
                             path,
                             kProblemError,
                             kSourceProblemCategory,
                             ProblemTarget{ProblemTargetKind::Reveal, path, {}}};
      break;
    case LiveStatus::Offline:
      current =
          FrameProblem{offline,
                       u"Network source unavailable - Varnek checks again and continues when it is back",
                       path,
                       kProblemWarning,
                       kSourceProblemCategory,
                       ProblemTarget{ProblemTargetKind::Reveal, path, {}}};
      break;
  }
  // For a Missing file "/a.log" this clears "access|/a.log" and "offline|/a.log" but leaves
  // "missing|/a.log", so a lasting entry is not removed and added again. For a Live one nothing is
  // current and all three go.
  for (const std::u16string* key : {&missing, &access, &offline}) {
    if (!current || current->key != *key) clearProblem(*key);
  }
  if (current) setProblem(std::move(*current));

  // Decoding that stopped for good is not retried: the tab shows what came before the stop.
  const std::u16string stopped = problemKey(kStoppedProblem, path);
  // Judged apart from the live status, so a path can have a stopped entry beside one of the three
  // above.
  if (const ArchiveFailure stop = session.readStopped(); stop != ArchiveFailure::None) {
    setProblem(FrameProblem{stopped, readStoppedText(stop), path, kProblemWarning, kSourceProblemCategory,
                            ProblemTarget{ProblemTargetKind::Reveal, path, {}}});
  } else {
    clearProblem(stopped);
  }
}

// First gathers what applies now, then changes the list, because each set or clear already
// refreshes the view and strip.
void ProblemsComponent::updateLocalConfigProblems() {
  Workspace* workspace = host_.workspace();
  LocalConfigStore* localConfig = host_.localConfig();
  // Returning here leaves the remembered keys as they are, so the next complete pass can still
  // clear them.
  if (workspace == nullptr || localConfig == nullptr) return;
  std::vector<std::u16string> keys;
  std::vector<FrameProblem> collected;
  for (const std::uint32_t documentId : workspace->fileDocumentIds()) {
    const DocumentSession* session = workspace->findEntryById(documentId);
    if (session == nullptr) continue;
    // The chain the document's format was chosen with; the store answers from its cache.
    for (const auto& entry : localConfig->configsForFile(session->path()).entries) {
      if (!entry || entry->configPath.empty()) continue;
      for (const LocalConfigProblem& problem : entry->problems) {
        // The message is part of the key, so one configuration file can have several entries. Two
        // documents under the same folder yield the same key, and the check below keeps the first.
        std::u16string key = problemKey(kLocalConfigProblem, entry->configPath + u"|" + problem.message);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        // Stored as a copy, because the key is moved into the report further down.
        keys.push_back(key);
        // A configuration with an error is not used at all.
        const std::u16string text =
            (entry->config ? u"Local configuration: " : u"Local configuration ignored - ") + problem.message;
        collected.emplace_back(std::move(key), text, entry->configPath, kProblemWarning,
                               static_cast<std::uint8_t>(ProblemSource::Settings),
                               ProblemTarget{ProblemTargetKind::File, entry->configPath, std::nullopt});
      }
    }
  }
  // Compares the last pass with this one: with A and B before and B and C now, A is cleared, B
  // stays and C is added below. The remembered keys are replaced only after this comparison.
  for (const std::u16string& key : localConfigProblems_)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) clearProblem(key);
  localConfigProblems_ = std::move(keys);
  // Listed once: opening another tab in the same folder is no new report of the file's problem.
  for (FrameProblem& problem : collected) setProblem(std::move(problem), true);
}

void ProblemsComponent::updateFormatProblems() {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  std::vector<std::u16string> keys;
  std::vector<FrameProblem> collected;
  for (const std::uint32_t documentId : workspace->fileDocumentIds()) {
    const DocumentSession* session = workspace->findEntryById(documentId);
    // A document without a format, or whose format has no message, adds no key; an entry it had
    // from an earlier pass is therefore cleared below.
    if (session == nullptr || !session->format() || session->format()->patternMessage.empty()) continue;
    // The key holds only the path, not the reason, so a document has at most one format entry and
    // a changed reason must be found by comparing texts.
    std::u16string key = problemKey(kFormatProblem, session->path());
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    // The pattern is a setting: opening the entry shows the settings file it is written in.
    collected.emplace_back(std::move(key), session->format()->patternMessage, session->path(),
                           kProblemWarning, static_cast<std::uint8_t>(ProblemSource::Settings),
                           ProblemTarget{ProblemTargetKind::SettingsFile, {}, std::nullopt});
  }
  for (const std::u16string& key : formatProblems_)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) clearProblem(key);
  formatProblems_ = std::move(keys);
  // Another tab opening is no new report of a listed reason; another reason is a new entry, not a repeat.
  for (FrameProblem& problem : collected) {
    // If "a" is listed and the reason is now "b", the old entry is cleared first and "b" is added
    // afresh. The same text again is skipped, leaving the entry untouched.
    const Problem* listed = problems_.find(problem.key);
    if (listed != nullptr && listed->description == problem.title) continue;
    if (listed != nullptr) clearProblem(problem.key);
    setProblem(std::move(problem));
  }
}

// Needs only the path, so it works without a session. The stopped entry goes as well.
void ProblemsComponent::clearSourceProblems(const std::u16string& path) {
  clearProblem(problemKey(kMissingProblem, path));
  clearProblem(problemKey(kAccessProblem, path));
  clearProblem(problemKey(kOfflineProblem, path));
  clearProblem(problemKey(kStoppedProblem, path));
}

// Does nothing without a tool panel, so takePeers has to come first. The panel takes ownership
// while a plain pointer stays here for refreshes, and the callbacks capture this component, which
// must outlive their use.
void ProblemsComponent::addProblemsView() {
  CToolPanel* panel = shownPanel();
  if (panel == nullptr) return;
  auto view = std::make_unique<CProblemsView>();
  problemsView_ = view.get();
  view->problems = [this] { return &problems_; };
  view->onOpen = [this](const ProblemTarget& target) { openProblemTarget(target); };
  // The Explorer side panel, shown first when hidden; the file manager is the Reveal target's road.
  view->onReveal = [this](const std::u16string& path) { peers_->explorer.revealPathInExplorer(path); };
  view->onDismiss = [this](std::uint64_t id) { dismissProblem(id); };
  view->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, true, false);
  };
  view->exportTable = [this](TableExportRequest request) { host_.exportTable(std::move(request)); };
  panel->addView(std::move(view));
}

void ProblemsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IProblemEntries>(*this);
  peers.offer<IProblemsList>(*this);
}

CToolPanel* ProblemsComponent::shownPanel() const {
  return toolViews_ != nullptr ? toolViews_->toolPanel() : nullptr;
}

// The tool views are kept as a pointer, unlike the peers, so that shownPanel can test for null
// before the handover and after the release.
void ProblemsComponent::takePeers(const PeerDirectory& peers) {
  peers_.take(
      {.settingsWindow = peers.take<ISettingsWindowRequests>(), .explorer = peers.take<IExplorerReveal>()});
  toolViews_ = &peers.take<IToolViews>();
}

}  // namespace qv::app
