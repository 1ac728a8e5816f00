#pragma once
// Texts cut although they would fit: a label narrower than its one line of text, a button or check box
// narrower than it asks to be, and a list column narrower than its texts while the list has room for
// every column's texts. Each finding names the widget and the text.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace qv::test {

inline std::string widgetName(const QWidget& widget) {
  return std::string(widget.metaObject()->className()) + " " + widget.objectName().toStdString();
}

// The labels and buttons alone: a list's columns may still be settling while the dialog opens.
inline std::vector<std::string> cutLabelsAndButtons(const QWidget& root) {
  std::vector<std::string> cut;
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() ||
        label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
      continue;
    const QString shown =
        label->buddy() != nullptr ? QString(label->text()).remove(QLatin1Char('&')) : label->text();
    const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    if (label->fontMetrics().horizontalAdvance(shown) > room)
      cut.push_back(widgetName(*label) + ": " + shown.toStdString());
  }
  for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    if (button->width() < button->sizeHint().width() || button->height() < button->sizeHint().height())
      cut.push_back(widgetName(*button) + ": " + button->text().toStdString());
  }
  return cut;
}

// The column headers of the lists: a header is there when the dialog opens, whatever the list holds, so
// one cut while every header would fit side by side is a fault of the layout.
inline std::vector<std::string> cutColumnHeaders(const QWidget& root) {
  std::vector<std::string> cut;
  // The toolkit's own file dialog is left as it draws itself (a desktop shows its own in its place).
  if (root.inherits("QFileDialog")) return cut;
  for (const QHeaderView* header : root.findChildren<QHeaderView*>()) {
    if (!header->isVisible() || header->orientation() != Qt::Horizontal || header->model() == nullptr)
      continue;
    int total = 0;
    for (int column = 0; column < header->count(); ++column)
      if (!header->isSectionHidden(column)) total += header->sectionSizeHint(column);
    if (total > header->viewport()->width()) continue;  // no room for every header
    for (int column = 0; column < header->count(); ++column)
      if (!header->isSectionHidden(column) && header->sectionSize(column) < header->sectionSizeHint(column))
        cut.push_back(widgetName(*header) + ": column " +
                      header->model()->headerData(column, Qt::Horizontal).toString().toStdString() + " (" +
                      std::to_string(header->sectionSize(column)) + " of " +
                      std::to_string(header->sectionSizeHint(column)) + " px)");
  }
  return cut;
}

inline std::vector<std::string> cutTexts(const QWidget& root) {
  std::vector<std::string> cut = cutLabelsAndButtons(root);
  for (const QTreeView* list : root.findChildren<QTreeView*>()) {
    if (!list->isVisible() || list->model() == nullptr || list->header()->isHidden()) continue;
    const QHeaderView& header = *list->header();
    std::vector<int> needs;
    int total = 0;
    for (int column = 0; column < header.count(); ++column) {
      if (header.isSectionHidden(column)) {
        needs.push_back(0);
        continue;
      }
      const int need = std::max(header.sectionSizeHint(column),
                                static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(column));
      needs.push_back(need);
      total += need;
    }
    if (total > list->viewport()->width()) continue;  // no room for every text: cutting is allowed
    for (int column = 0; column < header.count(); ++column) {
      if (!header.isSectionHidden(column) &&
          header.sectionSize(column) < needs[static_cast<std::size_t>(column)])
        cut.push_back(widgetName(*list) + ": column " + std::to_string(column) + " " +
                      list->model()->headerData(column, Qt::Horizontal).toString().toStdString());
    }
  }
  return cut;
}

// The columns of a list cut narrower than their header or their texts while another column is wider
// than its own texts need (room that could have been given), each named by its header.
inline std::vector<std::string> cutColumnsBesideSpare(const QAbstractItemView& list,
                                                      const QHeaderView& header) {
  std::vector<int> needs;
  int spare = 0;
  for (int column = 0; column < header.count(); ++column) {
    const int need = header.isSectionHidden(column)
                         ? 0
                         : std::max(header.sectionSizeHint(column), list.sizeHintForColumn(column));
    needs.push_back(need);
    if (!header.isSectionHidden(column)) spare += std::max(0, header.sectionSize(column) - need);
  }
  std::vector<std::string> cut;
  if (spare == 0) return cut;
  for (int column = 0; column < header.count(); ++column)
    if (!header.isSectionHidden(column) &&
        header.sectionSize(column) < needs[static_cast<std::size_t>(column)])
      cut.push_back(list.model()->headerData(column, Qt::Horizontal).toString().toStdString() + " (" +
                    std::to_string(header.sectionSize(column)) + " of " +
                    std::to_string(needs[static_cast<std::size_t>(column)]) + " px)");
  return cut;
}

}  // namespace qv::test
