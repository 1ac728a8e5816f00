/*
 * Drives a search service through its bookkeeping with sessions built by hand, so a test sets the
 * states and flags a real search would set. Posting a session applies the limits on kept and
 * running sessions; pump later picks up the sessions marked as changed. The effects are read back
 * from the session list, the closure records, the change counter and the queue of notices. The
 * tests hold shared pointers to their sessions, so they can still inspect one the service has
 * dropped. The last test builds sequences with some indexes out of range and reads them in pages.
 */
#include "search/service/SearchService.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/utf/Utf.h"
#include "search/service/ISearchWorkspace.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using Requester = SearchRequest::Requester;

// A service whose sessions are added by hand: no executor, no workspace.
struct ServiceRig {
  SearchService service;

  // Both limits default to the service's own constants, so a test names a limit where its outcome
  // depends on it.
  explicit ServiceRig(std::uint64_t keepLimit = SearchService::kDefaultKeepLimit,
                      std::uint64_t maxRunning = SearchService::kMaxRunningSearches)
      : service(nullptr, nullptr, setupOf(keepLimit, maxRunning)) {}

  // Static because it runs in the constructor's initialiser list, before the service it configures
  // exists.
  static SearchService::Setup setupOf(std::uint64_t keepLimit, std::uint64_t maxRunning) {
    SearchService::Setup setup;
    setup.keepLimit = keepLimit;
    setup.maxRunning = maxRunning;
    return setup;
  }

  // Requester and state are set before post, because post applies its limits at once and has to
  // see them. Ids count up from 1 in a fresh rig, so the third call gives session 3.
  std::shared_ptr<SearchSession> posted(SessionState state = SessionState::running,
                                        Requester requester = Requester::user) {
    auto session = std::make_shared<SearchSession>();
    session->request.requester = requester;
    session->state = state;
    service.post(session, u"title", {});
    return session;
  }
  // Ids come in list order, which the tests rely on to be the order of posting.
  std::vector<std::uint64_t> ids() const {
    std::vector<std::uint64_t> listed;
    for (const auto& s : service.sessions()) listed.push_back(s->id);
    return listed;
  }
};

// Changes the state without raising changed, so pump takes no notice until the test sets that flag
// too.
void endSession(SearchSession& session) {
  std::lock_guard lock(session.mutex);
  session.state = SessionState::completed;
}

TEST(SearchServiceTest, KeepLimitIsTheSettingClampedToOneToFifty) {
  // The setting is signed and may be out of range: 0 and -3 rise to 1, 80 falls to 50, and both
  // bounds pass through unchanged.
  const std::pair<std::int64_t, std::uint64_t> cases[] = {{0, 1},   {-3, 1},  {1, 1},
                                                          {10, 10}, {50, 50}, {80, 50}};
  for (const auto& [setting, kept] : cases) EXPECT_EQ(SearchService::keepLimitOf(setting), kept) << setting;
}

TEST(SearchServiceTest, AThirdRunningSearchStopsTheOldest) {
  ServiceRig rig;
  auto first = rig.posted();
  auto second = rig.posted();
  auto third = rig.posted();
  // Being over the running limit raises the stop flag of session 1 but does not remove it: the
  // list still holds 1, 2 and 3.
  EXPECT_TRUE(first->stop->load());
  EXPECT_FALSE(second->stop->load());
  EXPECT_FALSE(third->stop->load());
  EXPECT_EQ(rig.ids(), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(first->maxStored, 5'000u);
}

TEST(SearchServiceTest, TrimPassesOverRunningPinnedLeasedAndShownSessions) {
  // The high running limit keeps the stop rule out of this test. With five sessions kept, the
  // sixth post puts the list one over. Sessions 1 to 4 are running, pinned, leased and shown, so
  // session 5 is the oldest that may go.
  ServiceRig rig(5, 100);
  auto running = rig.posted();
  auto pinned = rig.posted(SessionState::completed);
  pinned->pinned = true;
  auto leased = rig.posted(SessionState::completed);
  // The lease has to stay in a named variable, since dropping it would make session 3 removable.
  const auto lease = rig.service.lease(leased->id);
  auto shown = rig.posted(SessionState::completed);
  rig.service.setShownSession(shown->id);
  auto plain = rig.posted(SessionState::completed);
  auto newest = rig.posted(SessionState::completed);
  EXPECT_EQ(rig.ids(), (std::vector<std::uint64_t>{1, 2, 3, 4, 6}));
  // Closure records are looked up by the session that needed the room, here 6, and name the
  // session that went, here 5.
  const auto closed = rig.service.closuresFor(newest->id);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].session, plain->id);
  EXPECT_EQ(closed[0].reason, ClosureReason::keptSessionsLimit);

  // With nothing left to remove the list stays over its limit until a session may go.
  newest->pinned = true;
  // Session 7 arrives while 1, 2, 3, 4 and 6 are all protected, and as the newest it is not
  // trimmed itself. Six sessions therefore remain under a limit of five.
  rig.posted(SessionState::completed);
  EXPECT_EQ(rig.service.sessions().size(), 6u);
  endSession(*running);
  // The flag is what makes pump look at session 1 again. Pump then trims as well: 1 has ended and
  // nothing else protects it, so the list is back to five.
  running->changed = true;
  EXPECT_TRUE(rig.service.pump());
  EXPECT_EQ(rig.ids(), (std::vector<std::uint64_t>{2, 3, 4, 6, 7}));
}

TEST(SearchServiceTest, ALeaseCountsUntilItsLastReferenceGoes) {
  // With a limit of one, a post removes every older session that nothing protects.
  ServiceRig rig(1);
  auto leased = rig.posted(SessionState::completed);
  // An unknown id gives a null lease, so callers have to test the result.
  EXPECT_EQ(rig.service.lease(99), nullptr);
  auto lease = rig.service.lease(leased->id);
  // Leasing the same session twice gives two references, and both must go before it can be
  // trimmed.
  auto again = rig.service.lease(leased->id);
  rig.posted(SessionState::completed);
  EXPECT_EQ(rig.service.sessions().size(), 2u);
  lease.reset();
  // Pump gets a chance to act on the released lease, to show that one release of two changes
  // nothing. The next post then removes session 2, and 1 stays.
  rig.service.pump();
  rig.posted(SessionState::completed);
  EXPECT_EQ(rig.ids(), (std::vector<std::uint64_t>{1, 3})) << "still leased once";
  again.reset();
  // With no lease left, the fourth post removes both 1 and 3.
  rig.posted(SessionState::completed);
  EXPECT_EQ(rig.ids(), (std::vector<std::uint64_t>{4}));
}

TEST(SearchServiceTest, AnAiClientsSearchMakesRoomOnlyAmongAiClientsSearches) {
  ServiceRig rig(2);
  auto user = rig.posted(SessionState::completed, Requester::user);
  auto ai = rig.posted(SessionState::completed, Requester::aiClient);
  // Three sessions stand against a limit of two. Session 1 is the oldest but belongs to the user,
  // so the AI client's session 2 goes instead.
  auto aiNew = rig.posted(SessionState::completed, Requester::aiClient);
  EXPECT_EQ(rig.ids(), (std::vector<std::uint64_t>{user->id, aiNew->id}));
  auto aiThird = rig.posted(SessionState::completed, Requester::aiClient);
  EXPECT_EQ(rig.ids(), (std::vector<std::uint64_t>{user->id, aiThird->id})) << "the newest is never trimmed";
  rig.posted(SessionState::completed, Requester::aiClient);
  EXPECT_EQ(rig.service.sessions().front()->id, user->id) << "the user's search stays";
  // A user's search pushes out an AI client's search before any of the user's.
  auto userNew = rig.posted(SessionState::completed, Requester::user);
  EXPECT_EQ(rig.ids(), (std::vector<std::uint64_t>{user->id, userNew->id}));
  // The new search is the user's and the removed one was an AI client's, so byAiClient describes
  // the closed session, not the one that needed the room.
  const auto closed = rig.service.closuresFor(userNew->id);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_TRUE(closed[0].byAiClient);
  (void)ai;
}

TEST(SearchServiceTest, ClosureRecordsKeepTheLatest256) {
  ServiceRig rig(1);
  // Each post after the first closes its predecessor, which makes 299 records for sessions 1 to
  // 299. The oldest 43 are dropped, so the first one left is for session 44, which is 300 - 256.
  for (int i = 0; i < 300; ++i) rig.posted(SessionState::completed);
  ASSERT_EQ(rig.service.closures().size(), 256u);
  EXPECT_EQ(rig.service.closures().front().session, 300u - 256u);
  EXPECT_EQ(rig.service.closures().back().forSession, 300u);
  EXPECT_TRUE(rig.service.closuresFor(0).empty());
}

TEST(SearchServiceTest, ClosingDeletesAPinnedFileOnlyInsideThePinnedFolder) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.path("pinned"));
  const std::string inside = folder.write("pinned/1.vnkresults", "x");
  const std::string outside = folder.write("elsewhere.vnkresults", "x");
  ServiceRig rig;
  // The folder has to be set before the closes below, as it decides which pinned files they may
  // delete.
  rig.service.setPinnedFolder(folder.wide("pinned"));
  auto a = rig.posted(SessionState::completed);
  a->pinned = true;
  a->pinnedFile = utf8ToUtf16(inside);
  auto b = rig.posted(SessionState::completed);
  b->pinned = true;
  b->pinnedFile = utf8ToUtf16(outside);
  // Taken before the three closes, of which two succeed. The repeated close of the same id returns
  // false and must not raise the counter, hence + 2.
  const std::uint64_t counter = rig.service.changeCounter();
  EXPECT_TRUE(rig.service.closeSearch(a->id, ClosureReason::closed));
  EXPECT_TRUE(rig.service.closeSearch(b->id, ClosureReason::closed));
  EXPECT_FALSE(rig.service.closeSearch(a->id, ClosureReason::closed));
  EXPECT_FALSE(std::filesystem::exists(inside));
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(a->stop->load());
  // The session forgets its file even where the file itself is left on disk.
  EXPECT_TRUE(b->pinnedFile.empty());
  EXPECT_EQ(rig.service.changeCounter(), counter + 2);
  EXPECT_TRUE(rig.service.sessions().empty());
  EXPECT_TRUE(rig.service.closuresFor(a->id).empty()) << "a user's close makes room for nobody";
  EXPECT_EQ(rig.service.closures().size(), 2u);
}

TEST(SearchServiceTest, CloseAllUnpinnedKeepsPinnedSessions) {
  ServiceRig rig;
  rig.posted(SessionState::completed);
  auto pinned = rig.posted(SessionState::completed);
  pinned->pinned = true;
  // A running session is closed as well: pinning is what spares a session here, not its state.
  rig.posted();
  rig.service.cancelSearch(42);  // unknown: nothing happens
  rig.service.closeAllUnpinned();
  EXPECT_EQ(rig.ids(), (std::vector<std::uint64_t>{pinned->id}));
}

TEST(SearchServiceTest, ShutdownCancelsRunningSearchesAndRefusesLaterStarts) {
  ServiceRig rig;
  auto running = rig.posted();
  auto done = rig.posted(SessionState::completed);
  rig.service.shutdown();
  EXPECT_TRUE(running->stop->load());
  // No job exists that could end this session, so shutdown itself has to set the state, the status
  // text and the finish time. A session that had already ended keeps its state.
  EXPECT_EQ(running->state, SessionState::cancelled);
  EXPECT_EQ(toUtf8(running->statusText), "Cancelled - Varnek is closing");
  EXPECT_NE(running->finished, 0);
  EXPECT_EQ(done->state, SessionState::completed);
  SearchRequest request;
  request.query.text = u"error";
  const auto started = rig.service.startRequest(request);
  // Session 0 means that nothing was started, and the message then carries the reason.
  EXPECT_EQ(started.session, 0u);
  EXPECT_EQ(toUtf8(started.message), "Varnek is closing");
}

TEST(SearchServiceTest, PumpTakesChangesOnceAndRaisesTheCounter) {
  ServiceRig rig;
  auto session = rig.posted();
  // Posting alone does not mark a session as changed, so the first pump finds nothing.
  EXPECT_FALSE(rig.service.pump());
  const std::uint64_t counter = rig.service.changeCounter();
  {
    // The changed flag is shared with the code that runs a search, so it is set under the
    // session's mutex.
    std::lock_guard lock(session->mutex);
    session->changed = true;
  }
  EXPECT_TRUE(rig.service.pump());
  EXPECT_FALSE(session->changed);
  EXPECT_EQ(rig.service.changeCounter(), counter + 1);
  EXPECT_FALSE(rig.service.pump());
}

TEST(SearchServiceTest, EachEndedSearchIsQueuedOnceWithOnlyShortfallsUnmarked) {
  // Three running sessions would exceed the default limit and the first would be told to stop, so
  // the limit is raised.
  ServiceRig rig(SearchService::kDefaultKeepLimit, 10);
  auto cancelled = rig.posted();
  auto incomplete = rig.posted();
  auto restored = rig.posted(SessionState::notRun);
  auto running = rig.posted();
  // No test line sets changed after this call: end itself leaves the session in a state that pump
  // notices.
  const auto end = [](SearchSession& session, SessionState state, std::u16string text) {
    session.end(state, std::move(text), 0);
  };
  end(*cancelled, SessionState::cancelled, u"");
  end(*incomplete, SessionState::incomplete, u"1 file could not be read");
  {
    std::lock_guard lock(restored->mutex);
    // A changed session that did not run, and below it one that is still running, must give no
    // notice. Pump has to look at the state, not just at the flag.
    restored->changed = true;
  }
  {
    std::lock_guard lock(running->mutex);
    running->changed = true;
  }
  rig.service.pump();
  const std::vector<SearchService::FinishedNotice> told = rig.service.takeEvents();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].session, cancelled->id);
  EXPECT_TRUE(told[0].cancelled);
  EXPECT_FALSE(told[0].succeeded);
  EXPECT_FALSE(told[0].showResults);
  EXPECT_EQ(told[1].session, incomplete->id);
  // An incomplete search is neither cancelled nor succeeded, and that pair of false values is how
  // a receiver recognises a shortfall.
  EXPECT_FALSE(told[1].cancelled || told[1].succeeded);
  EXPECT_TRUE(toUtf8(told[1].text).starts_with("Search #2 incomplete: "));
  EXPECT_TRUE(toUtf8(told[1].text).ends_with(" - 1 file could not be read"));
  // Taking the notices empties the queue, so a second call without a pump in between returns
  // nothing.
  EXPECT_TRUE(rig.service.takeEvents().empty());

  // A later change of an ended search is not told again; the end of the running one is.
  {
    std::lock_guard lock(cancelled->mutex);
    cancelled->changed = true;
  }
  end(*running, SessionState::completed, u"");
  rig.service.pump();
  const std::vector<SearchService::FinishedNotice> later = rig.service.takeEvents();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].session, running->id);
  EXPECT_TRUE(later[0].succeeded);
}

// A sequence session with `count` sequences of two members each.
std::shared_ptr<SearchSession> sequenceSession(ServiceRig& rig, std::uint32_t count) {
  auto session = rig.posted(SessionState::completed);
  // Keys and text are stored once in the session's storage and referred to by the returned index,
  // which the sequences and hits below carry.
  const std::int32_t keys = session->storage->addKeys({u"user=ann"});
  const std::int32_t text = session->storage->addText(u"first member");
  std::lock_guard lock(session->mutex);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The first two values are the position of the first member in hits and the number of members,
    // so sequence 3 covers hits 6 and 7. Sequence 0 has a real key index; the others use 5, which
    // lies beyond the one row added.
    session->sequences.push_back({2 * i, 2, i == 0 ? keys : 5, i, i + 1});
    scan::Stored a;
    a.textId = text;
    a.begin = i;
    scan::Stored b;
    b.textId = i == 0 ? 7 : -1;  // beyond the pool, and none
    session->hits.push_back(a);
    session->hits.push_back(b);
  }
  return session;
}

TEST(SearchServiceTest, ResultPageHandsOutAtMostAThousandSequences) {
  ServiceRig rig;
  auto session = sequenceSession(rig, 1'200);
  struct Case {
    std::uint64_t offset;
    std::uint64_t count;
    std::size_t size;
  };
  // The cases cover the cap (5,000 asked, 1,000 given), the short tail (1,200 - 1,100 = 100), an
  // offset at the end, one past it, and a plain page of three.
  const Case cases[] = {{0, 5'000, 1'000}, {1'100, 5'000, 100}, {1'200, 10, 0}, {9'999, 10, 0}, {10, 3, 3}};
  for (const Case& c : cases) {
    const SequencePage page = rig.service.resultPage(session->id, c.offset, c.count);
    // The total is that of the whole session even when the page is empty, so a caller can tell a
    // bad offset from an empty result.
    EXPECT_EQ(page.total, 1'200u) << c.offset;
    EXPECT_EQ(page.sequences.size(), c.size) << c.offset;
    if (!page.sequences.empty()) {
      EXPECT_EQ(page.sequences[0].index, c.offset);
      // A member's index is its position among the session's hits, not within the page: sequence
      // 1,100 starts at hit 2,200.
      EXPECT_EQ(page.sequences[0].members[0].index, 2 * c.offset);
    }
  }
  const SequencePage first = rig.service.resultPage(session->id, 0, 1);
  ASSERT_EQ(first.sequences.size(), 1u);
  EXPECT_EQ(first.sequences[0].keys, (std::vector<std::u16string>{u"user=ann"}));
  ASSERT_EQ(first.sequences[0].members.size(), 2u);
  EXPECT_EQ(toUtf8(first.sequences[0].members[0].text), "first member");
  EXPECT_TRUE(first.sequences[0].members[1].text.empty()) << "a text index beyond the pool gives no text";
  EXPECT_EQ(first.sequences[0].members[1].index, 1u);
  const SequencePage second = rig.service.resultPage(session->id, 1, 1);
  EXPECT_TRUE(second.sequences[0].keys.empty()) << "a key index beyond the table gives no keys";

  // An unknown session gives an empty page with a total of 0, not an error.
  const SequencePage unknown = rig.service.resultPage(77, 0, 10);
  EXPECT_EQ(unknown.total, 0u);
  EXPECT_TRUE(unknown.sequences.empty());
}

}  // namespace
}  // namespace qv
