// The Problems entries that say why a source is not there; the Problems list itself, as the frame
// keeps it, and what opening one of its entries does.

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/problems/CProblemsView.h"
#include "app/problems/ProblemKey.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingValues.h"
#include "core/text/PathText.h"
#include "core/time/TimeValue.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "os/integration/ShellOpen.h"
#include "sources/file/PathHelpers.h"
#include "ui/base/QtText.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Each kind is combined with a path by problemKey, so setting and clearing an entry must use the
// same constant and the same path.
constexpr std::u16string_view kMissingProblem = u"missing";
constexpr std::u16string_view kAccessProblem = u"access";
constexpr std::u16string_view kOfflineProblem = u"offline";
constexpr std::u16string_view kLocalConfigProblem = u"local-config";
constexpr std::uint8_t kSourceProblemCategory = static_cast<std::uint8_t>(ProblemSource::Monitoring);
constexpr CommandId kCmdManageAlerts = 40131;

}  // namespace

void CMainFrame::setProblem(FrameProblem report, bool onlyIfAbsent) {
  // Has to come before the key is moved out of the report below.
  if (onlyIfAbsent && problems_.contains(report.key)) return;
  Problem problem;
  problem.key = std::move(report.key);
  problem.severity = report.severity;
  problem.source = report.category;
  problem.description = std::move(report.title);
  problem.file = std::move(report.path);
  problem.target = std::move(report.target);
  // The change counter tells whether add() altered the list. If it did not, the view, the panel
  // and the status strip are left alone.
  const std::uint64_t before = problems_.changes();
  problems_.add(std::move(problem), preciseNow());
  if (problems_.changes() != before) problemsChanged();
}

void CMainFrame::clearProblem(const std::u16string& key) {
  // Clearing a key that is not listed costs no refresh, so callers clear without asking first.
  if (problems_.remove(key)) problemsChanged();
}

void CMainFrame::problemsChanged() {
  // The view first: its header buttons follow its rows.
  if (problemsView_ != nullptr && problemsView_->active()) problemsView_->refresh();
  if (toolPanel_ != nullptr) toolPanel_->refreshActiveView();
  updateStatusStrip();
}

void CMainFrame::dismissProblem(std::uint64_t id) {
  // An id of 0 stands for all entries, as the view's Dismiss All sends it. The loop ends because
  // each dismissal takes the front entry off the list, and the refresh follows once at the end
  // rather than once per entry.
  if (id == 0) {
    while (!problems_.empty()) problems_.dismiss(problems_.entries().front().id);
  } else {
    problems_.dismiss(id);
  }
  problemsChanged();
}

void CMainFrame::openProblemTarget(const ProblemTarget& target) {
  switch (target.kind) {
    case ProblemTargetKind::File:
    case ProblemTargetKind::SettingsFile: {
      // Files open through the same command that a request from another process uses, so there is
      // one way to open them. For the settings file the path comes from the start data, and the
      // target's own text and line are ignored.
      IpcCommand open;
      open.kind = IpcKind::OpenFiles;
      open.paths.push_back(target.kind == ProblemTargetKind::File ? target.text : start_->paths.settingsFile);
      if (target.kind == ProblemTargetKind::File) open.line = target.line;
      handleIpcCommand(open);
      return;
    }
    case ProblemTargetKind::Reveal:
      revealPath(target.text);
      return;
    case ProblemTargetKind::Settings:
      openSettingsWindow();
      return;
    case ProblemTargetKind::ManageAlerts:
      dispatchCommand(kCmdManageAlerts);
      return;
    case ProblemTargetKind::None:
      return;
  }
}

bool CMainFrame::revealPath(const std::u16string& path) {
  if (path.empty()) return false;
  // A runner, when set, replaces the file manager entirely, and its result is passed on unchanged.
  if (revealRunner_) return revealRunner_(path);
  // The file manager on the session bus selects the file; xdg-open can only open its folder.
  const QFileInfo info(ui::toQString(path));
  // For "/var/log/app.log" the folder is "/var/log"; for the directory "/var/log" it is that
  // directory itself. A path that does not exist is not a directory, so its parent is taken.
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  const std::u16string failure = revealInFileManager(path, ui::fromQString(folder));
  // An empty text means success; anything else is the reason, shown in the status.
  if (failure.empty()) return true;
  setStatus(u"The file manager could not be opened for " + path + u": " + failure, true);
  return false;
}

// Turns the session's live status into at most one entry for its path. When a file goes from
// Missing to Unreadable, the "missing" entry is cleared and an "access" entry is set. When it
// becomes Live, `current` stays empty and all three keys are cleared.
void CMainFrame::updateSourceProblems(const DocumentSession& session) {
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
      // The target is the parent folder, since the file itself is not there to be shown.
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
  for (const std::u16string* key : {&missing, &access, &offline}) {
    // The key about to be set is spared, so an entry that still applies is not removed and then
    // listed as new.
    if (!current || current->key != *key) clearProblem(*key);
  }
  // Set without onlyIfAbsent, so a repeated report reaches the list even when the entry is already
  // there.
  if (current) setProblem(std::move(*current));
}

// Rebuilds the set of configuration problems from all open file documents and compares it with the
// set of the previous run. Problems that are gone are cleared, and new ones are added. Without a
// workspace or a store it returns early and the remembered keys stay as they were.
void CMainFrame::updateLocalConfigProblems() {
  if (!workspace_ || !localConfig_) return;
  std::vector<std::u16string> keys;
  std::vector<FrameProblem> collected;
  for (const std::uint32_t documentId : workspace_->fileDocumentIds()) {
    const DocumentSession* session = workspace_->findEntryById(documentId);
    if (session == nullptr) continue;
    // The chain the document's format was chosen with; the store answers from its cache.
    for (const auto& entry : localConfig_->configChain(session->path()).entries) {
      // A chain can hold empty places and entries without a file; neither has anything to report.
      if (!entry || entry->configPath.empty()) continue;
      for (const LocalConfigProblem& problem : entry->problems) {
        // The message is part of the key, so two problems in one file make two entries. Two tabs
        // that share a configuration produce the same key, and the second is skipped.
        std::u16string key = problemKey(kLocalConfigProblem, entry->configPath + u"|" + problem.message);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        // The key is copied here before it is moved into the report below; the copy is what the
        // next run compares against.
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
  // Must run before the remembered keys are replaced, because the old ones are needed to find what
  // has gone.
  for (const std::u16string& key : localConfigProblems_)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) clearProblem(key);
  localConfigProblems_ = std::move(keys);
  // Listed once: opening another tab in the same folder is no new report of the file's problem.
  for (FrameProblem& problem : collected) setProblem(std::move(problem), true);
}

// Takes back all that updateSourceProblems can list for a path. A new kind of source problem added
// there has to be cleared here as well.
void CMainFrame::clearSourceProblems(const std::u16string& path) {
  clearProblem(problemKey(kMissingProblem, path));
  clearProblem(problemKey(kAccessProblem, path));
  clearProblem(problemKey(kOfflineProblem, path));
}

}  // namespace qv::app
