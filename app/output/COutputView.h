#pragma once
// The "output" tab of the bottom panel: the application log's own entries, one channel (category) at a
// time, newest at the bottom, live while the view is the visible tab. Clearing hides what is shown so
// far; nothing is deleted from the log.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/views/recordpane/LineViewHost.h"
#include "core/log/AppLog.h"
#include "ui/toolview/IToolView.h"

class QComboBox;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace qv {
struct Settings;
}

namespace qv::app {

class OutputModel;
class ResultsTable;

class COutputView : public IToolView, public QWidget {
 public:
  static constexpr const char* kWindowClass = "Varnek.Output";
  static constexpr std::int32_t kActionClear = 1;
  static constexpr std::int32_t kActionCopy = 2;
  static constexpr std::int32_t kActionOpenLogFile = 3;
  static constexpr std::int32_t kActionOpenLogFolder = 4;
  static constexpr std::int32_t kActionExport = 5;
  enum MenuItem : int {
    kMenuCopy = 1,
    kMenuSelectAll = 2,
    kMenuCopyMessage = 3,
    kMenuExport = 4,
    kMenuClear = 5,
    kMenuOpenLogFile = 6,
    kMenuOpenLogFolder = 7,
    kMenuOpenFile = 8,
  };

  // `log` is the application log the view reads (the process's own unless a test gives another).
  explicit COutputView(Settings& settings, AppLog& log = AppLog::instance());
  ~COutputView() override;

  // Set by the main frame when it builds the panel.
  std::function<void(const std::u16string&)> onOpenFile;
  std::function<std::u16string()> logFilePath;  // empty while no log file is open
  std::function<std::u16string()> logFolder;
  std::function<void()> onSettingsChanged;
  std::function<void(const std::u16string& text, const std::u16string& what)> copyText;
  // Shows a folder in the file manager; false when it could not.
  std::function<bool(const std::u16string&)> revealFolder;
  // Hands a table to the window's export; without it nothing is offered for export.
  std::function<void(TableExportRequest request)> exportTable;
  // Told when the view went from no rows to rows or back, so that the header buttons follow.
  std::function<void()> onRowsChanged;
  // Shows a popup at a screen point and returns the chosen id (0 none); tests answer the menu here.
  std::function<int(QMenu& menu, QPoint screen)> menuRunner;

  std::u16string_view toolKey() const override { return u"output"; }
  std::u16string title() const override { return u"Output"; }
  std::u16string description() const override;
  std::u16string badge() const override { return {}; }
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return list_ != nullptr ? const_cast<COutputView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;
  bool copy() override;
  bool selectAll() override;

  // Reads the selected channel again from the last Clear View on.
  void reload();
  // Adds what the log took since the last read; follows the end unless the user scrolled up.
  void appendNew();
  void clearView();
  // "Saved to varnek.log - Info and above", or why the log is not saved.
  void updateStatus();
  // 0 to 5; the box's selection, anything else counts as Application.
  int selectedChannel() const;
  void selectChannel(int channel);
  void toggleDebug();
  void openLogFile();
  void openLogFolder();
  void showContextMenu(QPoint screen);
  // Offers all or the selected entries to the export.
  void exportRows();
  // The entries as the export writes them: every row, or only the selected ones.
  RowTable exportTableOf(bool selectedOnly) const;

  bool active() const { return active_; }
  const OutputModel& model() const { return *model_; }
  QTableView* list() const;
  QComboBox* channelBox() const { return channelBox_; }
  QToolButton* debugButton() const { return debugButton_; }
  QLabel* statusLabel() const { return status_; }
  std::vector<int> selectedRows() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnCreate();
  void layoutControls();
  LogLevel minimumLevel() const;
  void copySelected();
  bool followsEnd() const;
  bool canExport() const;
  void rowsChanged(bool hadRows);

  Settings& settings_;
  AppLog& log_;
  QComboBox* channelBox_ = nullptr;
  QToolButton* debugButton_ = nullptr;
  ResultsTable* list_ = nullptr;
  QLabel* status_ = nullptr;
  OutputModel* model_ = nullptr;
  std::uint64_t lastRead_ = 0;
  std::array<std::uint64_t, kLogCategoryCount> clearedUpTo_{};
  bool active_ = false;
};

}  // namespace qv::app
