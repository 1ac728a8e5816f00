// Creation of the main window: the services in their fixed order, then the menus, the status strip,
// the theme and the workspace view, and finally the start-up continuation posted to itself.

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>

#include "app/about/ProgramIcon.h"
#include "app/alerts/AlertsComponent.h"
#include "app/commands/Accelerators.h"
#include "app/entry/ForcedDpi.h"
#include "app/eventtab/EventIpcChecks.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/formats/FormatMenu.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/frame/hosts/documents/FrameArchiveHost.h"
#include "app/frame/messages/FirstPaintCall.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/linkedwindows/ILinkedSettingsSaves.h"
#include "app/menus/MainMenu.h"
#include "app/searches/ISavedSearches.h"
#include "app/session/SessionComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/topchrome/ITopChromeRow.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "cli/commands/PlacesCommands.h"
#include "core/base/Format.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingsText.h"
#include "core/tasks/TaskExecutor.h"
#include "eventlog/synthetic/EventChannelFactory.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "search/results/RuleSetRedactor.h"
#include "search/saved/SavedSearchStore.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "sources/watch/TailMonitor.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/fonts/ViewFonts.h"
#include "ui/menus/MenuBarStyle.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::size_t kIgnoredSettingsShown = 20;
constexpr std::int64_t kTickTimerMs = 1000;
constexpr std::size_t kSearchExecutorWorkers = 2;

// Qt scales by the device pixel ratio itself: the DPI the chrome is sized for is the logical one.
std::uint32_t screenDpi(const QWidget& window) {
  if (const std::uint32_t forced = readDpiOverride()) return forced;
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96;
  return static_cast<std::uint32_t>(std::lround(screen->logicalDotsPerInch()));
}

}  // namespace

bool CMainFrame::createWindow(const std::optional<QRect>& rect) {
  if (rect) setGeometry(*rect);
  return OnCreate() == 0;
}

int CMainFrame::OnCreate() {
  // Every window of the program, dialogs included, shows the program's icon: one, decoded once. The
  // first frame does not draw it, and decoding it and handing it to the desktop costs that frame.
  const auto showIcon = [this] {
    const QIcon icon = programIcon();
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
  };
  if (!FirstPaintCall::askedFor(*this)) showIcon();
  // The window role: linked with a linked-window group, main with the won election, else standalone.
  if (state_->start_->linked) {
    state_->role_ = WindowRole::Linked;
    state_->groupId_ = state_->start_->linked->group;
  } else {
    state_->role_ = state_->start_->coordinator != nullptr ? WindowRole::Main : WindowRole::Standalone;
  }
  components_->forEach([this](IFrameComponent& component) { component.setWindowRole(state_->role_); });
  createEvidenceComponents();
  // The main window's socket under the instance scope of this process, so that a scoped start never
  // talks to the unscoped family.
  state_->mainPipeName_ = InstanceCoordinator(state_->start_->productName).pipeName();
  // The first save compares with the settings as the window took them, an earlier version's roots
  // migrated: a text only the window makes.
  components_->peers().take<ILinkedSettingsSaves>().setSettingsBaseline(
      state_->role_ == WindowRole::Linked ? writeSettingsText(state_->settings_)
                                          : migrateInvestigationRoots(state_->settings_));
  // The roots of an earlier version are written as access rules by the first save, made soon so that
  // the old list is not read again at the next start.
  if (state_->role_ != WindowRole::Linked && state_->settings_.mcp.legacyRootsRead) {
    appLog(
        LogCategory::Application,
        format(u"AI access: {} Investigation Root(s) of an earlier Varnek are AI access rules now (Allow of "
               u"a folder with its subfolders) - the old list is never read again",
               state_->settings_.mcp.accessRules.size()));
    scheduleSettingsSave();
  }
  // The Output view keeps TRACE entries only when the log level asks for them.
  AppLog::instance().setMemoryLevel(state_->settings_.log.level == 0 ? LogLevel::Trace : LogLevel::Debug);

  state_->dpi_ = screenDpi(*this);
  // What Direct2D and DirectWrite are elsewhere: Qt's painter and its font database, ready with the
  // application.
  perfMark(u"QPainter + QFont ready");

  // The viewer fonts are made and measured once, in the settings' choice; the theme below gives the
  // palette.
  state_->renderContext_ = std::make_unique<RenderContext>();
  const Settings::Appearance& look = state_->settings_.appearance;
  if (const Status chosen =
          ui::createViewFonts(*state_->renderContext_, look.fontFamily, look.fontSize, look.lineSpacing);
      !chosen) {
    // The desktop's fixed-pitch font keeps the window usable.
    logToOutput(LogCategory::Application, u"Font could not be applied: " + errorText(chosen.error()));
    if (const Status desktop =
            ui::createViewFonts(*state_->renderContext_, u"", RenderContext::kDefaultFontPoints, 1.0f);
        !desktop) {
      const std::u16string text =
          u"The view fonts could not be set up (Qt and fontconfig found no usable fixed-pitch font): " +
          errorText(desktop.error());
      appLogError(LogCategory::Application, text);
      QMessageBox::critical(nullptr, QStringLiteral("Varnek"), ui::toQString(text));
      return -1;
    }
  }
  perfMark(u"font + metrics");

  createServices();
  // What the first frame neither shows nor needs: the job history, the investigation trace, the
  // evidence store, the file hashes, MCP over HTTP and the window's icon. Asked for, they start once the
  // window painted its first frame; until then the commands they serve are grayed and requests from other
  // processes wait (OnIpcRequests), so that nothing reaches a service before it runs.
  auto afterFirstFrame = [this, showIcon, deferred = FirstPaintCall::askedFor(*this)] {
    components_->forEach([](IFrameComponent& component) { component.firstFrame(); });
    perfMark(u"first-frame services");
    if (!deferred) return;
    showIcon();
    perfMark(u"services after the first frame");
    postFrameMessage(this, FrameMessage::JobsChanged);
    components_->status_->updateStatusStrip();
    if (!components_->session_->sessionRestorePending()) runHeldRequests();
  };
  if (!FirstPaintCall::askedFor(*this)) afterFirstFrame();
  installMenuAndAccelerators();
  state_->statusStrip_ = new CStatusStrip;
  state_->statusStrip_->onFieldClicked = [this](std::int32_t fieldId, bool rightButton, QRect screen) {
    components_->status_->onStatusFieldClick(fieldId, rightButton, screen);
  };
  perfMark(u"  menu, accelerators, status bar");

  components_->forEach([](IFrameComponent& component) { component.beforePanes(); });
  ui::uiPoster().notify = [this, alive = state_->alive_](const std::u16string& text, bool warning) {
    if (alive->load()) setStatus(text, warning);
  };
  ui::currentTheme().registerThemedWindow(this);
  perfMark(u"  ui theme (brushes, fonts)");

  createPanes();
  perfMark(u"windows and panes created");

  components_->forEach([](IFrameComponent& component) { component.windowCreated(); });
  if (state_->start_->coordinator != nullptr && state_->role_ == WindowRole::Main) {
    state_->start_->coordinator->setValueChecks(eventLogIpcValueChecks());
    state_->start_->coordinator->startServer([frame = this, alive = state_->alive_] {
      if (alive->load()) postFrameMessage(frame, FrameMessage::IpcRequests);
    });
  }
  state_->tickTimer_->start(kTickTimerMs);

  const BuildIdentity& build = state_->start_->build;
  appLog(LogCategory::Application,
         format(u"Varnek {} ({}, {}) started{}{}", build.version, build.commit, build.build,
                state_->start_->global.safeMode ? u" in safe mode" : u"",
                state_->start_->paths.portable ? u" in portable mode" : u""),
         state_->start_->paths.dataFolder);
  for (std::size_t i = 0; i < state_->start_->problems.size() && i < kIgnoredSettingsShown; ++i)
    logToOutput(LogCategory::Application, u"Setting ignored: " + state_->start_->problems[i]);
  if (!state_->start_->paths.problem.empty())
    logToOutput(LogCategory::Application, state_->start_->paths.problem, state_->start_->paths.dataFolder);

  if (FirstPaintCall::askedFor(*this)) new FirstPaintCall(*this, std::move(afterFirstFrame));
  postFrameMessage(this, FrameMessage::StartupContinue);
  components_->status_->updateWindowTitle();
  return 0;
}

void CMainFrame::createServices() {
  // Jobs name the data folder's node and this window, in jobs.jsonl, the Jobs export and MCP; the node
  // id, read here first, is the one the answers to AI clients carry.
  state_->jobList_.setSession(components_->peers().take<INodeIdentity>().nodeId(), state_->windowId_);
  state_->backgroundExecutor_ = std::make_unique<TaskExecutor>(2, true);
  state_->normalExecutor_ = std::make_unique<TaskExecutor>(2, false);

  Workspace::Callbacks callbacks;
  callbacks.documentChanged = [frame = this, alive = state_->alive_](std::uint32_t documentId) {
    if (alive->load()) postFrameMessage(frame, FrameMessage::DocumentChanged, documentId);
  };
  callbacks.viewJobProgress = [frame = this, alive = state_->alive_](std::uint32_t viewId) {
    if (alive->load()) postFrameMessage(frame, FrameMessage::TabState, viewId);
  };
  callbacks.eventDocumentChanged = [frame = this, alive = state_->alive_](std::uint32_t documentId) {
    if (alive->load()) postFrameMessage(frame, FrameMessage::EventLogChanged, documentId);
  };
  callbacks.searchesChanged = [frame = this, alive = state_->alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::JobsChanged);
  };
  callbacks.metricsChanged = [frame = this, alive = state_->alive_, posted = state_->metricsPosted_] {
    // One metrics message outstanding at a time; the handler clears the flag.
    if (alive->load() && !posted->exchange(true)) postFrameMessage(frame, FrameMessage::Metrics);
  };
  SearchService::Setup& searches = callbacks.searches;
  searches.jobs = &state_->jobList_;
  searches.pinnedRedactor = makeBuiltinRedactor;
  searches.savedSearchLookup = [this](std::u16string_view id) {
    return components_->peers().take<ISavedSearches>().savedSearchName(id);
  };
  state_->workspace_ = std::make_unique<Workspace>(state_->settings_, *state_->backgroundExecutor_,
                                                   *state_->normalExecutor_, std::move(callbacks));
  // File-name searches walk folders on an executor of their own, so that a long walk never holds up the
  // indexing and reading on the background one; only a window that searches folders makes it.
  state_->workspace_->searchService().setFolderSearchExecutor(
      [this] { return auxiliaryExecutor(); }, static_cast<std::int32_t>(state_->settings_.explorer.workers));
  // Channels named "Varnek-Synthetic..." are generated streams only when the start asked for them.
  if (state_->start_->global.internalSyntheticEvents)
    state_->workspace_->setEventChannelFactory(openEventLogChannel);
  state_->workspace_->metricService().setRetentionMinutes(state_->settings_.metrics.retention);
  state_->archiveHost_ = std::make_unique<FrameArchiveHost>(*this, components_->peers());
  state_->archiveJobs_ = std::make_unique<ArchiveMemberJobs>(
      *state_->archiveHost_, state_->backgroundExecutor_.get(), state_->alive_);

  if (!state_->start_->global.safeMode) {
    const std::u16string& data = state_->start_->paths.dataFolder;
    state_->customFormats_ = std::make_shared<CustomFormatStore>(data + u"/Formats");
    // A folder that cannot be read leaves the store empty; the start-up continuation reports its files.
    (void)state_->customFormats_->reload();
    // Read on first use (SearchesComponent::savedSearches()), not here and then again there.
    state_->savedSearches_ = std::make_unique<SavedSearchStore>(data + u"/Searches");
    state_->workspace_->setCustomFormats(state_->customFormats_);
    state_->localConfig_ = std::make_shared<LocalConfigStore>();
    state_->workspace_->setFolderConfigurations(state_->localConfig_);
  }

  // Before the tail monitor: without it the alerts watch no file yet, so that their background
  // documents open at the start-up continuation, when the series tracker follows dated files. The
  // alerts start before the metric conditions that evaluate them (the list's order).
  components_->forEach([](IFrameComponent& component) { component.servicesStarted(); });
  state_->tailMonitor_ = std::make_unique<TailMonitor>();
  state_->tailMonitor_->start(
      [frame = this, alive = state_->alive_](std::uint64_t watch) {
        if (alive->load()) postFrameMessage(frame, FrameMessage::MonitorResults, watch);
      },
      TailMonitorOptions{}, state_->settings_.monitoring.pollInterval);
  perfMark(u"engine services");
}

void CMainFrame::installMenuAndAccelerators() {
  MainMenuOptions options;
  options.forensicActive = forensicSession().active;
  options.commandAvailable = [this](std::uint32_t id) { return commandAvailable(id); };
  options.formatPopup = buildFormatMenu(nullptr);
  state_->menuBar_ = buildMainMenu(options).release();
  setMenuBar(state_->menuBar_);
  ui::themeMenuBar(*state_->menuBar_);
  QObject::connect(state_->menuBar_, &QMenuBar::triggered, this, [this](QAction* action) {
    if (const std::uint32_t id = commandIdOf(action)) dispatchCommand(static_cast<std::uint16_t>(id));
  });
  for (QMenu* popup : state_->menuBar_->findChildren<QMenu*>())
    QObject::connect(popup, &QMenu::aboutToShow, this, [this, popup] { OnInitMenuPopup(popup); });
  state_->acceleratorRecords_ = buildAccelerators();
  state_->accelerators_ = installAccelerators(this, state_->acceleratorRecords_,
                                              [this](std::uint16_t id) { dispatchCommand(id); });
  installMessageFilter();
}

TaskExecutor* CMainFrame::auxiliaryExecutor() {
  if (!state_->searchExecutor_)
    state_->searchExecutor_ = std::make_unique<TaskExecutor>(kSearchExecutorWorkers, true);
  return state_->searchExecutor_.get();
}

void CMainFrame::createPanes() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(components_->peers().take<ITopChromeRow>().createTopChrome(central), 0);
  perfMark(u"  top chrome (menu bar)");
  QWidget* shell = createShellLayout(central);
  state_->workspaceView_->onDpiChanged(state_->dpi_);
  recreateFrameFonts();
  perfMark(u"  ui fonts");
  state_->statusStrip_->setParent(central);
  column->addWidget(shell, 1);
  column->addWidget(state_->statusStrip_, 0);
  setCentralWidget(central);
  perfMark(u"  workspace view + panel state");
  refreshWorkspaceView();
}

}  // namespace qv::app
