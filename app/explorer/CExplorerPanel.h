#pragma once
// The Explorer side panel: a header, a navigation bar, an address box, a folder tree, a filter box, a
// file list and a status line. It browses folders, favourites, recent folders, the mounted file
// systems, the entries of an archive and the event logs, and opens what the user picks. Every slow
// listing runs on a worker and comes back as a posted event, so a slow or hung share never holds the
// window. It reaches the rest of the program only through its callbacks.

#include <QFont>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/aiaccess/AiAccessView.h"
#include "app/commands/CommandIds.h"
#include "app/views/drag/ViewDrag.h"
#include "eventlog/journal/EventChannels.h"
#include "ipc/message/IpcCommand.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/explorer/ArchiveBrowseState.h"
#include "workspace/explorer/ExplorerListing.h"
#include "workspace/explorer/FileList.h"
#include "workspace/explorer/NavigationHistory.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QModelIndex;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {
struct Settings;
class FolderWatcher;
class RecentList;
class TaskExecutor;
}  // namespace qv

namespace qv::ui {
class CIconButton;
class CPanelHeader;
}  // namespace qv::ui

namespace qv::app {

class ExplorerListModel;
class NumberedTimers;

class CExplorerPanel : public QWidget {
 public:
  struct Callbacks {
    std::function<void(const IpcCommand&)> onCommand;
    std::function<void()> onSettingsChanged;
    std::function<void(const std::u16string& text, bool problem)> setStatus;
    std::function<void(const std::u16string& folder, bool contents)> searchFolder;
    std::function<bool(const std::u16string& path)> isOpen;
    std::function<void(const std::u16string& folder)> openTerminal;
    std::function<void(const EventLogSource& source, bool liveOnly)> openEventLog;
    std::function<void(const EventLogSource& source)> showEventLogProperties;
    std::function<void(const EventLogSource& source)> openEventLogWithFilter;
    std::function<void(const EventLogSource& source)> openEventLogInNewSplit;
    std::function<void(const std::u16string& archive, const std::u16string& masks,
                       const std::u16string& entry)>
        searchArchive;
    std::function<void(const std::vector<std::u16string>& paths)> hashFiles;
    // Shows a folder, or a file's folder, in the desktop's file manager.
    std::function<void(const std::u16string& path)> revealInFileManager;
    // The properties of a file or folder as the system records them.
    std::function<void(const std::u16string& path)> showProperties;
    // The AI Access submenu of the file and folder menus: what the rules say of a path, and the action
    // chosen there with the selected paths; no submenu without them.
    std::function<AiAccessView(const std::u16string& path, bool isFolder)> aiAccessView;
    std::function<void(AiAccessAction action, const std::vector<std::u16string>& paths, bool folders)>
        aiAccessAction;
  };

  enum class Group : std::uint8_t {
    None = 0,
    Favorites = 1,
    RecentFolders = 2,
    ThisPC = 3,
    Files = 4,
    EventLogs = 5
  };
  enum NodeKind : std::uint8_t {
    kHeading = 0,
    kDrive = 1,
    kFolder = 2,
    kMessage = 3,
    kEventGroup = 4,
    kEventLog = 5
  };

  struct Node {
    std::uint64_t id = 0;
    std::uint8_t kind = kMessage;
    Group group = Group::None;
    std::u16string path;
    QTreeWidgetItem* item = nullptr;
    bool listed = false;
    std::uint64_t request = 0;
    std::u16string error;
    std::vector<std::u16string> segments;
    std::u16string channel;
    bool disabled = false;
    bool denied = false;
  };

  // Shared with the listing workers; the window pointer is cleared when the panel goes.
  struct IoState {
    std::mutex mutex;
    QObject* window = nullptr;
    std::deque<ExplorerListing> queue;
  };
  struct ArchiveWalk;
  struct EventDiscovery;

  // Menu command ids of the panel's own menus.
  enum MenuCommand : int {
    kMenuOpen = 1,
    kMenuOpenSplitRight,
    kMenuOpenSplitBelow,
    kMenuOpenLive,
    kMenuMonitor,
    kMenuAddAlert,
    kMenuSearchInFile,
    kMenuCopyPaths,
    kMenuCopyNames,
    kMenuHash,
    kMenuContainingFolder,
    kMenuTerminal,
    kMenuBrowseArchive,
    kMenuSearchArchive,
    kMenuSearchEntries,
    kMenuSearchAllEntries,
    kMenuShowArchiveFile,
    kMenuRefresh,
    kMenuBrowseHere,
    kMenuSearchFiles,
    kMenuSearchContents,
    kMenuFavorite,
    kMenuCopyFolderPath,
    kMenuFileManager,
    kMenuShowHidden,
    kMenuFollowActive,
    kMenuCollapseAll,
    kMenuAddCurrentFavorite,
    kMenuClearRecent,
    kMenuEventOpen,
    kMenuEventSplit,
    kMenuEventLive,
    kMenuEventFilter,
    kMenuEventProperties,
    kMenuEventShowAnalytic,
    kMenuEventRefresh,
    kMenuProperties,  // the last below the AI Access submenu's ids (34 to 41)
  };

  static constexpr std::size_t kMaxOpenAtOnce = 64;

  CExplorerPanel(Settings& settings, const RecentList& recentFolders, QWidget* parent = nullptr);
  ~CExplorerPanel() override;

  Callbacks callbacks;
  // Runs a menu and returns the chosen command (0 none); the popup-menu function unless a test sets it.
  std::function<int(QMenu& menu, QPoint screen)> menuRunner;
  // Runs the drag of sources pressed and moved out of the list or the tree; the drag loop unless a test
  // sets it.
  SourceDragRunner dragRunner;
  // Where the header and Browse send the frame's commands; the top-level window when null.
  QWidget* commandTarget = nullptr;

  // Operations of the main frame.
  void setCurrentFolder(const std::u16string& folder, bool addToHistory, bool reveal);
  void navigateTo(const std::u16string& file);
  void enterArchive(const std::u16string& archive);
  void leaveArchive(bool selectArchiveFile);
  void refreshGroups();
  // The AI access badges are painted again from the rules as they are now.
  void repaintAiBadges();
  void markChannelDenied(const std::u16string& channel);
  void focusList();
  void setCollapsed(bool collapsed);
  void applyTheme();
  // The frame's font for the panel's text controls (path box, filter box, tree, list, status line),
  // kept for controls made later; the panel is laid out again.
  void setFont(const QFont& font);
  // Keys of the panel; true when consumed.
  bool handleKey(QKeyEvent* event);
  // Whether the panel takes this key before the window's accelerators (F5, Ctrl+C, Ctrl+A, Alt+Up).
  bool claimsKey(const QKeyEvent& event) const;

  // Commands.
  void refresh();
  void goBack();
  void goForward();
  void goUp();
  void goToTypedPath();
  void toggleFavorite();
  void openFiles(std::vector<std::u16string> paths, std::uint32_t flags);
  void activateListSelection(bool splitRight);
  void postCommand(IpcKind kind, std::vector<std::u16string> paths, std::uint32_t flags = 0);
  // Menus: build fills the menu for the current selection; show runs it and carries out the choice.
  void buildFileMenu(QMenu& menu);
  void buildEntryMenu(QMenu& menu);
  void buildTreeMenu(QMenu& menu, const Node& node);
  void buildMoreMenu(QMenu& menu);
  void buildEventMenu(QMenu& menu, const Node& node);
  void runListMenuCommand(int command);
  void runTreeMenuCommand(int command, std::uint64_t nodeId);
  void showListMenu(QPoint screen);
  void showTreeMenu(QTreeWidgetItem* item, QPoint screen);
  void showMoreMenu();

  // What the panel shows, for the frame and for tests.
  const std::u16string& currentFolder() const { return currentFolder_; }
  bool controlsReady() const { return controlsReady_; }
  bool browsingArchive() const { return archive_.browsing; }
  const ArchiveBrowseState& archiveState() const { return archive_; }
  const FileList& fileList() const { return files_; }
  ListState listState() const { return listState_; }
  std::u16string statusText() const;
  const NavigationHistory& history() const { return history_; }
  std::vector<std::u16string> selectedPaths() const;
  // What a drag of the list's selection, or of a tree node, carries; empty when nothing there opens.
  std::vector<DragItem> listDragItems() const;
  std::vector<DragItem> treeDragItems(const QTreeWidgetItem* item) const;
  QTreeWidget* tree() const { return tree_; }
  QTreeView* list() const { return list_; }
  QComboBox* addressBox() const { return address_; }
  QComboBox* filterBox() const { return filter_; }
  ui::CIconButton* navButton(int id) const;
  const Node* nodeOf(const QTreeWidgetItem* item) const;
  bool collapsed() const { return collapsed_; }
  // Applies the filter box's text now (Enter, a preset, the clear button, timer 2).
  void applyFilter();
  void clickColumn(int column);

  // The list's cells, asked by its model.
  int rowCount() const;
  std::u16string cellText(int row, int column) const;
  std::u16string cellTooltip(int row) const;
  bool rowIsOpen(int row) const;
  std::u16string emptyText() const;

  // Button ids of the navigation bar.
  enum Button : int {
    kBack = 700,
    kForward,
    kUp,
    kRefresh,
    kStar,
    kMore,
    kBrowse,
    kClearFilter,
  };

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Creation and layout (CExplorerPanel.cpp).
  void createStep();
  void ensureControls(bool folderComing = false);
  void firstShow(bool showRemembered = true);
  void layoutControls();
  void onTimer(int number);
  void onButton(int id);
  void sendFrameCommand(int command);
  void updateNavButtons();
  QRect splitterBand() const;
  void setTreeShareFromDrag(int y);
  // The height the tree and the list share below a tree that starts at treeTop.
  int treeAndListRoom(int treeTop) const;
  // A press on the list or the tree that may become a drag of sources; true when the event was taken.
  bool trackSourceDrag(QObject* watched, QEvent* event);

  // Listings (CExplorerPanelListing.cpp).
  void ensureListingExecutor();
  void requestFileListing();
  void requestTreeListing(Node& node);
  void drainListings();
  void applyTreeListing(Node& node, const ExplorerListing& listing);
  void applyFileListing(ExplorerListing listing);
  void relistTree();
  void updateListStatus();
  void resetListRows(bool keepSelection, const std::vector<std::u16string>& selectNames, bool scrollTop);
  void selectFileByName(const std::u16string& name);
  std::vector<std::u16string> selectedNames() const;
  std::vector<int> selectedRows() const;
  void onFolderChanged();
  void copyTexts(const std::vector<std::u16string>& texts, std::u16string_view one, std::u16string_view many);

  // Navigation and tree (CExplorerPanelNavigation.cpp).
  void buildTreeRoots();
  // The glyph left of each group heading, in the theme's colours.
  void setHeadingIcons();
  void fillGroup(QTreeWidgetItem* item, Group group);
  Node& addNode(QTreeWidgetItem* parent, std::uint8_t kind, Group group, const std::u16string& label,
                const std::u16string& path, QTreeWidgetItem* after = nullptr);
  void addMessage(QTreeWidgetItem* parent, const std::u16string& text, QTreeWidgetItem* after = nullptr);
  void deleteItem(QTreeWidgetItem* item);
  void deleteChildren(QTreeWidgetItem* item);
  Node* findNode(std::uint64_t id);
  void revealPending();
  void onTreeSelection();
  void onTreeExpanded(QTreeWidgetItem* item);
  void fillAddressDropDown();
  bool isFavorite(const std::u16string& folder) const;
  void selectTreeItem(QTreeWidgetItem* item);

  // Archives (CExplorerPanelArchive.cpp).
  void startArchiveWalk();
  void stopArchiveWalk();
  void onArchiveListed();
  void applyArchiveEntries();
  void openArchiveEntries(const std::vector<int>& rows, std::uint32_t flags);
  void stopArchiveByUser();

  // Event logs (CExplorerPanelEvents.cpp).
  void requestEventChannels();
  void onEventChannels();
  void fillEventLogs();
  void fillEventGroup(Node& node);
  void openEventNode(const Node& node, bool liveOnly);

  Settings& settings_;
  const RecentList& recentFolders_;

  ui::CPanelHeader* header_ = nullptr;
  std::vector<ui::CIconButton*> buttons_;
  QComboBox* address_ = nullptr;
  QComboBox* filter_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QTreeView* list_ = nullptr;
  ExplorerListModel* listModel_ = nullptr;
  QLabel* status_ = nullptr;
  std::optional<QFont> controlFont_;
  std::unique_ptr<NumberedTimers> timers_;

  std::unordered_map<std::uint64_t, Node> nodes_;
  std::uint64_t nextNodeId_ = 1;
  QTreeWidgetItem* filesRoot_ = nullptr;
  QTreeWidgetItem* thisPc_ = nullptr;
  QTreeWidgetItem* eventRoot_ = nullptr;

  std::u16string currentFolder_;
  NavigationHistory history_;
  std::u16string pendingReveal_;
  std::u16string pendingKeyboardFolder_;
  std::u16string pendingFileName_;
  bool suppressTreeSelection_ = false;

  FileList files_;
  ListState listState_ = ListState::NoFolder;
  std::u16string listError_;
  std::uint64_t nextGeneration_ = 1;
  std::uint64_t newestFileRequest_ = 0;
  std::shared_ptr<IoState> io_;
  std::unique_ptr<TaskExecutor> listingExecutor_;
  std::unique_ptr<FolderWatcher> watcher_;

  ArchiveBrowseState archive_;
  std::shared_ptr<ArchiveWalk> walk_;
  std::unique_ptr<TaskExecutor> archiveExecutor_;
  std::int64_t walkStartedMs_ = 0;

  std::uint8_t eventLogsState_ = 0;  // 0 not listed, 1 listing, 2 listed, 3 failed
  std::u16string eventLogsError_;
  std::vector<EventChannelInfo> channels_;
  std::unordered_set<std::u16string> deniedChannels_;
  std::shared_ptr<EventDiscovery> discovery_;
  bool showAnalytic_ = false;

  int splitterTop_ = 0;
  bool draggingSplitter_ = false;
  int grabOffset_ = 0;
  // Where the left button went down on the list's or the tree's rows; null when no drag can start.
  QObject* dragPressedIn_ = nullptr;
  QPoint dragPressedAt_;
  bool controlsReady_ = false;
  bool created_ = false;
  bool collapsed_ = false;
  int creationStep_ = 0;
  std::u16string transientStatus_;
};

}  // namespace qv::app
