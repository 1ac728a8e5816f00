#pragma once
// The "evidence" tab of the bottom panel: the Evidence Store's packages, the captures running now and
// the captures that ended without a package, one row each, a filter box above and the selected row's
// details beside the list. The view owns no evidence: it reads and acts through callbacks the main
// frame sets.

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "evidence/capture/EvidenceJobStatus.h"
#include "evidence/store/EvidenceCatalog.h"
#include "ui/lists/EmptyTextTree.h"
#include "ui/toolview/IToolView.h"

class QLineEdit;
class QPlainTextEdit;
class QTreeWidgetItem;

namespace qv::app {

// One row of the list: a running capture, a capture that ended without a package, or a package.
struct EvidenceRow {
  bool isCapture = false;
  EvidenceEntry package;
  EvidenceJobStatus capture;
  bool isFailure = false;
  EvidenceFailureRecord failure;

  bool isPackage() const { return !isCapture && !isFailure; }
  // What identifies the row across reloads: its package id.
  const std::u16string& key() const;
};

// The actions of the header buttons and the context menu.
enum EvidenceViewAction : std::int32_t {
  kEvidenceOpen = 1,
  kEvidenceReveal = 2,
  kEvidenceVerify = 4,
  kEvidenceShareable = 5,
  kEvidenceLink = 6,
  kEvidenceSourceLog = 7,
  kEvidenceDelete = 8,
  kEvidenceKeep = 9,
  kEvidenceCancelCapture = 10,
  kEvidenceDismiss = 11,
};

class CEvidenceView : public IToolView, public QWidget {
 public:
  static constexpr int kColumnCount = 10;
  // The context menu's Copy, which is not an action.
  static constexpr int kMenuCopy = 100;

  CEvidenceView();
  ~CEvidenceView() override;

  // Set by the main frame; an unset callback disables what depends on it.
  std::function<std::vector<EvidenceEntry>()> listPackages;
  std::function<std::vector<EvidenceJobStatus>()> listCaptures;
  std::function<std::vector<EvidenceFailureRecord>()> listFailures;
  std::function<void(const std::u16string& id)> dismissFailure;
  std::function<std::u16string(const std::u16string& id)> packageDetails;
  std::function<void(const std::u16string& id)> openPackage;
  std::function<void(const std::u16string& id)> revealPackage;
  std::function<void(const std::u16string& id)> verifyPackage;
  std::function<void(const std::u16string& id)> makeShareable;
  std::function<void(const std::u16string& id)> linkPackage;
  std::function<void(const std::u16string& id)> openSourceLog;
  std::function<void(const std::u16string& id)> deletePackage;
  std::function<void(const std::u16string& id)> keepPackage;
  std::function<void(std::uint64_t jobId)> cancelCapture;

  std::u16string_view toolKey() const override { return u"evidence"; }
  std::u16string title() const override { return u"Evidence"; }
  std::u16string description() const override;
  std::u16string badge() const override;
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return list_ != nullptr ? const_cast<CEvidenceView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;
  bool copy() override;
  bool selectAll() override;

  void markStale() { stale_ = true; }
  bool active() const { return active_; }
  // Reads every row again, keeping the selected one selected.
  void reload();
  // Reloads, then scrolls the selected row into view.
  void refresh();
  // The details text of the shown package changed (an action's result line): it is fetched again now.
  void detailsChanged();
  // Selects the row of a package, capture or failure; false when it is not shown.
  bool selectRow(const std::u16string& id);
  // Reloads and selects that row, clearing a filter that hides it; false when there is no such row.
  bool showRow(const std::u16string& id);
  const std::vector<EvidenceRow>& rows() const { return rows_; }
  const EvidenceRow* selectedRow() const;
  // The texts of one row's cells.
  static std::vector<std::u16string> cellTexts(const EvidenceRow& row);
  // The copy line of a package row: eight tab-separated cells.
  static std::u16string copyLine(const EvidenceEntry& package);
  // The context menu of the list at a screen point; runs the chosen item.
  void showContextMenu(QPoint screen);

  ui::EmptyTextTree* list() const { return list_; }
  QPlainTextEdit* detailsBox() const { return details_; }
  QLineEdit* filterBox() const { return filter_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyFilter(const std::u16string& selectKey);
  // The columns at their widths, widened where a text would be cut.
  void fitColumns();
  void updateDetails();
  void colourRow(QTreeWidgetItem& item, const EvidenceRow& row) const;

  QLineEdit* filter_ = nullptr;
  ui::EmptyTextTree* list_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  std::vector<EvidenceRow> rows_;
  std::vector<std::size_t> visible_;
  bool active_ = false;
  bool stale_ = true;
  std::u16string shownPackageId_;
  EvidenceEntry shownPackage_;
  bool shownPackageValid_ = false;
};

}  // namespace qv::app
