// A stored package damaged after it was saved, in the real main window: Open Evidence and Create
// Shareable Copy say the package is damaged (and Verify says how), never that the disk refused a write.

#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/evidence/CEvidenceView.h"
#include "app/evidence/IAiEvidence.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/frame/support/TabMenuChoice.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/text/utf/Utf.h"
#include "evidence/store/EvidenceStore.h"
#include "evidence/zip/ZipReader.h"
#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"
#include "support/window/FileDialogAnswer.h"
#include "support/window/HeaderButton.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {
namespace {

// Flips one byte in the middle of the data of the package's first member below `folder`.
bool damageMember(const std::u16string& package, std::string_view folder) {
  std::uint64_t at = 0;
  {
    auto source = FileSource::open(package);
    if (!source) return false;
    auto size = (*source)->size();
    if (!size) return false;
    auto zip = ZipReader::open(**source, *size);
    if (!zip) return false;
    for (const ZipEntryInfo& entry : zip->entries()) {
      if (entry.name.starts_with(folder) && entry.compressedSize > 0) {
        at = entry.dataOffset + entry.compressedSize / 2;
        break;
      }
    }
  }
  if (at == 0) return false;
  std::fstream file(toUtf8(package), std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(static_cast<std::streamoff>(at));
  const int byte = file.get();
  file.seekp(static_cast<std::streamoff>(at));
  file.put(static_cast<char>(byte ^ 0x5A));
  return static_cast<bool>(file);
}

TEST(FrameDamagedEvidenceTest, OpenEvidenceSaysADamagedMemberIsThePackagesFault) {
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += "2026-03-01 08:00:00 INFO line " + std::to_string(i) + " of the log\n";
  test::openFileInFrame(*frame, folder.write("app.log", text));
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
  EvidenceStore& store = *test::peerOf<IReportedEvidence>(*frame).evidenceStore();

  test::ModalAnswers answers({[](QWidget& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("&Save Evidence")) QTest::mouseClick(button, Qt::LeftButton);
  }});
  test::chooseInTabMenu(*frame, 0, QStringLiteral("Save Whole File as E&vidence..."));
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return store.list(0, 10).total == 1; }, std::chrono::seconds(120)))
      << toUtf8(frame->components().status_->statusText());
  const EvidenceEntry entry = store.list(0, 10).entries.front();
  const std::u16string package = store.packagePath(entry.id);
  // The log's text in the package is altered after it was saved; its CRC-32 no longer holds.
  ASSERT_TRUE(damageMember(package, "sources/"));

  frame->components().bottomPanel_->showToolView(u"evidence", true);
  CEvidenceView* view = test::toolViewOf<CEvidenceView>(*frame);
  QTreeWidget* list = view->list();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->reload();
    return list->topLevelItemCount() == 1;
  }));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->topLevelItem(0)).center());
  CToolPanel& panel = *frame->components().bottomPanel_->toolPanel();
  QTest::mouseClick(test::headerButtonOf(panel, kEvidenceOpen), Qt::LeftButton);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"The evidence cannot be opened: ");
  })) << toUtf8(frame->components().status_->statusText());
  const std::u16string said = frame->components().status_->statusText();
  EXPECT_NE(said.find(u"is damaged in the package"), std::u16string::npos) << toUtf8(said);
  EXPECT_EQ(said.find(u"could not be written"), std::u16string::npos) << toUtf8(said);

  // Nor is a shareable copy made of it: the package is said to be damaged, and nothing is left behind.
  const std::string shared = folder.path("shared");
  std::filesystem::create_directories(shared);
  {
    test::ModalAnswers chosen({[&](QWidget& dialog) {
      test::pickFileIn(static_cast<QFileDialog&>(dialog), QString::fromStdString(shared));
    }});
    QTest::mouseClick(test::headerButtonOf(panel, kEvidenceShareable), Qt::LeftButton);
    EXPECT_EQ(chosen.unanswered(), 0u);
  }
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"The shareable copy was not made: ");
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_NE(frame->components().status_->statusText().find(u"the package is damaged ("), std::u16string::npos)
      << toUtf8(frame->components().status_->statusText());
  EXPECT_TRUE(std::filesystem::is_empty(shared));

  QTest::mouseClick(test::headerButtonOf(panel, kEvidenceVerify), Qt::LeftButton);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText() == u"Evidence " + entry.id + u": MODIFIED";
  })) << toUtf8(frame->components().status_->statusText());
}

}  // namespace
}  // namespace qv::app
