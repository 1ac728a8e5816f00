/*
 * Checks the status text given for a reference in a trace event. One snapshot and two events, from
 * run-2 and run-1, feed a table of references, and the evidence lookup is then taken away to test
 * a snapshot without it.
 */
#include "ai/reports/ReferenceStatus.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(ReferenceStatusTest, EachKindReadsWhatItsRecordIsNow) {
  ReferenceSnapshot snapshot;
  snapshot.instanceId = u"run-2";
  // States are keyed by kind and id joined with a colon, so the reference with kind search and id
  // 7 finds its text under "search:7".
  snapshot.states = {{u"job:4", u"Running (per Jobs)"}, {u"search:7", u"still open: completed, pinned"}};
  snapshot.evidenceExists = [](std::u16string_view id) { return id == u"ev-1"; };
  TraceEvent thisRun;
  thisRun.origin.instanceId = u"run-2";
  // The snapshot is of run-2, so a run-1 reference to search 7 must not pick up the text of the
  // search that has that number now.
  TraceEvent earlierRun;
  earlierRun.origin.instanceId = u"run-1";
  const struct {
    const TraceEvent& event;
    TraceRef ref;
    std::u16string_view status;
  } cases[] = {
      {thisRun, {u"job", u"4", u"", u""}, u"Running (per Jobs)"},
      {thisRun, {u"job", u"5", u"", u""}, u"no longer listed in Jobs"},
      {thisRun, {u"search", u"7", u"", u""}, u"still open: completed, pinned"},
      {thisRun, {u"search", u"8", u"", u""}, u"no longer available (closed)"},
      {earlierRun,
       {u"search", u"7", u"", u""},
       u"no longer available - it belonged to an earlier Varnek run"},
      {thisRun, {u"hash", u"1", u"", u""}, u"no longer available (closed)"},
      {thisRun, {u"evidence", u"ev-1", u"", u""}, u"in the Evidence Store"},
      {thisRun, {u"evidence", u"ev-2", u"", u""}, u"no longer in the Evidence Store"},
      {thisRun, {u"source", u"1", u"", u""}, u""},
  };
  for (const auto& each : cases)
    EXPECT_EQ(referenceStatusText(snapshot, each.event, each.ref), each.status)
        << toUtf8(each.ref.kind + each.ref.id);
  // With no lookup set, ev-1 reads as gone, though it was found above.
  snapshot.evidenceExists = nullptr;
  EXPECT_EQ(referenceStatusText(snapshot, thisRun, {u"evidence", u"ev-1", u"", u""}),
            u"no longer in the Evidence Store");
}

}  // namespace
}  // namespace qv
