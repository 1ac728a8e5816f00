#pragma once
// "Manage Alerts": every stored alert with its condition, evidence and whether it is evaluated, the
// commands to add, edit, enable or disable and delete one, and below the list the selected alert's
// relationships. Every change goes through the context's callbacks, after which the list is read again.

#include <QDialog>

#include <optional>
#include <vector>

#include "app/managealerts/AlertRelationsTree.h"
#include "app/managealerts/ManageAlertsContext.h"

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::app {

class CManageAlertsDlg : public QDialog {
  Q_OBJECT

 public:
  CManageAlertsDlg(QWidget* owner, const ManageAlertsContext& context);

  QTreeWidget* alertList() const { return list_; }
  QTreeWidget* relationsTree() const { return tree_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* addMetricButton() const { return addMetric_; }
  QPushButton* editButton() const { return edit_; }
  QPushButton* disableButton() const { return disable_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* goToButton() const { return goTo_; }
  QPushButton* incidentsButton() const { return incidents_; }
  QPushButton* stopActivationButton() const { return stopActivation_; }
  QPushButton* helpButton() const { return help_; }
  QLabel* statusLine() const { return status_; }
  // The list's context menu as the keyboard opens it; the caller runs and deletes it.
  QMenu* makeListMenu();
  // The relationships tree's context menu for its selected node; the caller runs and deletes it.
  QMenu* makeTreeMenu();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The columns share the list's width (less a vertical scroll bar) as the dialog defines.
  void shareColumns();
  void buildControls();
  void loadList(const std::u16string& selectId);
  void updateButtons();
  void rebuildTree();
  // The entry of the selected list item, null without one.
  const AlertDefinitionEntry* selectedEntry() const;
  const AlertDefinitionEntry* readSelection() const;
  int selectedRow() const;
  void selectRow(int row);
  void onAdd();
  void onAddMetric();
  void onEdit();
  void onToggle();
  void onCheckChanged(QTreeWidgetItem* item);
  void onDelete();
  void onGoTo();
  void onIncidents();
  void onStopActivation();
  void showListMenu(const QPoint& global);
  void showTreeMenu(const QPoint& global);
  const RelationNode* currentNode() const;
  void copyNode();
  void reloadSelecting(const std::optional<std::u16string>& id);

  const ManageAlertsContext& context_;
  std::vector<AlertDefinitionEntry> entries_;
  std::vector<RelationNode> nodes_;
  bool filling_ = false;

  QTreeWidget* list_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* addMetric_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* disable_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* goTo_ = nullptr;
  QPushButton* incidents_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* stopActivation_ = nullptr;
  QLabel* status_ = nullptr;
};

// Runs the dialog modally over `owner` until it closes.
void runManageAlerts(QWidget* owner, const ManageAlertsContext& context);

}  // namespace qv::app
