/*
 * Covers the move of a tab from one window to another: the JSON of transfers, replies and status
 * questions, the memory from which the receiving side repeats its answers, the sender's list of
 * pending transfers, and the exchange that sends, retries and asks again. The transfer id ties
 * these parts together. The exchange works through a TransferLink whose functions come from
 * ScriptedTarget, so it needs no second process, no real clock and no waiting.
 */
#include <gtest/gtest.h>

#include <deque>

#include "core/text/utf/Utf.h"
#include "workspace/transfer/PendingTransferList.h"
#include "workspace/transfer/TransferAnswerMemory.h"
#include "workspace/transfer/ViewTransferExchange.h"

namespace qv {
namespace {

// Ids are 32 hex digits. Each constant repeats a different digit, so a mixed-up field shows in a
// comparison and a text replacement hits the intended id.
const std::u16string kId(32, u'1');
const std::u16string kGroup(32, u'2');
const std::u16string kSender(32, u'3');

ViewTransferDescriptor fileTransfer() {
  ViewTransferDescriptor transfer;
  transfer.transferId = kId;
  transfer.group = kGroup;
  transfer.sourceInstance = kSender;
  transfer.sourceView = 4;
  transfer.caption = u"app \"x\".log";
  transfer.expires = 123456;
  transfer.file.path = u"/var/log/app \"x\".log";
  transfer.file.paused = true;
  transfer.file.caret = 77;
  transfer.file.size = 900;
  return transfer;
}

std::string utf8(std::u16string_view text) {
  return utf16ToUtf8(text);
}

// For texts that must be refused. If one is accepted after all, an empty string is returned,
// because a successful result has no problem to ask for.
std::string readMessage(std::string_view bytes) {
  const auto read = readViewTransfer(bytes);
  EXPECT_FALSE(read) << bytes;
  return read ? std::string() : utf8(read.problem());
}

TEST(ViewTransferText, ATransferReadsBackAndEachFaultHasItsMessage) {
  ViewTransferDescriptor transfer = fileTransfer();
  const std::string text = writeViewTransfer(transfer);
  EXPECT_TRUE(text.starts_with(R"({"version":1,"transferId":")")) << text;
  EXPECT_EQ(text.find("\"ticket\""), std::string::npos);
  const auto read = readViewTransfer(text);
  ASSERT_TRUE(read) << utf8(read.problem());
  EXPECT_EQ(read->caption, transfer.caption);
  EXPECT_EQ(read->expires, 123456u);
  EXPECT_EQ(read->file.path, transfer.file.path);
  EXPECT_TRUE(read->file.paused);
  EXPECT_EQ(read->file.caret, 77u);
  transfer.ticket = std::u16string(32, u'f');
  EXPECT_EQ(readViewTransfer(writeViewTransfer(transfer))->ticket, transfer.ticket);

  // Each call changes a fresh copy of the good text, so faults do not add up. The text to replace
  // must occur in it: otherwise find gives npos and replace throws std::out_of_range.
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  EXPECT_EQ(readMessage(replaced("\"version\":1", "\"version\":2")),
            "transfer version 2 is not known to this Varnek (1)");
  EXPECT_EQ(readMessage(replaced("\"version\":1,", "")),
            "transfer version 0 is not known to this Varnek (1)");
  EXPECT_EQ(readMessage(replaced(",\"expires\":123456", "")), "transfer: no \"expires\"");
  // 31 digits and a G keep the length at 32, so it is the character that is refused.
  EXPECT_EQ(readMessage(replaced(utf8(kGroup), std::string(31, '2') + "G")),
            "transfer: an id is not a Varnek id");
  EXPECT_EQ(readMessage(replaced("\"sourceView\":4", "\"sourceView\":0")),
            "transfer: a bad kind, view or caption");
  EXPECT_EQ(readMessage(replaced("\"kind\":\"file\"", "\"kind\":\"File\"")),
            "transfer: a bad kind, view or caption");
  // Blanks are no JSON either, so this message shows that the size is checked before the text is
  // parsed.
  EXPECT_EQ(readMessage(std::string(kMaxViewTransferBytes + 1, ' ')), "the transfer is too large");
  EXPECT_TRUE(readMessage("{").starts_with("not JSON: "));
}

TEST(ViewTransferText, RepliesAndQuestions) {
  const ViewTransferReply taken{true, kId, 12, true, {}};
  EXPECT_EQ(writeViewTransferReply(taken),
            R"({"ok":true,"transferId":")" + utf8(kId) + R"(","view":12,"alreadyOpen":true})");
  EXPECT_EQ(*readViewTransferReply(writeViewTransferReply(taken)), taken);
  const ViewTransferReply refused{false, kId, 0, false, u"the window is closing"};
  EXPECT_EQ(*readViewTransferReply(writeViewTransferReply(refused)), refused);
  const auto unacknowledged = readViewTransferReply(R"({"ok":true})");
  ASSERT_FALSE(unacknowledged);
  EXPECT_EQ(unacknowledged.problem(), u"reply: an acknowledgement needs the transfer and the new view");
  const auto noAnswer = readViewTransferReply(R"({"view":3})");
  ASSERT_FALSE(noAnswer);
  EXPECT_EQ(noAnswer.problem(), u"reply: no \"ok\"");

  EXPECT_EQ(readTransferStatusQuestion(writeTransferStatusQuestion(kId)), kId);
  // A "status" member is accepted beside the id, while the member "other" makes the question
  // invalid.
  EXPECT_EQ(readTransferStatusQuestion(R"({"transferId":")" + utf8(kId) + R"(","status":1})"), kId);
  EXPECT_FALSE(readTransferStatusQuestion(R"({"transferId":"abc"})"));
  EXPECT_FALSE(readTransferStatusQuestion(R"({"transferId":")" + utf8(kId) + R"(","other":1})"));
}

TEST(TransferAnswerMemory, RepeatsItsAnswersAndAQuestionFirstCancelsTheTransfer) {
  TransferAnswerMemory memory;
  const auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  memory.rememberTaken(kId, kSender, 9, now);
  EXPECT_EQ(makeTransferReply(*memory.find(kId, now)), (ViewTransferReply{true, kId, 9, false, {}}));
  EXPECT_EQ(memory.answerStatus(kId, kSender, now).view, 9u);
  const TransferAnswer foreign = memory.answerStatus(kId, kGroup, now);
  EXPECT_EQ(foreign.reason, u"it is the transfer of another window");

  const std::u16string early(32, u'9');
  // Asking about an unknown id is itself a decision: the transfer is recorded as not received, so
  // it counts as cancelled should it still arrive. fresh is true for this first answer and false
  // when the entry is found again.
  const TransferAnswer cancelled = memory.answerStatus(early, kSender, now);
  EXPECT_TRUE(cancelled.fresh);
  EXPECT_EQ(makeTransferReply(cancelled).reason, u"it was not received in time - nothing was moved");
  const auto later = memory.find(early, now + std::chrono::seconds(5));
  ASSERT_TRUE(later);
  EXPECT_EQ(later->state, TransferAnswerState::NotReceived);
  EXPECT_FALSE(later->fresh);
  EXPECT_FALSE(memory.find(kId, now + std::chrono::minutes(11)));

  TransferAnswerMemory full;
  std::vector<std::u16string> ids;
  for (int i = 0; i < 129; ++i) {
    std::u16string id = std::u16string(29, u'a') + utf8ToUtf16(std::to_string(100 + i));
    full.rememberRefused(id, kSender, u"no", now);
    ids.push_back(id);
  }
  // The 129th entry has pushed out the first but not the second, so there is room for 128 and the
  // oldest goes first.
  EXPECT_FALSE(full.find(ids.front(), now));
  EXPECT_TRUE(full.find(ids[1], now));
}

TEST(PendingTransferList, OneTransferPerTab) {
  PendingTransferList pending;
  EXPECT_TRUE(pending.add({kId, 4, u"a.log", u"Window 2", {}}));
  // View 4 already has a transfer under way, so a second one is refused although its id is new,
  // and nothing is stored for it.
  EXPECT_FALSE(pending.add({kGroup, 4, u"a.log", u"Window 3", {}}));
  EXPECT_FALSE(pending.take(kGroup));
  EXPECT_EQ(pending.take(kId)->target, u"Window 2");
  EXPECT_TRUE(pending.empty());
}

// A target that answers from a script: each send takes the next answer.
struct ScriptedTarget {
  // Must hold an answer for each send the exchange makes, as front() on an empty deque is
  // undefined behaviour.
  std::deque<Result<std::string>> answers;
  std::vector<bool> questions;
  bool running = true;
  int sleeps = 0;

  // The functions keep a pointer to this object, so it must outlive the link, and a change to
  // running is seen at the next call.
  TransferLink link() {
    TransferLink link;
    link.send = [this](bool question, const std::string&, std::uint32_t) {
      questions.push_back(question);
      Result<std::string> next = answers.front();
      answers.pop_front();
      return next;
    };
    link.alive = [] { return true; };
    link.targetRunning = [this] { return running; };
    // The clock stands still, so no time limit measured with it can run out, however often the
    // exchange retries.
    link.tickNow = [] { return std::uint64_t{1000}; };
    link.sleep = [this](std::uint32_t) { ++sleeps; };
    return link;
  }
};

Result<std::string> noEndpoint() {
  return makeError(ErrorKind::NotFound, "ipc: no endpoint");
}

TEST(ViewTransferExchange, RetriesUntilTheNewWindowListensAndAsksWhenTheAnswerIsLost) {
  const std::string taken = writeViewTransferReply({true, kId, 5, false, {}});
  ScriptedTarget starting;
  // Two failed sends cost two sleeps; the third is answered directly, so no status question is
  // needed.
  starting.answers = {noEndpoint(), noEndpoint(), taken};
  const ViewTransferOutcome moved = sendViewTransfer(fileTransfer(), 4242, 10000, starting.link());
  EXPECT_TRUE(moved.taken);
  EXPECT_EQ(starting.sleeps, 2);
  EXPECT_FALSE(moved.settledByStatus);

  ScriptedTarget ended;
  // The same failure from a target that no longer runs ends the exchange without a retry, and it
  // is certain that nothing was taken.
  ended.running = false;
  ended.answers = {noEndpoint()};
  const ViewTransferOutcome gone = sendViewTransfer(fileTransfer(), 4242, 10000, ended.link());
  EXPECT_FALSE(gone.taken);
  EXPECT_FALSE(gone.uncertain);
  EXPECT_EQ(gone.text, u"it is not running");

  ScriptedTarget slow;
  // After a timeout the transfer may have arrived with only its answer lost. The second send is
  // therefore a question and not the transfer again, as the recorded {false, true} shows.
  slow.answers = {makeError(ErrorKind::TimedOut, "ipc"), taken};
  const ViewTransferOutcome settled = sendViewTransfer(fileTransfer(), 0, 10000, slow.link());
  EXPECT_TRUE(settled.taken);
  EXPECT_TRUE(settled.settledByStatus);
  EXPECT_EQ(slow.questions, (std::vector<bool>{false, true}));

  ScriptedTarget silent;
  // With the status unanswered too, the sender cannot know whether the tab was taken, and the
  // outcome says so.
  silent.answers = {makeError(ErrorKind::TimedOut, "ipc"), makeError(ErrorKind::TimedOut, "ipc"),
                    makeError(ErrorKind::TimedOut, "ipc")};
  const ViewTransferOutcome unknown = sendViewTransfer(fileTransfer(), 0, 10000, silent.link());
  EXPECT_FALSE(unknown.taken);
  EXPECT_TRUE(unknown.uncertain);
  EXPECT_EQ(unknown.text, u"it did not answer in time");

  ScriptedTarget other;
  // An acknowledgement with another transfer id is not taken as the answer. The status question
  // that follows brings the refusal for kId, and its reason reaches the caller unchanged.
  other.answers = {
      std::string(writeViewTransferReply({true, std::u16string(32, u'e'), 5, false, {}})),
      std::string(writeViewTransferReply({false, kId, 0, false, u"the drop expired - drag the tab again"}))};
  const ViewTransferOutcome refused = sendViewTransfer(fileTransfer(), 0, 10000, other.link());
  EXPECT_FALSE(refused.taken);
  EXPECT_TRUE(refused.settledByStatus);
  EXPECT_EQ(refused.text, u"the drop expired - drag the tab again");
}

}  // namespace
}  // namespace qv
