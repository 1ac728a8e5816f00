// Help with a fake window and fake peers: the page each command and each focused part opens, the fallback
// to the online Help and what the status says, and the Online Help and Website items without an address.

#include "app/help/HelpComponent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IHelpTopicWindow.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/help/IHelpHost.h"
#include "app/help/IHelpPanel.h"
#include "app/help/IHelpTab.h"
#include "app/help/IHelpToolPanel.h"
#include "core/help/ProductWebAddress.h"
#include "core/text/utf/Utf.h"
#include "os/integration/ShellOpen.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

struct FakePanel : IHelpPanel {
  FakePanel(const QWidget& shown, std::u16string_view page) : panel(shown), topic(page) {}
  const QWidget* helpPanel() const override { return &panel; }
  std::u16string_view helpPanelTopic() const override { return topic; }
  const QWidget& panel;
  std::u16string_view topic;
};

struct FakeTab : IHelpTab {
  explicit FakeTab(std::u16string_view page) : topic(page) {}
  bool showsActiveTab() const override { return shown; }
  std::u16string_view helpTabTopic() const override { return topic; }
  std::u16string_view topic;
  bool shown = false;
};

// The window without a bottom panel, with the side panels and the kinds of tab of its peers.
class FakeHelpWindow : public IHelpHost, public IStatusSink, public IActiveViewSource, public IHelpToolPanel {
 public:
  const QWidget& window() const override { return window_; }
  const std::u16string& executableFolder() const override { return folder; }

  const CToolPanel* helpToolPanel() const override { return nullptr; }

  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return active; }
  DocumentSession* activeDocument() const override { return nullptr; }

  QWidget window_;
  QWidget explorer{&window_};
  QWidget inspector{&window_};
  FakePanel explorerPanel{explorer, u"explorer"};
  FakePanel inspectorPanel{inspector, u"inspector"};
  FakeTab eventTab{u"windows-event-log"};
  FakeTab metricsTab{u"metrics"};
  std::u16string folder;
  ViewState* active = nullptr;
  std::u16string status;
  bool statusIsProblem = false;
};

class HelpComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousOpener = setShellOpener([this](std::u16string_view target) {
      opened.emplace_back(target);
      return failure;
    });
    setProductWebAddresses(u"", u"");
    std::filesystem::create_directories(temp.path("bin/help"));
    window.folder = temp.wide("bin");
    // Every side panel and kind of tab offered is asked.
    help.takePeers(test::offeredPeers<IHelpPanel, IHelpPanel, IHelpToolPanel, IHelpTab, IHelpTab>(
        window.explorerPanel, window.inspectorPanel, window, window.eventTab, window.metricsTab));
    help.registerCommands(table);
  }
  void TearDown() override {
    setShellOpener(std::move(previousOpener));
    setProductWebAddresses(u"", u"");
  }

  std::u16string writePage(const std::string& topic) {
    return utf8ToUtf16(temp.write("bin/help/" + topic + ".html", "<html></html>"));
  }
  std::u16string lastOpened() const { return opened.empty() ? std::u16string() : opened.back(); }

  test::TempFolder temp;
  FakeHelpWindow window;
  test::FrameServicesStandIn standIn;
  HelpComponent help{standIn.servicesOf(window), window};
  CommandTable table;
  ShellOpener previousOpener;
  std::vector<std::u16string> opened;
  Checked<void> failure;
};

TEST_F(HelpComponentTest, EachHelpCommandOpensItsPageThroughTheTable) {
  struct Case {
    std::uint16_t id;
    std::string topic;
  };
  const Case cases[] = {{cmd::kKeyboardShortcutsHelp, "keyboard-shortcuts"},
                        {cmd::kForensicModeHelp, "forensic-mode"},
                        {cmd::kHelpSearchTopic, "search"},
                        {cmd::kHelp, "index"}};  // no tab, no focused part: the index
  for (const Case& c : cases) {
    const std::u16string page = writePage(c.topic);
    window.status.clear();
    ASSERT_TRUE(table.run(c.id)) << c.id;
    EXPECT_EQ(lastOpened(), page) << c.id;
    EXPECT_EQ(window.status, u"Varnek Help opened in your browser.") << c.id;
    EXPECT_FALSE(window.statusIsProblem) << c.id;
  }
}

TEST_F(HelpComponentTest, WithoutALocalPageTheOnlinePageOpensElseTheFailureIsAProblem) {
  setProductWebAddresses(u"https://help.example/varnek/", u"");
  help.openHelpTopic(u"metrics");
  EXPECT_EQ(lastOpened(), u"https://help.example/varnek/metrics.html");
  EXPECT_EQ(window.status, u"Varnek Help is not beside varnek - the online Help opened in your browser.");

  failure = Refusal{u"no browser"};
  help.openHelpTopic(u"metrics");
  EXPECT_EQ(window.status,
            u"Varnek Help could not be opened: no browser (https://help.example/varnek/metrics.html)");
  EXPECT_TRUE(window.statusIsProblem);
}

TEST_F(HelpComponentTest, OnlineHelpAndWebsiteAreGreyedAndRefusedWithoutAnAddress) {
  for (const std::uint16_t id : {cmd::kOnlineHelp, cmd::kWebsite}) {
    EXPECT_FALSE(table.state(id)->enabled) << id;
    EXPECT_FALSE(*table.available(id)) << id;
  }
  EXPECT_TRUE(table.state(cmd::kHelp)->enabled);

  setProductWebAddresses(u"https://help.example/varnek/", u"https://varnek.example/");
  EXPECT_TRUE(table.state(cmd::kWebsite)->enabled);
  ASSERT_TRUE(table.run(cmd::kWebsite));
  EXPECT_EQ(window.status, u"The Varnek website opened in your browser (https://varnek.example/).");
}

// Help (F1 in the window) opens the page of the focused part, else of the active tab's kind.
TEST_F(HelpComponentTest, TheTopicFollowsTheFocusedPartAndTheActiveTab) {
  for (const char* topic : {"inspector", "viewing-logs", "metrics", "windows-event-log"}) writePage(topic);
  const auto helpOpens = [this]() -> std::string {
    opened.clear();
    if (!table.run(cmd::kHelp) || opened.empty()) return {};
    return std::filesystem::path(toUtf8(opened.back())).stem().string();
  };
  QLineEdit inInspector(&window.inspector);
  window.window_.show();
  window.window_.activateWindow();
  QApplication::processEvents();
  inInspector.setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &inInspector);
  EXPECT_EQ(helpOpens(), "inspector");

  inInspector.clearFocus();
  ViewState view;
  view.viewId = 7;
  window.active = &view;
  EXPECT_EQ(helpOpens(), "viewing-logs");
  window.metricsTab.shown = true;
  EXPECT_EQ(helpOpens(), "metrics");
  window.eventTab.shown = true;
  EXPECT_EQ(helpOpens(), "windows-event-log");
}

TEST_F(HelpComponentTest, F1InADialogOpensThePageItNamesOrItsTitleNames) {
  const std::u16string studio = writePage("custom-formats");
  QDialog dialog(&window.window_);
  dialog.setWindowTitle(QStringLiteral("Custom Format Studio - jobs"));
  help.OnHelp(&dialog);
  EXPECT_EQ(lastOpened(), studio);

  // A window that names its page is followed over its title.
  struct TopicDialog : QDialog, IHelpTopicWindow {
    using QDialog::QDialog;
    std::u16string_view helpTopic() const override { return u"metrics"; }
  } named(&window.window_);
  named.setWindowTitle(QStringLiteral("Custom Format Studio - jobs"));
  const std::u16string metrics = writePage("metrics");
  help.OnHelp(&named);
  EXPECT_EQ(lastOpened(), metrics);

  // The window itself asks for the focused part's page: here the index.
  const std::u16string index = writePage("index");
  help.OnHelp(&window.window_);
  EXPECT_EQ(lastOpened(), index);
}

}  // namespace
}  // namespace qv::app
