#pragma once
// The toolbar row under the menu bar: eight command buttons in four groups, an overflow button for the
// ones that do not fit, and at the right end the search box (scope, text, search button). The buttons
// paint themselves here; a click goes to `onCommand` as the command id, the row never runs a command.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/topchrome/ToolbarButtons.h"

class QComboBox;
class QKeyEvent;

namespace qv::ui {
class CIconButton;
}

namespace qv::app {

// The search box's scopes, in the order of the scope box.
enum class TitleSearchScope : int { OpenFiles = 0, Folder = 1, FileNames = 2 };

class CTopChrome : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.TopChrome";
  static constexpr int kSearchButtonId = 901;
  static constexpr int kSearchCommand = cmd::kFindInAllOpenFiles;
  static constexpr int kMaxSearchChars = 1023;

  CTopChrome(QWidget* parent, bool toolbarShown);

  // Filled by the owner; an empty callback is not called.
  std::function<void(int command)> onCommand;
  std::function<void(TitleSearchScope scope, const std::u16string& text)> onSearch;
  std::function<std::u16string()> currentFolder;
  std::function<void()> onEscape;
  // Whether the window can run the command at all; a button whose command it cannot run is disabled.
  std::function<bool(int command)> commandAvailable;

  // Creates the search controls once; nothing when they exist.
  void createSearchBox(const std::vector<std::u16string>& history);
  bool searchBoxCreated() const { return searchBoxCreated_; }
  void setToolbarShown(bool shown);
  bool toolbarShown() const { return toolbarShown_; }

  struct State {
    bool explorerShown = false;
    bool inspectorShown = false;
    bool bottomPanelShown = false;
    bool documentActive = false;
    bool documentLive = false;
    bool operator==(const State&) const = default;
  };
  void setState(const State& state);
  void updateButtons();

  // The box takes the text when one is given, the focus and a selection of all its text; false when
  // the toolbar or its search box is not shown.
  bool focusSearch(const std::optional<std::u16string>& text);
  // Enter or Esc in the search text while its list is closed: the frame's filter leaves such a key to
  // the box instead of translating it as a shortcut.
  bool claimsSearchKey(const QWidget* target, const QKeyEvent& key) const;
  void setSearchHistory(const std::vector<std::u16string>& history);
  void updateSearchCue();
  // Reads the text; an empty one focuses the box, else onSearch gets the scope and the text.
  void runSearch();
  // The theme's colours and fonts again (also after a dpi change): the row's height, the search
  // controls and the button layout follow.
  void applyTheme();
  int preferredHeight() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  const ToolbarButtons& buttons() const { return buttons_; }
  const ToolbarLayout& rowLayout() const { return layout_; }
  int hoverIndex() const { return hoverIndex_; }
  QComboBox* scopeCombo() const { return scopeCombo_; }
  QComboBox* textCombo() const { return textCombo_; }
  ui::CIconButton* searchButton() const { return searchButton_; }
  // The tooltip of a button (8 the overflow button) with its command's shortcut.
  std::u16string tooltipText(int index) const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void layout();
  int hitTest(QPoint point) const;
  void paintButton(QPainter& painter, const ToolbarButton& button, int index) const;
  void showOverflowMenu();
  void buttonMenu(int index);
  void sendCommand(int command);
  void applySearchControlTheme();

  bool toolbarShown_;
  ToolbarButtons buttons_;
  ToolbarLayout layout_;
  State state_;
  int hoverIndex_ = -1;
  int pressedIndex_ = -1;
  QComboBox* scopeCombo_ = nullptr;
  QComboBox* textCombo_ = nullptr;
  ui::CIconButton* searchButton_ = nullptr;
  bool searchBoxCreated_ = false;
};

}  // namespace qv::app
