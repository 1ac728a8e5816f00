// The field menus with a stand-in window: what each field action finds or proposes, with the search
// settings it takes, and the actions this window cannot carry out.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/fieldactions/FieldActionsComponent.h"
#include "app/fieldactions/IFieldActionsHost.h"
#include "app/fieldactions/IFieldAlerts.h"
#include "app/fieldactions/IFieldFinds.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/tableexport/ExportService.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/ViewState.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv::app {
namespace {

// One object plays the window, its settings and both find and alert peers, so a test sets the
// input here and reads back what the component asked for. Requests are only recorded, in call
// order; no search runs and no alert is created.
class FakeFieldActionsHost : public IFieldActionsHost,
                             public IStatusSink,
                             public IActiveViewSource,
                             public ISettingsSource,
                             public IFieldFinds,
                             public IFieldAlerts {
 public:
  void openAndFind(std::uint32_t viewId, const std::u16string& text, const FindSettings& query) override {
    finds.push_back({viewId, text, query});
  }
  // A null pointer is recorded as default settings, so the list still counts every request and a
  // missing text fails a later comparison instead of crashing the test.
  void showAddAlert(const FindSettings* text) override {
    alerts.push_back(text != nullptr ? *text : FindSettings{});
  }
  IExportService& tableExport() override { return exports; }
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return view; }
  DocumentSession* activeDocument() const override { return document; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}

  struct Find {
    std::uint32_t viewId;
    std::u16string text;
    FindSettings query;
  };
  // Borrowed pointers, null until openLog() sets them. The fixture owns the view and the session
  // and declares both before the host, so they outlive it.
  ViewState* view = nullptr;
  DocumentSession* document = nullptr;
  Settings settings_;
  ExportService exports;
  std::vector<Find> finds;
  std::vector<FindSettings> alerts;
  std::u16string status;
  bool statusIsProblem = false;
};

class FieldActionsComponentTest : public ::testing::Test {
 protected:
  // The peers are joined in the constructor's body because actions_ exists only once the member
  // initializers have run. The host is passed twice, once for each offered interface.
  FieldActionsComponentTest() {
    actions_.takePeers(test::offeredPeers<IFieldFinds, IFieldAlerts>(host_, host_));
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so callers wrap the call
  // in ASSERT_NO_FATAL_FAILURE.
  void openLog() {
    const std::string path = folder_.write("fields.log", "level=ERROR\n");
    auto made = createDocumentSession(3, utf8ToUtf16(path), {}, harness_.executor(), harness_.callback());
    ASSERT_TRUE(made);
    session_ = std::move(*made);
    // The view's id differs from the 3 given to the session, so a find that carried the wrong one
    // of the two would be noticed.
    view_.viewId = 6;
    view_.documentId = session_->id();
    host_.view = &view_;
    host_.document = session_.get();
  }

  // The order of these members matters, since they are destroyed from last to first: the component
  // goes before the host and services it was built on, and the session before the harness whose
  // executor and callback it was given.
  test::TempFolder folder_;
  test::SessionHarness harness_;
  std::unique_ptr<DocumentSession> session_;
  ViewState view_;
  FakeFieldActionsHost host_;
  test::FrameServicesStandIn standIn_;
  FieldActionsComponent actions_{standIn_.servicesOf(host_), host_};
};

// openLog() is not called, so view and document stay null. The status must stay empty even for
// FindValueInFolder, which does report a problem once a document is open: the missing document is
// noticed first.
TEST_F(FieldActionsComponentTest, WithoutADocumentNothingIsFoundOrProposed) {
  for (const FieldAction action : {FieldAction::FindValue, FieldAction::FindFieldValue,
                                   FieldAction::AlertFromValue, FieldAction::FindValueInFolder})
    actions_.runFieldAction(action, u"level", u"ERROR");
  EXPECT_TRUE(host_.finds.empty());
  EXPECT_TRUE(host_.alerts.empty());
  EXPECT_TRUE(host_.status.empty());
}

TEST_F(FieldActionsComponentTest, EachActionFindsOrProposesItsTextWithTheSearchSettings) {
  ASSERT_NO_FATAL_FAILURE(openLog());
  // With regex on, a false in the bare value's query proves that the component cleared it, and a
  // true in the field query proves that it was carried over.
  host_.settings_.search.regex = true;
  host_.settings_.search.matchCase = true;
  host_.settings_.search.wrap = false;

  actions_.runFieldAction(FieldAction::FindValue, u"level", u"ERROR");
  actions_.runFieldAction(FieldAction::FindField, u"level", u"ERROR");
  actions_.runFieldAction(FieldAction::FindFieldValue, u"level", u"ERROR");
  // Fatal, because the checks below index the list.
  ASSERT_EQ(host_.finds.size(), 3u);
  // A bare value is literal text, never a regular expression; the field queries are conditions.
  EXPECT_EQ(host_.finds[0].text, u"ERROR");
  EXPECT_FALSE(host_.finds[0].query.structured);
  EXPECT_FALSE(host_.finds[0].query.regex);
  // FindField uses only the name, so the value ERROR is dropped; FindFieldValue joins both into
  // "level = ERROR".
  EXPECT_EQ(host_.finds[1].text, u"level exists");
  EXPECT_TRUE(host_.finds[1].query.structured);
  EXPECT_TRUE(host_.finds[1].query.regex);
  EXPECT_EQ(host_.finds[2].text, u"level = ERROR");
  for (const auto& find : host_.finds) {
    EXPECT_EQ(find.viewId, 6u);
    // The text travels twice, as an argument and inside the query, and the two must agree.
    EXPECT_EQ(find.query.text, find.text);
    EXPECT_TRUE(find.query.matchCase);
    EXPECT_FALSE(find.query.wrap);
  }

  // Alerts follow the same split as finds: the bare value is literal, the name with its value is a
  // structured condition.
  actions_.runFieldAction(FieldAction::AlertFromValue, u"level", u"ERROR");
  actions_.runFieldAction(FieldAction::AlertFromFieldValue, u"level", u"ERROR");
  ASSERT_EQ(host_.alerts.size(), 2u);
  EXPECT_EQ(host_.alerts[0].text, u"ERROR");
  EXPECT_TRUE(host_.alerts[0].matchCase);
  EXPECT_FALSE(host_.alerts[0].structured);
  EXPECT_EQ(host_.alerts[1].text, u"level = ERROR");
  EXPECT_TRUE(host_.alerts[1].structured);

  EXPECT_FALSE(FieldActionsComponent::fieldActionAvailable(FieldAction::FindValueInFolder));
  // Running the unavailable action anyway gives a problem status and adds no fourth find.
  actions_.runFieldAction(FieldAction::FindValueInFolder, u"level", u"ERROR");
  EXPECT_EQ(host_.status, u"Not available in this version of Varnek");
  EXPECT_TRUE(host_.statusIsProblem);
  EXPECT_EQ(host_.finds.size(), 3u);
}

}  // namespace
}  // namespace qv::app
