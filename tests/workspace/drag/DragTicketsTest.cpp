/*
 * Checks the rules of dragging: which part of a pane a drop falls into, and the two text formats
 * that carry a dragged view or a list of dragged sources. Both formats are written by a format
 * function and read by a parse function, so each gets a round trip and then a table of texts that
 * must be refused with an exact message. The view ticket starts with the same header line that the
 * line grammar is tested with. Labels and descriptions shown for a drag are compared word for
 * word.
 */
#include <gtest/gtest.h>
#include <array>

#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"
#include "workspace/drag/DragItem.h"
#include "workspace/drag/DropZone.h"
#include "workspace/drag/TicketLines.h"
#include "workspace/drag/ViewDragTicket.h"

namespace qv {
namespace {

TEST(DropZone, TheNearestEdgeWithinAQuarterWinsAndNarrowPanesHaveNoSideZones) {
  const PaneRect pane{0, 0, 400, 400};
  struct Case {
    PaneRect pane;
    int x, y;
    TabPlacement zone;
  };
  // In the 400 px pane a quarter is 100 px, so 10 px from the left or 30 px from the top falls in
  // an edge zone, and the centre at 200 does not. The two directions are judged separately: a pane
  // 200 wide and 400 high loses its side zones but keeps the one above. A pane without width has
  // no edge zones at all.
  const Case cases[] = {
      {pane, 200, 200, TabPlacement::Into},
      {pane, 10, 200, TabPlacement::LeftOf},
      {pane, 390, 200, TabPlacement::RightOf},
      {pane, 200, 30, TabPlacement::Above},
      {pane, 200, 390, TabPlacement::Below},
      {pane, 10, 10, TabPlacement::LeftOf},            // a tie: left first
      {{0, 0, 200, 400}, 5, 200, TabPlacement::Into},  // 200 wide < 2 x 120: no left or right zone
      {{0, 0, 200, 400}, 100, 30, TabPlacement::Above},
      {{0, 0, 0, 400}, 0, 0, TabPlacement::Into},
  };
  for (const Case& c : cases) EXPECT_EQ(dropZoneAt(c.pane, c.x, c.y, 120), c.zone) << c.x << "," << c.y;
  // The preview for a side is half of the pane, here the right half from 200 to 400.
  const PaneRect right = dropZoneRect(pane, TabPlacement::RightOf);
  EXPECT_EQ((std::array<int, 4>{right.left, right.top, right.right, right.bottom}),
            (std::array<int, 4>{200, 0, 400, 400}));
  EXPECT_EQ(moveLabel(u"app.log", TabPlacement::Below, false), u"Move app.log in a new split below");
  // The flag changes only the wording for a drop into the pane, "here" instead of "to this pane".
  EXPECT_EQ(moveLabel(u"app.log", TabPlacement::Into, true), u"Move app.log here");
  EXPECT_EQ(moveLabel(u"app.log", TabPlacement::Into, false), u"Move app.log to this pane");
}

TEST(TicketLines, TheGrammarRefusesEachMalformedText) {
  const std::u16string header = u"Varnek.view 1";
  struct Case {
    std::u16string text;
    std::u16string error;
  };
  std::u16string seventeen = header + u"\n";
  // The keys run from "ka" to "kq" and are all different, so the text is refused for its length
  // and not for a repeated key.
  for (int i = 0; i < 17; ++i)
    seventeen += u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u" v\n";
  // Each line must end in a newline, the header too, and a line is a key, one space and a value. A
  // header with no lines after it is accepted; which keys are required is left to the ticket's own
  // parser.
  const Case cases[] = {
      {header, u"not a Varnek drag of this version"},
      {u"Varnek.view 2\na b\n", u"not a Varnek drag of this version"},
      {header + u"\na b", u"a line without its end"},
      {header + u"\nab\n", u"a malformed line"},
      {header + u"\n a\n", u"a malformed line"},
      {header + u"\na b\na c\n", u"\"a\" appears twice"},
      {seventeen, u"too many lines"},
      {header + u"\n", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(parseTicketLines(header, c.text).error, c.error);
  const TicketLines read = parseTicketLines(header, header + u"\ncaption a b c\n");
  ASSERT_EQ(read.pairs.size(), 1u);
  // Only the first space separates, so a caption may contain spaces.
  EXPECT_EQ(read.pairs[0].second, u"a b c");
}

TEST(ViewDragTicket, ReadsBackWhatItWritesAndRefusesBadValues) {
  ViewDragTicket ticket;
  ticket.group = std::u16string(32, u'a');
  ticket.instance = std::u16string(32, u'0');
  // The largest 32-bit value, which has to come back unchanged.
  ticket.process = 4'294'967'295u;
  ticket.view = 7;
  ticket.kind = ViewKind::EventLog;
  ticket.caption = u"Security";
  const auto read = parseViewDragTicket(formatViewDragTicket(ticket));
  ASSERT_TRUE(read) << utf16ToUtf8(read.problem());
  EXPECT_EQ(read->process, ticket.process);
  EXPECT_EQ(read->kind, ViewKind::EventLog);
  EXPECT_EQ(read->caption, u"Security");

  struct Case {
    // Each function spoils one field of a copy of the good ticket, so the message can only come
    // from that field. Capital letters make an id invalid, and 513 characters is one more than a
    // caption may have.
    void (*spoil)(ViewDragTicket&);
    std::u16string message;
  };
  const Case cases[] = {
      {[](ViewDragTicket& t) { t.view = 0; }, u"a bad process, view or kind"},
      {[](ViewDragTicket& t) { t.instance = std::u16string(32, u'A'); },
       u"an id is not a Varnek instance id"},
      {[](ViewDragTicket& t) { t.caption = std::u16string(513, u'x'); },
       u"a caption of 1 to 512 characters is required"},
  };
  for (const Case& c : cases) {
    ViewDragTicket bad = ticket;
    c.spoil(bad);
    // Formatting writes the bad values as they are; it is the parser that refuses them.
    EXPECT_EQ(test::problemOf(parseViewDragTicket(formatViewDragTicket(bad))), c.message);
  }
  // Missing keys are reported before the values are looked at, so the bad group "x" does not
  // change the message.
  EXPECT_EQ(test::problemOf(parseViewDragTicket(u"Varnek.view 1\ngroup x\n")),
            u"group, instance, process, view, kind and caption are required");
  // The length is checked before the header, since this text has no valid header either.
  EXPECT_EQ(test::problemOf(parseViewDragTicket(std::u16string(4'097, u'x'))), u"too long");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(SourceDrag, ReadsBackItsItemsAndRefusesEachMalformedText) {
  const std::vector<DragItem> items = {{DragItemKind::File, u"/logs/app.log"},
                                       {DragItemKind::EventLog, u"eventlog://local/Security"}};
  const auto read = parseSourceDrag(formatSourceDrag(42, items));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->process, 42u);
  ASSERT_EQ(read->items.size(), 2u);
  EXPECT_EQ(read->items[1].kind, DragItemKind::EventLog);
  EXPECT_EQ(read->items[1].text, u"eventlog://local/Security");

  // One item over the limit of 500, with every line well formed, so that only the count can be at
  // fault.
  std::u16string tooMany = u"Varnek.sources 1\nprocess 1\n";
  for (int i = 0; i < 501; ++i) tooMany += u"file\t/x\n";
  struct Case {
    std::u16string text;
    std::u16string message;
  };
  // The kind and the text of an item are separated by a tab, so "file /x" with a space has no
  // kind. The process number 4294967296 is one more than 32 bits hold and is refused instead of
  // wrapping to 0.
  const Case cases[] = {
      {u"", u"not a Varnek source drag"},
      {u"Varnek.sources 2\nprocess 1\n", u"not a Varnek source drag of this version"},
      {u"Varnek.sources 1\nprocess 4294967296\n", u"no process"},
      {u"Varnek.sources 1\nprocess \n", u"no process"},
      {u"Varnek.sources 1\nprocess 1", u"a line without its end"},
      {u"Varnek.sources 1\nprocess 1\nfile /x\n", u"an item without its kind"},
      {u"Varnek.sources 1\nprocess 1\ndisk\t/x\n", u"an unknown kind of item"},
      {u"Varnek.sources 1\nprocess 1\nmetric\t\n", u"an empty, over-long or malformed item"},
      {tooMany, u"more than 500 items"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::problemOf(parseSourceDrag(c.text)), c.message);
  }
}

// A single file is named by the last part of its path and a single event log by its channel. Other
// payloads are counted by kind, and mixed kinds are counted together as sources.
TEST(SourceDrag, ThePayloadIsDescribedByItsKinds) {
  using Items = std::vector<DragItem>;
  // A path with backslashes must give the bare file name on each platform the tests run on.
  const DragItem file{DragItemKind::File, u"C:\\logs\\app.log"};
  const DragItem folder{DragItemKind::Folder, u"/logs"};
  const DragItem channel{DragItemKind::EventLog, u"Security"};
  const DragItem metric{DragItemKind::Metric, u"cpu"};
  EXPECT_EQ(describeDragPayload(Items{}), u"nothing");
  EXPECT_EQ(describeDragPayload(Items{file}), u"app.log");
  EXPECT_EQ(describeDragPayload(Items{file, file}), u"2 files");
  EXPECT_EQ(describeDragPayload(Items{folder}), u"1 folder");
  EXPECT_EQ(describeDragPayload(Items{folder, folder}), u"2 folders");
  EXPECT_EQ(describeDragPayload(Items{channel}), u"Security event log");
  EXPECT_EQ(describeDragPayload(Items{metric}), u"1 metric");
  EXPECT_EQ(describeDragPayload(Items{file, folder}), u"2 sources");
}

}  // namespace
}  // namespace qv
