#pragma once
// The find bar: a thin bar under the tabs of the active pane that finds the next or previous match of
// a text, a regular expression or a field condition in the active tab and shows where it stands. It
// runs no search itself: Enter, the arrow buttons and F3 call `onFind`, and the main frame sets the
// status text from the tab's find state. Closing only hides it; each tab keeps its own query.

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "search/matchers/SearchQuery.h"
#include "ui/tabgroup/IPaneDocumentView.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

class QComboBox;
class QLabel;

namespace qv::app {

class FindBarButton;

class CSearchBar : public QWidget {
  Q_OBJECT

 public:
  // The ids of the bar's controls, as its command handler receives them.
  enum Control : int {
    kQueryBox = 100,
    kMatchCase = 101,
    kRegex = 102,
    kWrap = 103,
    kFieldCondition = 104,
    kPrevious = 105,
    kNext = 106,
    kClose = 107,
    kStatus = 108,
    kLabel = 109,
  };
  static constexpr int kMaxQueryChars = 4096;

  explicit CSearchBar(QWidget* parent = nullptr);
  ~CSearchBar() override;

  std::function<void(const FindSettings& query, SearchDirection direction)> onFind;
  std::function<void()> onClose;

  // What a pane needs to host the bar.
  IFindBar& hosting() { return hosting_; }

  // Fills the list with `terms`, takes the toggles from `query` and the text from `prefill` (the
  // query's text when empty), then shows the bar with the whole text selected in the focused box.
  void open(const std::u16string& prefill, const FindSettings& query,
            const std::vector<std::u16string>& terms);
  void showQuery(const FindSettings& query);
  // Refills the list in the order given; the typed text stays.
  void setHistory(const std::vector<std::u16string>& terms);
  FindSettings currentQuery() const;
  // An empty tooltip shows the status text itself.
  void setStatusText(const std::u16string& text, bool isError, const std::u16string& tooltip);
  // Runs `onFind` with the bar's query, or says that there is nothing to find.
  void findInDirection(SearchDirection direction);
  void close();
  // The bar's control commands (notification code 0 only).
  void onCommand(int id, int code = 0);
  bool isOpen() const { return open_; }

  // Read by the frame and the tests.
  const std::u16string& statusText() const { return status_; }
  bool statusIsError() const { return statusError_; }
  std::u16string statusTooltip() const;
  QComboBox* queryBox() const { return query_; }
  FindBarButton* button(int id) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Hosting : IFindBar {
    CSearchBar* bar = nullptr;
    QWidget* window() const override { return bar; }
    bool isOpen() const override { return bar->isOpen(); }
  };

  void layoutControls();
  void applyToggles(const FindSettings& query);
  void showStatus();
  int scaled(int pixelsAt96) const;

  Hosting hosting_;
  QLabel* label_ = nullptr;
  QComboBox* query_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  std::array<FindBarButton*, 7> buttons_{};
  std::u16string status_;
  std::u16string statusTip_;
  bool statusError_ = false;
  bool open_ = false;
};

}  // namespace qv::app
