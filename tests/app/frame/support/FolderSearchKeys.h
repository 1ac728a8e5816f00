#pragma once
// A folder search as the user starts one: Ctrl+Alt+F, the query, "Folder contents" chosen with the
// keyboard, the folder typed and Enter.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTest>

#include <cstdint>
#include <string>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/searches/SearchesComponent.h"

namespace qv::test {

// The session the search started; 0 when it started none.
inline std::uint64_t typeFolderSearch(app::CMainFrame& frame, const char* query, const std::string& folder) {
  QWidget* focused = QApplication::focusWidget();
  QTest::keyClick(focused != nullptr ? focused : &frame, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
  app::CAdvancedSearchView* view = test::toolViewOf<app::CAdvancedSearchView>(frame);
  if (view == nullptr) return 0;
  view->queryBox()->setFocus();
  view->queryBox()->selectAll();
  QTest::keyClicks(view->queryBox(), QString::fromUtf8(query));
  QComboBox* scope = view->scopeList();
  scope->setFocus();
  while (scope->currentIndex() < 3) QTest::keyClick(scope, Qt::Key_Down);
  view->folderBox()->setFocus();
  view->folderBox()->selectAll();
  QTest::keyClicks(view->folderBox(), QString::fromStdString(folder));
  QTest::keyClick(view->folderBox(), Qt::Key_Return);
  return view->lastSession();
}

}  // namespace qv::test
