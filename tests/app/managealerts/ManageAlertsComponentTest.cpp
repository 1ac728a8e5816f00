// Manage Alerts with a stand-in window: where it refuses to open and why, the dialog's callbacks reaching
// the window (and those left out where the window lacks what they need), and the Metric Sets an alert's
// evidence may keep.

#include "app/framehost/components/PeerDirectory.h"
#include "app/managealerts/ManageAlertsComponent.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerteditor/AlertEditorContext.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/help/IHelpTopics.h"
#include "app/incidents/IManagedIncidents.h"
#include "app/managealerts/IManageAlertsHost.h"
#include "app/managealerts/IManagedActivations.h"
#include "app/managealerts/IManagedAlerts.h"
#include "app/managealerts/ManageAlertsContext.h"
#include "app/metrics/IMetricPickers.h"
#include "app/metrics/IMetricSets.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "core/text/utf/Utf.h"
#include "metrics/sets/MetricSetStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"

namespace qv::app {
namespace {

class FakeManageAlertsWindow : public IManageAlertsHost,
                               public IManagedIncidents,
                               public IManagedAlerts,
                               public IManagedActivations,
                               public IHelpTopics,
                               public IStatusSink,
                               public IActiveViewSource,
                               public IStatusStrip,
                               public IMetricSets,
                               public IMetricPickers {
 public:
  explicit FakeManageAlertsWindow(const test::TempFolder& folder) : sets_(folder.wide("metric-sets.json")) {}

  QWidget* dialogOwner() override { return &window_; }

  AlertDefinitionStore* alertStore() const override { return store.get(); }
  std::u16string alertEvaluationText(const AlertDefinition& definition) override {
    return u"evaluated " + definition.name;
  }
  bool editAlert(QWidget*, AlertDefinition definition) override {
    edited.push_back(definition.id);
    return true;
  }
  std::optional<std::u16string> addAlertFromManage(QWidget*, bool thisLog) override {
    added.push_back(thisLog);
    return u"new";
  }
  bool setAlertEnabled(const std::u16string& id, bool enabled) override {
    enabledChanges.emplace_back(id, enabled);
    return true;
  }
  bool deleteAlert(QWidget*, const std::u16string& id) override {
    deleted.push_back(id);
    return true;
  }
  AlertEditorContext manageEditorContext() override { return {}; }
  bool finishAlertSave(QWidget*, bool saved, const std::u16string&) override { return saved; }

  bool hasWorkspace() const override { return false; }
  bool hasMetricProvider() const override { return metricProvider; }
  MetricPickerContext metricPickerContext(bool) override { return {}; }
  MetricSetStore& metricSets() override { return sets_; }

  const std::shared_ptr<IncidentStore>& incidentStore() const override { return incidentStore_; }
  bool hasIncidentsView() const override { return true; }
  void showIncidentsOfAlert(const std::u16string&) override {}
  void openIncidentInView(const std::u16string&) override {}

  bool hasActivationService() const override { return activationService; }
  std::size_t stopAlertActivation(const std::u16string& alertId) override {
    stopped.push_back(alertId);
    return 2;
  }
  TargetRelations targetRelations(ActivationTarget, std::u16string_view id) override {
    relationsAsked.emplace_back(id);
    return {};
  }
  bool hasMonitorStore() const override { return monitorStore; }
  void manageConditionalMonitoring(QWidget*, std::u16string_view monitorId) override {
    monitorsOpened.emplace_back(monitorId);
  }

  void openHelpTopic(std::u16string_view topic) override { helpTopics.emplace_back(topic); }
  void updateStatusStrip() override { ++stripUpdates; }
  void requestStatusStripRefresh() override {}

  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }

  // Made with a runner that keeps the dialog's context and owner in place of showing it.
  std::unique_ptr<ManageAlertsComponent> make(WindowRole role) {
    auto manage =
        std::make_unique<ManageAlertsComponent>(standIn_.servicesOf(*this), role, *this, *this, *this, *this);
    PeerDirectory peers;
    peers.offer<IManagedIncidents>(*this);
    peers.offer<IMetricSets>(*this);
    peers.offer<IMetricPickers>(*this);
    manage->takePeers(peers);
    manage->setManageAlertsRunner([this](QWidget* owner, const ManageAlertsContext& context) {
      owners.push_back(owner);
      shown = context;
    });
    return manage;
  }

  std::unique_ptr<AlertDefinitionStore> store;
  bool metricProvider = false;
  bool activationService = false;
  bool monitorStore = false;

  std::u16string status;
  bool statusIsProblem = false;
  std::optional<ManageAlertsContext> shown;
  std::vector<QWidget*> owners;
  std::vector<std::u16string> edited;
  std::vector<bool> added;
  std::vector<std::pair<std::u16string, bool>> enabledChanges;
  std::vector<std::u16string> deleted;
  std::vector<std::u16string> stopped;
  std::vector<std::u16string> relationsAsked;
  std::vector<std::u16string> monitorsOpened;
  std::vector<std::u16string> helpTopics;
  std::shared_ptr<IncidentStore> incidentStore_;
  int stripUpdates = 0;

 private:
  QWidget window_;
  MetricSetStore sets_;
  test::FrameServicesStandIn standIn_;
};

TEST(ManageAlertsComponentTest, ALinkedWindowAndSafeModeSayWhyTheDialogDoesNotOpen) {
  test::TempFolder folder;
  struct Case {
    const char* name;
    WindowRole role;
    bool store;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {"linked", WindowRole::Linked, true, u"Alerts run in the main Varnek window: manage them there."},
      {"safe mode", WindowRole::Main, false, u"Alerts are off in safe mode."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeManageAlertsWindow window(folder);
    if (c.store) window.store = std::make_unique<AlertDefinitionStore>(folder.wide("Alerts"));
    const std::unique_ptr<ManageAlertsComponent> manage = window.make(c.role);
    manage->showManageAlerts(nullptr, {}, {});
    EXPECT_FALSE(window.shown.has_value());
    EXPECT_EQ(window.status, c.expected);
    EXPECT_TRUE(window.statusIsProblem);
    if (!c.store) {
      EXPECT_FALSE(manage->addMetricAlert(nullptr).has_value()) << "no store, no editor";
    }
  }

  // A linked window that becomes the main one manages the alerts from then on.
  FakeManageAlertsWindow window(folder);
  window.store = std::make_unique<AlertDefinitionStore>(folder.wide("Alerts"));
  const std::unique_ptr<ManageAlertsComponent> manage = window.make(WindowRole::Linked);
  manage->setWindowRole(WindowRole::Main);
  manage->showManageAlerts(nullptr, {}, {});
  EXPECT_TRUE(window.shown.has_value());
}

TEST(ManageAlertsComponentTest, TheDialogsCallbacksReachTheWindowAndThoseWithoutASourceAreLeftOut) {
  test::TempFolder folder;
  FakeManageAlertsWindow window(folder);
  window.store = std::make_unique<AlertDefinitionStore>(folder.wide("Alerts"));
  window.store->load();
  ASSERT_TRUE(window.store->save(test::diskFullAlert(1, folder.wide("app.log"))));
  const std::u16string id = window.store->definitions().front().id;
  const std::unique_ptr<ManageAlertsComponent> manage = window.make(WindowRole::Main);

  manage->showManageAlerts(nullptr, id, {});
  ASSERT_TRUE(window.shown.has_value());
  EXPECT_EQ(window.owners, std::vector<QWidget*>{window.dialogOwner()});
  ManageAlertsContext context = *window.shown;
  EXPECT_EQ(context.selectAlertId, id);
  EXPECT_TRUE(context.activeFileName.empty());
  EXPECT_TRUE(context.eventHeader.empty()) << "opened without an incident";
  ASSERT_EQ(context.listAlerts().size(), 1u);
  AlertDefinition alert = window.store->definitions().front();
  EXPECT_EQ(context.evaluationText(alert), u"evaluated Disk full");
  EXPECT_TRUE(context.editAlert(nullptr, alert));
  EXPECT_EQ(context.addAlert(nullptr, true), std::optional<std::u16string>(u"new"));
  EXPECT_TRUE(context.setEnabled(id, false));
  EXPECT_TRUE(context.deleteAlert(nullptr, id));
  (void)context.relations(ActivationTarget::alert, id);
  context.showHelp();
  EXPECT_EQ(window.edited, std::vector<std::u16string>{id});
  EXPECT_EQ(window.added, std::vector<bool>{true});
  EXPECT_EQ(window.enabledChanges, (std::vector<std::pair<std::u16string, bool>>{{id, false}}));
  EXPECT_EQ(window.deleted, std::vector<std::u16string>{id});
  EXPECT_EQ(window.relationsAsked, std::vector<std::u16string>{id});
  EXPECT_EQ(window.helpTopics, std::vector<std::u16string>{u"alerts-and-monitoring"});
  EXPECT_EQ(context.metricSetName(u"user:gone"), u"user:gone") << "an unknown set is named by its id";
  EXPECT_FALSE(context.forensic);

  // Without counters, an activation service, monitors or incidents their commands are unavailable.
  EXPECT_FALSE(context.addMetricAlert);
  EXPECT_FALSE(context.stopActivation);
  EXPECT_FALSE(context.openMonitor);
  EXPECT_FALSE(context.showIncidents);
  EXPECT_FALSE(context.openIncident);

  window.metricProvider = true;
  window.activationService = true;
  window.monitorStore = true;
  manage->showManageAlerts(nullptr, id, {});
  context = *window.shown;
  EXPECT_TRUE(context.addMetricAlert);
  ASSERT_TRUE(context.stopActivation);
  EXPECT_EQ(context.stopActivation(id), 2u);
  EXPECT_EQ(window.stopped, std::vector<std::u16string>{id});
  EXPECT_EQ(window.stripUpdates, 1);
  ASSERT_TRUE(context.openMonitor);
  context.openMonitor(nullptr, u"m-1");
  EXPECT_EQ(window.monitorsOpened, std::vector<std::u16string>{u"m-1"});
}

TEST(ManageAlertsComponentTest, EvidenceKeepsOnlyMetricSetsThatNeedNoChoiceAndHoldMetrics) {
  test::TempFolder folder;
  FakeManageAlertsWindow window(folder);
  const std::unique_ptr<ManageAlertsComponent> manage = window.make(WindowRole::Main);
  EXPECT_FALSE(manage->pickCounterForAlert(nullptr).has_value()) << "no workspace, no picker";

  window.metricSets().load();
  const std::vector<MetricSet> all = window.metricSets().allSets();
  const std::vector<MetricSet> kept = manage->evidenceMetricSets();
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), all.size()) << "the built-in sets include one bound to a process";
  for (const MetricSet& set : kept) {
    EXPECT_EQ(set.binding, 0) << toUtf8(set.id);
    EXPECT_FALSE(set.metrics.empty()) << toUtf8(set.id);
  }
  EXPECT_TRUE(
      std::any_of(kept.begin(), kept.end(), [](const MetricSet& set) { return set.id == u"builtin:host"; }));
}

}  // namespace
}  // namespace qv::app
