#pragma once
// The context menu of the log view, built from four facts about the view. Each item carries its
// command id as the action's data; the main frame's dispatcher runs the chosen one.

#include <QMenu>

#include <functional>

namespace qv::app {

struct LogViewMenuFacts {
  bool hasSelection = false;
  bool selectionSpansLines = false;
  bool hasRecords = false;  // the format's record layout offers the Fields view or multi-line records
  bool wordWrap = false;
};

// `fillViewAs` fills the "View As" submenu (the format commands own it); none leaves it empty.
void buildLogViewMenu(QMenu& menu, const LogViewMenuFacts& facts,
                      const std::function<void(QMenu&)>& fillViewAs = {});

// The command id of an action of that menu, 0 for none.
int commandOf(const QAction* action);

}  // namespace qv::app
