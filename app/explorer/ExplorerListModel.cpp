/*
 * Presents the Explorer panel's rows to a Qt view as a flat, read-only table. It holds no row
 * data: counts, texts, tooltips and the open state are asked from the panel on each call, so the
 * panel must outlive the model. When the panel's rows change, reset() has to be called to make the
 * views read them again.
 */
#include "app/explorer/ExplorerListModel.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFont>

#include "app/explorer/CExplorerPanel.h"
#include "ui/base/QtText.h"

namespace qv::app {

namespace {

// Icons by type, from the desktop's theme; the same provider serves every row.
QIcon fileTypeIcon() {
  static QFileIconProvider provider;
  return provider.icon(QFileIconProvider::File);
}

}  // namespace

ExplorerListModel::ExplorerListModel(const CExplorerPanel& panel, QObject* parent)
    : QAbstractTableModel(parent), panel_(panel) {}

int ExplorerListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows have no children; only the root has any.
  return parent.isValid() ? 0 : panel_.rowCount();
}

int ExplorerListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant ExplorerListModel::data(const QModelIndex& index, int role) const {
  // The panel's rows can shrink before the views hear of it, so an index beyond the current end
  // gets an empty value.
  if (!index.isValid() || index.row() >= panel_.rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ui::toQString(panel_.cellText(index.row(), index.column()));
    case Qt::ToolTipRole:
      return ui::toQString(panel_.cellTooltip(index.row()));
    case Qt::TextAlignmentRole:
      return index.column() == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                 : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::DecorationRole:
      return index.column() == 0 ? QVariant(fileTypeIcon()) : QVariant();
    case Qt::FontRole:
      // The name of an open file is set in demi-bold; the other columns keep the view's font.
      if (index.column() == 0 && panel_.rowIsOpen(index.row())) {
        QFont font = QApplication::font();
        font.setWeight(QFont::DemiBold);
        return font;
      }
      return {};
    default:
      return {};
  }
}

QVariant ExplorerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kNames[] = {"Name", "Size", "Modified"};
  return section >= 0 && section < 3 ? QVariant(QString::fromLatin1(kNames[section])) : QVariant();
}

Qt::ItemFlags ExplorerListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ExplorerListModel::reset() {
  // Nothing happens between the two calls because the rows live in the panel. A full reset makes
  // the views drop their selection and current item, so whoever needs those must restore them
  // afterwards.
  beginResetModel();
  endResetModel();
}

}  // namespace qv::app
