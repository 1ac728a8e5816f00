/*
 * Takes a view drop's data through its stages: a drop ticket written as text and parsed back, a
 * list that issues tickets and redeems them, and a notice that puts a drag id line before the
 * ticket text. Both readers return either a value or a problem text, so refusals are compared by
 * their exact message. The ticket list is handed the time by its caller, so expiry is tested
 * without waiting.
 */
#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "workspace/drag/DropTicketList.h"
#include "workspace/drag/ViewDropNotice.h"
#include "workspace/drag/ViewDropTicket.h"

namespace qv {
namespace {

const std::u16string kTicket(32, u'a');
const std::u16string kInstance(32, u'0');

// The values are taken as text so that ones no ViewDropTicket could hold, such as primary "yes",
// can be put in. The extra text follows the last newline and so begins a line of its own.
std::u16string dropText(std::u16string_view ticket, std::u16string_view primary, std::u16string_view window,
                        std::u16string_view extra = {}) {
  return u"Varnek.viewdrop 1\nticket " + std::u16string(ticket) + u"\ninstance " + kInstance + u"\nprimary " +
         std::u16string(primary) + u"\nwindow " + std::u16string(window) + u"\n" + std::u16string(extra);
}

TEST(ViewDropTicket, ReadsBackWhatItWritesAndRefusesEveryBadValue) {
  const ViewDropTicket written{kTicket, kInstance, false, 1000};
  const auto read = parseViewDropTicket(formatViewDropTicket(written));
  ASSERT_TRUE(read) << utf16ToUtf8(read.problem());
  EXPECT_EQ(read->ticket, kTicket);
  EXPECT_EQ(read->instance, kInstance);
  EXPECT_FALSE(read->primary);
  EXPECT_EQ(read->window, 1000u);
  EXPECT_TRUE(parseViewDropTicket(dropText(kTicket, u"1", u"1"))->primary);

  struct Case {
    std::u16string text;
    std::u16string message;
  };
  // A window runs from 1 to 1000: 1000 is read back above, 0 and 1001 are refused here. The id
  // ending in A has the right 32 characters, so the capital alone spoils it. A surplus title line
  // gets the same message as missing lines, and for the overlong text the length is what gets
  // reported.
  const Case cases[] = {
      {dropText(kTicket, u"0", u"1001"), u"a bad ticket, instance, primary or window"},
      {dropText(kTicket, u"0", u"0"), u"a bad ticket, instance, primary or window"},
      {dropText(kTicket, u"yes", u"2"), u"a bad ticket, instance, primary or window"},
      {dropText(kTicket, u"2", u"2"), u"a bad ticket, instance, primary or window"},
      {dropText(std::u16string(31, u'a') + u"A", u"0", u"2"), u"a bad ticket, instance, primary or window"},
      {dropText(kTicket, u"0", u"2", u"title x\n"), u"ticket, instance, primary and window are required"},
      {u"Varnek.viewdrop 1\nticket " + kTicket + u"\n", u"ticket, instance, primary and window are required"},
      {u"Varnek.viewdrop 2\nticket x\n", u"not a Varnek drag of this version"},
      {dropText(kTicket, u"0", u"2") + std::u16string(1024, u'x'), u"too long"},
  };
  for (const Case& c : cases) {
    const auto refused = parseViewDropTicket(c.text);
    ASSERT_FALSE(refused) << utf16ToUtf8(c.text);
    EXPECT_EQ(refused.problem(), c.message) << utf16ToUtf8(c.text);
  }
}

TEST(DropTicketList, ATicketIsRedeemedOnceWithinThirtySecondsAndSixteenAreKept) {
  DropTicketList tickets;
  const auto start = DropTicketList::Clock::time_point{} + std::chrono::hours(1);
  WorkspaceTarget target;
  target.paneId = 7;
  target.placement = TabPlacement::Below;
  const auto first = tickets.issue(target, start);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 32u);
  const auto redeemed = tickets.redeem(*first, start + std::chrono::seconds(29));
  ASSERT_TRUE(redeemed);
  EXPECT_EQ(redeemed->paneId, 7u);
  EXPECT_EQ(redeemed->placement, TabPlacement::Below);
  // The time is still inside the limit, so it is the earlier redeem that makes this one fail.
  EXPECT_FALSE(tickets.redeem(*first, start + std::chrono::seconds(29)));

  const auto late = tickets.issue(target, start);
  EXPECT_FALSE(tickets.redeem(*late, start + std::chrono::seconds(31)));

  // All 17 are issued at one moment, so none has expired. The last one pushes out the oldest,
  // issued[0], which leaves issued[1] to issued[16] as the sixteen kept.
  std::vector<std::u16string> issued;
  for (int i = 0; i < 17; ++i) issued.push_back(*tickets.issue(target, start));
  EXPECT_FALSE(tickets.redeem(issued.front(), start));
  EXPECT_TRUE(tickets.redeem(issued[1], start));
  EXPECT_TRUE(tickets.redeem(issued.back(), start));
}

TEST(ViewDropNotice, CarriesTheDragIdAndTheDropTicketAndRefusesAnythingElse) {
  const std::u16string drag(32, u'd');
  const ViewDropNotice written{drag, ViewDropTicket{kTicket, kInstance, true, 3}};
  const auto read = readViewDropNotice(writeViewDropNotice(written));
  ASSERT_TRUE(read) << utf16ToUtf8(read.problem());
  EXPECT_EQ(read->drag, drag);
  EXPECT_EQ(read->drop.ticket, kTicket);
  EXPECT_TRUE(read->drop.primary);
  EXPECT_EQ(read->drop.window, 3u);

  // The drag line takes 38 characters: 5 for "drag ", 32 for the id and 1 for the newline. What
  // follows is the bare ticket text.
  const std::string ticketText = writeViewDropNotice(written).substr(38);
  struct Case {
    std::string bytes;
    std::u16string message;
  };
  // The first three rows break the drag line by a capital in the id, a missing newline and a wrong
  // keyword. The last has a good drag line with nothing after it, so the message is the ticket
  // parser's own.
  const Case cases[] = {
      {"drag " + std::string(31, 'd') + "D\n" + ticketText, u"no drag id"},
      {"drag " + std::string(32, 'd') + ticketText, u"no drag id"},
      {"dreg " + std::string(32, 'd') + "\n" + ticketText, u"no drag id"},
      {"drag " + std::string(32, 'd') + "\n" + ticketText + std::string(1100, 'x'), u"too long"},
      {"drag " + std::string(32, 'd') + "\n", u"not a Varnek drag of this version"},
  };
  for (const Case& c : cases) {
    const auto refused = readViewDropNotice(c.bytes);
    ASSERT_FALSE(refused) << c.bytes;
    EXPECT_EQ(refused.problem(), c.message) << c.bytes;
  }
}

}  // namespace
}  // namespace qv
