#include "app/forensic/ForensicLaunch.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/forensic/CForensicLaunchDlg.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

TEST(ForensicLaunchTest, ComposesQuotedCommandsAndNamesProblems) {
  // An empty model gets "./varnek" as its program, and without a root the --output-root option is
  // left out.
  EXPECT_EQ(composeForensicLaunchCommand(applyForensicLaunchPreset(ForensicLaunchPreset::strict, {})),
            u"./varnek --forensic");
  EXPECT_EQ(composeForensicLaunchCommand({u"/opt/varnek/varnek", u"/media/evidence/Case"}),
            u"/opt/varnek/varnek --forensic --output-root /media/evidence/Case");
  // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
  // added and the quoting opened again: O'Brien becomes O'\''Brien. The path without spaces or
  // quotes above stays bare.
  EXPECT_EQ(composeForensicLaunchCommand({u"/opt/my tools/varnek", u"/media/O'Brien case"}),
            u"'/opt/my tools/varnek' --forensic --output-root '/media/O'\\''Brien case'");
  EXPECT_EQ(quoteForPosixShell(u"$HOME`x`"), u"'$HOME`x`'");
  // Without the two quotes an empty argument would vanish from the command line.
  EXPECT_EQ(quoteForPosixShell(u""), u"''");
  EXPECT_EQ(applyForensicLaunchPreset(ForensicLaunchPreset::restrictedEvidence, {}).outputRoot,
            u"/media/evidence/Case");
  // A root that is already set survives the preset; only an empty one is filled in, as above.
  EXPECT_EQ(applyForensicLaunchPreset(ForensicLaunchPreset::aiInvestigation, {u"varnek", u"/x"}).outputRoot,
            u"/x");
  // The result is true when there is no problem, and an empty root is none: it means memory only.
  // A bare program name passes too, while "bin/varnek" below is refused because it has a folder
  // part but is not a full path.
  EXPECT_TRUE(forensicLaunchProblem({u"varnek", u""}));
  EXPECT_TRUE(test::problemOf(forensicLaunchProblem({u"", u""})).starts_with(u"Enter the path"));
  EXPECT_TRUE(test::problemOf(forensicLaunchProblem({u"bin/varnek", u""}))
                  .starts_with(u"The executable path must be a full path"));
  EXPECT_TRUE(test::problemOf(forensicLaunchProblem({u"varnek", u"case"}))
                  .starts_with(u"The output root must be a full path"));
  EXPECT_EQ(test::problemOf(forensicLaunchProblem({u"varnek", u"/case\nrm"})),
            u"A path cannot contain tabs or line breaks.");
  EXPECT_EQ(forensicModeSummary({u"varnek", u""}).front().second, u"Forensic Mode - Memory Only");
}

// The command, run by sh -c, hands the program exactly the arguments of a forensic start, whatever
// spaces, quotes, dollar signs and letters beyond ASCII the paths hold.
TEST(ForensicLaunchTest, TheShellHandsOverTheSameRoot) {
  test::TempFolder folder;
  // Each special character here would split or change the path if it reached the shell unquoted.
  const std::string bin = folder.path("tools 'q' $HOME é");
  std::filesystem::create_directories(bin);
  const std::string program = bin + "/varnek";
  {
    std::ofstream script(program);
    // "$@" keeps the argument boundaries, so each argument gets one line. The file lands beside
    // the script and is overwritten on each run, so every root is compared with its own output
    // only.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n";
  }
  ::chmod(program.c_str(), 0755);
  for (const std::u16string root : {u"/media/Case 0042", u"/media/O'Brien \"x\"/Fall Ü 1", u"/media/plain"}) {
    const ForensicLaunchModel model{utf8ToUtf16(program), root};
    ASSERT_TRUE(forensicLaunchProblem(model));
    const std::string command = utf16ToUtf8(composeForensicLaunchCommand(model));
    // Two shells read this. The one std::system starts removes the outer quoting and hands the
    // whole command to sh -c as one argument; the inner one then parses the command as composed.
    ASSERT_EQ(std::system(("sh -c " + utf16ToUtf8(quoteForPosixShell(utf8ToUtf16(command)))).c_str()), 0)
        << command;
    std::string expected;
    // The program itself is not among these arguments, just as "$@" leaves out the script's name.
    for (const auto& argument : forensicLaunchArguments(model)) expected += utf16ToUtf8(argument) + "\n";
    EXPECT_EQ(folder.read("tools 'q' $HOME é/args.txt"), expected) << command;
  }
}

class ForensicLaunchWindowTest : public test::OpenFrameFixture {};

// Tools > Generate Forensic Launch Command...: the command follows the edits, a problem blocks the copy,
// and the window shows the last values when it opens again.
TEST_F(ForensicLaunchWindowTest, TheBuilderComposesAndRemembers) {
  // The remembered values outlive a single window, so they are cleared here; otherwise the first
  // check of the command could see an earlier test's paths.
  rememberedForensicLaunch() = {};
  {
    // The answer is set up before the menu item is triggered, because it has to act while the
    // modal window is open.
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* builder = dynamic_cast<CForensicLaunchDlg*>(&dialog);
      ASSERT_NE(builder, nullptr);
      EXPECT_EQ(builder->commandEdit()->toPlainText(), QStringLiteral("./varnek --forensic"));
      // The hint explains in the muted colour; a problem shows in the warning colour.
      EXPECT_EQ(builder->hintNote()->palette().color(QPalette::Active, QPalette::WindowText),
                ui::currentTheme().textMuted);
      EXPECT_EQ(builder->problemNote()->palette().color(QPalette::Active, QPalette::WindowText),
                ui::currentTheme().error);
      // Qt delivers shortcuts only in the active window, so Alt+M would do nothing before
      // activation.
      builder->activateWindow();
      ASSERT_TRUE(test::waitForQtCondition([&] { return builder->isActiveWindow(); }));
      QTest::keyClick(builder->presetBox(), Qt::Key_M, Qt::AltModifier);
      EXPECT_TRUE(builder->commandEdit()->hasFocus());
      builder->presetBox()->setFocus();
      // Every value starts in one column: the tab stop lies past the longest label.
      const QFontMetrics metrics = builder->summaryEdit()->fontMetrics();
      for (const auto& [label, value] : forensicModeSummary({u"varnek", u"/media/x"}))
        EXPECT_GT(builder->summaryEdit()->tabStopDistance(),
                  metrics.horizontalAdvance(ui::toQString(label) + QStringLiteral(":")))
            << utf16ToUtf8(label);
      // One step down goes from the first preset to index 1, which fills the empty root.
      QTest::keyClick(builder->presetBox(), Qt::Key_Down);
      EXPECT_EQ(builder->rootEdit()->text(), QStringLiteral("/media/evidence/Case"));
      // Selecting everything makes the typed text replace the old root instead of extending it.
      builder->rootEdit()->selectAll();
      QTest::keyClicks(builder->rootEdit(), "relative");
      EXPECT_FALSE(builder->copyButton()->isEnabled());
      EXPECT_FALSE(builder->problemNote()->text().isEmpty());
      builder->rootEdit()->selectAll();
      QTest::keyClicks(builder->rootEdit(), "/media/my case");
      EXPECT_TRUE(builder->copyButton()->isEnabled());
      EXPECT_EQ(builder->commandEdit()->toPlainText(),
                QStringLiteral("./varnek --forensic --output-root '/media/my case'"));
      // The window is cancelled, yet its last values must still be remembered.
      dynamic_cast<QDialog&>(dialog).reject();
    }});
    // Tools > Generate Forensic Launch Command..., as the user chooses it.
    QAction* item = test::openedMenuItem(*frame->menuBar(), 40876);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_EQ(rememberedForensicLaunch().outputRoot, u"/media/my case");
  test::ModalAnswers again({[](QWidget& dialog) {
    auto* builder = dynamic_cast<CForensicLaunchDlg*>(&dialog);
    ASSERT_NE(builder, nullptr);
    // The preset stays chosen although the root was edited after it was applied.
    EXPECT_EQ(builder->presetBox()->currentIndex(), 1);
    EXPECT_EQ(builder->rootEdit()->text(), QStringLiteral("/media/my case"));
    dynamic_cast<QDialog&>(dialog).reject();
  }});
  // This time the command is dispatched directly, without going through the menu.
  frame->dispatchCommand(40876);
  EXPECT_EQ(again.unanswered(), 0u);
}

}  // namespace
}  // namespace qv::app
