// The main frame's side of the Explorer panel: the panel made with the shell layout and wired to the
// frame through its callbacks, the View commands that show, collapse and focus it, and the roads into
// it from elsewhere (a folder to show, an archive opened without an entry, the active document).

#include <QFileInfo>
#include <QMessageBox>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/aiaccess/AiAccessComponent.h"
#include "app/commands/CommandIds.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/filecommands/FileProperties.h"
#include "app/filehash/FileHashComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/searchframe/SearchesComponent.h"
#include "app/terminal/TerminalComponent.h"
#include "core/text/PathText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/history/EventHistory.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/journal/EventChannels.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/file/PathHelpers.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/OpenOptions.h"

namespace qv::app {

namespace {

// Links the panel and the frame in both directions: the panel reaches frame services through the
// callbacks set in createExplorerPanel, and the frame's commands push folders, files and archives
// into the panel. The methods that drive the panel do nothing until it has been created. They show
// it first when it is hidden, and those that need its list expanded send the collapse command
// through dispatchExplorerCommand, so setting, panel and layout change together. Changes are saved
// with a delay, settings on timer 4 and recent folders on timer 5.
constexpr CommandId kCollapseExplorer = 40300;
constexpr CommandId kRevealInExplorer = 40307;
constexpr CommandId kFocusExplorer = 40052;
constexpr CommandId kOpenContainingFolder = 40311;
constexpr CommandId kFileProperties = 40312;
constexpr std::u16string_view kAdvancedSearchTool = u"advanced";
constexpr std::int64_t kRecentFoldersSaveDelayMs = 2000;

}  // namespace

CExplorerPanel* CMainFrame::createExplorerPanel(QWidget* parent) {
  explorerPanel_ = new CExplorerPanel(settings_, recent_.current.folders, parent);
  // The shell layout turns the panel's commands (header, Browse) into the frame's.
  explorerPanel_->commandTarget = parent;
  CExplorerPanel::Callbacks& call = explorerPanel_->callbacks;
  call.onCommand = [this](const IpcCommand& command) { handleIpcCommand(command); };
  // Starts a delayed save instead of writing at once, so a run of quick folder changes does not
  // mean a write for each.
  call.onSettingsChanged = [this] { timers_.start(4, kSettingsSaveDelayMs); };
  call.setStatus = [this](const std::u16string& text, bool problem) { setStatus(text, problem); };
  call.hashFiles = [this](const std::vector<std::u16string>& paths) {
    fileHashes_->requestFileHashes(paths);
  };
  call.searchFolder = [this](const std::u16string& folder, bool contents) {
    // The tool view is shown before it is asked for, and the pointer is still checked because
    // there may be no view.
    showToolView(kAdvancedSearchTool, true);
    if (CAdvancedSearchView* view = searches_->advancedSearchView())
      view->searchFolder(folder, contents, {}, settings_.explorer.searchSubfolders);
  };
  call.searchArchive = [this](const std::u16string& archive, const std::u16string& masks,
                              const std::u16string& entry) {
    showToolView(kAdvancedSearchTool, true);
    if (CAdvancedSearchView* view = searches_->advancedSearchView())
      view->searchArchive(archive, masks, entry);
  };
  call.isOpen = [this](const std::u16string& path) {
    // Without a workspace no file counts as open.
    return workspace_ && workspace_->sessionByPath(path) != nullptr;
  };
  call.openEventLog = [this](const EventLogSource& source, bool liveOnly) {
    EventOptions query;
    if (liveOnly) query.history.kind = static_cast<std::uint8_t>(EventHistoryKind::Live);
    const auto opened =
        eventTabs_->openEventSourceInTab(eventLogOpenTarget(source, std::move(query)), OpenOptions{});
    // Just a refusal of access marks the channel in the tree; other errors leave its row as it is.
    // The panel is checked again because the callback runs long after this setup.
    if (!opened && explorerPanel_ != nullptr && opened.error().kind == ErrorKind::AccessDenied)
      explorerPanel_->markChannelDenied(source.channel);
  };
  call.openEventLogWithFilter = [this](const EventLogSource& source) { eventTabs_->editEventFilter(source); };
  call.openEventLogInNewSplit = [this](const EventLogSource& source) {
    if (!workspace_) return;
    // Opens the log to the right of the active pane, with default options and the same handling of
    // a refusal as openEventLog.
    openInTarget(workspace_->activePaneId(), TabPlacement::RightOf, [&](std::uint32_t) {
      const auto opened =
          eventTabs_->openEventSourceInTab(eventLogOpenTarget(source, EventOptions{}), OpenOptions{});
      if (!opened && explorerPanel_ != nullptr && opened.error().kind == ErrorKind::AccessDenied)
        explorerPanel_->markChannelDenied(source.channel);
    });
  };
  call.showEventLogProperties = [this](const EventLogSource& source) {
    const std::u16string text = eventPropertiesText(readChannelProperties(source), source);
    // Allocated on the heap because open() returns at once and the box outlives this call. It
    // deletes itself when closed, and the frame as parent frees it if the frame goes first.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Properties"),
                                ui::toQString(eventLogSourceTitle(source)), QMessageBox::Ok, this);
    box->setInformativeText(ui::toQString(text));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
  call.revealInFileManager = [this](const std::u16string& path) { revealPath(path); };
  call.showProperties = [this](const std::u16string& path) {
    if (!showFilePropertiesDlg(this, path))
      setStatus(u"The properties of " + path + u" cannot be read: it is gone.", true);
  };
  call.openTerminal = [this](const std::u16string& folder) { terminal_->openTerminalHere(folder); };
  // The access rules belong to the main window: a linked window's Explorer offers no AI Access menu.
  if (role_ != WindowRole::Linked) {
    call.aiAccessView = [this](const std::u16string& path, bool isFolder) {
      return aiAccess_->aiAccessView(path, isFolder);
    };
    call.aiAccessAction = [this](AiAccessAction action, const std::vector<std::u16string>& paths,
                                 bool folders) {
      aiAccess_->onAiAccessAction(action, paths, folders, u"File Explorer");
    };
  }
  explorerPanel_->setCollapsed(settings_.explorer.collapsed);
  return explorerPanel_;
}

// Must list the same ids as the switch in dispatchExplorerCommand: an id added there alone is
// turned away before it reaches its case.
bool CMainFrame::isExplorerCommand(std::uint32_t id) {
  return id == cmd::kExplorer || id == kCollapseExplorer || id == kRevealInExplorer || id == kFocusExplorer ||
         id == kOpenContainingFolder || id == kFileProperties;
}

// True means the command was dealt with, even if it just put a message in the status bar; false
// leaves the id to the caller.
bool CMainFrame::dispatchExplorerCommand(std::uint16_t id) {
  if (!isExplorerCommand(id) || explorerPanel_ == nullptr) return false;
  switch (id) {
    case cmd::kExplorer:
      togglePanel(false);
      return true;
    case kCollapseExplorer:
      settings_.explorer.collapsed = !settings_.explorer.collapsed;
      // Collapsing a hidden panel also shows it, in collapsed form. Expanding a hidden one changes
      // the collapsed flag and leaves it hidden.
      if (settings_.explorer.collapsed && !settings_.explorer.visible) settings_.explorer.visible = true;
      explorerPanel_->setCollapsed(settings_.explorer.collapsed);
      // Runs after both flags are settled, since the layout depends on them.
      applyPanelLayout();
      timers_.start(4, kSettingsSaveDelayMs);
      return true;
    case kRevealInExplorer: {
      const DocumentSession* document = activeDocument();
      if (document == nullptr) {
        setStatus(u"No file is active to reveal in the Explorer", true);
        return true;
      }
      // A document opened from an archive has no file of its own on disk, so the archive that
      // holds it is revealed.
      const std::optional<CompressedMemberRef> member = parseArchiveMemberRef(document->path());
      revealPathInExplorer(member ? member->archivePath : document->path());
      return true;
    }
    case kOpenContainingFolder:
    case kFileProperties: {
      const DocumentSession* document = activeDocument();
      if (document == nullptr) return true;
      // The file on disk: an archive's entry is the archive's.
      const std::optional<CompressedMemberRef> member = parseArchiveMemberRef(document->path());
      const std::u16string file = member ? member->archivePath : document->path();
      if (id == kFileProperties) {
        if (!showFilePropertiesDlg(this, file))
          setStatus(u"The properties of " + file + u" cannot be read: the file is gone.", true);
        return true;
      }
      // Checked for the folder command alone; the properties case has already returned. The
      // returned text is both the test and the message.
      if (const std::u16string reason = containingFolderUnavailable(); !reason.empty()) {
        setStatus(reason, true);
        return true;
      }
      revealPath(file);
      return true;
    }
    case kFocusExplorer:
      // The order matters: a hidden widget cannot take the focus, so the panel is shown, then
      // expanded, then focused. Both calls are toggles and would do the opposite without their
      // checks.
      if (!settings_.explorer.visible) togglePanel(false);
      if (settings_.explorer.collapsed) dispatchExplorerCommand(kCollapseExplorer);
      explorerPanel_->focusList();
      return true;
    default:
      return false;
  }
}

void CMainFrame::showFolderInExplorer(const std::u16string& folder) {
  if (explorerPanel_ == nullptr || folder.empty()) return;
  const std::u16string absolute = absolutePath(folder);
  // With the privacy setting off, add is not called and nothing is recorded. The save and the
  // refill follow just when add reports true.
  if (settings_.privacy.recentFolders && recent_.current.folders.add(absolute, preciseNow())) {
    timers_.start(5, kRecentFoldersSaveDelayMs);
    refillExplorerGroups();
  }
  if (!settings_.explorer.visible) togglePanel(false);
  explorerPanel_->setCurrentFolder(absolute, true, true);
  explorerPanel_->focusList();
}

// False tells the caller that the path was not taken and nothing was shown. A path with "::" is
// refused because it points to an entry inside an archive, not to the archive itself.
bool CMainFrame::browseArchiveInExplorer(const std::u16string& path) {
  if (explorerPanel_ == nullptr || path.find(u"::") != std::u16string::npos) return false;
  // The name is tested first, so the disk is asked just for names of a container kind. The file
  // test then turns away a folder that is named like an archive.
  if (!isContainerKind(archiveKindOfName(fileNamePart(path))) || !QFileInfo(ui::toQString(path)).isFile())
    return false;
  // The entries are picked in the Explorer: it is shown, and expanded when it was collapsed.
  if (!settings_.explorer.visible) togglePanel(false);
  if (settings_.explorer.collapsed) dispatchExplorerCommand(kCollapseExplorer);
  explorerPanel_->enterArchive(path);
  return true;
}

void CMainFrame::revealPathInExplorer(const std::u16string& path) {
  if (explorerPanel_ == nullptr || path.empty()) return;
  if (!settings_.explorer.visible) togglePanel(false);
  // Expanded before navigating, so the file is selected in a list the user can see.
  if (settings_.explorer.collapsed) dispatchExplorerCommand(kCollapseExplorer);
  explorerPanel_->navigateTo(path);
}

// Never shows or expands the panel by itself, unlike revealPathInExplorer, and does not take the
// focus.
void CMainFrame::followActiveInExplorer() {
  // A collapsed Explorer shows no folder: it does not list one it would not show.
  if (explorerPanel_ == nullptr || !settings_.explorer.followActive || !settings_.explorer.visible ||
      explorerPanel_->collapsed())
    return;
  const DocumentSession* document = activeDocument();
  // Archive entries are not followed, so the Explorer stays at its current place while one is
  // active.
  if (document != nullptr && parseArchiveMemberRef(document->path()) == std::nullopt)
    explorerPanel_->navigateTo(document->path());
}

}  // namespace qv::app
