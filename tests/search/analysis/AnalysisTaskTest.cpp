/*
 * Checks that an exception thrown inside a slice does not escape the task but ends it, with the
 * exception's text in the snapshot's failure.
 */
#include "search/analysis/AnalysisTask.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/text/utf/Utf.h"
#include "support/search/AnalysisJson.h"

namespace qv {
namespace {

class ThrowingReopener final : public scan::IRefineReopener {
 public:
  Result<scan::RefineReader> reopen(std::size_t, const std::atomic<bool>*, bool&) override {
    throw std::runtime_error("disk on fire");
  }
};

TEST(AnalysisTaskTest, AnExceptionInASliceEndsTheTaskAsFailedWithItsMessage) {
  AnalysisTaskInputs inputs;
  inputs.id = 7;
  inputs.storage = std::make_shared<Storage>();
  SourceRecord log;
  log.displayName = u"app.log";
  log.path = u"/logs/app.log";
  inputs.storage->addSource(log);
  scan::Stored hit;
  hit.source = 0;
  inputs.hits = {hit};
  inputs.sources.resize(1);
  // Without a source marked as rereadable and a key that reads a field, the task would have no
  // reason to call the reopener that throws.
  inputs.sources[0].rereadable = true;
  inputs.reopener = std::make_shared<ThrowingReopener>();
  int changes = 0;
  inputs.changed = [&changes] { ++changes; };
  AnalysisTask task(std::move(inputs), test::aggregationFromJson(uR"({"groupBy":["user"]})"));

  EXPECT_FALSE(task.slice());
  EXPECT_TRUE(task.done());
  const AnalysisSnapshot snapshot = task.snapshot();
  EXPECT_TRUE(snapshot.finished);
  EXPECT_FALSE(snapshot.cancelled);
  EXPECT_EQ(toUtf8(snapshot.failure), "The analysis stopped on an internal error: disk on fire");
  // The failure is announced through the same callback, once, so a listener learns that the task
  // has ended.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(task.slice()) << "an ended task does not run again";
}

}  // namespace
}  // namespace qv
