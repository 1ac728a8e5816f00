// The About box: its version line and build details for a portable and a per-user data folder, and
// Copy Version putting the one-line version text on the clipboard; the program icon, and the website
// link shown only when the build names a website.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/about/CAboutDlg.h"
#include "core/help/ProductWebAddress.h"
#include "os/integration/ShellOpen.h"
#include "support/window/ModalAnswers.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"

namespace qv::app {
namespace {

// Fixed values in the order of BuildIdentity's fields, so the tests can spell out the expected
// texts whatever build they run in.
BuildIdentity releaseBuild() {
  return {u"1.3.0-rc.6", u"0123abcdef", u"Release", u"x64", u"2026-11-14", u"g++ 12.2.0"};
}

TEST(CAboutDlgTest, DetailsSayHowTheDataFolderWasChosen) {
  for (const bool portable : {true, false}) {
    DataPaths paths;
    paths.dataFolder = u"/home/me/.local/share/Varnek";
    paths.portable = portable;
    const std::u16string details = buildDetailsText(releaseBuild(), paths);
    EXPECT_TRUE(
        details.starts_with(u"Build: Release \u00B7 x64 \u00B7 commit 0123abcdef\r\nToolchain: g++ 12.2.0"));
    // The data folder closes the details, followed in brackets by how it was chosen. That ending
    // is what the two rounds of the loop tell apart.
    EXPECT_TRUE(details.ends_with(portable ? u"/home/me/.local/share/Varnek (portable)"
                                           : u"/home/me/.local/share/Varnek (per user)"));
    // Built from the same values as `details`, so the text box has to show exactly that text apart
    // from its line ends.
    CAboutDlg dialog(releaseBuild(), paths, nullptr);
    // The text box keeps lines, not their CR LF.
    EXPECT_EQ(dialog.details()->toPlainText(),
              ui::toQString(details).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

TEST(CAboutDlgTest, CopyVersionCopiesTheOneLineVersionText) {
  std::u16string reported;
  // uiPoster() hands out an object shared by the whole program. Replacing its notify lets the test
  // read the notice that follows the copy.
  ui::uiPoster().notify = [&](const std::u16string& text, bool) { reported = text; };
  CAboutDlg dialog(releaseBuild(), DataPaths{}, nullptr);
  dialog.show();
  QTest::mouseClick(dialog.copyVersionButton(), Qt::LeftButton);
  const std::u16string version = u"Varnek 1.3.0-rc.6 (Release x64, commit 0123abcdef; g++ 12.2.0)";
  EXPECT_EQ(ui::fromQString(QGuiApplication::clipboard()->text()), version);
  EXPECT_TRUE(reported.starts_with(u"Copied the version")) << std::string(reported.begin(), reported.end());
  // The lambda above refers to the local `reported`. Putting a default poster back keeps a later
  // notice from writing to a string that is gone.
  ui::uiPoster() = ui::UiPoster{};
  QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
  // The close button ends the dialog as accepted, not as rejected.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(CAboutDlgTest, ShowsTheIconAndTheWebsiteLinkOnlyWhenTheBuildNamesOne) {
  // The web addresses are kept outside the dialog, so they are set before the dialog that should
  // show them is built.
  setProductWebAddresses(u"", u"");
  {
    CAboutDlg dialog(releaseBuild(), DataPaths{}, nullptr);
    ASSERT_NE(dialog.iconLabel(), nullptr);
    EXPECT_FALSE(dialog.iconLabel()->pixmap().isNull());
    EXPECT_EQ(dialog.websiteLink(), nullptr);
  }

  setProductWebAddresses(u"", u"https://varnek.example/");
  std::vector<std::u16string> opened;
  // A fresh Checked<void> stands for success. The opener below returns this variable, captured by
  // reference, so assigning a refusal to it later makes the same opener fail.
  Checked<void> failure;
  ShellOpener previous = setShellOpener([&](std::u16string_view target) {
    opened.emplace_back(target);
    return failure;
  });
  CAboutDlg dialog(releaseBuild(), DataPaths{}, nullptr);
  dialog.show();
  // The click below is aimed with the label's height, which needs the window to be laid out and on
  // screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QLabel* link = dialog.websiteLink();
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->text().contains(QStringLiteral("https://varnek.example/")));
  // A click on the address, past "Website: ".
  const QPoint onAddress(link->fontMetrics().horizontalAdvance(QStringLiteral("Website: https://")),
                         link->height() / 2);
  QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, onAddress);
  // One click passes the address to the opener once, exactly as it was set.
  EXPECT_EQ(opened, std::vector<std::u16string>{u"https://varnek.example/"});

  failure = Refusal{u"no browser"};
  QString title;
  bool saysWhy = false;
  // The answer is set up before openWebsite is called, because the message box appears during that
  // call. The lambda reads the box while it is open and then closes it.
  test::ModalAnswers answers({[&](QWidget& message) {
    title = message.windowTitle();
    // The sentence may sit in any label of the box, so all of them are looked through.
    for (const QLabel* label : message.findChildren<QLabel*>())
      saysWhy = saysWhy || label->text().contains(QStringLiteral("The Varnek website could not be opened"));
    message.close();
  }});
  dialog.openWebsite();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(title, QStringLiteral("Varnek"));
  EXPECT_TRUE(saysWhy);
  // The refused attempt was handed to the opener too, which makes two with the click.
  EXPECT_EQ(opened.size(), 2u);
  // The opener refers to `opened` and `failure`, which end with this test, so the previous one
  // goes back in. The addresses are cleared for the tests that follow.
  setShellOpener(std::move(previous));
  setProductWebAddresses(u"", u"");
}

}  // namespace
}  // namespace qv::app
