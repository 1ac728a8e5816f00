// The Explorer panel of a window: the panel wired to the window through its host, the View commands
// that show, collapse and focus it, and the roads into it from elsewhere.

#include "app/explorer/ExplorerComponent.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/PanelCollapse.h"

#include <QFileInfo>
#include <QMessageBox>

#include "app/aiaccess/IAiAccessViews.h"
#include "app/commands/CommandIds.h"
#include "app/drop/ISplitOpening.h"
#include "app/eventtab/IEventTabs.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/IExplorerHost.h"
#include "app/explorer/IExplorerTerminals.h"
#include "app/filecommands/FileProperties.h"
#include "app/filehash/IFileHashes.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/events/FrameFonts.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/inspector/ISidePanels.h"
#include "app/problems/IProblemsList.h"
#include "app/recent/IRecentEntries.h"
#include "app/searches/ISearchSessions.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/settings/RecentLists.h"
#include "core/text/paths/PathText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/history/EventHistory.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/journal/EventChannels.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/file/PathHelpers.h"
#include "ui/base/QtText.h"

namespace qv::app {

namespace {

constexpr std::int64_t kRecentFoldersSaveDelayMs = 2000;
// The window's answer to a command of a feature it does not have, here one whose panel is not made yet.
constexpr std::u16string_view kNotAvailable = u"This command is not available yet.";

}  // namespace

// Stores references and the role only. The peers arrive in takePanePeers and the panel in
// createSidePanel, so until then the methods that use the panel have to cope with a null pointer.
ExplorerComponent::ExplorerComponent(const FrameServices& services, IExplorerHost& host, WindowRole role,
                                     IProblemsList& reveal, IRecentEntries& recent)
    : host_(host),
      reveal_(reveal),
      recent_(recent),
      status_(services.status),
      active_(services.activeView),
      settings_(services.settings),
      role_(role) {}

// Every command added here runs through the same lambda, while its state is worked out from the
// settings or the active document when the table asks. The states therefore need no refresh from
// this class when a setting or the active tab changes.
void ExplorerComponent::registerCommands(CommandTable& table) {
  // dispatchExplorerCommand answers false while there is no panel, before createSidePanel or after
  // servicesReleasing, and that answer becomes the status message.
  const auto run = [this](std::uint16_t id) {
    if (!dispatchExplorerCommand(id)) status_.setStatus(std::u16string(kNotAvailable), true);
  };
  const auto always = [](std::uint16_t) { return true; };
  table.add(
      cmd::kExplorer, run,
      [this](std::uint16_t) {
        return CommandItemState{true, settings_.settings().explorer.visible};
      },
      always);
  table.add(
      cmd::kFocusExplorer, run, [](std::uint16_t) { return CommandItemState{}; }, always);
  table.add(
      cmd::kCollapseExplorer, run,
      [this](std::uint16_t) {
        // Checked only when the panel is both visible and collapsed: a collapsed flag kept while
        // the panel is hidden leaves the item unchecked.
        const Settings::Explorer& explorer = settings_.settings().explorer;
        return CommandItemState{true, explorer.visible && explorer.collapsed};
      },
      always);
  // Reveal is grayed without an active file, yet its key says why it does nothing.
  table.add(
      cmd::kRevealInExplorer, run,
      [this](std::uint16_t) {
        return CommandItemState{active_.activeDocument() != nullptr, false};
      },
      always);
  // Open Containing Folder and File Properties act on the active file; the folder needs an opener.
  table.add(cmd::kOpenContainingFolder, cmd::kFileProperties, run, [this](std::uint16_t id) {
    // The two ids share this function and are told apart by id. The opener is asked about only for
    // Open Containing Folder, and only once a document is active.
    const bool document = active_.activeDocument() != nullptr;
    return CommandItemState{
        id == cmd::kFileProperties ? document : document && containingFolderAvailable().hasValue(), false};
  });
}

// dispatchExplorerCommand tests this list before its switch, so a new command has to be added in
// both places: an id missing here is refused before its case is reached.
bool ExplorerComponent::isExplorerCommand(std::uint32_t id) {
  return id == cmd::kExplorer || id == cmd::kCollapseExplorer || id == cmd::kRevealInExplorer ||
         id == cmd::kFocusExplorer || id == cmd::kOpenContainingFolder || id == cmd::kFileProperties;
}

// Makes the panel as a child of the given widget and fills in its callbacks. The lambdas hold this
// component and look up settings and peers when they are called, not now, so the component must
// outlive the panel, and a callback that uses peers_ may run only between takePanePeers and
// releasePeers.
QWidget* ExplorerComponent::createSidePanel(QWidget* parent) {
  Settings& settings = settings_.settings();
  explorerPanel_ = new CExplorerPanel(settings, recent_.recentFolders(), parent);
  perfMark(u"  explorer panel");
  // The shell layout turns the panel's commands (header, Browse) into the frame's.
  explorerPanel_->commandTarget = parent;
  CExplorerPanel::Callbacks& call = explorerPanel_->callbacks;
  call.onCommand = [this](const IpcCommand& command) { host_.handleIpcCommand(command); };
  call.onSettingsChanged = [this] { settings_.scheduleSettingsSave(); };
  call.setStatus = [this](const std::u16string& text, bool problem) { status_.setStatus(text, problem); };
  call.hashFiles = [this](const std::vector<std::u16string>& paths) {
    peers_->fileHashes.requestFileHashes(paths);
  };
  call.searchFolder = [this](const std::u16string& folder, bool contents) {
    // The subfolder setting is read at each search, so a change applies to the next one without
    // wiring the panel again.
    peers_->searches.searchFolder(folder, contents, {}, settings_.settings().explorer.searchSubfolders);
  };
  call.searchArchive = [this](const std::u16string& archive, const std::u16string& masks,
                              const std::u16string& entry) {
    peers_->searches.searchArchive(archive, masks, entry);
  };
  call.isOpen = [this](const std::u16string& path) { return host_.isOpen(path); };
  call.openEventLog = [this](const EventLogSource& source, bool liveOnly) {
    EventOptions query;
    // Without liveOnly the query keeps its default options; with it, only the history kind
    // differs.
    if (liveOnly) query.history.kind = static_cast<std::uint8_t>(EventHistoryKind::Live);
    openEventLog(source, std::move(query));
  };
  call.openEventLogWithFilter = [this](const EventLogSource& source) {
    peers_->eventTabs.editEventFilter(source);
  };
  call.openEventLogInNewSplit = [this](const EventLogSource& source) {
    // The inner lambda holds the source by reference, so it is valid only while this callback
    // runs: openInNewSplit has to call it before returning, not store it.
    peers_->splits.openInNewSplit([&] { openEventLog(source, EventOptions{}); });
  };
  call.showEventLogProperties = [this](const EventLogSource& source) {
    const std::u16string text = eventPropertiesText(readChannelProperties(source), source);
    // open() returns at once and the box outlives this callback, so it is made on the heap and
    // deletes itself when closed. A local box would vanish as soon as the lambda ended.
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Properties"),
                        ui::toQString(eventLogSourceTitle(source)), QMessageBox::Ok, host_.dialogOwner());
    box->setInformativeText(ui::toQString(text));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
  call.revealInFileManager = [this](const std::u16string& path) { reveal_.revealPath(path); };
  call.showProperties = [this](const std::u16string& path) {
    if (!showFileProperties(host_.dialogOwner(), path))
      status_.setStatus(u"The properties of " + path + u" cannot be read: it is gone.", true);
  };
  call.openTerminal = [this](const std::u16string& folder) { peers_->terminals.openTerminalHere(folder); };
  // The role is read once, here. In a linked window both AI access callbacks stay unset, and a
  // role set after the panel is made does not add or remove them.
  if (role_ != WindowRole::Linked) {
    call.aiAccessView = [this](const std::u16string& path, bool isFolder) {
      return peers_->aiAccess.aiAccessView(path, isFolder);
    };
    call.aiAccessAction = [this](AiAccessAction action, const std::vector<std::u16string>& paths,
                                 bool folders) {
      peers_->aiAccess.onAiAccessAction(action, paths, folders, u"File Explorer");
    };
  }
  explorerPanel_->setCollapsed(settings.explorer.collapsed);
  perfMark(u"    explorer: controls ready");
  return explorerPanel_;
}

// Deleting the panel also takes it out of its Qt parent's children, so the parent does not delete
// it again; this has to happen while that parent still lives. The null pointer then turns later
// calls such as repaintAiBadges into no-ops, and a panel that was never made is fine to delete.
void ExplorerComponent::servicesReleasing() {
  delete explorerPanel_;
  explorerPanel_ = nullptr;
}

bool ExplorerComponent::claimsFocusedKey(const QWidget* /*focus*/, const QKeyEvent& key) const {
  // The panel asks the application's focus itself: a focus inside its tree or list is its.
  return explorerPanel_ != nullptr && explorerPanel_->claimsKey(key);
}

// Opens the source in a tab and lets the panel learn from a refusal: only an access-denied error
// marks the channel. Any other error is not reported from here. The query is moved into the
// target, while the source is passed on unmoved because its channel is read afterwards.
void ExplorerComponent::openEventLog(const EventLogSource& source, EventOptions query) {
  const Result<std::uint32_t> opened =
      peers_->eventTabs.openEventSourceInTab(eventLogOpenTarget(source, std::move(query)), OpenOptions{});
  if (!opened && explorerPanel_ != nullptr && opened.error().kind == ErrorKind::AccessDenied)
    explorerPanel_->markChannelDenied(source.channel);
}

// The result says whether the command was handled, not whether it succeeded. Revealing with no
// active file sets a status and still returns true; a false would make the registered command
// overwrite that with the not-available message.
bool ExplorerComponent::dispatchExplorerCommand(std::uint16_t id) {
  if (!isExplorerCommand(id) || explorerPanel_ == nullptr) return false;
  Settings::Explorer& explorer = settings_.settings().explorer;
  switch (id) {
    case cmd::kExplorer:
      peers_->sidePanels.togglePanel(false);
      return true;
    case cmd::kCollapseExplorer:
      // The settings hold the collapsed state. The panel is given the value as it stands after the
      // toggle, then the layout is applied to the panel in its new state, and the save is
      // scheduled last.
      togglePanelCollapse(explorer.visible, explorer.collapsed);
      explorerPanel_->setCollapsed(explorer.collapsed);
      peers_->sidePanels.applyPanelLayout();
      settings_.scheduleSettingsSave();
      return true;
    case cmd::kRevealInExplorer: {
      const DocumentSession* document = active_.activeDocument();
      if (document == nullptr) {
        status_.setStatus(u"No file is active to reveal in the Explorer", true);
        return true;
      }
      revealPathInExplorer(documentFilePath(document->path()));
      return true;
    }
    case cmd::kOpenContainingFolder:
    case cmd::kFileProperties: {
      const DocumentSession* document = active_.activeDocument();
      // Ends quietly without a status: both commands are already shown as disabled when no
      // document is active.
      if (document == nullptr) return true;
      const std::u16string file = documentFilePath(document->path());
      if (id == cmd::kFileProperties) {
        if (!showFileProperties(host_.dialogOwner(), file))
          status_.setStatus(u"The properties of " + file + u" cannot be read: the file is gone.", true);
        return true;
      }
      // Asked again although the menu state asks too, because this method is public and can be
      // called without the table. The problem text of the failed check becomes the status.
      if (const Checked<void> available = containingFolderAvailable(); !available) {
        status_.setStatus(available.problem(), true);
        return true;
      }
      reveal_.revealPath(file);
      return true;
    }
    case cmd::kFocusExplorer:
      // Shown first, expanded second, focused last. The settings are held by reference, so the
      // collapsed flag is read as it is after the panel was shown. Expanding goes through the
      // collapse command so that the panel, the layout and the saved settings change together.
      if (!explorer.visible) peers_->sidePanels.togglePanel(false);
      if (explorer.collapsed) dispatchExplorerCommand(cmd::kCollapseExplorer);
      explorerPanel_->focusList();
      return true;
    default:
      return false;
  }
}

void ExplorerComponent::refillExplorerGroups() {
  if (explorerPanel_ != nullptr) explorerPanel_->refreshGroups();
}

// With the privacy setting off, the list is not touched at all. When add returns false, neither
// the save nor the refill of the groups takes place.
void ExplorerComponent::rememberRecentFolder(const std::u16string& folder) {
  if (settings_.settings().privacy.recentFolders && recent_.recentFolders().add(folder, preciseNow())) {
    recent_.scheduleRecentListSave(kRecentFoldersSaveDelayMs);
    refillExplorerGroups();
  }
}

const QWidget* ExplorerComponent::helpPanel() const {
  return explorerPanel_;
}

// Empty when there is no panel, so a caller cannot tell that case from a panel whose current
// folder is empty.
std::u16string ExplorerComponent::explorerFolder() const {
  return explorerPanel_ != nullptr ? explorerPanel_->currentFolder() : std::u16string();
}

void ExplorerComponent::showFolderInExplorer(const std::u16string& folder) {
  if (explorerPanel_ == nullptr || folder.empty()) return;
  const Settings& settings = settings_.settings();
  // Made absolute once, so the recent list and the panel receive the same path even when the
  // caller gave a relative one.
  const std::u16string absolute = absolutePath(folder);
  rememberRecentFolder(absolute);
  if (!settings.explorer.visible) peers_->sidePanels.togglePanel(false);
  explorerPanel_->setCurrentFolder(absolute, true, true);
  explorerPanel_->focusList();
}

bool ExplorerComponent::browseArchiveInExplorer(const std::u16string& path) {
  // A path with "::" names an entry inside an archive, as in "C:\a.zip::x.txt", and is left to the
  // caller; so is every path while there is no panel.
  if (explorerPanel_ == nullptr || path.find(u"::") != std::u16string::npos) return false;
  // The name is judged first, and the disk is asked only when it looks like a container. The file
  // check then turns away a folder that merely has an archive's name, as well as a path that does
  // not exist.
  if (!isContainerKind(archiveKindOfName(fileNamePart(path))) || !QFileInfo(ui::toQString(path)).isFile())
    return false;
  // The entries are picked in the Explorer: it is shown, and expanded when it was collapsed.
  const Settings::Explorer& explorer = settings_.settings().explorer;
  if (!explorer.visible) peers_->sidePanels.togglePanel(false);
  if (explorer.collapsed) dispatchExplorerCommand(cmd::kCollapseExplorer);
  explorerPanel_->enterArchive(path);
  return true;
}

void ExplorerComponent::repaintAiBadges() {
  if (explorerPanel_ != nullptr) explorerPanel_->repaintAiBadges();
}

// Shows and expands the panel before navigating, so the file is visible when it is reached. Unlike
// showFolderInExplorer, it neither adds to the recent folders nor asks for the focus.
void ExplorerComponent::revealPathInExplorer(const std::u16string& path) {
  if (explorerPanel_ == nullptr || path.empty()) return;
  const Settings::Explorer& explorer = settings_.settings().explorer;
  if (!explorer.visible) peers_->sidePanels.togglePanel(false);
  if (explorer.collapsed) dispatchExplorerCommand(cmd::kCollapseExplorer);
  explorerPanel_->navigateTo(path);
}

void ExplorerComponent::followActiveInExplorer() {
  // A collapsed Explorer shows no folder: it does not list one it would not show.
  const Settings::Explorer& explorer = settings_.settings().explorer;
  // Following never opens or expands the panel, in contrast to an explicit reveal: a tab change
  // must not undo the user's choice to hide it.
  if (explorerPanel_ == nullptr || !explorer.followActive || !explorer.visible || explorerPanel_->collapsed())
    return;
  const DocumentSession* document = active_.activeDocument();
  // A document that is an archive member has no folder of its own on disk to list, so the panel
  // stays where it is; so it does when no document is active.
  if (document != nullptr && parseArchiveMemberRef(document->path()) == std::nullopt)
    explorerPanel_->navigateTo(document->path());
}

// Both handlers may run while there is no panel: followActiveInExplorer tests for it itself, and
// the font handler does so here. They hold this component, so it must live as long as events can
// be delivered.
void ExplorerComponent::subscribe(FrameEvents& events) {
  events.activeViewChanged.subscribe([this](std::uint32_t, std::uint32_t) { followActiveInExplorer(); });
  events.fontsChanged.subscribe([this](const FrameFonts& fonts) {
    if (explorerPanel_ != nullptr) explorerPanel_->setFont(fonts.message);
  });
}

void ExplorerComponent::applyExplorerTheme() {
  if (explorerPanel_ != nullptr) explorerPanel_->applyTheme();
}

// Each interface is offered under its own type, and other components find this one only by that
// type. An interface added to the base classes needs its line here as well.
void ExplorerComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IExplorerFolders>(*this);
  peers.offer<IExplorerTheme>(*this);
  peers.offer<IExplorerReveal>(*this);
  peers.offer<IAiBadges>(*this);
  peers.offer<IExplorerRequests>(*this);
  peers.offer<IHelpPanel>(*this);
  peers.offer<IShellSidePanel>(*this);
  peers.offer<IFocusedKeys>(*this);
}

void ExplorerComponent::takePanePeers(const PeerDirectory& peers) {
  // The members of Peers are references, so all of them must be given here at once, and the names
  // must follow the order of their declaration in the struct. The interfaces taken must have been
  // offered before this runs.
  peers_.take({.searches = peers.take<ISearchSessions>(),
               .eventTabs = peers.take<IEventTabs>(),
               .terminals = peers.take<IExplorerTerminals>(),
               .fileHashes = peers.take<IFileHashes>(),
               .sidePanels = peers.take<ISidePanels>(),
               .aiAccess = peers.take<IAiAccessViews>(),
               .splits = peers.take<ISplitOpening>()});
}

}  // namespace qv::app
