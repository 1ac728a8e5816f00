// The Custom Format Studio with a fake window: when it opens and on what draft, what a new profile is
// called and that the template question can cancel it, and a saved profile opened by its id.

#include "app/formatstudio/FormatStudioComponent.h"
#include "app/formatstudio/IStudioAlerts.h"
#include "app/formatstudio/IStudioAssociations.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include <memory>
#include <string>

#include "app/formatstudio/CFormatStudio.h"
#include "app/formatstudio/FormatTemplates.h"
#include "app/formatstudio/IFormatStudioHost.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/views/render/RenderContext.h"
#include "app/views/state/TabView.h"
#include "core/text/utf/Utf.h"
#include "formats/custom/CustomFormatStore.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OfferedPeers.h"
#include "support/window/TopLevelWindow.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

// Drives a FormatStudioComponent against a single fake that plays both the host window and the
// peer interfaces around it. SetUp hands over the peers and fills in the render context and the
// store; the tests then call openFormatStudio and look for the resulting CFormatStudio among the
// top-level windows. The template question is modal, so a ModalAnswers has to be in place before
// the call that raises it. The public fields are the switches a test flips, such as safe mode or a
// store that is gone.
class FakeStudioWindow : public IFormatStudioHost,
                         public IStudioAlerts,
                         public IStudioAssociations,
                         public IStatusSink,
                         public IActiveViewSource,
                         public ISettingsSource,
                         public ITaskExecutors {
 public:
  QWidget& window() override { return window_; }
  bool safeMode() const override { return safe; }
  CustomFormatStore* customFormatStore() const override { return store.get(); }
  Workspace* workspace() const override { return nullptr; }
  // Dereferences a pointer that is null until SetUp has run. A failed RenderContext::create stops
  // SetUp with a fatal failure, and GoogleTest then skips the test body.
  const RenderContext& renderContext() const override { return *render; }
  void reloadCustomFormats(bool onlyWhenChanged) override { reloads.push_back(onlyWhenChanged); }
  std::shared_ptr<const CurrentRecord> currentRecord() override { return nullptr; }
  const TabView& tailStateOf(std::uint32_t) override { return tail; }
  const AlertEngine* alertEngine() const override { return nullptr; }
  bool folderConfigInUse() const override { return false; }
  // The empty optional is a third outcome besides a Result holding a value or an error.
  std::optional<Result<std::u16string>> applyStudioAssociation(FormatStudioCallbacks::Association,
                                                               const std::u16string&, QWidget*) override {
    return std::nullopt;
  }

  void setStatus(const std::u16string& text, bool) override { status = text; }
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  QWidget window_;
  bool safe = false;
  std::unique_ptr<CustomFormatStore> store;
  std::unique_ptr<RenderContext> render;
  TabView tail;
  Settings settings_;
  std::vector<bool> reloads;
  std::u16string status;
};

class FormatStudioComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The component was built with the fixture, before the window had a store or a render context.
    // This works because the fake's getters read those fields when they are called, not when the
    // peers are handed over.
    component.takePeers(test::offeredPeers<IStudioAlerts, IStudioAssociations>(window, window));
    Result<std::unique_ptr<RenderContext>> render = RenderContext::create();
    ASSERT_TRUE(render);
    window.render = std::move(*render);
    window.store = std::make_unique<CustomFormatStore>(temp.wide("formats"));
  }
  // Runs before the fixture's members are destroyed, so the studio closes while its host window
  // and store still exist. A test that opened nothing finds a null pointer here.
  void TearDown() override {
    if (CFormatStudio* studio = test::topLevelWindowOf<CFormatStudio>()) studio->close();
  }

  // Answers the template question with the button of `caption`, or cancels it with an empty one.
  test::ModalAnswers answerTemplate(QString caption) {
    // The caption is captured by value because the handler runs later, inside openFormatStudio,
    // when the parameter of answerTemplate is long gone.
    return test::ModalAnswers({[caption](QWidget& dialog) {
      auto* question = qobject_cast<ui::CMessageDlg*>(&dialog);
      ASSERT_NE(question, nullptr);
      EXPECT_EQ(question->windowTitle(), QStringLiteral("New Custom Format"));
      // Button texts carry a mnemonic ampersand, which is removed before comparing: a button
      // reading "&Line" would match the caption "Line".
      for (QPushButton* button : question->findChildren<QPushButton*>())
        if (!caption.isEmpty() && button->text().remove(u'&') == caption) return button->click();
      // Reached for an empty caption and also when no button matches, so a wrong caption cancels
      // the question instead of leaving the modal dialog open.
      question->reject();
    }});
  }

  test::TempFolder temp;
  FakeStudioWindow window;
  test::FrameServicesStandIn standIn;
  // Declared last because its initializer uses standIn and window; for the same reason it is
  // destroyed before them.
  FormatStudioComponent component{standIn.servicesOf(window), window};
};

TEST_F(FormatStudioComponentTest, NothingOpensInSafeModeOrWithoutTheCustomFormatsStore) {
  window.safe = true;
  component.openFormatStudio(StudioOpen::NewProfile, {});
  // Safe mode is switched off again so that the missing store is the one remaining reason for the
  // second call to open nothing.
  window.safe = false;
  window.store.reset();
  component.openFormatStudio(StudioOpen::NewProfile, {});
  EXPECT_EQ(test::topLevelWindowOf<CFormatStudio>(), nullptr);
}

TEST_F(FormatStudioComponentTest, ANewProfileWithoutATabIsMyFormatFromTheTemplateChosen) {
  {
    // The inner block ends this handler's life before the next one is installed. Zero unanswered
    // entries prove that the question was really asked, not skipped.
    test::ModalAnswers cancelled = answerTemplate({});
    component.openFormatStudio(StudioOpen::NewProfile, {});
    EXPECT_EQ(cancelled.unanswered(), 0u);
  }
  ASSERT_NE(test::topLevelWindowOf<CFormatStudio>(), nullptr) << "the studio is made before the question";
  EXPECT_FALSE(test::topLevelWindowOf<CFormatStudio>()->windowOpen());

  test::ModalAnswers answers = answerTemplate(
      QString::fromStdU16String(std::u16string(formatTemplateCaption(FormatTemplate::LineBased))));
  // With no active document, Auto also ends in a new profile and asks for the template.
  component.openFormatStudio(StudioOpen::Auto, {});
  EXPECT_EQ(answers.unanswered(), 0u);
  ASSERT_TRUE(test::topLevelWindowOf<CFormatStudio>()->windowOpen());
  EXPECT_EQ(test::topLevelWindowOf<CFormatStudio>()->draft().id, u"my-format");
  EXPECT_EQ(test::topLevelWindowOf<CFormatStudio>()->draft().name, u"My format");
  EXPECT_EQ(component.currentSample(SampleSource::Line), std::nullopt) << "no tab, no sample";
}

TEST_F(FormatStudioComponentTest, ASavedProfileNamedByItsIdOpensWithoutTheTemplateQuestion) {
  ASSERT_TRUE(window.store->save(templateDefinition(FormatTemplate::LineBased, u"jobs", u"Jobs")));
  ASSERT_NE(window.store->entryById(u"jobs"), nullptr);
  // A non-empty id wins over NewProfile. No ModalAnswers is installed, since this path must not
  // raise the question.
  component.openFormatStudio(StudioOpen::NewProfile, u"jobs");
  ASSERT_NE(test::topLevelWindowOf<CFormatStudio>(), nullptr);
  ASSERT_TRUE(test::topLevelWindowOf<CFormatStudio>()->windowOpen());
  EXPECT_EQ(test::topLevelWindowOf<CFormatStudio>()->draft().id, u"jobs");
  EXPECT_EQ(test::topLevelWindowOf<CFormatStudio>()->draft().name, u"Jobs");
}

}  // namespace
}  // namespace qv::app
