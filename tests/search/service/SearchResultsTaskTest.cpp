/*
 * Runs SearchService's save, open, pin, restore and analysis tasks end to end against real files
 * in a temporary folder. Each test builds a ResultsServiceRig, fills a finished session by hand
 * instead of running a search, starts a task and then pumps the service, because a task's outcome
 * reaches the session, the job list and the notices through a pump. With an executor, the worker
 * runs the task and its notification wakes the test; without one, the test steps the task itself
 * and so decides exactly what happens before the next pump. SearchServiceTestAccess opens the
 * service's task lists and held outcomes to the checks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>

#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "jobs/joblist/JobList.h"
#include "search/describe/RequestDescription.h"
#include "search/results/RuleSetRedactor.h"
#include "search/results/TextRedactor.h"
#include "search/service/SearchService.h"
#include "sources/file/FileIdentity.h"
#include "support/base/StartedNumber.h"
#include "support/files/TempFolder.h"
#include "support/search/SearchServiceTestAccess.h"

namespace qv {
namespace {

using test::numberOf;

using ResultsOutcome = SearchService::ResultsOutcome;

// Replaces "secret" in every line, as the built-in rules replace what they find.
class PinnedSecretRedactor final : public ILineRedactor {
 public:
  // Edits the line in place, so "error two password=secret" becomes "error two password=[X]". The
  // replacement does not contain the searched word, so searching again from the same position
  // cannot find it there and the loop ends.
  void redactLine(std::u16string& line) override {
    for (std::size_t at = line.find(u"secret"); at != std::u16string::npos; at = line.find(u"secret", at))
      line.replace(at, 6, u"[X]");
  }
  // Nothing is carried from one line to the next, so the cut-end and block hooks have no work to
  // do.
  void redactCutEnd(std::u16string&) override {}
  void clearBlock() override {}
};

using Redactors = std::function<std::shared_ptr<ILineRedactor>()>;

// Makes a new redactor on every call, so no two callers share an instance. It is the rig's default
// factory; a test can pass another one, or nullptr for a service without redaction.
std::shared_ptr<ILineRedactor> secretRedactor() {
  return std::make_shared<PinnedSecretRedactor>();
}

// A service with an executor of one worker; the notifier wakes the test, which pumps as the window does.
struct ResultsServiceRig {
  // Guards notifications, which the notifier raises and pumpUntil reads.
  std::mutex mutex;
  std::condition_variable woken;
  // A count rather than a flag: pumpUntil compares it with the value it saw earlier, so there is
  // nothing to reset between waits.
  std::uint64_t notifications = 0;
  test::TempFolder folder;
  // The line starts matter to finishedSession: "error one" and its line break take 10 bytes, so
  // the second line begins at offset 10.
  std::string logPath = folder.write("app.log", "error one\nerror two password=secret\nok\n");
  // Declared before jobList and service, because the service is built with raw pointers to both.
  // Members are built in this order and destroyed in reverse, so both outlive the service.
  std::unique_ptr<TaskExecutor> executor;
  JobList jobList;
  SearchService service;

  // Without an executor the service gets a null pointer, and its results tasks and analyses stay
  // where they are until the test steps them. That makes the order of events exact in tests that
  // look between a task's end and the pump.
  explicit ResultsServiceRig(bool withExecutor = true, Redactors redactors = secretRedactor)
      : executor(withExecutor ? makeTaskExecutor(1, false) : nullptr),
        service(nullptr, executor.get(), setupOf(std::move(redactors))) {}

  // Runs while the service member is being initialized, so it may touch only members declared
  // above service. It takes the address of jobList, which already exists by then.
  SearchService::Setup setupOf(Redactors redactors) {
    SearchService::Setup setup;
    // The lambda keeps the rig's address, so the rig has to stay where it was built; its mutex
    // member already rules out copying and moving.
    setup.notifier = [this] { notify(); };
    setup.jobs = &jobList;
    setup.pinnedRedactor = std::move(redactors);
    return setup;
  }
  ~ResultsServiceRig() {
    // The executor is shut down while every member is still alive, since a task on the worker may
    // still use the service or call notify, which needs the mutex and the condition variable.
    if (executor) executor->shutdown(10'000);
  }

  void notify() {
    // The count changes under the mutex so that a waiter cannot test it, miss the change and then
    // go to sleep after the wake-up has passed.
    std::lock_guard lock(mutex);
    ++notifications;
    woken.notify_all();
  }

  // Pumps until `done` holds; false after a generous time without it.
  template <typename Done>
  bool pumpUntil(Done done) {
    // The limit costs time only when the condition never comes true; a passing test leaves the
    // loop as soon as done() holds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      std::uint64_t seen = 0;
      {
        // The count is read before the pump. A notification that arrives during the pump then
        // differs from seen, and the wait below returns at once instead of losing it.
        std::lock_guard lock(mutex);
        seen = notifications;
      }
      // Called without the mutex held: notify locks the same non-recursive mutex, so a
      // notification sent from within the pump would otherwise deadlock.
      service.pump();
      if (done()) return true;
      std::unique_lock lock(mutex);
      // The timeout makes the loop pump again even when no notification comes, for conditions that
      // change without one.
      woken.wait_for(lock, std::chrono::milliseconds(200), [&] { return notifications != seen; });
    }
    return false;
  }

  // The outcome of task `number` once the pump took it in.
  ResultsOutcome outcomeOf(std::uint64_t number) {
    // Holds a copy, because the service's list of outcomes changes with later pumps and drops its
    // oldest entries once it is full.
    std::optional<ResultsOutcome> found;
    EXPECT_TRUE(pumpUntil([&] {
      for (const ResultsOutcome& outcome : SearchServiceTestAccess::finishedResults(service)) {
        if (outcome.number == number) found = outcome;
      }
      return found.has_value();
    })) << "task "
        << number << " never ended";
    // After a timeout the failure is already recorded, and the caller goes on with a default
    // outcome instead of reading an empty optional.
    return found.value_or(ResultsOutcome{});
  }

  // A finished search over app.log: three hits, the second two on one line; as a sequence search its
  // hits form two sequences of two steps.
  std::shared_ptr<SearchSession> finishedSession(bool sequences = false,
                                                 SessionState state = SessionState::completed) {
    auto session = std::make_shared<SearchSession>();
    session->request.query.text = u"error";
    SourceRecord log;
    log.displayName = u"app.log";
    log.path = utf8ToUtf16(logPath);
    // The identity and size come from the real file, so a later open can tell whether the log is
    // still the one that was searched. Removing app.log is what makes a restored session report
    // its source as gone.
    log.identity = fileIdentityOf(log.path).identity;
    log.size = std::filesystem::file_size(logPath);
    log.formatId = u"builtin:text";
    log.sourcesMask = 1;
    Storage& storage = *session->storage;
    storage.addSource(log);
    // The last two entries are the same line at the same offset, as two hits on one line would be.
    // Analyses rely on this: three hits, but two distinct lines.
    const std::pair<std::uint64_t, std::u16string_view> lines[] = {
        {0, u"error one"}, {10, u"error two password=secret"}, {10, u"error two password=secret"}};
    for (const auto& [lineStart, text] : lines) {
      scan::Stored hit;
      hit.source = 0;
      hit.begin = lineStart;
      // Five is the length of "error", so the hits cover bytes 0 to 5 and 10 to 15.
      hit.end = lineStart + 5;
      hit.lineStart = lineStart;
      hit.recordStart = lineStart;
      // The offset is added to a fixed time, so the hits lie at most 10 ticks apart and a test can
      // expect them all in one time bucket.
      hit.time =
          RecordTime{TimeKind::instant, 133'500'000'000'000'000 + static_cast<std::int64_t>(lineStart)};
      // The hit holds an id into this session's storage, not the text itself, so the text has to
      // be read back through the same storage.
      hit.textId = storage.addText(std::u16string(text));
      session->hits.push_back(hit);
    }
    session->totals.counters[scan::Counter::matches] = 3;
    session->totals.sources = 1;
    session->totals.sourcesDone = 1;
    if (sequences) {
      // Brings the hits to four, an even number, so that they split into two full sequences. The
      // copy takes the position and text of the first hit.
      session->hits.push_back(session->hits[0]);
      for (std::size_t i = 0; i < session->hits.size(); ++i) {
        // Indexes 0 to 3 give groups 0, 0, 1, 1 and steps 0, 1, 0, 1, which matches the rows
        // below: their members begin at hits 0 and 2 and count two each.
        session->hits[i].group = static_cast<std::int32_t>(i / 2);
        session->hits[i].step = static_cast<std::uint8_t>(i % 2);
      }
      session->sequenceSearch = true;
      session->sequenceSteps = 2;
      // One row has a key text and the other has -1 for none, so a round trip covers both forms.
      session->sequences = {SequenceRow{0, 2, storage.addKeys({u"user=bob"}), 10, 20},
                            SequenceRow{2, 2, -1, 30, 40}};
      // A sequence search counts sequences as its matches, so the total is 2 although four hits
      // are stored.
      session->totals.counters[scan::Counter::matches] = 2;
    }
    session->state = state;
    session->statusText = state == SessionState::completed ? u"" : u"stopped early";
    session->started = 133'500'000'000'000'000;
    session->finished = 133'500'000'010'000'000;
    service.addSession(session);
    return session;
  }

  const Job& lastJob() const { return jobList.jobs().back(); }

  // Without an executor: a finished pinned session whose save the pump has started.
  std::shared_ptr<SearchSession> pinnedSessionSaving(std::string_view folderName) {
    // The folder has to be set before the pump below, which is what starts the save of a session
    // marked as pinned.
    service.setPinnedFolder(folder.wide(folderName));
    auto session = finishedSession();
    session->pinned = true;
    service.pump();
    // The task stays in the list because no executor takes it, so the caller can change the
    // session before stepping it.
    EXPECT_EQ(SearchServiceTestAccess::resultsTasks(service).size(), 1u);
    return session;
  }

  // Without an executor: runs the oldest results task to its end.
  void runOldestTask() {
    // step() returns true while there is more to do. The finished task stays at the front of the
    // list until a pump takes it in, so a test can look at the files in between.
    while (SearchServiceTestAccess::resultsTasks(service).front()->step()) {
    }
  }

  // Lists the names of files and folders directly under path, without descending. They are sorted
  // because a directory iterator gives no fixed order and the tests compare whole lists.
  std::vector<std::string> filesIn(const std::string& path) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Resolves the ids through the session's own storage, so sessions with different storages can be
// compared by text.
std::vector<std::u16string> hitTexts(const SearchSession& session) {
  std::vector<std::u16string> texts;
  for (const scan::Stored& hit : session.hits) texts.push_back(session.storage->text(hit.textId));
  return texts;
}

// Compares every stored position, time and sequence field but not the texts, which a pinned save
// changes on purpose; hitTexts covers those.
void expectSameHitPositions(const SearchSession& saved, const SearchSession& opened) {
  // A different size leaves this helper before the loop could index past the shorter list. The
  // calling test still goes on with its own checks.
  ASSERT_EQ(opened.hits.size(), saved.hits.size());
  for (std::size_t i = 0; i < saved.hits.size(); ++i) {
    const scan::Stored& a = saved.hits[i];
    const scan::Stored& b = opened.hits[i];
    EXPECT_EQ(b.source, a.source) << i;
    EXPECT_EQ(b.begin, a.begin) << i;
    EXPECT_EQ(b.end, a.end) << i;
    EXPECT_EQ(b.lineStart, a.lineStart) << i;
    EXPECT_EQ(b.recordStart, a.recordStart) << i;
    EXPECT_EQ(b.time.kind, a.time.kind) << i;
    EXPECT_EQ(b.time.ticks, a.time.ticks) << i;
    EXPECT_EQ(b.group, a.group) << i;
    EXPECT_EQ(b.step, a.step) << i;
  }
}

TEST(SearchResultsTaskTest, SaveThenOpenGivesTheSameHitsAndSequences) {
  for (const bool sequences : {false, true}) {
    SCOPED_TRACE(sequences ? "sequence search" : "search of records");
    ResultsServiceRig rig;
    // The incomplete state, with its status text, is saved on purpose: an opened session has to
    // show that its results are partial.
    auto saved = rig.finishedSession(sequences, SessionState::incomplete);
    const std::u16string path = rig.folder.wide("out.vnkresults");
    std::u16string error;
    // numberOf gives the number of the started task, or 0 when the service refused, with the
    // reason in error. Task numbers therefore never use 0 as a valid value here.
    const std::uint64_t save = numberOf(rig.service.saveResults(saved->id, path, u"Errors", false), error);
    ASSERT_NE(save, 0u) << utf16ToUtf8(error);
    const ResultsOutcome written = rig.outcomeOf(save);
    ASSERT_TRUE(written.ok) << utf16ToUtf8(written.message);
    EXPECT_FALSE(written.opening);
    // The count follows what the user sees: 2 sequences for the sequence search, although it
    // stores 4 hits, and 3 hits for the plain one.
    EXPECT_EQ(written.count, sequences ? 2u : 3u);
    EXPECT_GT(written.bytes, 0u);
    EXPECT_FALSE(written.message.empty());

    const std::uint64_t open = numberOf(rig.service.openResults(path), error);
    ASSERT_NE(open, 0u);
    const ResultsOutcome read = rig.outcomeOf(open);
    ASSERT_TRUE(read.ok) << utf16ToUtf8(read.message);
    EXPECT_TRUE(read.opening);
    EXPECT_EQ(read.message, sequences ? u"Opened saved results \u201cErrors\u201d: 2 sequences (incomplete)"
                                      : u"Opened saved results \u201cErrors\u201d: 3 results (incomplete)");
    // The outcome carries the id of the session that the open created; the session itself is
    // looked up in the service.
    const auto opened = rig.service.findSession(read.session);
    ASSERT_NE(opened, nullptr);
    expectSameHitPositions(*saved, *opened);
    // Texts of a user's save are kept as they were.
    EXPECT_EQ(hitTexts(*opened), hitTexts(*saved));
    EXPECT_EQ(opened->label, u"Errors");
    EXPECT_EQ(opened->resultsFile, path);
    EXPECT_TRUE(opened->caption.starts_with(u"saved ")) << utf16ToUtf8(opened->caption);
    EXPECT_EQ(opened->state, SessionState::incomplete);
    EXPECT_EQ(opened->statusText, u"stopped early");
    EXPECT_EQ(opened->totals.counters[scan::Counter::matches],
              saved->totals.counters[scan::Counter::matches]);
    EXPECT_EQ(opened->totals.sources, 1u);
    EXPECT_EQ(opened->started, saved->started);
    EXPECT_EQ(opened->finished, saved->finished);
    EXPECT_EQ(opened->sequenceSearch, sequences);
    EXPECT_EQ(opened->ledger->scopeKind(), ScopeKind::sequenceOrFileName);
    ASSERT_EQ(opened->storage->sourceCount(), 1u);
    EXPECT_EQ(opened->storage->source(0)->path, utf8ToUtf16(rig.logPath));
    ASSERT_EQ(opened->sequences.size(), saved->sequences.size());
    for (std::size_t i = 0; i < saved->sequences.size(); ++i) {
      EXPECT_EQ(opened->sequences[i].firstMember, saved->sequences[i].firstMember);
      EXPECT_EQ(opened->sequences[i].memberCount, 2u);
      EXPECT_EQ(opened->sequences[i].start, saved->sequences[i].start);
      EXPECT_EQ(opened->sequences[i].end, saved->sequences[i].end);
    }
    if (sequences) {
      EXPECT_EQ(opened->storage->keys(opened->sequences[0].keyText),
                std::vector<std::u16string>{u"user=bob"});
      // The missing key has to come back as -1, not as an empty list of keys.
      EXPECT_EQ(opened->sequences[1].keyText, -1);
    }
    // Taking in an outcome also removes its task, so nothing is left once both outcomes have
    // arrived.
    EXPECT_TRUE(SearchServiceTestAccess::resultsTasks(rig.service).empty());
  }
}

TEST(SearchResultsTaskTest, OutcomesAreTakenOnceAndOnlyTheLatestAreKept) {
  ResultsServiceRig rig;
  auto session = rig.finishedSession();
  const std::uint64_t save =
      numberOf(rig.service.saveResults(session->id, rig.folder.wide("a.vnkresults"), u"A", false));
  rig.outcomeOf(save);
  ASSERT_EQ(SearchServiceTestAccess::finishedResults(rig.service).size(), 1u);
  // The accessor returns a reference, so this empties the service's own list. The clear() that
  // follows makes it certainly empty, whatever state the move left behind.
  std::vector<ResultsOutcome> taken = std::move(SearchServiceTestAccess::finishedResults(rig.service));
  SearchServiceTestAccess::finishedResults(rig.service).clear();
  EXPECT_FALSE(rig.service.pumpResultsTasks()) << "an ended task is taken in once";
  EXPECT_TRUE(SearchServiceTestAccess::finishedResults(rig.service).empty());
  EXPECT_EQ(taken[0].number, save);

  std::uint64_t last = 0;
  // Two more outcomes than the service holds, so the oldest have to be dropped; the check on the
  // last number shows that the newest one stays.
  for (std::size_t i = 0; i < SearchService::kMaxFinishedResultsHeld + 2; ++i) {
    last = numberOf(rig.service.saveResults(
        session->id, rig.folder.wide("b" + std::to_string(i) + ".vnkresults"), u"B", false));
    rig.outcomeOf(last);
  }
  ASSERT_EQ(SearchServiceTestAccess::finishedResults(rig.service).size(),
            SearchService::kMaxFinishedResultsHeld);
  EXPECT_EQ(SearchServiceTestAccess::finishedResults(rig.service).back().number, last);
}

TEST(SearchResultsTaskTest, SavesAndOpensAreToldAndOnlyAnOpenShowsItsResults) {
  ResultsServiceRig rig;
  auto session = rig.finishedSession();
  const std::u16string path = rig.folder.wide("told.vnkresults");
  // Waiting for the save before starting the open ensures that the file exists, and also fixes the
  // order of the notices checked below.
  rig.outcomeOf(numberOf(rig.service.saveResults(session->id, path, u"Told", false)));
  const ResultsOutcome opened = rig.outcomeOf(numberOf(rig.service.openResults(path)));
  ASSERT_NE(opened.session, 0u);
  const ResultsOutcome missing =
      rig.outcomeOf(numberOf(rig.service.openResults(rig.folder.wide("gone.vnkresults"))));
  ASSERT_FALSE(missing.ok);

  std::vector<SearchService::FinishedNotice> told;
  // Notices about searches themselves are left out, so that indexes 0, 1 and 2 are the save, the
  // open and the failed open.
  for (SearchService::FinishedNotice& notice : rig.service.takeEvents())
    if (!notice.text.starts_with(u"Search #")) told.push_back(std::move(notice));
  ASSERT_EQ(told.size(), 3u);
  EXPECT_TRUE(told[0].text.starts_with(u"Saved 3 results to ")) << toUtf8(told[0].text);
  EXPECT_TRUE(told[0].succeeded);
  // A save leaves the user where they are; the successful open is the notice that asks for its
  // results to be shown.
  EXPECT_FALSE(told[0].showResults);
  EXPECT_TRUE(told[1].text.starts_with(u"Opened saved results “Told”")) << toUtf8(told[1].text);
  EXPECT_TRUE(told[1].showResults && told[1].succeeded);
  EXPECT_EQ(told[1].session, opened.session);
  EXPECT_TRUE(told[2].text.starts_with(u"Not opened: ")) << toUtf8(told[2].text);
  // A failure is neither a success nor a cancellation, so the two flags have to be read together.
  EXPECT_FALSE(told[2].succeeded || told[2].cancelled);
  // takeEvents hands over the notices and empties the queue, so a second call finds nothing.
  EXPECT_TRUE(rig.service.takeEvents().empty());
}

// A save started once the search had ended, both taken in by one pump: the search's end is told first,
// so the status bar ends on the save.
TEST(SearchResultsTaskTest, ASearchsEndIsToldBeforeTheSaveStartedAfterIt) {
  ResultsServiceRig rig(false);
  auto session = rig.finishedSession();
  session->changed = true;  // as the search's worker leaves it when it ends
  ASSERT_NE(
      numberOf(rig.service.saveResults(session->id, rig.folder.wide("late.vnkresults"), u"Late", false)), 0u);
  // The save is run to its end before any pump, so the single pump below finds both the changed
  // session and the ended task.
  rig.runOldestTask();
  rig.service.pump();
  const std::vector<SearchService::FinishedNotice> told = rig.service.takeEvents();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].text.starts_with(u"Search #")) << toUtf8(told[0].text);
  EXPECT_TRUE(told[1].text.starts_with(u"Saved 3 results to ")) << toUtf8(told[1].text);
}

TEST(SearchResultsTaskTest, AnEmptyNameIsTheRequestsDescriptionCutTo200) {
  ResultsServiceRig rig;
  auto session = rig.finishedSession();
  // The query alone is longer than the limit of 200, so its description has to be cut.
  session->request.query.text = std::u16string(300, u'x');
  const std::u16string path = rig.folder.wide("long.vnkresults");
  rig.outcomeOf(numberOf(rig.service.saveResults(session->id, path, u"", false)));
  const ResultsOutcome read = rig.outcomeOf(numberOf(rig.service.openResults(path)));
  const auto opened = rig.service.findSession(read.session);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->label, describeQuery(session->request, u"").substr(0, 200));
  // Checked apart from the comparison above, which would also pass for a description shorter than
  // 200.
  EXPECT_EQ(opened->label.size(), 200u);
}

TEST(SearchResultsTaskTest, ARefusedSaveLeavesNoTaskAndNoFile) {
  ResultsServiceRig rig;
  auto finished = rig.finishedSession();
  auto running = rig.finishedSession(false, SessionState::running);
  auto huge = rig.finishedSession();
  // One hit above the limit of 100,000. The match counter still says 3, so the refusal has to come
  // from the number of stored hits.
  huge->hits.resize(100'001, huge->hits[0]);
  struct Case {
    const char* name;
    std::uint64_t id;
    bool keepPinned;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {"unknown", 99, false, u"That search is no longer available"},
      {"running", running->id, false,
       u"Wait for the search to finish, or cancel it - then save what it found"},
      {"too many hits", huge->id, false, u"At most 100,000 results can be saved in one file"},
  };
  for (const Case& c : cases) {
    std::u16string error;
    EXPECT_EQ(
        numberOf(rig.service.saveResults(c.id, rig.folder.wide("x.vnkresults"), u"x", c.keepPinned), error),
        0u);
    EXPECT_EQ(error, c.expected) << c.name;
  }
  // With nullptr the redactor factory is empty. A save that keeps a pinned search needs redaction
  // and is refused without it; the rig's other saves pass false and do not ask for it.
  ResultsServiceRig unredacted(true, nullptr);
  auto kept = unredacted.finishedSession();
  std::u16string error;
  EXPECT_EQ(
      numberOf(unredacted.service.saveResults(kept->id, unredacted.folder.wide("x.vnkresults"), u"x", true),
               error),
      0u);
  EXPECT_EQ(error, u"The redaction rules cannot be compiled");
  // After the shutdown even a session that could be saved before is refused, and so is an open,
  // both with the same reason.
  rig.service.shutdown();
  EXPECT_EQ(
      numberOf(rig.service.saveResults(finished->id, rig.folder.wide("x.vnkresults"), u"x", false), error),
      0u);
  EXPECT_EQ(error, u"Varnek is closing");
  EXPECT_EQ(numberOf(rig.service.openResults(rig.folder.wide("x.vnkresults")), error), 0u);
  EXPECT_EQ(error, u"Varnek is closing");
  EXPECT_TRUE(SearchServiceTestAccess::resultsTasks(rig.service).empty());
  // The log written by the rig is the only file left, so the refusals above created neither
  // results nor temporary files in this folder.
  EXPECT_EQ(rig.filesIn(rig.folder.path()), std::vector<std::string>{"app.log"});
}

TEST(SearchResultsTaskTest, AFileThatCannotBeReadEndsTheOpenWithItsMessage) {
  ResultsServiceRig rig;
  rig.folder.write("bad.vnkresults", "this is not saved results\n");
  // Counted before the opens, so the last check can show that a failed open adds no session to the
  // list.
  const std::size_t sessionsBefore = rig.service.sessions().size();
  // This file exists but its content is not saved results, while the next one does not exist at
  // all. The two failures carry different messages.
  const ResultsOutcome bad =
      rig.outcomeOf(numberOf(rig.service.openResults(rig.folder.wide("bad.vnkresults"))));
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.cancelled);
  EXPECT_TRUE(bad.message.starts_with(u"Not usable saved results: ")) << utf16ToUtf8(bad.message);
  EXPECT_EQ(bad.session, 0u);
  const ResultsOutcome missing =
      rig.outcomeOf(numberOf(rig.service.openResults(rig.folder.wide("missing.vnkresults"))));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.message.starts_with(u"Could not open ")) << utf16ToUtf8(missing.message);
  EXPECT_EQ(rig.service.sessions().size(), sessionsBefore);
}

TEST(SearchResultsTaskTest, ACancelledTaskEndsWithItsMessageAndWritesNothing) {
  ResultsServiceRig rig(false);  // the test runs the slices itself
  auto session = rig.finishedSession();
  const std::uint64_t save =
      numberOf(rig.service.saveResults(session->id, rig.folder.wide("c.vnkresults"), u"C", false));
  // The file was never written, because the save before it has not run. The cancellation has to
  // win over the error of a missing file, as the message below shows.
  const std::uint64_t open = numberOf(rig.service.openResults(rig.folder.wide("c.vnkresults")));
  ASSERT_EQ(SearchServiceTestAccess::resultsTasks(rig.service).size(), 2u);
  // Closing the service cancels every task.
  rig.service.shutdown();
  // A cancelled task still has to be stepped once to end; step() then returns false at once, and
  // the pump can take in the outcome.
  for (const auto& task : SearchServiceTestAccess::resultsTasks(rig.service)) EXPECT_FALSE(task->step());
  EXPECT_TRUE(rig.service.pumpResultsTasks());
  ASSERT_EQ(SearchServiceTestAccess::finishedResults(rig.service).size(), 2u);
  // Outcomes arrive in the order in which the tasks were started, so the save comes first.
  const ResultsOutcome& saved = SearchServiceTestAccess::finishedResults(rig.service)[0];
  const ResultsOutcome& opened = SearchServiceTestAccess::finishedResults(rig.service)[1];
  EXPECT_EQ(saved.number, save);
  EXPECT_TRUE(saved.cancelled);
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.message, u"Saving the results was cancelled - nothing was written");
  EXPECT_EQ(opened.number, open);
  EXPECT_TRUE(opened.cancelled);
  EXPECT_EQ(opened.message, u"Opening the saved results was cancelled");
  EXPECT_TRUE(SearchServiceTestAccess::resultsTasks(rig.service).empty());
  EXPECT_EQ(rig.filesIn(rig.folder.path()), std::vector<std::string>{"app.log"});
}

TEST(SearchResultsTaskTest, APinnedSessionIsSavedUnderItsNameAndRestoredOnANewService) {
  ResultsServiceRig rig;
  const std::string pinnedFolder = rig.folder.path("Pinned Searches");
  rig.service.setPinnedFolder(utf8ToUtf16(pinnedFolder));
  auto session = rig.finishedSession();
  // Nothing asks for a save here: the pump sees a pinned session without a file and starts one by
  // itself.
  session->pinned = true;
  // pinnedFile is filled in when the pump takes in a successful save, so a name here means that
  // the file is complete.
  ASSERT_TRUE(rig.pumpUntil([&] { return !session->pinnedFile.empty(); }));
  EXPECT_FALSE(session->pinnedWriteStarted);
  EXPECT_TRUE(SearchServiceTestAccess::pinnedSaves(rig.service).empty());
  ASSERT_EQ(SearchServiceTestAccess::finishedResults(rig.service).size(), 1u);
  EXPECT_TRUE(SearchServiceTestAccess::finishedResults(rig.service)[0].ok);
  EXPECT_TRUE(SearchServiceTestAccess::finishedResults(rig.service)[0].message.empty())
      << "no message reaches the window";
  const std::vector<std::string> files = rig.filesIn(pinnedFolder);
  ASSERT_EQ(files.size(), 1u);
  // The name ends with the session's id, after 16 hexadecimal digits, so that one folder can hold
  // files of several sessions.
  EXPECT_TRUE(std::regex_match(
      files[0], std::regex("pinned-[0-9a-f]{16}-" + std::to_string(session->id) + "\\.vnkresults")))
      << files[0];
  EXPECT_EQ(session->pinnedFile, utf8ToUtf16(pinnedFolder + "/" + files[0]));
  rig.service.pump();
  EXPECT_EQ(rig.filesIn(pinnedFolder).size(), 1u) << "a saved pinned session is not written again";

  // The log rotated away before the next start: its results open as stale.
  std::filesystem::remove(rig.logPath);
  // The new rig has its own temporary folder and service but reads the first rig's pinned folder,
  // so the first rig has to stay alive until the end of the test.
  ResultsServiceRig next;
  next.service.setPinnedFolder(rig.service.pinnedFolder());
  EXPECT_EQ(next.service.restorePinned(), 1u);
  // restorePinned only starts the opens and returns how many; the pinned session appears once a
  // pump has taken in the result.
  ASSERT_TRUE(next.pumpUntil([&] { return next.service.pinnedCount() == 1; }));
  const auto restored = next.service.sessions().back();
  EXPECT_TRUE(restored->pinned);
  EXPECT_EQ(restored->pinnedFile, session->pinnedFile);
  EXPECT_EQ(restored->label, format(u"Pinned search #{}", session->id));
  EXPECT_EQ(restored->statusText,
            u"1 source changed or gone since the results were saved - their results open as stale");
  EXPECT_EQ(hitTexts(*restored),
            (std::vector<std::u16string>{u"error one", u"error two password=[X]", u"error two password=[X]"}))
      << "a pinned save keeps no secret on disk";
  ASSERT_EQ(SearchServiceTestAccess::finishedResults(next.service).size(), 1u);
  EXPECT_TRUE(SearchServiceTestAccess::finishedResults(next.service)[0].message.ends_with(
      u" - 1 source changed or gone"));
  // The restored session keeps the path it was opened from, so this pump sees nothing left to save
  // and writes no second file.
  next.service.pump();
  EXPECT_EQ(next.filesIn(pinnedFolder).size(), 1u) << "a restored pinned session has its file";
}

TEST(SearchResultsTaskTest, APinnedSaveWithTheBuiltInRulesWritesTheirMarkerNeverTheSecret) {
  ResultsServiceRig rig(true, makeBuiltinRedactor);
  const std::string pinnedFolder = rig.folder.path("Pinned Searches");
  rig.service.setPinnedFolder(utf8ToUtf16(pinnedFolder));
  auto session = rig.finishedSession();
  session->pinned = true;
  ASSERT_TRUE(rig.pumpUntil([&] { return !session->pinnedFile.empty(); }));
  const std::vector<std::string> files = rig.filesIn(pinnedFolder);
  ASSERT_EQ(files.size(), 1u);
  // The raw file is read rather than opened through the service, because the check is about what
  // lies on disk.
  const std::string saved = rig.folder.read("Pinned Searches/" + files[0]);
  EXPECT_NE(saved.find("error two password=[REDACTED:password-assignment]"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("password=secret"), std::string::npos) << saved;
}

TEST(SearchResultsTaskTest, APinnedSaveThatEndsAfterUnpinningDeletesItsFile) {
  ResultsServiceRig rig(false);
  auto session = rig.pinnedSessionSaving("pinned");
  ASSERT_EQ(SearchServiceTestAccess::resultsTasks(rig.service).size(), 1u);
  ASSERT_TRUE(session->pinnedWriteStarted);
  EXPECT_EQ(rig.service.pinnedCount(), 1u);
  // Unpinned while the save is started but not yet run, so the task still writes its file and the
  // pump has to deal with it afterwards.
  session->pinned = false;
  rig.runOldestTask();
  // True only between the end of the task and the pump that takes it in: the file is already on
  // disk but the session does not know it yet.
  EXPECT_TRUE(rig.service.pinnedSaveSucceeded(session->id));
  EXPECT_EQ(rig.filesIn(rig.folder.path("pinned")).size(), 1u);
  // Taking in the save finds the session no longer pinned, so the pump deletes the file instead of
  // recording its name.
  rig.service.pump();
  EXPECT_FALSE(rig.service.pinnedSaveSucceeded(session->id));
  EXPECT_FALSE(session->pinnedWriteStarted);
  EXPECT_TRUE(session->pinnedFile.empty());
  EXPECT_TRUE(rig.filesIn(rig.folder.path("pinned")).empty());
  EXPECT_EQ(rig.service.pinnedCount(), 0u);
}

TEST(SearchResultsTaskTest, AFailedPinnedSaveIsStartedAgainAtTheNextPump) {
  ResultsServiceRig rig(false);
  // A file where the pinned folder should be: every write into it fails.
  rig.folder.write("pinned", "");
  auto session = rig.pinnedSessionSaving("pinned");
  ASSERT_EQ(SearchServiceTestAccess::resultsTasks(rig.service).size(), 1u);
  const std::uint64_t first = SearchServiceTestAccess::resultsTasks(rig.service)[0]->number;
  rig.runOldestTask();
  // This one pump does two things: it takes in the failure and, as the session is still pinned and
  // has no file, starts the next save.
  rig.service.pump();
  EXPECT_TRUE(session->pinnedFile.empty());
  ASSERT_EQ(SearchServiceTestAccess::finishedResults(rig.service).size(), 1u);
  EXPECT_FALSE(SearchServiceTestAccess::finishedResults(rig.service)[0].ok);
  // The first failure is told, in the outcome and in its job.
  const std::u16string told = SearchServiceTestAccess::finishedResults(rig.service)[0].message;
  EXPECT_TRUE(told.starts_with(format(
      u"Pinned search #{} could not be kept for the next run - Varnek tries again later: ", session->id)))
      << toUtf8(told);
  const auto& jobs = rig.jobList.jobs();
  // Exactly one job carries the message, since the job of the new attempt has not ended yet.
  EXPECT_EQ(std::count_if(jobs.begin(), jobs.end(), [&](const Job& job) { return job.outcome == told; }), 1);
  ASSERT_EQ(SearchServiceTestAccess::resultsTasks(rig.service).size(), 1u)
      << "the next pump starts a new save";
  EXPECT_NE(SearchServiceTestAccess::resultsTasks(rig.service)[0]->number, first);
  EXPECT_TRUE(session->pinnedWriteStarted);
  // A second failure in a row is not told again, and waits before the next attempt.
  rig.runOldestTask();
  rig.service.pump();
  ASSERT_EQ(SearchServiceTestAccess::finishedResults(rig.service).size(), 2u);
  EXPECT_FALSE(SearchServiceTestAccess::finishedResults(rig.service)[1].ok);
  EXPECT_TRUE(SearchServiceTestAccess::finishedResults(rig.service)[1].message.empty());
  // Even another pump right away starts nothing: after two failures in a row the next attempt has
  // to wait, which keeps a broken folder from being tried at every pump.
  rig.service.pump();
  EXPECT_TRUE(SearchServiceTestAccess::resultsTasks(rig.service).empty());
  EXPECT_FALSE(session->pinnedWriteStarted);
}

TEST(SearchResultsTaskTest, RestoringOpensTheTwentyOldestPinnedFiles) {
  ResultsServiceRig rig(false);
  const std::string pinnedFolder = rig.folder.path("Pinned Searches");
  std::filesystem::create_directory(pinnedFolder);
  std::vector<std::u16string> expected;
  for (int i = 0; i < 25; ++i) {
    // The files differ in their time, from 1'000 to 1'024, while the session id stays 7, so the
    // time alone decides which 20 are the oldest.
    const std::u16string path = SearchService::pinnedFilePath(utf8ToUtf16(pinnedFolder), 1'000 + i, 7);
    // Strips the folder and the separator after it, because the temporary folder's write takes a
    // relative name.
    rig.folder.write(utf16ToUtf8(path.substr(rig.folder.path().size() + 1)), "{}");
    if (i < 20) expected.push_back(path);
  }
  // Three entries that must not be opened: a folder with a fitting name, a name with a capital P
  // and a temporary file. Their zero time would place them before the real files, so taking one in
  // would push out an expected path.
  std::filesystem::create_directory(pinnedFolder + "/pinned-0000000000000000-1.vnkresults");
  rig.folder.write("Pinned Searches/Pinned-0000000000000000-2.vnkresults", "{}");
  rig.folder.write("Pinned Searches/pinned-0000000000000000-3.vnkresults.tmp", "{}");
  rig.service.setPinnedFolder(utf8ToUtf16(pinnedFolder));
  EXPECT_EQ(rig.service.restorePinned(), 20u);
  std::vector<std::u16string> opened;
  for (const auto& task : SearchServiceTestAccess::resultsTasks(rig.service)) {
    EXPECT_TRUE(task->file->opening);
    // Restores are kept by task number, which is how the service can later tell a restored pinned
    // search from an open that the user asked for.
    EXPECT_EQ(SearchServiceTestAccess::pinnedRestores(rig.service).count(task->number), 1u);
    opened.push_back(task->file->path);
  }
  EXPECT_EQ(opened, expected);
  EXPECT_FALSE(SearchServiceTestAccess::restoringPinned(rig.service));
  // The 25 files and the 3 other entries are all still there: those above the limit of 20 are
  // skipped, not deleted.
  EXPECT_EQ(rig.filesIn(pinnedFolder).size(), 28u) << "nothing is removed";

  ResultsServiceRig unset(false);
  // A folder that was not set and one that does not exist both give 0 instead of an error, as on a
  // first start.
  EXPECT_EQ(unset.service.restorePinned(), 0u);
  unset.service.setPinnedFolder(unset.folder.wide("absent"));
  EXPECT_EQ(unset.service.restorePinned(), 0u);
}

TEST(SearchResultsTaskTest, ThePreviousRunsSearchesAreListedAsNotRun) {
  ResultsServiceRig rig(false);
  SearchRequest open;
  open.query.text = u"error";
  SearchRequest folder;
  folder.scope = SearchRequest::Scope::folderFiles;
  folder.folder = u"/var/log";
  // Restores the requests alone. The sessions are listed in the order given, and the folder scope
  // of the second request is what sets folderSearch.
  rig.service.restoreSessions({open, folder});
  ASSERT_EQ(rig.service.sessions().size(), 2u);
  for (const auto& session : rig.service.sessions()) {
    EXPECT_EQ(session->state, SessionState::notRun);
    EXPECT_EQ(session->statusText, u"Not run in this session - Run Again runs it");
  }
  EXPECT_FALSE(rig.service.sessions()[0]->folderSearch);
  EXPECT_TRUE(rig.service.sessions()[1]->folderSearch);
  EXPECT_EQ(rig.service.sessions()[0]->request.query.text, u"error");
  EXPECT_TRUE(SearchServiceTestAccess::resultsTasks(rig.service).empty());

  // Its results are gone with the previous run: asking for them is refused as such, never "wait" (it
  // would never finish).
  std::u16string error;
  EXPECT_EQ(numberOf(rig.service.startAnalysis(rig.service.sessions()[0]->id, AnalysisRequest{},
                                               SearchRequest::Requester::aiClient),
                     error),
            0u);
  EXPECT_TRUE(error.starts_with(u"This search was restored")) << utf16ToUtf8(error);
  EXPECT_EQ(error.find(u"Wait"), std::u16string::npos);
}

TEST(SearchResultsTaskTest, AnAnalysisOfAFinishedSessionPublishesItsSnapshot) {
  ResultsServiceRig rig;
  auto session = rig.finishedSession();
  AnalysisRequest request;
  // The hits lie 10 ticks apart at most, far less than this width, so a single bucket is expected
  // below.
  request.bucket = 36'000'000'000;  // one hour
  std::u16string error;
  const std::uint64_t number =
      numberOf(rig.service.startAnalysis(session->id, request, SearchRequest::Requester::user), error);
  ASSERT_NE(number, 0u) << utf16ToUtf8(error);
  std::optional<AnalysisSnapshot> snapshot;
  // The snapshot is fetched again after each pump, since it is a copy of one moment; the last one,
  // with finished set, is the one checked afterwards.
  ASSERT_TRUE(rig.pumpUntil([&] {
    snapshot = rig.service.analysisTaskSnapshot(number);
    return snapshot && snapshot->finished;
  }));
  EXPECT_FALSE(snapshot->cancelled);
  EXPECT_EQ(snapshot->id, number);
  EXPECT_EQ(snapshot->title, format(u"Analyze the results of #{}", session->id));
  EXPECT_EQ(snapshot->storedHits, 3u);
  EXPECT_EQ(snapshot->hitsDone, 3u);
  // All 3 hits are read, but the third lies on the same line as the second, which leaves 2 rows
  // and 1 repeat.
  EXPECT_EQ(snapshot->repeats, 1u) << "two hits on one line count once";
  EXPECT_EQ(snapshot->result.rowsSeen, 2u);
  EXPECT_EQ(snapshot->result.buckets.size(), 1u);
  EXPECT_TRUE(snapshot->complete);
  // A number that was never given out yields an empty optional, not a default snapshot.
  EXPECT_FALSE(rig.service.analysisTaskSnapshot(number + 1));
}

// Refuses every path, so that an analysis has to do without the text of the log.
class RefuseEveryFile final : public FileAccessFilter {
 public:
  bool mayRead(std::u16string_view) const override { return false; }
};

TEST(SearchResultsTaskTest, AnAnalysisReadsAgainOnlyWhatTheAccessRulesAllow) {
  AnalysisRequest request;
  AnalysisKey key;
  // Grouping by the text of the line makes the analysis go back to the log, which is where the
  // access filter applies.
  key.mapping.input = ExtractionInput::Text;
  request.groupBy.push_back(key);
  for (bool refused : {false, true}) {
    ResultsServiceRig rig;
    auto session = rig.finishedSession();
    // The filter belongs to the session's request, so it is the rule of the search that decides
    // what its analysis may read.
    if (refused) session->request.accessFilter = std::make_shared<RefuseEveryFile>();
    const std::uint64_t number =
        numberOf(rig.service.startAnalysis(session->id, request, SearchRequest::Requester::user));
    ASSERT_NE(number, 0u);
    std::optional<AnalysisSnapshot> snapshot;
    ASSERT_TRUE(rig.pumpUntil([&] {
      snapshot = rig.service.analysisTaskSnapshot(number);
      return snapshot && snapshot->finished;
    }));
    // Two and not three: the lines are counted, and two of the hits share one. A refused line
    // counts as unreadable and gives no row.
    EXPECT_EQ(snapshot->unreadable, refused ? 2u : 0u) << refused;
    EXPECT_EQ(snapshot->result.rowsSeen, refused ? 0u : 2u) << refused;
  }
}

TEST(SearchResultsTaskTest, AnAnalysisIsRefusedWithTheReasonAndSixteenAreHeldAtMost) {
  ResultsServiceRig rig(false);
  auto finished = rig.finishedSession();
  auto running = rig.finishedSession(false, SessionState::running);
  auto folder = rig.finishedSession();
  folder->folderSearch = true;
  AnalysisRequest byNothing;
  AnalysisRequest sumWithoutNumber;
  sumWithoutNumber.order = AnalysisOrder::sum;
  struct Case {
    std::uint64_t id;
    // Points at the two requests above, which outlive the table.
    const AnalysisRequest* request;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {99, &byNothing, u"There is no search #99 in Varnek any more (closed or evicted) - search again"},
      {folder->id, &byNothing, u"File-name results have no lines to analyze"},
      {running->id, &byNothing,
       u"Wait for the search to finish (or cancel it) - then analyze what it stored"},
      {finished->id, &sumWithoutNumber, u"ordering by sum, maximum, minimum or average needs a number"},
  };
  for (const Case& c : cases) {
    std::u16string error;
    EXPECT_EQ(
        numberOf(rig.service.startAnalysis(c.id, *c.request, SearchRequest::Requester::aiClient), error), 0u);
    EXPECT_EQ(error, c.expected);
  }
  EXPECT_TRUE(SearchServiceTestAccess::analyses(rig.service).empty());

  // No executor runs here, so all 16 stay unfinished and hold their places.
  for (int i = 0; i < 16; ++i)
    ASSERT_NE(numberOf(rig.service.startAnalysis(finished->id, byNothing, SearchRequest::Requester::user)),
              0u);
  std::u16string error;
  EXPECT_EQ(
      numberOf(rig.service.startAnalysis(finished->id, byNothing, SearchRequest::Requester::user), error),
      0u);
  EXPECT_EQ(error, u"16 analyses are running - wait for one to finish or cancel it");
  // Ended analyses make room, and only when the limit is reached.
  for (const auto& task : SearchServiceTestAccess::analyses(rig.service)) {
    // Running the slices to the end finishes the analyses, but they stay in the list with their
    // snapshots until their places are needed.
    while (task->slice()) {
    }
  }
  const std::uint64_t seventeenth =
      numberOf(rig.service.startAnalysis(finished->id, byNothing, SearchRequest::Requester::user), error);
  // Refusals use up no number: after 16 started analyses and several refused ones, the next is
  // number 17.
  EXPECT_EQ(seventeenth, 17u);
  // Starting this one at the limit dropped all 16 ended analyses at once, so the snapshot of
  // number 1 is gone too.
  ASSERT_EQ(SearchServiceTestAccess::analyses(rig.service).size(), 1u);
  EXPECT_FALSE(rig.service.analysisTaskSnapshot(1));
  rig.service.shutdown();
  // The shutdown cancels the analysis that has not run yet; one slice is enough for it to notice
  // and end, and its snapshot stays readable.
  EXPECT_FALSE(SearchServiceTestAccess::analyses(rig.service)[0]->slice());
  EXPECT_TRUE(rig.service.analysisTaskSnapshot(seventeenth)->cancelled);
  EXPECT_EQ(
      numberOf(rig.service.startAnalysis(finished->id, byNothing, SearchRequest::Requester::user), error),
      0u);
  EXPECT_EQ(error, u"Varnek is closing");
}

TEST(SearchResultsTaskTest, SavesOpensAndAnalysesShowInTheJobList) {
  ResultsServiceRig rig;
  auto session = rig.finishedSession();
  const std::u16string path = rig.folder.wide("jobs.vnkresults");
  const std::uint64_t save = numberOf(rig.service.saveResults(session->id, path, u"J", false));
  const std::u16string id = format(u"{}", session->id);
  {
    // These fields are filled in when the save starts, so they are checked before its outcome is
    // awaited. The block ends the reference before the next task adds a job to the list.
    const Job& job = rig.lastJob();
    EXPECT_EQ(job.type, JobType::Export);
    EXPECT_EQ(job.title, format(u"Save Results of #{}", session->id));
    EXPECT_EQ(job.description, format(u"Save the results of search #{}", session->id));
    EXPECT_EQ(job.origin.kind, JobRequester::User);
    EXPECT_EQ(job.origin.via, u"ui");
    EXPECT_EQ(job.origin.object.kind, JobRefKind::Search);
    EXPECT_EQ(job.origin.object.id, id);
    EXPECT_EQ(job.scope.kind, JobScopeKind::SearchResults);
    EXPECT_EQ(job.scope.summary, format(u"3 results of #{}", session->id));
    EXPECT_EQ(job.scope.sources, 1u);
    EXPECT_EQ(job.result.kind, JobRefKind::File);
    EXPECT_EQ(job.result.id, path);
    EXPECT_EQ(job.result.name, u"jobs.vnkresults");
  }
  const ResultsOutcome saved = rig.outcomeOf(save);
  EXPECT_EQ(rig.lastJob().status, JobStatus::Completed);
  EXPECT_EQ(rig.lastJob().outcome, saved.message);

  const ResultsOutcome opened = rig.outcomeOf(numberOf(rig.service.openResults(path)));
  {
    const Job& job = rig.lastJob();
    EXPECT_EQ(job.type, JobType::Other);
    EXPECT_EQ(job.title, u"Open Saved Results");
    EXPECT_EQ(job.description, u"Open saved results jobs.vnkresults");
    EXPECT_EQ(job.scope.kind, JobScopeKind::Source);
    EXPECT_EQ(job.scope.path, path);
    EXPECT_EQ(job.status, JobStatus::Completed);
    EXPECT_EQ(job.result.kind, JobRefKind::Search);
    EXPECT_EQ(job.result.id, format(u"{}", opened.session));
  }
  // A failed open has a job as well, with the same message as its outcome, so the job list alone
  // is enough to see why it failed.
  const ResultsOutcome bad =
      rig.outcomeOf(numberOf(rig.service.openResults(rig.folder.wide("none.vnkresults"))));
  EXPECT_EQ(rig.lastJob().status, JobStatus::Failed);
  EXPECT_EQ(rig.lastJob().outcome, bad.message);

  AnalysisRequest request;
  const std::uint64_t number =
      numberOf(rig.service.startAnalysis(session->id, request, SearchRequest::Requester::user));
  // Kept as an id, because the entry is looked up afresh at every check below instead of being
  // held across pumps.
  const std::uint64_t analysisJob = rig.lastJob().id;
  EXPECT_EQ(rig.lastJob().type, JobType::Search);
  EXPECT_EQ(rig.lastJob().title, format(u"Analyze the results of #{}", session->id));
  EXPECT_EQ(rig.lastJob().description, format(u"Analyze the results of search #{}", session->id));
  EXPECT_EQ(rig.lastJob().origin.kind, JobRequester::AiClient);
  ASSERT_TRUE(rig.pumpUntil([&] { return !rig.jobList.entryOf(analysisJob)->active(); }));
  EXPECT_EQ(rig.jobList.entryOf(analysisJob)->status, JobStatus::Completed);
  // The request names no key to group by, hence 0 groups. The 3 counts every stored hit, including
  // the second one on the same line.
  EXPECT_EQ(rig.jobList.entryOf(analysisJob)->outcome, u"3 results, 0 groups");
  EXPECT_TRUE(rig.service.analysisTaskSnapshot(number)->finished);
}

TEST(SearchResultsTaskTest, APinnedSaveIsTheProgramsJobAndTheJobCancelsATask) {
  ResultsServiceRig rig(false);
  auto session = rig.pinnedSessionSaving("pinned");
  ASSERT_EQ(SearchServiceTestAccess::resultsTasks(rig.service).size(), 1u);
  // A copy, since the job changes when the save ends and other jobs follow; later checks find the
  // current entry by its id.
  const Job pinnedJob = rig.lastJob();
  EXPECT_EQ(pinnedJob.description, format(u"Keep pinned search #{} across a restart", session->id));
  EXPECT_EQ(pinnedJob.origin.kind, JobRequester::Varnek);
  EXPECT_TRUE(pinnedJob.origin.via.empty());
  rig.runOldestTask();
  rig.service.pump();
  EXPECT_EQ(rig.jobList.entryOf(pinnedJob.id)->status, JobStatus::Completed);
  EXPECT_TRUE(rig.jobList.entryOf(pinnedJob.id)->outcome.empty()) << "a pinned save's message is dropped";

  // Sets by hand the flag that marks opens as part of a restore, so that this open is listed as
  // the program's own job. It is cleared right after the call, as a later open would otherwise be
  // marked the same way.
  SearchServiceTestAccess::restoringPinned(rig.service) = true;
  numberOf(rig.service.openResults(session->pinnedFile));
  SearchServiceTestAccess::restoringPinned(rig.service) = false;
  const std::uint64_t openJob = rig.lastJob().id;
  EXPECT_EQ(rig.lastJob().description, u"Reopen a pinned search the last run kept");
  EXPECT_EQ(rig.lastJob().origin.kind, JobRequester::Varnek);
  // Cancelling the job has to reach the task behind it: its next step ends without opening
  // anything, and the pump then marks the job as cancelled.
  EXPECT_TRUE(rig.jobList.cancel(openJob));
  // The open is the newest task, hence the back of the list.
  EXPECT_FALSE(SearchServiceTestAccess::resultsTasks(rig.service).back()->step());
  rig.service.pump();
  EXPECT_EQ(rig.jobList.entryOf(openJob)->status, JobStatus::Cancelled);
  EXPECT_EQ(rig.jobList.entryOf(openJob)->outcome, u"Opening the saved results was cancelled");
}

}  // namespace
}  // namespace qv
