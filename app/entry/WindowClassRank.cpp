/*
 * Gives a widget a number by trying its object name first and then the Qt class it derives from.
 * Icon buttons are the exception: their number is built from their parent's, so that buttons in
 * different places can be told apart. Both lookups go through the same table, where 0 means no
 * match.
 */
#include "app/entry/WindowClassRank.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QWidget>

#include <array>
#include <utility>

namespace qv::app {
namespace {

constexpr std::size_t kMaxClassNameChars = 64;
constexpr std::string_view kIconButtonClass = "Varnek.IconButton";

// The control names must match those controlNameOf returns, character for character. Ranks go into
// recorded trace values, so renumbering one changes what a recorded value means.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 27> kWindowRanks{{
    {"Varnek.MainFrame", 1},    {"Varnek.TailView", 2},     {"Varnek.InspectorView", 3},
    {"Varnek.StatusStrip", 4},  {"Varnek.TopChrome", 5},    {"Varnek.DocTabs", 6},
    {"Varnek.LineView", 7},     {"Varnek.ToolPanel", 8},    {"Varnek.Inspector", 9},
    {"Varnek.PanelHeader", 10}, {"Varnek.IconButton", 11},  {"Varnek.TabGroup", 12},
    {"Varnek.Workspace", 13},   {"Varnek.ShellLayout", 14}, {"Varnek.Center", 15},
    {"Varnek.LineSurface", 16}, {"Varnek.SummaryView", 17}, {"Varnek.System", 18},
    {"Varnek.Explorer", 20},    {"ScrollBar", 21},          {"Edit", 22},
    {"ComboBox", 23},           {"ToolbarWindow32", 24},    {"SysListView32", 25},
    {"SysTreeView32", 26},      {"tooltips_class32", 27},   {"", 0},
}};

// The standard control a Qt widget stands for, when its object name says nothing.
std::string_view controlNameOf(const QWidget& widget) {
  // The casts also accept subclasses, so a derived line edit still counts as "Edit".
  if (qobject_cast<const QScrollBar*>(&widget)) return "ScrollBar";
  if (qobject_cast<const QLineEdit*>(&widget)) return "Edit";
  if (qobject_cast<const QComboBox*>(&widget)) return "ComboBox";
  if (qobject_cast<const QToolBar*>(&widget)) return "ToolbarWindow32";
  if (qobject_cast<const QTreeView*>(&widget)) return "SysTreeView32";
  if (qobject_cast<const QListView*>(&widget) || qobject_cast<const QTableView*>(&widget))
    return "SysListView32";
  // A tooltip is known by its window type, whatever its class, and is tested after the classes.
  if (widget.windowType() == Qt::ToolTip) return "tooltips_class32";
  return {};
}

}  // namespace

std::uint32_t windowClassRank(std::string_view name) {
  if (name.empty() || name.size() > kMaxClassNameChars) return 0;
  for (const auto& [className, rank] : kWindowRanks)
    if (className == name) return rank;
  return 0;
}

std::uint32_t windowKindCode(const QObject* receiver) {
  const auto* widget = qobject_cast<const QWidget*>(receiver);
  if (widget == nullptr) return 0;
  // Cut to the length windowClassRank accepts, so a longer name is looked up by its first 64
  // characters. The array must outlive the view made from it below.
  const QByteArray objectName = widget->objectName().left(kMaxClassNameChars).toLatin1();
  const std::string_view name(objectName.constData(), static_cast<std::size_t>(objectName.size()));
  if (name == kIconButtonClass) {
    // A button in a panel header (10) gives 110, one without a parent 100. The call recurses, so
    // an icon button inside another adds 100 for each level.
    const std::uint32_t parentRank =
        widget->parentWidget() != nullptr ? windowKindCode(widget->parentWidget()) : 0;
    return parentRank + kIconButtonRankOffset;
  }
  // The object name wins over the class: a tree view named "Varnek.Explorer" gives 20, not 26.
  if (const std::uint32_t rank = windowClassRank(name)) return rank;
  if (const std::uint32_t rank = windowClassRank(controlNameOf(*widget))) return rank;
  return kUnknownWindowRank;
}

}  // namespace qv::app
