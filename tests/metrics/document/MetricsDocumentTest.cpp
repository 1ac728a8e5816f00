/*
 * Tests a document on its own, made with create and therefore without a service. Each document
 * carries a copy of the saved set it came from, and comparing its current metrics and styles with
 * that copy decides whether the tab title gets a star. The rest covers edits to names and styles,
 * and the limits on intervals and on the number of metrics.
 */
#include "metrics/document/MetricsDocument.h"

#include <gtest/gtest.h>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// The key is computed last because it is derived from the three fields above it. Aliases and
// colours are stored under it.
MetricDefinition documentMetric(std::u16string_view counter, std::u16string_view instance = u"") {
  MetricDefinition definition;
  definition.object = u"Processor Information";
  definition.counter = counter;
  definition.instance = instance;
  definition.key = instanceIdentity(definition);
  return definition;
}

// A document opened from the set "user:host" as it was saved: two metrics, one alias, one lane per unit.
MetricsDocumentInit hostSetInit() {
  MetricsDocumentInit init;
  init.title = u"Host Basics";
  init.metrics = {documentMetric(u"% Processor Time", u"_Total"),
                  documentMetric(u"Interrupts/sec", u"_Total")};
  init.styles.overlay = true;
  // Needs the metrics in place, since the alias is filed under the first one's key.
  init.styles.setAlias(init.metrics[0].key, u"CPU");
  init.origin.setId = u"user:host";
  // The copies are taken once metrics and styles are complete. A style changed after this point
  // would make the document differ from its set from the start.
  init.origin.metrics = init.metrics;
  init.origin.styles = init.styles;
  return init;
}

// The argument must be one that create accepts, as the result is unpacked here. Tests of refusals
// call create themselves.
MetricsDocument makeHostDocument(MetricsDocumentInit init = hostSetInit()) {
  auto document = MetricsDocument::create(7, std::move(init));
  EXPECT_TRUE(document);
  return std::move(*document);
}

TEST(MetricsDocumentTest, TabTitleMarksADocumentThatMovedAwayFromItsSet) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(MetricsDocumentInit&);
    bool differs;
  };
  // Order counts, as do aliases, colours and lanes. A metric's own name does not: with the same
  // key it is still the same metric.
  const Case cases[] = {
      {"the set as saved", [](MetricsDocumentInit&) {}, false},
      {"a built-in set as saved", [](MetricsDocumentInit& init) { init.origin.builtIn = true; }, false},
      {"no set at all", [](MetricsDocumentInit& init) { init.origin = SavedSetState{}; }, false},
      {"no set, other metrics",
       [](MetricsDocumentInit& init) {
         // Clears only the id and leaves the saved metrics in the origin. The lists now differ,
         // yet without an id there is no set to differ from.
         init.origin.setId.clear();
         init.metrics.pop_back();
       },
       false},
      {"one metric fewer", [](MetricsDocumentInit& init) { init.metrics.pop_back(); }, true},
      {"one metric more",
       [](MetricsDocumentInit& init) { init.metrics.push_back(documentMetric(u"DPC Rate")); }, true},
      {"another metric in second place",
       [](MetricsDocumentInit& init) { init.metrics[1] = documentMetric(u"Interrupts/sec", u"0,0"); }, true},
      {"the same metrics in another order",
       [](MetricsDocumentInit& init) { std::swap(init.metrics[0], init.metrics[1]); }, true},
      {"a metric renamed, same key", [](MetricsDocumentInit& init) { init.metrics[1].name = u"IRQ"; }, false},
      {"another alias", [](MetricsDocumentInit& init) { init.styles.setAlias(init.metrics[0].key, u"Load"); },
       true},
      {"a colour added",
       [](MetricsDocumentInit& init) { init.styles.setColor(init.metrics[1].key, 0x59A14F); }, true},
      {"lanes per unit off", [](MetricsDocumentInit& init) { init.styles.overlay = false; }, true},
  };
  for (const auto& c : cases) {
    // Starts afresh for each case, so one change cannot leak into the next.
    MetricsDocumentInit init = hostSetInit();
    c.change(init);
    const MetricsDocument document = makeHostDocument(std::move(init));
    EXPECT_EQ(document.differsFromSet(), c.differs) << c.name;
    EXPECT_EQ(document.tabTitle(), c.differs ? u"Metrics: Host Basics *" : u"Metrics: Host Basics") << c.name;
  }
}

TEST(MetricsDocumentTest, EditsReachTheTitleAndTheStyles) {
  MetricsDocument document = makeHostDocument();
  EXPECT_EQ(document.id(), 7u);

  document.rename(u"Build server");
  EXPECT_EQ(document.title(), u"Build server");
  EXPECT_EQ(document.tabTitle(), u"Metrics: Build server") << "a renamed document shows the same metrics";

  // The spaces around the name are cut before it is stored as the alias.
  document.setSeriesName(1, u"  Interrupts  ");
  EXPECT_EQ(document.styles().get(document.metrics()[1].key).alias, u"Interrupts");
  EXPECT_EQ(document.tabTitle(), u"Metrics: Build server *");
  // An empty name removes the alias. The styles then equal the saved ones again and the star goes.
  document.setSeriesName(1, u"");
  EXPECT_EQ(document.tabTitle(), u"Metrics: Build server");
  const SeriesStyles before = document.styles();
  // The document has two metrics, so index 2 is just past the end and the call changes nothing.
  document.setSeriesName(2, u"past the end");
  EXPECT_EQ(document.styles(), before);

  SeriesStyles styles = document.styles();
  styles.overlay = false;
  document.setStyles(styles);
  EXPECT_EQ(document.styles(), styles);
  EXPECT_TRUE(document.differsFromSet());
  // Going back to the saved value clears the difference: it is a comparison with the set, not a
  // flag that edits switch on.
  styles.overlay = true;
  document.setStyles(styles);
  EXPECT_FALSE(document.differsFromSet());
}

TEST(MetricsDocumentTest, KeepsOnlyIntervalsAndListsTheServiceCanCollect) {
  MetricsDocument document = makeHostDocument();
  EXPECT_EQ(document.intervalMs(), 1000u);
  for (const std::uint32_t interval : kMetricIntervalsMs) {
    EXPECT_TRUE(document.setInterval(interval)) << interval;
    EXPECT_EQ(document.intervalMs(), interval);
  }
  // A refused interval leaves the last accepted one in force. That is 30000, the value the loop
  // above ended with.
  for (const std::uint32_t interval : {0u, 500u, 3000u, 60000u}) {
    const Status status = document.setInterval(interval);
    ASSERT_FALSE(status) << interval;
    EXPECT_EQ(status.error(), makeError(ErrorKind::InvalidArgument, "metric interval"));
    EXPECT_EQ(document.intervalMs(), 30000u);
  }

  MetricsDocumentInit badInterval = hostSetInit();
  badInterval.intervalMs = 250;
  const auto refused = MetricsDocument::create(1, std::move(badInterval));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), makeError(ErrorKind::InvalidArgument, "metric interval"));

  MetricsDocumentInit many = hostSetInit();
  many.metrics.clear();
  // Instances "0,0" to "0,63" give 64 different keys, so the limit is tested with distinct
  // metrics.
  for (int i = 0; i < 64; ++i)
    many.metrics.push_back(documentMetric(u"% Processor Time", qv::format(u"0,{}", i)));
  // Passes a copy, because the list is needed again for the 65th metric, which is one too many.
  EXPECT_TRUE(MetricsDocument::create(2, many));
  many.metrics.push_back(documentMetric(u"% Idle Time"));
  const auto tooMany = MetricsDocument::create(3, std::move(many));
  ASSERT_FALSE(tooMany);
  EXPECT_EQ(tooMany.error(), makeError(ErrorKind::LimitExceeded, "metrics per consumer"));
}

}  // namespace
}  // namespace qv
