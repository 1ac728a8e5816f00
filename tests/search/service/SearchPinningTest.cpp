/*
 * Tests what a search service allows on sessions that have ended or never ran: combining a chain
 * of refinements into one reusable definition, running a search again, pinning, paging hits and
 * reading per-source results for a capture. Sessions are built by hand through a rig, and hits,
 * source records and ledger entries are written straight into them before the service is asked.
 * Refusals are compared by their message text, so wording is part of what is checked. Many cases
 * depend on the link between a session and its parent, which the request and the session hold
 * separately.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "core/text/utf/Utf.h"
#include "formats/extraction/FieldCondition.h"
#include "search/inventory/SearchScopeReader.h"
#include "search/service/SearchService.h"
#include "support/base/StartedNumber.h"
#include "support/files/TempFolder.h"
#include "support/search/SearchSources.h"

namespace qv {
namespace {

using test::pinned;

using PinRequester = SearchRequest::Requester;

// The text has to parse, because the result is unwrapped without a check. Equality tests build
// their expected node through this same parser, so both sides are formed alike.
PredicateNode pinningField(std::u16string_view text) {
  return PredicateNode::fromCondition(parseFieldCondition(text).value());
}

PredicateNode pinningText(std::u16string text) {
  return PredicateNode::textNode(std::move(text), false);
}

// Sets the kind and leaves the rest of the node at its defaults, enough for the refusal that
// depends on the kind alone.
PredicateNode pinningSourceCondition() {
  PredicateNode node;
  node.kind = PredicateKind::source;
  return node;
}

SearchSource pinningFolderSource() {
  return test::searchSourceOf(SourceKind::folder, u"/var/log/app");
}

// Names the parent by number inside the definition. This does not link the sessions: the session's
// own parent field has to be set as well, which addRefinement does and the "opened" case leaves
// out on purpose.
SearchSource pinningWithinSource(std::uint64_t parent) {
  SearchSource source = test::searchSourceOf(SourceKind::session, {});
  source.session = parent;
  return source;
}

SearchDefinition pinningDefinition(std::vector<SearchSource> sources, PredicateNode predicate) {
  SearchDefinition definition;
  definition.sources = std::move(sources);
  definition.predicate = std::move(predicate);
  return definition;
}

// A service whose sessions are made by hand: no executor, so a launched session stays running.
struct PinningRig {
  SearchService service;

  explicit PinningRig(std::uint64_t keepLimit = SearchService::kMaxKeepLimit)
      : service(nullptr, nullptr, setupOf(keepLimit)) {}

  static SearchService::Setup setupOf(std::uint64_t keepLimit) {
    SearchService::Setup setup;
    // Far above the number of sessions any test here leaves running, so the running limit does not
    // get in the way of a run-again.
    setup.maxRunning = 100;
    setup.keepLimit = keepLimit;
    return setup;
  }

  // Hands the service a session already in the wanted state, without launching anything. The
  // shared pointer stays with the test, which reads the id after addSession and can go on changing
  // the same object the service lists.
  std::shared_ptr<SearchSession> add(SearchRequest request, SessionState state) {
    auto session = std::make_shared<SearchSession>();
    session->request = std::move(request);
    session->state = state;
    service.addSession(session);
    return session;
  }
  std::shared_ptr<SearchSession> addDefinition(SearchDefinition definition,
                                               SessionState state = SessionState::completed) {
    SearchRequest request;
    request.definition = std::move(definition);
    return add(std::move(request), state);
  }
  // A refinement of `parent` launched in this run, testing `predicate` on its hits.
  std::shared_ptr<SearchSession> addRefinement(std::uint64_t parent, PredicateNode predicate,
                                               SessionState state = SessionState::completed) {
    auto session =
        addDefinition(pinningDefinition({pinningWithinSource(parent)}, std::move(predicate)), state);
    // The definition's source names the parent and this field links to it. Both are needed: a
    // completed refinement without the link is refused as if its parent were gone, even when a
    // session with that number exists.
    session->parent = parent;
    return session;
  }
  // Gives the refusal text, or a fixed marker when a definition came back, so that an unexpected
  // success shows up as a plain text mismatch in the comparison.
  std::u16string refusal(std::uint64_t id) const {
    const auto answer = service.draftOfSession(id);
    return answer ? u"(a definition)" : answer.problem();
  }
  SearchDefinition definitionOf(std::uint64_t id) const {
    auto answer = service.draftOfSession(id);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one. On failure the message is reported and an empty
    // definition lets the test go on.
    EXPECT_TRUE(answer.hasValue()) << toUtf8(answer ? u"" : answer.problem());
    return answer ? std::move(*answer) : SearchDefinition{};
  }
};

// Stores hits and the match total separately, so a search can hold fewer results than it found.
// With 5,000 stored and 12,000 matches the session counts as truncated; with 40 and 40 it does
// not. Hits are written under the session's mutex.
void storePinningHits(SearchSession& session, std::size_t stored, std::uint64_t matches) {
  std::lock_guard lock(session.mutex);
  for (std::size_t i = 0; i < stored; ++i) {
    scan::Stored hit;
    hit.source = 0;
    hit.begin = i;
    session.hits.push_back(hit);
  }
  session.totals.counters[scan::Counter::matches] = matches;
  session.truncated = matches > stored;
}

// Three levels are flattened into one definition: the sources come from the first search and the
// conditions follow in chain order, oldest first. The children of "api" and "level = ERROR" join
// the new root directly, while the any group is kept as one child, because spreading its members
// into an all group would demand both "timeout" and "refused".
TEST(SearchPinningTest, EffectiveDefinitionCombinesAChainOfRefinements) {
  PinningRig rig;
  auto first = rig.addDefinition(
      pinningDefinition({pinningFolderSource()}, PredicateNode::group({pinningText(u"api")})));
  // As many matches as stored hits, so the first search is not truncated and its refinements may
  // be combined with it.
  storePinningHits(*first, 40, 40);
  auto second = rig.addRefinement(first->id, PredicateNode::group({pinningField(u"level = ERROR")}));
  auto third = rig.addRefinement(second->id,
                                 PredicateNode::anyGroup({pinningText(u"timeout"), pinningText(u"refused")}));

  const SearchDefinition plain = rig.definitionOf(first->id);
  EXPECT_EQ(plain, *first->request.definition) << "a search of its own sources is its own definition";

  const SearchDefinition combined = rig.definitionOf(third->id);
  EXPECT_EQ(combined.sources, first->request.definition->sources);
  EXPECT_FALSE(combined.sequence);
  const PredicateNode expected =
      PredicateNode::group({pinningText(u"api"), pinningField(u"level = ERROR"),
                            PredicateNode::anyGroup({pinningText(u"timeout"), pinningText(u"refused")})});
  EXPECT_EQ(combined.predicate, expected) << "all groups give their children; an any group stays whole";
}

TEST(SearchPinningTest, AFieldRefinementOfAFieldSearchTakesTheParentsSources) {
  PinningRig rig;
  auto parent = rig.addDefinition(
      pinningDefinition({pinningFolderSource()}, PredicateNode::group({pinningField(u"service = api")})));
  // All 5,000 matches are stored, so the parent is not truncated despite its size. A total above
  // the stored count would lead to the refusal tested further down.
  storePinningHits(*parent, 5'000, 5'000);
  // Search Within as the search bar makes it: a field condition typed on the parent's results.
  SearchRequest within;
  within.scope = SearchRequest::Scope::withinSession;
  within.session = parent->id;
  within.query.text = u"level = ERROR";
  // Marks the typed text as a field condition. The combined definition must then hold a field node
  // for "level", not a text node searching for the words.
  within.query.fieldCondition = true;
  auto refined = rig.add(within, SessionState::completed);
  // The request already names the parent in its session field, but the service follows the
  // session's parent field, so a request in this form needs the link set by hand too.
  refined->parent = parent->id;
  const SearchDefinition combined = rig.definitionOf(refined->id);
  EXPECT_EQ(combined.sources, parent->request.definition->sources);
  ASSERT_EQ(combined.predicate.kind, PredicateKind::all);
  ASSERT_EQ(combined.predicate.children.size(), 2u);
  EXPECT_EQ(combined.predicate.children[0], pinningField(u"service = api"));
  EXPECT_EQ(combined.predicate.children[1].kind, PredicateKind::field);
  EXPECT_EQ(combined.predicate.children[1].field.field, u"level");
}

// Each session below is built to meet one reason why a chain cannot become a single definition.
// Apart from that one defect they are kept valid, so the expected message shows which check
// answered.
TEST(SearchPinningTest, EffectiveDefinitionRefusesWithItsReason) {
  PinningRig rig;
  const auto folderSearch = PredicateNode::group({pinningText(u"error")});
  auto done = rig.addDefinition(pinningDefinition({pinningFolderSource()}, folderSearch));
  storePinningHits(*done, 10, 10);
  // Finds records by a field and has no text condition, which makes it the parent for the case
  // where a text refinement cannot be merged.
  auto byFields = rig.addDefinition(
      pinningDefinition({pinningFolderSource()}, PredicateNode::group({pinningField(u"level = ERROR")})));
  auto truncated = rig.addDefinition(pinningDefinition({pinningFolderSource()}, folderSearch));
  // Keeps 5,000 of 12,000 matches. A refinement of it saw less than half of the results, while a
  // combined search would test all the records. Both counts appear in the refusal with a thousands
  // separator.
  storePinningHits(*truncated, 5'000, 12'000);
  auto parentIncomplete =
      rig.addDefinition(pinningDefinition({pinningFolderSource()}, folderSearch), SessionState::incomplete);
  auto sequence = rig.addDefinition(pinningDefinition({pinningFolderSource()}, folderSearch));
  sequence->sequenceSearch = true;
  // A request without a definition, in the file-name scope. It has completed, so the refusal comes
  // from its kind and not from its state.
  SearchRequest names;
  names.scope = SearchRequest::Scope::folderNames;
  names.folder = u"/var/log";
  names.query.text = u"*.log";
  auto fileNames = rig.add(names, SessionState::completed);

  const auto ok = PredicateNode::group({pinningText(u"timeout")});
  auto running = rig.addRefinement(done->id, ok, SessionState::running);
  auto notRun = rig.addRefinement(done->id, ok, SessionState::notRun);
  auto incomplete = rig.addRefinement(done->id, ok, SessionState::incomplete);
  // The status text is quoted in the refusal. The cancelled session below has none, and its
  // message falls back to the word "incomplete" in the same place.
  incomplete->statusText = u"b.log: the file changed while it was searched";
  auto cancelledSilently = rig.addRefinement(done->id, ok, SessionState::cancelled);
  // Mixes a session source with a folder. The link to the parent is set and the parent is
  // complete, so the mixture is the one thing left to refuse.
  auto withOthers =
      rig.addDefinition(pinningDefinition({pinningWithinSource(done->id), pinningFolderSource()}, ok));
  withOthers->parent = done->id;
  // No session in this rig has the number 77, so the parent is missing although the link is set.
  // The message names the parent's number, not that of the refinement.
  auto orphan = rig.addRefinement(77, ok);
  // A session opened from a saved results file: its definition names a session of the earlier run.
  auto opened = rig.addDefinition(pinningDefinition({pinningWithinSource(done->id)}, ok));
  auto ofSequence = rig.addRefinement(sequence->id, ok);
  auto ofIncomplete = rig.addRefinement(parentIncomplete->id, ok);
  auto ofTruncated = rig.addRefinement(truncated->id, ok);
  auto fromSource = rig.addRefinement(done->id, PredicateNode::group({pinningSourceCondition()}));
  auto textOnFields = rig.addRefinement(byFields->id, ok);
  // A refinement of a refinement whose parent is already refused. The check has to climb the
  // chain, since neither this session nor its direct parent is truncated itself.
  auto grandChild = rig.addRefinement(ofTruncated->id, ok);

  // Sixteen conditions fit on their own, and the limit is passed only by joining: one root plus
  // two sets of 16 makes 33 nodes, one more than the 32 allowed.
  PredicateNode sixteen = PredicateNode::group({});
  for (int i = 0; i < 16; ++i) sixteen.children.push_back(pinningText(u"t" + utf8ToUtf16(std::to_string(i))));
  auto wide = rig.addDefinition(pinningDefinition({pinningFolderSource()}, sixteen));
  auto tooWide = rig.addRefinement(wide->id, sixteen);  // 1 + 16 + 16 nodes
  PredicateNode deep = PredicateNode::group({pinningText(u"x")});
  // Wraps the all group in four any groups. An any group stays whole when it is joined, so the
  // entire nest moves under the new root instead of losing its outermost level.
  for (int i = 0; i < 4; ++i) deep = PredicateNode::anyGroup({std::move(deep)});
  auto tooDeep = rig.addRefinement(done->id, deep);  // its root becomes a group 1 level down
  // The pattern has an unclosed bracket. The parent's text is the first condition of the combined
  // search and this one becomes the second, which explains the "Condition 2" expected below.
  auto badPattern =
      rig.addRefinement(done->id, PredicateNode::group({PredicateNode::regexNode(u"(", false)}));

  struct Case {
    std::uint64_t id;
    std::string message;
  };
  const std::string r = std::to_string(done->id);
  // Kept in a variable because two cases expect exactly the same text: the refinement of the
  // truncated search and that refinement's own child, for which the numbers named are still those
  // of its ancestors.
  const std::string truncatedRefusal =
      "#" + std::to_string(ofTruncated->id) + " refined only the 5,000 results #" +
      std::to_string(truncated->id) +
      " kept of the 12,000 it found - the combined search would find more. Narrow #" +
      std::to_string(truncated->id) + " and search within it again, or save the results instead.";
  const Case cases[] = {
      {999, "Search #999 is no longer available"},
      {fileNames->id, "A file-name search has no record conditions to save"},
      {withOthers->id, "#" + std::to_string(withOthers->id) + " searches the results of #" + r +
                           " together with other sources - that is not one reusable search"},
      {running->id, "#" + std::to_string(running->id) + " has not finished"},
      {notRun->id, "#" + std::to_string(notRun->id) + " has not finished"},
      {incomplete->id,
       "#" + std::to_string(incomplete->id) +
           " is not complete (b.log: the file changed while it was searched) - the results it "
           "checked are not all the results of its question"},
      {cancelledSilently->id,
       "#" + std::to_string(cancelledSilently->id) +
           " is not complete (incomplete) - the results it checked are not all the results "
           "of its question"},
      {orphan->id, "The search #77 refined is no longer available"},
      {opened->id, "The search #" + r + " refined is no longer available"},
      {ofSequence->id,
       "#" + std::to_string(ofSequence->id) + " keeps the sequences of #" + std::to_string(sequence->id) +
           " that have a member satisfying its condition - that is not one search definition. "
           "Save the results instead, or change the steps of #" +
           std::to_string(sequence->id) + " and save that."},
      {ofIncomplete->id, "#" + std::to_string(ofIncomplete->id) + " refined #" +
                             std::to_string(parentIncomplete->id) +
                             ", which is not complete - only part of its results could be checked"},
      {ofTruncated->id, truncatedRefusal},
      {fromSource->id,
       "#" + std::to_string(fromSource->id) + " uses a \"from source\" condition on the results of #" + r},
      {textOnFields->id,
       "#" + std::to_string(textOnFields->id) + " tests text on the lines #" + std::to_string(byFields->id) +
           " listed, but #" + std::to_string(byFields->id) +
           " found records by their fields - the combined search would also test their other "
           "lines"},
      {grandChild->id, truncatedRefusal},  // its parent's refusal is its own
      {tooWide->id, "The combined search would have more than 32 conditions or 4 nested levels"},
      {tooDeep->id, "The combined search would have more than 32 conditions or 4 nested levels"},
  };
  for (const Case& c : cases) EXPECT_EQ(toUtf8(rig.refusal(c.id)), c.message) << c.id;
  // rfind with position 0 tests for a prefix. The rest of the message is left open, so the test
  // does not depend on how the pattern error is worded.
  EXPECT_EQ(toUtf8(rig.refusal(badPattern->id)).rfind("Condition 2: ", 0), 0u)
      << "the checks judge the combined definition: " << toUtf8(rig.refusal(badPattern->id));
}

// A text refinement tests the lines its parent listed. Joining the two is accepted when every
// match of the parent must satisfy some text condition: one text or regex in an all group is
// enough, but an any group needs one in each branch. In "any of text or field" a record may match
// by its level alone, so it is refused.
TEST(SearchPinningTest, TextGuaranteesFollowGroups) {
  // The parent's predicate decides whether a text refinement may be combined with it.
  struct Case {
    const char* label;
    PredicateNode parent;
    bool accepted;
  };
  const Case cases[] = {
      {"text", PredicateNode::group({pinningText(u"api")}), true},
      {"regex beside a field",
       PredicateNode::group({pinningField(u"level = ERROR"), PredicateNode::regexNode(u"a.i", false)}), true},
      {"any of texts",
       PredicateNode::group({PredicateNode::anyGroup({pinningText(u"a"), pinningText(u"b")})}), true},
      {"any of text or field",
       PredicateNode::group({PredicateNode::anyGroup({pinningText(u"a"), pinningField(u"level = ERROR")})}),
       false},
      {"time only", PredicateNode::group({PredicateNode::timeRangeNode(1, 2)}), false},
  };
  for (const Case& c : cases) {
    // A new rig for each case keeps sessions of earlier cases out of the service.
    PinningRig rig;
    auto parent = rig.addDefinition(pinningDefinition({pinningFolderSource()}, c.parent));
    auto refined = rig.addRefinement(parent->id, PredicateNode::group({pinningText(u"timeout")}));
    EXPECT_EQ(rig.service.draftOfSession(refined->id).hasValue(), c.accepted)
        << c.label << ": " << toUtf8(rig.refusal(refined->id));
  }
}

// Three refusals: an unknown number, a search still running, and a service that has shut down. The
// completed session is used for the last one, so its state cannot be the reason. The final count
// shows that no refused call left a session behind.
TEST(SearchPinningTest, RunAgainRefusals) {
  PinningRig rig;
  auto running = rig.add({}, SessionState::running);
  auto done = rig.add({}, SessionState::completed);
  EXPECT_EQ(toUtf8(rig.service.runAgain(99).message), "That search is no longer available");
  EXPECT_EQ(toUtf8(rig.service.runAgain(running->id).message), "The search is still running");
  // Shutdown comes last because it changes the answer for the whole service, and the two earlier
  // messages could no longer be checked after it.
  rig.service.shutdown();
  const auto closing = rig.service.runAgain(done->id);
  EXPECT_EQ(closing.session, 0u);
  EXPECT_EQ(toUtf8(closing.message), "Varnek is closing");
  EXPECT_EQ(rig.service.sessions().size(), 2u);
}

TEST(SearchPinningTest, RunAgainOfAFinishedSearchAddsANewSessionBesideIt) {
  test::TempFolder folder;
  PinningRig rig;
  SearchRequest request;
  request.scope = SearchRequest::Scope::folderFiles;
  // A real temporary folder, so the new search has an existing place to search.
  request.folder = folder.wide();
  request.query.text = u"error";
  request.last = 36'000'000'000;  // the last hour, resolved again from the new start
  // Cancelled counts as finished here: the old session has run, so it stays listed and the new one
  // is added, which gives two sessions and no closure.
  auto old = rig.add(request, SessionState::cancelled);
  const auto started = rig.service.runAgain(old->id);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  ASSERT_EQ(rig.service.sessions().size(), 2u);
  const auto fresh = rig.service.findSession(started.session);
  EXPECT_TRUE(fresh->ranAgain);
  EXPECT_EQ(fresh->ranAgainFrom, old->id);
  EXPECT_EQ(fresh->request.folder, request.folder);
  EXPECT_EQ(fresh->request.last, request.last);
  EXPECT_EQ(fresh->state, SessionState::running);
  EXPECT_TRUE(fresh->diskScope);
  EXPECT_TRUE(rig.service.closures().empty());
}

// The new run is attached to the original parent, not to the refinement it repeats. The refinement
// is recorded separately as the session it ran again from, and it stays in the list.
TEST(SearchPinningTest, RunAgainOfARefinementSearchesWithinTheSameParent) {
  PinningRig rig;
  auto parent = rig.addDefinition(
      pinningDefinition({pinningFolderSource()}, PredicateNode::group({pinningText(u"api")})));
  storePinningHits(*parent, 3, 3);
  SearchRequest within;
  within.scope = SearchRequest::Scope::withinSession;
  within.session = parent->id;
  within.query.text = u"timeout";
  auto refined = rig.add(within, SessionState::completed);
  // Without this link the run-again would be refused, as the restored refinement in a later test
  // shows.
  refined->parent = parent->id;
  const auto started = rig.service.runAgain(refined->id);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  const auto fresh = rig.service.findSession(started.session);
  EXPECT_EQ(fresh->parent, parent->id);
  EXPECT_EQ(fresh->storage, parent->storage) << "its hits point into the parent's sources";
  EXPECT_EQ(fresh->ranAgainFrom, refined->id);
  EXPECT_NE(rig.service.findSession(refined->id), nullptr);
}

// A session that has not run holds no results worth keeping, so the new one takes its place: three
// sessions before, three after. The old number stops resolving and a closure with its own reason
// is recorded, so a caller still holding that number can learn what happened.
TEST(SearchPinningTest, RunAgainReplacesASessionThatNeverRan) {
  PinningRig rig;
  rig.addDefinition(pinningDefinition({pinningFolderSource()}, PredicateNode::group({pinningText(u"api")})));
  SearchRequest again;
  again.definition =
      pinningDefinition({pinningFolderSource()}, PredicateNode::group({pinningText(u"timeout")}));
  auto restored = rig.add(again, SessionState::notRun);
  auto later = rig.add({}, SessionState::completed);
  // Read before the run-again, since the replacement must move the counter for anyone watching it
  // for changes.
  const std::uint64_t counter = rig.service.changeCounter();
  const auto started = rig.service.runAgain(restored->id);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  EXPECT_EQ(rig.service.findSession(restored->id), nullptr);
  EXPECT_EQ(rig.service.sessions().size(), 3u) << "one replaced by one";
  // Zero because the session it came from is gone, unlike the finished searches above, where the
  // old number is kept. The ranAgain flag is set in both cases.
  EXPECT_EQ(rig.service.findSession(started.session)->ranAgainFrom, 0u);
  EXPECT_TRUE(rig.service.findSession(started.session)->ranAgain);
  ASSERT_EQ(rig.service.closures().size(), 1u);
  EXPECT_EQ(rig.service.closures()[0].session, restored->id);
  EXPECT_EQ(rig.service.closures()[0].reason, ClosureReason::replacedNotRun);
  EXPECT_GT(rig.service.changeCounter(), counter);
  (void)later;
}

// A refinement restored from the last run names its parent by a number this run may have given to
// another session: it is not run within whatever carries that number now.
TEST(SearchPinningTest, ARestoredRefinementDoesNotRunWithinAnotherSession) {
  PinningRig rig;
  auto other = rig.addDefinition(
      pinningDefinition({pinningFolderSource()}, PredicateNode::group({pinningText(u"api")})));
  storePinningHits(*other, 3, 3);
  SearchRequest within;
  within.scope = SearchRequest::Scope::withinSession;
  within.session = other->id;
  within.query.text = u"timeout";
  // The parent field is left unset, although the request names a number that is in use. That
  // difference is what the service must respect: running within the other session would give
  // results of an unrelated search.
  auto restored = rig.add(within, SessionState::notRun);
  const std::size_t before = rig.service.sessions().size();
  const auto started = rig.service.runAgain(restored->id);
  EXPECT_EQ(started.session, 0u);
  EXPECT_EQ(toUtf8(started.message),
            "The search #" + std::to_string(other->id) + " refined is no longer available");
  EXPECT_EQ(rig.service.sessions().size(), before);
  EXPECT_NE(rig.service.findSession(restored->id), nullptr);
}

TEST(SearchPinningTest, ARefusedRunAgainKeepsTheSessionThatNeverRan) {
  PinningRig rig;
  auto first = rig.add({}, SessionState::completed);
  SearchRequest request;
  request.query.text = u"error";  // every open source: nothing is open
  // Placed between two other sessions, so that a restored session put back at the end or the start
  // of the list would be noticed.
  auto restored = rig.add(request, SessionState::notRun);
  auto last = rig.add({}, SessionState::completed);
  const auto started = rig.service.runAgain(restored->id);
  EXPECT_EQ(started.session, 0u);
  EXPECT_EQ(toUtf8(started.message), "No open source matches - open a file or an event log first");
  ASSERT_EQ(rig.service.sessions().size(), 3u);
  EXPECT_EQ(rig.service.sessions()[0], first);
  EXPECT_EQ(rig.service.sessions()[1], restored) << "back in its place";
  EXPECT_EQ(rig.service.sessions()[2], last);
  // The refusal must not leave a closure, because the session is still there under its own number.
  EXPECT_TRUE(rig.service.closures().empty());
}

TEST(SearchPinningTest, PinningKeepsAtMostTwentyAndTellsWhy) {
  // A keep limit of 50 leaves room for all 21 sessions, so the limit of 20 pins is what the test
  // meets and not the trimming of old sessions.
  PinningRig rig(50);
  std::vector<std::shared_ptr<SearchSession>> listed;
  for (int i = 0; i < 21; ++i) listed.push_back(rig.add({}, SessionState::completed));
  std::u16string message;
  for (int i = 0; i < 20; ++i) {
    // Even positions are pinned by the user and odd ones by the AI client. Position 1 therefore
    // belongs to the client, which the repeated pin below relies on.
    const PinRequester by = i % 2 == 0 ? PinRequester::user : PinRequester::aiClient;
    EXPECT_TRUE(pinned(rig.service.setPinned(listed[i]->id, true, by), message));
    EXPECT_EQ(listed[i]->pinnedBy, by);
  }
  EXPECT_TRUE(message.empty());
  const std::uint64_t counter = rig.service.changeCounter();
  EXPECT_FALSE(pinned(rig.service.setPinned(listed[20]->id, true, PinRequester::aiClient), message));
  EXPECT_EQ(
      toUtf8(message),
      "20 searches are pinned already (the most Varnek keeps) - unpin one you no longer need, or save its "
      "evidence first; a pinned search is never dropped to make room.");
  EXPECT_FALSE(rig.service.setPinned(listed[20]->id, true, PinRequester::user))
      << "no text to receive the refusal";
  EXPECT_FALSE(listed[20]->pinned);
  EXPECT_EQ(rig.service.changeCounter(), counter) << "a refusal changes nothing";

  // Pinning a pinned session succeeds even with all 20 places taken. It keeps the first requester
  // and leaves the change counter alone, so it is a true no-op.
  EXPECT_TRUE(rig.service.setPinned(listed[1]->id, true, PinRequester::user)) << "already pinned";
  EXPECT_EQ(listed[1]->pinnedBy, PinRequester::aiClient);
  EXPECT_EQ(rig.service.changeCounter(), counter);

  // Any requester may unpin: this session was pinned by the client and is released by it, and the
  // free place is then enough for the session refused before.
  EXPECT_TRUE(rig.service.setPinned(listed[3]->id, false, PinRequester::aiClient));
  EXPECT_FALSE(listed[3]->pinned);
  EXPECT_TRUE(rig.service.setPinned(listed[20]->id, true, PinRequester::aiClient));
  EXPECT_TRUE(listed[20]->pinned);
  EXPECT_GT(rig.service.changeCounter(), counter);

  // The earlier refusal is still in the text, so it is cleared to make sure the next message comes
  // from the unknown number.
  message.clear();
  EXPECT_FALSE(pinned(rig.service.setPinned(404, true, PinRequester::user), message));
  EXPECT_EQ(toUtf8(message), "There is no search #404 in Varnek any more (closed or evicted).");
  EXPECT_FALSE(rig.service.setPinned(404, false, PinRequester::user));
}

// Unpinning forgets the file in both cases but deletes it from disk just when it lies in the
// pinned folder. It also gives the session back to the trim, so the number of sessions can fall as
// part of the same call.
TEST(SearchPinningTest, UnpinningDeletesOnlyItsFileInThePinnedFolderAndLetsTheTrimTakeIt) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.path("pinned"));
  const std::string inside = folder.write("pinned/pinned-1.vnkresults", "x");
  const std::string outside = folder.write("kept.vnkresults", "x");
  PinningRig rig(2);
  rig.service.setPinnedFolder(folder.wide("pinned"));
  auto a = rig.add({}, SessionState::completed);
  auto b = rig.add({}, SessionState::completed);
  ASSERT_TRUE(rig.service.setPinned(a->id, true, PinRequester::user));
  ASSERT_TRUE(rig.service.setPinned(b->id, true, PinRequester::user));
  // Set by hand after pinning, in place of a file written by the service. One path lies inside the
  // pinned folder and the other beside it.
  a->pinnedFile = utf8ToUtf16(inside);
  b->pinnedFile = utf8ToUtf16(outside);
  // A third session with a limit of 2. Both older ones are pinned, so the list is allowed to
  // exceed the limit and stands at 3 until one is released.
  auto c = rig.add({}, SessionState::completed);
  EXPECT_EQ(rig.service.sessions().size(), 3u) << "pinned sessions are never trimmed";

  EXPECT_TRUE(rig.service.setPinned(b->id, false, PinRequester::user));
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(b->pinnedFile.empty());
  // With three listed and a limit of two, the unpinned session goes at once. Afterwards two
  // remain, so unpinning the other one below removes its file but not the session.
  EXPECT_EQ(rig.service.findSession(b->id), nullptr) << "unpinned, it may now be trimmed";
  EXPECT_TRUE(rig.service.setPinned(a->id, false, PinRequester::user));
  EXPECT_FALSE(std::filesystem::exists(inside));
  EXPECT_TRUE(a->pinnedFile.empty());
  EXPECT_EQ(rig.service.sessions().size(), 2u);
  (void)c;
}

TEST(SearchPinningTest, HitPagesCopyAtMostAThousandHitsNumberedFromTheOffset) {
  PinningRig rig;
  auto session = rig.add({}, SessionState::completed);
  {
    std::lock_guard lock(session->mutex);
    for (std::uint64_t i = 0; i < 5'000; ++i) {
      scan::Stored hit;
      hit.source = static_cast<std::int32_t>(i % 3);
      hit.begin = i * 10;
      hit.textId = session->storage->addText(utf8ToUtf16("line " + std::to_string(i)));
      session->hits.push_back(hit);
    }
  }
  struct Case {
    std::uint64_t offset;
    std::size_t size;
  };
  // A full page, the shorter rest from 4,500, the very last hit, then an offset equal to the total
  // and one past it. The last two give an empty page that still reports the total of 5,000.
  const Case cases[] = {{0, 1'000}, {4'500, 500}, {4'999, 1}, {5'000, 0}, {9'999, 0}};
  for (const Case& c : cases) {
    const SearchService::HitPage page = rig.service.viewPage(session->id, c.offset);
    EXPECT_EQ(page.session, session->id);
    EXPECT_EQ(page.offset, c.offset);
    EXPECT_EQ(page.total, 5'000u) << c.offset;
    ASSERT_EQ(page.hits.size(), c.size) << c.offset;
    // front and back may not be called on an empty vector, so the empty pages stop here.
    if (c.size == 0) continue;
    EXPECT_EQ(page.hits.front().index, c.offset);
    EXPECT_EQ(page.hits.back().index, c.offset + c.size - 1);
    EXPECT_EQ(page.hits.back().begin, (c.offset + c.size - 1) * 10);
    EXPECT_EQ(toUtf8(page.hits.back().text), "line " + std::to_string(c.offset + c.size - 1));
  }
  const SearchService::HitPage unknown = rig.service.viewPage(42, 0);
  EXPECT_EQ(unknown.total, 0u);
  EXPECT_TRUE(unknown.hits.empty());
}

TEST(SearchPinningTest, SourceRecordsOutOfRangeAreNone) {
  PinningRig rig;
  auto session = rig.add({}, SessionState::completed);
  SourceRecord record;
  record.displayName = u"app.log";
  record.path = u"/var/log/app.log";
  session->storage->addSource(record);
  record.displayName = u"db.log";
  session->storage->addSource(record);
  // ASSERT, because the next line dereferences the result. Indexes start at 0, so with two records
  // 1 is the last valid one, and 2, -1 and an unknown session must all give nothing.
  ASSERT_TRUE(rig.service.sourceRecord(session->id, 1));
  EXPECT_EQ(rig.service.sourceRecord(session->id, 1)->displayName, u"db.log");
  EXPECT_FALSE(rig.service.sourceRecord(session->id, 2));
  EXPECT_FALSE(rig.service.sourceRecord(session->id, -1));
  EXPECT_FALSE(rig.service.sourceRecord(session->id + 1, 0));
}

// Fills the storage with sources named s0.log, s1.log and so on, so an index can be matched to a
// name. None of them is in the ledger's scope until a test marks it.
std::shared_ptr<SearchSession> capturePinningSession(PinningRig& rig, SessionState state,
                                                     std::size_t sources) {
  auto session = rig.add({}, state);
  for (std::size_t i = 0; i < sources; ++i) {
    SourceRecord record;
    record.displayName = utf8ToUtf16("s" + std::to_string(i) + ".log");
    record.path = u"/var/log/" + record.displayName;
    session->storage->addSource(record);
  }
  return session;
}

// Adds one hit for each listed source, so repeating a number raises that source's count. Totals
// and the truncated flag are left alone, and a test that needs them sets them itself.
void addCaptureHits(SearchSession& session, std::initializer_list<std::int32_t> sources) {
  std::lock_guard lock(session.mutex);
  for (const std::int32_t source : sources) {
    scan::Stored hit;
    hit.source = source;
    session.hits.push_back(hit);
  }
}

TEST(SearchPinningTest, NoCaptureReaderBeforeTheSearchEnds) {
  PinningRig rig;
  EXPECT_EQ(rig.service.resultsForCapture(5), nullptr);
  for (const SessionState state : {SessionState::notRun, SessionState::running}) {
    auto session = capturePinningSession(rig, state, 1);
    // A target in scope is present, so a null reader comes from the state of the session and not
    // from having nothing to list.
    session->ledger->markInScope(0);
    EXPECT_EQ(rig.service.resultsForCapture(session->id), nullptr) << static_cast<int>(state);
  }
}

TEST(SearchPinningTest, ThePlainCaptureListsTheLedgersTargetsInScope) {
  PinningRig rig;
  auto session = capturePinningSession(rig, SessionState::completed, 3);
  session->ledger->markInScope(0);
  session->ledger->markInScope(2);
  session->ledger->finishTarget(0, true, u"");
  // The count is added before the target is finished. No hits are stored in this session, so the 7
  // expected below can come from the ledger alone.
  session->ledger->addMatches(2, 7);
  session->ledger->finishTarget(2, true, u"");
  session->ledger->add(makeScopeEntry(u"/var/log/skipped.bin", ScopeOutcome::skipped, u"binary", 1));
  const auto reader = rig.service.resultsForCapture(session->id);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->coverage(), u"complete");
  ASSERT_EQ(reader->size(), 3u);
  // Asks for more than there is and gets the three entries. Source 1 was not put in scope and is
  // left out; the skipped file comes after the targets with source -1, since it has no stored
  // source.
  const auto entries = reader->read(0, 10);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].source, 0);
  EXPECT_EQ(entries[1].source, 2);
  EXPECT_EQ(entries[1].entry.matches, 7u);
  EXPECT_EQ(entries[1].entry.name, u"s2.log");
  EXPECT_EQ(entries[2].source, -1);
  EXPECT_EQ(entries[2].entry.outcome, ScopeOutcome::skipped);
}

TEST(SearchPinningTest, ARefinedCaptureCountsTheHitsOfEachSource) {
  PinningRig rig;
  auto session = capturePinningSession(rig, SessionState::incomplete, 3);
  session->statusText = u"searched within the 5,000 stored results of #1 (it found 6,000)";
  session->ledger->setScopeKind(ScopeKind::withinResults);
  // Marked in the opposite order, so the entries can come out as 0 and 2 just by being sorted by
  // index.
  session->ledger->markInScope(2);
  session->ledger->markInScope(0);
  addCaptureHits(*session, {2, 0, 2});
  // With the session truncated, the count of 2 for source 2 is a lower bound on what was found, so
  // the entry must not call it exact. The session's status text becomes the reason.
  session->truncated = true;
  const auto reader = rig.service.resultsForCapture(session->id);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->coverage(), u"results");
  const auto entries = reader->read(0, 10);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].source, 0) << "targets in index order";
  EXPECT_EQ(entries[0].entry.matches, 1u);
  EXPECT_EQ(entries[1].source, 2);
  EXPECT_EQ(entries[1].entry.matches, 2u);
  EXPECT_FALSE(entries[1].entry.matchesExact);
  EXPECT_EQ(entries[1].entry.outcome, ScopeOutcome::incomplete);
  EXPECT_EQ(entries[1].entry.reason, session->statusText);
}

TEST(SearchPinningTest, ASequenceCaptureListsTheSourcesThatHoldHits) {
  PinningRig rig;
  auto session = capturePinningSession(rig, SessionState::completed, 4);
  session->ledger->setScopeKind(ScopeKind::sequenceOrFileName);
  session->ledger->markInScope(0);  // in scope but without hits: not listed
  // For a sequence search the hits decide what is listed, not the scope: sources 1 and 3 appear in
  // index order although neither was marked, with two hits counted for source 3.
  addCaptureHits(*session, {3, 1, 3});
  const auto reader = rig.service.resultsForCapture(session->id);
  ASSERT_NE(reader, nullptr);
  const auto entries = reader->read(0, 10);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].source, 1);
  EXPECT_EQ(entries[1].source, 3);
  EXPECT_EQ(entries[1].entry.matches, 2u);
  EXPECT_TRUE(entries[1].entry.matchesExact);
  EXPECT_EQ(entries[1].entry.outcome, ScopeOutcome::searched);
}

}  // namespace
}  // namespace qv
