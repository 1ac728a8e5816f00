#pragma once
// The "incidents" tab of the bottom panel: what the alerts kept when they fired, one row per incident,
// a filter bar above and the selected incident's details beside the list. The view owns no incident
// data: it reads and acts through hooks the main frame sets when it builds the panel.

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "incidents/model/AlertOccurrence.h"
#include "ui/lists/EmptyTextTree.h"
#include "ui/toolview/IToolView.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::ui {
class CIconButton;
}

namespace qv::app {

class CIncidentsView : public IToolView, public QWidget {
 public:
  static constexpr std::int32_t kActionOpenRecord = 1;
  static constexpr std::int32_t kActionOpenEvidence = 2;
  static constexpr std::int32_t kActionAcknowledge = 3;
  static constexpr std::int32_t kActionAcknowledgeAll = 4;
  static constexpr std::int32_t kActionPin = 5;
  static constexpr std::int32_t kActionExport = 6;
  static constexpr std::int32_t kActionDelete = 7;
  static constexpr std::int32_t kActionClear = 8;
  static constexpr int kColumnCount = 7;
  // Context menu commands beyond the actions.
  static constexpr int kMenuOpenRecord = 1;
  static constexpr int kMenuOpenEvidence = 2;
  static constexpr int kMenuAcknowledge = 3;
  static constexpr int kMenuAcknowledgeAll = 4;
  static constexpr int kMenuPin = 5;
  static constexpr int kMenuCopy = 6;
  static constexpr int kMenuCopyDetails = 7;
  static constexpr int kMenuSelectAll = 8;
  static constexpr int kMenuExport = 9;
  static constexpr int kMenuDelete = 10;
  static constexpr int kMenuClear = 11;
  static constexpr int kMenuEditAlert = 12;
  static constexpr int kMenuRelationships = 13;
  static constexpr int kMenuEvaluationTrace = 14;

  CIncidentsView();
  ~CIncidentsView() override;

  // Set by the main frame when it builds the panel; an unset hook disables what depends on it.
  std::function<std::vector<OccurrenceSummary>()> incidents;
  std::function<std::u16string(const std::u16string& id)> details;
  std::function<void(const OccurrenceSummary&)> openTriggerRecord;
  std::function<void(const OccurrenceSummary&)> openEvidence;
  std::function<void(const std::vector<std::u16string>& ids)> acknowledge;  // empty: all
  std::function<void(const std::u16string& id, bool pin)> pin;
  std::function<void(const std::vector<std::u16string>& ids)> exportIncidents;
  std::function<void(const std::vector<std::u16string>& ids)> deleteIncidents;
  std::function<void()> clearHistory;
  std::function<void(const OccurrenceSummary&)> editAlertDefinition;
  std::function<void(const OccurrenceSummary&)> showRelationships;
  std::function<void(const OccurrenceSummary&)> evaluationTrace;

  std::u16string_view toolKey() const override { return u"incidents"; }
  std::u16string title() const override { return u"Incidents"; }
  std::u16string description() const override;
  std::u16string badge() const override;
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return list_ != nullptr ? const_cast<CIncidentsView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;
  bool copy() override;
  bool selectAll() override;

  void setNewCount(std::uint64_t count) { newCount_ = count; }
  std::uint64_t newCount() const { return newCount_; }
  void markStale() { stale_ = true; }
  bool active() const { return active_; }
  // Reads the incidents again, keeping the selected one selected.
  void refresh();
  // Selects one incident, clearing the filter when it hides it.
  void showIncident(const std::u16string& id);
  // A click on a column header: the sort column reverses, another column becomes the sort column.
  void clickColumn(int column);
  int sortColumn() const { return sortColumn_; }
  bool sortDescending() const { return sortDescending_; }

  ui::EmptyTextTree* list() const { return list_; }
  QPlainTextEdit* detailsBox() const { return details_; }
  QLineEdit* filterBox() const { return filter_; }
  ui::CIconButton* newOnlyButton() const { return newOnly_; }
  const std::vector<OccurrenceSummary>& rows() const { return rows_; }
  // The summaries of the shown rows, in display order.
  std::vector<const OccurrenceSummary*> visibleRows() const;
  std::u16string selectedIncidentId() const;
  std::vector<std::u16string> selectedIds() const;
  // The texts of one shown row's cells.
  static std::vector<std::u16string> rowTexts(const OccurrenceSummary& summary);
  // The context menu of the list at a screen point; runs the chosen command.
  void showContextMenu(QPoint screen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCreate();
  void applyFilter(const std::u16string& selectId);
  void updateDetails();
  void sortVisible();
  // Only the sort column shows an arrow: down when descending.
  void updateSortArrows();
  const OccurrenceSummary* selectedSummary() const;
  void copySelectedRows();
  void runMenuCommand(int command);
  void colourRow(QTreeWidgetItem& item, const OccurrenceSummary& row) const;

  QLineEdit* filter_ = nullptr;
  QComboBox* severity_ = nullptr;
  ui::CIconButton* newOnly_ = nullptr;
  bool newOnlyOn_ = false;
  ui::EmptyTextTree* list_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  std::vector<OccurrenceSummary> rows_;
  std::vector<std::size_t> visible_;
  std::uint64_t newCount_ = 0;
  bool active_ = false;
  bool stale_ = true;
  int sortColumn_ = 0;
  bool sortDescending_ = true;
  std::u16string shownId_;
  OccurrenceSummary shownSummary_;
};

}  // namespace qv::app
