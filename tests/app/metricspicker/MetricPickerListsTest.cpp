// The picker's lists over a catalogue whose names differ from the English ones: Show names relabels
// every list and tells the caller, Find narrows the objects and counters by either name, and the
// metrics made from the lists carry the English names, or this system's when there are none.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/metricspicker/CMetricPickerDlg.h"
#include "core/tasks/TaskExecutor.h"
#include "support/metrics/FakeMetricProvider.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

using namespace std::chrono_literals;

class LocalNamesCatalog : public IMetricCatalog {
 public:
  Result<std::vector<CatalogEntry>> objects() override {
    return std::vector<CatalogEntry>{
        {u"Prozess", u"Process", u"0000-p"}, {u"Speicher", u"Memory", u"0000-m"}, {u"Eigenes", u"", {}}};
  }
  Status items(const std::u16string& object, std::vector<CatalogEntry>& counters,
               std::vector<std::u16string>& instances) override {
    counters.clear();
    instances.clear();
    if (object == u"Prozess") {
      counters = {{u"Prozessorzeit (%)", u"% Processor Time", {}}, {u"Arbeitsseiten", u"Working Set", {}}};
    } else if (object == u"Speicher") {
      counters = {{u"Verfuegbare Bytes", u"Available Bytes", {}},
                  {u"Seitenfehler/s", u"Page Faults/sec", {}}};
    } else {
      counters = {{u"Zaehler", u"", {}}};
    }
    return ok();
  }
  Result<std::vector<ProcessEntry>> listProcesses() override {
    return std::vector<ProcessEntry>{{u"svc", 42}, {u"svc#1", 43}};
  }
};

class LocalNamesProvider : public test::FakeMetricProvider {
 public:
  std::unique_ptr<IMetricCatalog> createCatalog() override { return std::make_unique<LocalNamesCatalog>(); }
};

QStringList textsOf(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
  return texts;
}

void chooseItem(QListWidget& list, const QString& text) {
  const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  list.clearSelection();
  list.setCurrentItem(found.front());
}

class MetricPickerListsTest : public ::testing::Test {
 protected:
  MetricPickerListsTest() : executor(1, false) {
    context.provider = std::make_shared<LocalNamesProvider>();
    context.executor = &executor;
    context.onNameDisplay = [this](MetricNameDisplay mode) { told.push_back(mode); };
  }
  ~MetricPickerListsTest() override {
    picker.reset();
    executor.shutdown(2000);
  }

  void open() {
    picker = std::make_unique<CMetricPickerDlg>(context, nullptr);
    // The Process object is chosen once the objects are read; its counters follow.
    ASSERT_TRUE(test::waitForQtCondition([&] { return picker->counterList()->count() == 2; }, 5s));
  }
  // Chooses an object and waits for its counters.
  void showObject(const QString& label, int counters) {
    chooseItem(*picker->objectList(), label);
    ASSERT_TRUE(test::waitForQtCondition([&] { return picker->counterList()->count() == counters; }, 5s));
  }

  TaskExecutor executor;
  MetricPickerContext context;
  std::vector<MetricNameDisplay> told;
  std::unique_ptr<CMetricPickerDlg> picker;
};

TEST_F(MetricPickerListsTest, ShowNamesRelabelsTheListsAndTellsTheCaller) {
  context.nameDisplay = MetricNameDisplay::English;
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(picker->nameDisplayList()->currentIndex(), 1);
  EXPECT_EQ(textsOf(*picker->objectList()), (QStringList{"Process", "Memory", "Eigenes"}));
  EXPECT_EQ(picker->objectList()->currentItem()->text(), QStringLiteral("Process"));

  picker->nameDisplayList()->setCurrentIndex(2);
  EXPECT_EQ(textsOf(*picker->objectList()),
            (QStringList{"Prozess [Process]", "Speicher [Memory]", "Eigenes"}));
  EXPECT_EQ(textsOf(*picker->counterList()),
            (QStringList{"Prozessorzeit (%) [% Processor Time]", "Arbeitsseiten [Working Set]"}));
  picker->nameDisplayList()->setCurrentIndex(0);
  EXPECT_EQ(textsOf(*picker->objectList()), (QStringList{"Prozess", "Speicher", "Eigenes"}));
  EXPECT_EQ(told, (std::vector<MetricNameDisplay>{MetricNameDisplay::Both, MetricNameDisplay::System}));
  // Relabelling chose no other object: the counters shown are still the Process object's.
  EXPECT_EQ(picker->objectList()->currentItem()->text(), QStringLiteral("Prozess"));
  EXPECT_EQ(picker->objectList()->currentItem()->toolTip(),
            QStringLiteral("This system: Prozess\nEnglish: Process\nPerfLib V2 counter set {0000-p}"));
}

TEST_F(MetricPickerListsTest, FindNarrowsObjectsAndCountersByEitherName) {
  ASSERT_NO_FATAL_FAILURE(open());
  // By the English name of an object: the shown object has no matching counter and leaves the list.
  QTest::keyClicks(picker->findEdit(), QStringLiteral("MEMORY"));
  EXPECT_EQ(textsOf(*picker->objectList()), (QStringList{"Speicher"}));
  EXPECT_TRUE(textsOf(*picker->counterList()).isEmpty());
  // An object that matches lists all its counters.
  ASSERT_NO_FATAL_FAILURE(showObject(QStringLiteral("Speicher"), 2));

  // By a counter's own name: the shown object stays listed for it, with that counter alone.
  picker->findEdit()->setText(QStringLiteral("verfueg"));
  EXPECT_EQ(textsOf(*picker->objectList()), (QStringList{"Speicher"}));
  EXPECT_EQ(textsOf(*picker->counterList()), (QStringList{"Verfuegbare Bytes"}));
  picker->findEdit()->clear();
  EXPECT_EQ(textsOf(*picker->objectList()).size(), 3);
  EXPECT_EQ(picker->objectList()->currentItem()->text(), QStringLiteral("Speicher"));
}

TEST_F(MetricPickerListsTest, ListedMetricsCarryEnglishNamesOrStayInTheSystemsLanguage) {
  ASSERT_NO_FATAL_FAILURE(open());
  // A process's processor time is its share of the machine, named after the process.
  chooseItem(*picker->counterList(), QStringLiteral("Prozessorzeit (%)"));
  EXPECT_EQ(picker->hintLine()->text(), QStringLiteral("Pick the process(es) to watch - never all of them."));
  // One entry per process, its PID in the text; the instance is the name alone.
  EXPECT_EQ(textsOf(*picker->instanceList()), (QStringList{"svc  (PID 42)", "svc#1  (PID 43)"}));
  picker->instanceList()->item(1)->setSelected(true);
  // A refill of the lists (another name display) keeps the process chosen.
  picker->nameDisplayList()->setCurrentIndex(2);
  ASSERT_EQ(picker->instanceList()->selectedItems().size(), 1);
  EXPECT_EQ(picker->instanceList()->selectedItems().front()->text(), QStringLiteral("svc#1  (PID 43)"));
  std::vector<MetricDefinition> listed = picker->listedMetrics();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].object, u"Process");
  EXPECT_EQ(listed[0].counter, u"% Processor Time");
  EXPECT_EQ(listed[0].counterSet, u"0000-p");
  EXPECT_EQ(listed[0].instance, u"svc#1");
  EXPECT_EQ(listed[0].normalize, MetricNormalize::Machine);
  EXPECT_EQ(listed[0].name, u"svc CPU (share of the machine)");
  EXPECT_TRUE(picker->hintLine()->text().startsWith(QStringLiteral("Several processes have this name")));
  QTest::mouseClick(picker->pinButton(), Qt::LeftButton);
  listed = picker->listedMetrics();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].instance, u"svc");
  EXPECT_EQ(listed[0].pid, 43u);
  EXPECT_EQ(listed[0].name, u"svc CPU (share of the machine) [PID 43]");

  // An object without English names: kept in this system's language, and the hint says so.
  ASSERT_NO_FATAL_FAILURE(showObject(QStringLiteral("Eigenes"), 1));
  EXPECT_EQ(picker->instanceCaption()->text(), QStringLiteral("Instance: none (one value)"));
  chooseItem(*picker->counterList(), QStringLiteral("Zaehler"));
  listed = picker->listedMetrics();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].localized);
  EXPECT_EQ(listed[0].object, u"Eigenes");
  EXPECT_TRUE(picker->hintLine()->text().startsWith(QStringLiteral("No English name was found")));
  QTest::mouseClick(picker->addButton(), Qt::LeftButton);
  ASSERT_EQ(picker->selectedList()->topLevelItemCount(), 1);
  EXPECT_EQ(picker->selectedList()->topLevelItem(0)->text(1), QStringLiteral("Zaehler"));
  EXPECT_TRUE(picker->selectedList()->topLevelItem(0)->toolTip(0).endsWith(
      QStringLiteral("kept in this system's language (no English name was found)")));
}

}  // namespace
}  // namespace qv::app
