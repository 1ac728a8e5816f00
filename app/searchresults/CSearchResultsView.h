#pragma once
// The Search Results view, the tool view "search" of the bottom panel: every search the search service
// holds, one shown at a time with its state, what it searched and its results in a virtual list. A
// result opens its source at the match. The view reads everything from the service on the window
// thread, only through its operations, and never scans anything itself; it changes only through the
// main frame's calls (refresh on every change of the searches, showSession) and the user's actions.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/searchresults/ResultRow.h"
#include "app/searchresults/ResultsModel.h"
#include "app/views/recordpane/LineViewHost.h"
#include "core/base/Checked.h"
#include "ipc/message/IpcCommand.h"
#include "ui/toolview/IToolView.h"

class QComboBox;
class QKeyEvent;
class QMenu;
class QLabel;
class QToolButton;

namespace qv {
class DocumentSession;
class SearchService;
class Workspace;
}  // namespace qv

namespace qv::ui {
class ElidedLabel;
}  // namespace qv::ui

namespace qv::app {

class ResultsTable;

// What the main frame does for the view; a command whose hook is empty does nothing.
struct SearchResultsHooks {
  std::function<Workspace*()> workspace;
  // Handles an open request as if another process had sent it.
  std::function<void(const IpcCommand&)> openCommand;
  // The tool panel's header follows the view (title, badge, actions).
  std::function<void()> sessionsChanged;
  // Opens an event log's tab at a record.
  std::function<void(const std::u16string& sourceUri, std::uint64_t recordId)> navigateEvent;
  // The Advanced Search view's builder takes the session's request, to change and run again.
  std::function<void(std::uint64_t session)> editSearch;
  // The Advanced Search view takes the session's results as its scope.
  std::function<void(std::uint64_t session)> searchWithin;
  std::function<void()> showAdvancedSearch;
  // Shows a file (an archive's entry: the archive) in the Explorer panel, or its folder in the
  // desktop's file manager.
  std::function<void(const std::u16string& path)> revealInExplorer;
  std::function<void(const std::u16string& path)> openContainingFolder;
  std::function<void(const std::u16string& text, bool error)> setStatus;
  // Reads an entry of an archive or a compressed log and opens it at a place.
  std::function<void(const CompressedMemberRef& member, std::uint64_t offset, std::uint32_t length,
                     const std::u16string& title)>
      openMember;
  // Reads the match [offset, offset + length), or the whole line that holds it, from the source as it is
  // now and copies it; the document's generation tells a rotated or reloaded open file.
  std::function<void(std::uint32_t documentId, std::uint64_t generation, const std::u16string& path,
                     const FileIdentity& identity, std::uint64_t offset, std::uint64_t length,
                     bool wholeLine)>
      copyFromFile;
  // The same for a result in a compressed log or an archive entry that no tab holds: read where it lies,
  // in the background, up to the result.
  std::function<void(const CompressedMemberRef& member, std::uint64_t offset, std::uint64_t length,
                     bool wholeLine)>
      copyFromMember;
  // Asks for the format and the file and writes the table in the background.
  std::function<void(TableExportRequest request)> exportTable;
  std::function<void(std::uint64_t session)> saveSearch;
  std::function<void(std::uint64_t session)> saveEffectiveSearch;
  std::function<void(std::uint64_t session)> saveResults;
  std::function<void()> openSavedResults;
  // Keeps the records of the results (all when `results` is empty) as evidence.
  std::function<void(std::uint64_t session, const std::vector<std::uint64_t>& results)> saveAsEvidence;
};

class CSearchResultsView : public IToolView, public QWidget {
 public:
  // Results come in pages; a refresh loads pages for at most this long and goes on in a later turn of
  // the event loop, so that a session of a million results never holds the window thread. The turn also
  // appends the slice's rows and paints them, which takes about as long again: the frame stays under 16 ms.
  static constexpr std::uint64_t kPageSize = 1000;
  static constexpr int kLoadSliceMs = 6;
  // The header actions.
  static constexpr std::int32_t kActionCancel = 1;
  static constexpr std::int32_t kActionRunAgain = 2;
  static constexpr std::int32_t kActionEditSearch = 3;
  static constexpr std::int32_t kActionSearchWithin = 4;
  static constexpr std::int32_t kActionParent = 5;
  static constexpr std::int32_t kActionClose = 6;
  static constexpr std::int32_t kActionCloseAll = 7;
  static constexpr std::int32_t kActionExport = 8;
  static constexpr std::int32_t kActionSaveSearch = 9;
  static constexpr std::int32_t kActionSaveEffectiveSearch = 10;
  static constexpr std::int32_t kActionSaveResults = 11;
  static constexpr std::int32_t kActionOpenSavedResults = 12;
  static constexpr std::int32_t kActionExpandAll = 13;
  static constexpr std::int32_t kActionCollapseAll = 14;
  static constexpr std::int32_t kActionPin = 15;
  static constexpr std::int32_t kActionSaveAsEvidence = 16;

  CSearchResultsView();
  ~CSearchResultsView() override;

  SearchResultsHooks hooks;

  // IToolView.
  std::u16string_view toolKey() const override { return u"search"; }
  std::u16string title() const override { return u"Search Results"; }
  std::u16string description() const override;
  std::u16string badge() const override;
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return created_ ? const_cast<CSearchResultsView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool) override {}
  bool copy() override;
  bool selectAll() override;

  void showSession(std::uint64_t session);
  // Brings the view up to date with the search service.
  void refresh();
  // Esc while the shown search runs and the focus is in the view cancels it; true when consumed.
  bool keyFilter(const QKeyEvent& key);
  // Opens the result of a list row; `split` opens it in a split to the right.
  void openResult(int row, bool split);
  // A click on a column header: sorts by it, or flips the direction of the sort column.
  void sortByColumn(int column);
  // The context menu of the list's current row at a screen point; nothing without a row.
  void OnContextMenu(QPoint screen);
  // Shows a menu and returns the chosen command (0 none); tests answer the menu here.
  std::function<int(QMenu& menu, QPoint screen)> menuRunner;
  // Context menu commands.
  static constexpr int kMenuOpen = 1;
  static constexpr int kMenuOpenSplit = 2;
  static constexpr int kMenuCopy = 3;
  static constexpr int kMenuSelectAll = 4;
  static constexpr int kMenuCopyPreview = 7;
  static constexpr int kMenuCopyPath = 8;
  static constexpr int kMenuCopyPathLine = 9;
  static constexpr int kMenuCopyName = 10;
  static constexpr int kMenuCopyMatch = 5;
  static constexpr int kMenuCopyLine = 6;
  static constexpr int kMenuExport = 11;
  static constexpr int kMenuToggleSequence = 14;
  static constexpr int kMenuExpandAll = 15;
  static constexpr int kMenuCollapseAll = 16;
  static constexpr int kMenuSaveSelectedAsEvidence = 17;
  static constexpr int kMenuSaveAllAsEvidence = 18;
  static constexpr int kMenuPin = 19;
  static constexpr int kMenuRevealInExplorer = 20;
  static constexpr int kMenuOpenContainingFolder = 21;

  // Hands the export the shown session's rows: all, or the selected ones.
  void exportRows();
  // The table the export writes; `selectedOnly`: the selected rows in list order.
  RowTable exportTable(bool selectedOnly);
  // Shows or hides a sequence's members (flips without `expanded`); the header takes the focus.
  void toggleSequence(std::uint32_t sequence, std::optional<bool> expanded = std::nullopt);
  bool sequenceMode() const { return sequenceMode_; }
  const std::vector<ResultSequence>& sequences() const { return sequences_; }

  // State read by the main frame and by tests.
  std::uint64_t shownSession() const { return shownSession_; }
  std::uint64_t loadedCount() const { return loadedCount_; }
  bool loading() const { return loadPending_; }
  const ResultsModel& model() const { return *model_; }
  ResultsTable* table() const { return table_; }
  QComboBox* selector() const { return selector_; }
  QToolButton* closeButton() const { return closeButton_; }
  ui::ElidedLabel* statusLabel() const { return status_; }
  ui::ElidedLabel* descriptionLabel() const { return description_; }
  bool statusIsError() const { return statusIsError_; }
  std::vector<std::uint64_t> selectorSessions() const { return selectorSessions_; }
  int sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return sortAscending_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnCreate();
  SearchService* service() const;
  void fillSelector();
  void loadRows();
  void updateStatusTexts();
  void forgetRows();
  void sortRows();
  void scheduleLoad();
  const ResultSource& sourceOf(std::int32_t index);
  void lookUpLine(ResultRow& row);
  // The open document that holds the lines of a source as they were searched, or null.
  DocumentSession* openDocumentOf(const ResultSource& source);
  // Whether the lines a result points into are still those searched, or why the result is stale.
  Checked<void> checkSourceUnchanged(const ResultSource& source);
  void onActivated(int row);
  void loadSequences(SearchService& searches, std::uint64_t kept);
  void rebuildDisplay(std::optional<std::uint32_t> focusSequence);
  // The selected rows' indexes in list order.
  std::vector<int> selectedRows() const;
  // Sequence keys and clicks of the list: Right and Left on headers and members, a click on the triangle.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void copyFromSource(const ResultRow& row, bool wholeLine);

  bool created_ = false;
  std::uint64_t shownSession_ = 0;
  std::uint64_t seenChangeCount_ = 0;
  std::vector<std::uint64_t> selectorSessions_;
  std::uint64_t loadedCount_ = 0;
  bool fileNameSession_ = false;
  // The sources of the shown session, by their index in its storage, read once each.
  std::vector<std::optional<ResultSource>> sources_;
  ResultSource unknownSource_;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  bool statusIsError_ = false;
  bool loadPending_ = false;
  bool fillingSelector_ = false;
  bool sequenceMode_ = false;
  std::vector<ResultSequence> sequences_;

  QComboBox* selector_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  ui::ElidedLabel* description_ = nullptr;
  ui::ElidedLabel* status_ = nullptr;
  ResultsTable* table_ = nullptr;
  ResultsModel* model_ = nullptr;
};

}  // namespace qv::app
