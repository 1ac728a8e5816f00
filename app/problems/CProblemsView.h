#pragma once
// The "problems" tab of the bottom panel: what needs the user's attention now, errors first. The list
// is the main frame's; the view keeps a sorted copy and follows the list's revision while it is the
// visible view. Opening a row carries out its target, dismissing hands the ids back to the frame.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/views/recordpane/LineViewHost.h"
#include "core/problems/ProblemList.h"
#include "ui/toolview/IToolView.h"

class QMenu;
class QTableView;

namespace qv::app {

class ProblemsModel;
class ResultsTable;

class CProblemsView : public IToolView, public QWidget {
 public:
  static constexpr const char* kWindowClass = "Varnek.Problems";
  // Header actions.
  static constexpr std::int32_t kActionOpen = 1;
  static constexpr std::int32_t kActionDismiss = 2;
  static constexpr std::int32_t kActionCopy = 3;
  static constexpr std::int32_t kActionExport = 4;
  // Context menu items.
  enum MenuItem : int {
    kMenuOpen = 1,
    kMenuReveal = 2,
    kMenuCopy = 3,
    kMenuSelectAll = 4,
    kMenuCopyDescription = 5,
    kMenuCopyPath = 6,
    kMenuExport = 7,
    kMenuDismiss = 8,
    kMenuDismissAll = 9,
  };

  CProblemsView();
  ~CProblemsView() override;

  // Set by the main frame when it builds the panel.
  std::function<const ProblemList*()> problems;
  std::function<void(const ProblemTarget&)> onOpen;
  std::function<void(const std::u16string&)> onReveal;
  std::function<void(std::uint64_t)> onDismiss;  // 0: every problem
  std::function<void(const std::u16string& text, const std::u16string& what)> copyText;
  // Hands a table to the window's export; without it nothing is offered for export.
  std::function<void(TableExportRequest request)> exportTable;
  // Shows a popup at a screen point and returns the chosen id (0 none); tests answer the menu here.
  std::function<int(QMenu& menu, QPoint screen)> menuRunner;

  std::u16string_view toolKey() const override { return u"problems"; }
  std::u16string title() const override { return u"Problems"; }
  std::u16string description() const override;
  std::u16string badge() const override;
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return list_ != nullptr ? const_cast<CProblemsView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;
  bool copy() override;
  bool selectAll() override;

  // Copies the list again and keeps the selected problem selected.
  void refresh();
  bool active() const { return active_; }
  std::uint64_t shownRevision() const { return shownRevision_; }
  const std::vector<Problem>& rows() const;
  QTableView* list() const;
  // Selected rows in row order.
  std::vector<int> selectedRows() const;
  void selectRow(int row);
  void openRow(int row);
  void dismissSelected();
  void copySelected();
  // Offers all or the selected rows to the export.
  void exportRows();
  // The rows as the export writes them: every row, or only the selected ones.
  RowTable exportTableOf(bool selectedOnly) const;
  // The context menu of the list at a screen point.
  void showContextMenu(QPoint screen);
  // The text of the Open item for a target kind.
  static std::u16string openItemText(ProblemTargetKind kind);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCreate();
  void runMenuCommand(int id, int row);
  bool canExport() const;

  ResultsTable* list_ = nullptr;
  ProblemsModel* model_ = nullptr;
  std::uint64_t shownRevision_ = UINT64_MAX;
  bool active_ = false;
};

}  // namespace qv::app
