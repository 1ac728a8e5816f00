#pragma once
// A row list that says in its middle why it is empty when it has no rows, as every list of the
// program does.

#include <QString>
#include <QTreeWidget>

namespace qv::ui {

class EmptyTextTree : public QTreeWidget {
 public:
  explicit EmptyTextTree(QWidget* parent = nullptr) : QTreeWidget(parent) {}

  void setEmptyText(const QString& text);
  const QString& emptyText() const { return emptyText_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString emptyText_;
};

}  // namespace qv::ui
