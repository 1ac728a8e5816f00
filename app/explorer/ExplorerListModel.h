#pragma once
// The file list's model: it holds nothing and asks the panel for every cell, so a folder of 100,000
// files costs no texts until rows are painted.

#include <QAbstractTableModel>

namespace qv::app {

class CExplorerPanel;

class ExplorerListModel : public QAbstractTableModel {
 public:
  explicit ExplorerListModel(const CExplorerPanel& panel, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The rows changed wholesale.
  void reset();

 private:
  const CExplorerPanel& panel_;
};

}  // namespace qv::app
