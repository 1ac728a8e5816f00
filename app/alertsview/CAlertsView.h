#pragma once
// The "alerts" tab of the bottom panel (Alert Events): each time one of the user's alerts fired, newest
// first, from the alert history or this session's events. The view keeps no alert logic: it reads rows
// and carries out every action through the callbacks the main frame sets. It filters by text and by
// unread state in memory, shows the selected event's stored preview, and refreshes when the host says
// the events changed (at once while it is the visible view, else when it next becomes visible).

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/alertsview/AlertRow.h"
#include "app/views/recordpane/LineViewHost.h"
#include "ui/toolview/IToolView.h"

class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

namespace qv::ui {
class CIconButton;
}

namespace qv::app {

class AlertsModel;
class ResultsTable;

class CAlertsView : public IToolView, public QWidget {
 public:
  static constexpr const char* kWindowClass = "Varnek.AlertEvents";
  // Header actions, in the panel's ids.
  static constexpr std::int32_t kActionOpen = 1;
  static constexpr std::int32_t kActionMarkAllRead = 2;
  static constexpr std::int32_t kActionCopy = 3;
  static constexpr std::int32_t kActionExport = 4;
  static constexpr std::int32_t kActionEditDefinition = 5;
  static constexpr std::int32_t kActionViewIncident = 6;
  static constexpr std::int32_t kActionRelationships = 7;
  // Context menu items.
  enum MenuItem : int {
    kMenuOpen = 1,
    kMenuMarkRead = 2,
    kMenuMarkAllRead = 3,
    kMenuCopy = 4,
    kMenuSelectAll = 5,
    kMenuCopyMatch = 6,
    kMenuCopyLine = 7,
    kMenuCopyPreview = 8,
    kMenuCopyPath = 9,
    kMenuCopyDetails = 10,
    kMenuExport = 11,
    kMenuReveal = 12,
    kMenuEditDefinition = 13,
    kMenuManageAlert = 14,
    kMenuToggleEnabled = 15,
    kMenuViewIncident = 16,
    kMenuEvaluationTrace = 17,
    kMenuEvidenceAsLog = 18,
    kMenuRelationships = 19,
  };
  static constexpr char16_t kNoEventsText[] =
      u"No alert has fired yet. Each time an alert fires, its event appears here - add alerts with Tools > "
      u"Add Alert (Ctrl+Shift+A) or Tools > Manage Alerts.";
  static constexpr char16_t kNoMatchText[] = u"No alert event matches the filter.";

  CAlertsView();
  ~CAlertsView() override;

  // Set by the main frame when it builds the panel; any of them may be empty.
  std::function<std::vector<AlertRow>()> rows;  // newest first
  std::function<std::u16string(const AlertRow&)> preview;
  std::function<void(const AlertRow&)> openTrigger;
  std::function<void(const AlertRow*)> markRead;  // null: every event
  std::function<void(const std::u16string& path)> reveal;
  std::function<void(const AlertRow&, bool wholeLine)> copyFromFile;
  std::function<AlertEventLinks(const AlertRow&)> links;
  std::function<void(const AlertRow&, AlertEventAction)> onAction;
  // Whether the host can carry out an action at all; empty: every action can be.
  std::function<bool(AlertEventAction)> actionAvailable;
  std::function<void(const std::u16string& text, const std::u16string& what)> copyText;
  // Hands a table to the window's export; without it nothing is offered for export.
  std::function<void(TableExportRequest request)> exportTable;
  // Shows a popup at a screen point and returns the chosen id (0 none); tests answer the menu here.
  std::function<int(QMenu& menu, QPoint screen)> menuRunner;

  std::u16string_view toolKey() const override { return u"alerts"; }
  std::u16string title() const override { return u"Alert Events"; }
  std::u16string description() const override;
  std::u16string badge() const override;
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return list_ != nullptr ? const_cast<CAlertsView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;
  bool copy() override;
  bool selectAll() override;

  // The host's count of unread events (the badge and Mark All Read follow it).
  void setUnreadCount(std::uint64_t count) { unreadCount_ = count; }
  std::uint64_t unreadCount() const { return unreadCount_; }
  // The events changed: read again now or when the view is next shown.
  void markStale() { stale_ = true; }
  bool stale() const { return stale_; }
  bool active() const { return active_; }
  // Reads the rows again and keeps the selected event selected where it moved to.
  void refresh();

  QTableView* list() const;
  QLineEdit* filterBox() const { return filter_; }
  ui::CIconButton* unreadOnlyButton() const { return unreadButton_; }
  const std::u16string& detailText() const { return detail_; }
  std::u16string emptyText() const;
  const std::vector<AlertRow>& allRows() const;
  // The visible rows, in list order.
  std::vector<AlertRow> visibleRows() const;
  // Selected list rows in list order.
  std::vector<int> selectedRows() const;
  void selectRow(int row);
  void openSelected();
  void copySelected();
  void exportRows();
  RowTable exportTableOf(bool selectedOnly) const;
  void showContextMenu(QPoint screen);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnCreate();
  void layoutChildren();
  // Recomputes the visible rows and selects the remembered event again.
  void rebuild(const std::optional<AlertRow>& kept);
  std::optional<AlertRow> selectedRow() const;
  void onSelectionChanged();
  void updateDetail();
  void showDetail(std::u16string text);
  void toggleUnreadOnly();
  void runMenuCommand(int id, const std::optional<AlertRow>& row);
  // Runs a row action; without a selected row it says how to choose one.
  void runRowAction(AlertEventAction action);
  bool canAct(AlertEventAction action) const;
  std::u16string previewOf(const AlertRow& row) const;

  ResultsTable* list_ = nullptr;
  AlertsModel* model_ = nullptr;
  QLineEdit* filter_ = nullptr;
  ui::CIconButton* unreadButton_ = nullptr;
  QLabel* detailLabel_ = nullptr;
  std::u16string detail_;
  std::u16string filterText_;
  bool unreadOnly_ = false;
  std::uint64_t unreadCount_ = 0;
  bool active_ = false;
  bool stale_ = false;
  std::optional<AlertRow> shownSelection_;
};

}  // namespace qv::app
