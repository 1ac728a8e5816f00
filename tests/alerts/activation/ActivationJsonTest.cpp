/*
 * Pins the JSON grammar of schedules, on-fire lists and activations together with the exact
 * messages of refusals. Reading normalises a schedule, and writing must give text that reads back
 * to an equal value. The in-memory validators are tested separately, since values built in code
 * reach them without passing the parser.
 */
#include "alerts/activation/ActivationJson.h"

#include <gtest/gtest.h>

#include "alerts/activation/ScheduleJson.h"
#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

// Returns an empty text if the schedule was accepted after all; the failure is already noted then,
// and the caller's comparison goes on to the next case.
std::u16string scheduleProblem(std::u16string_view text) {
  const auto read = parseSchedule(text);
  EXPECT_FALSE(read) << toUtf8(text);
  return read ? std::u16string() : read.problem();
}

TEST(ScheduleJsonTest, RefusesWhatTheGrammarRefuses) {
  struct Case {
    std::u16string_view text;
    std::u16string_view message;
  };
  // Seventeen identical windows would collapse to one when normalised. They are refused all the
  // same, so the limit applies to the list as written.
  const std::u16string seventeen = [] {
    std::u16string list = u"{\"timeZone\":\"local\",\"windows\":[";
    for (int i = 0; i < 17; ++i)
      list +=
          (i ? u"," : u"") + std::u16string(u"{\"days\":[\"mon\"],\"start\":\"07:00\",\"end\":\"08:00\"}");
    return list + u"]}";
  }();
  // The messages are compared in full, so rewording one in the parser or the validator means
  // changing it here too. Day names are case-sensitive, hours need two digits, and 24:00 is not a
  // time of day. A one-off window without "from" gets the same message as one that ends too early.
  const Case cases[] = {
      {u"[]", u"schedule: an object expected"},
      {u"{\"windows\":[]}", u"schedule: \"timeZone\" is required"},
      {u"{\"timeZone\":\"local\",\"zone\":1}", u"schedule: schedule: unknown member \"zone\""},
      {u"{\"timeZone\":\"local\",\"windows\":[{\"days\":[],\"start\":\"07:00\",\"end\":\"08:00\"}]}",
       u"schedule: a window's \"days\" are 1 to 7 of mon tue wed thu fri sat sun"},
      {u"{\"timeZone\":\"local\",\"windows\":[{\"days\":[\"Mon\"],\"start\":\"07:00\",\"end\":\"08:00\"}]}",
       u"schedule: unknown day \"Mon\""},
      {u"{\"timeZone\":\"local\",\"windows\":[{\"days\":[\"mon\"],\"start\":\"7:00\",\"end\":\"08:00\"}]}",
       u"schedule: a window's \"start\" and \"end\" are HH:MM (00:00 to 23:59)"},
      {u"{\"timeZone\":\"local\",\"windows\":[{\"days\":[\"mon\"],\"start\":\"24:00\",\"end\":\"08:00\"}]}",
       u"schedule: a window's \"start\" and \"end\" are HH:MM (00:00 to 23:59)"},
      {u"{\"timeZone\":\"local\",\"absolute\":[{\"to\":\"2026-11-16T02:00:00Z\"}]}",
       u"schedule: A one-off window ends after it starts"},
      {u"{\"timeZone\":\"local\",\"absolute\":[{\"from\":\"yesterday\"}]}",
       u"schedule: \"from\" is not a UTC time"},
      {u"{\"timeZone\":\"\"}",
       u"schedule: A schedule needs its time zone (\"local\" or a Windows time zone id)"},
      {seventeen, u"schedule: \"windows\" is a list of at most 16"},
  };
  for (const auto& c : cases) EXPECT_EQ(scheduleProblem(c.text), c.message) << toUtf8(c.text);
}

TEST(ScheduleJsonTest, ReadsNormalisesAndWritesBack) {
  const auto read = parseSchedule(
      u"{\"timeZone\":\"local\",\"windows\":[{\"days\":[\"sun\",\"mon\",\"mon\"],\"start\":\"22:00\","
      u"\"end\":\"06:00\"},{\"days\":[\"fri\"],\"start\":\"07:00\",\"end\":\"07:00\"},"
      u"{\"days\":[\"fri\"],\"start\":\"07:00\",\"end\":\"07:00\"}],"
      u"\"absolute\":[{\"from\":\"2026-11-15T20:00:00Z\",\"to\":\"2026-11-16T02:00:00Z\"}]}");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->windows.size(), 2u);  // the duplicate collapses
  // Days are bits starting at Monday = 0x01, so Friday is 0x10 and Monday with Sunday is 0x01 +
  // 0x40 = 0x41. Times are minutes after midnight: 07:00 is 420, 22:00 is 1320 and 06:00 is 360.
  // The Friday window was given last but comes first after sorting.
  EXPECT_EQ(read->windows[0], (ScheduleWindow{0x10, 420, 420}));
  EXPECT_EQ(read->windows[1], (ScheduleWindow{0x41, 1320, 360}));
  // The written form is canonical: days in week order without repeats, and times with seven
  // fraction digits, which is the full resolution of a tick.
  EXPECT_EQ(
      writeSchedule(*read),
      u"{\"timeZone\":\"local\",\"windows\":[{\"days\":[\"fri\"],\"start\":\"07:00\",\"end\":\"07:00\"},"
      u"{\"days\":[\"mon\",\"sun\"],\"start\":\"22:00\",\"end\":\"06:00\"}],\"absolute\":[{\"from\":"
      u"\"2026-11-15T20:00:00.0000000Z\",\"to\":\"2026-11-16T02:00:00.0000000Z\"}]}");
  EXPECT_EQ(parseSchedule(writeSchedule(*read)).value(), *read);
}

// Whatever form a time was read in, the written schedule reads again to the same windows.
TEST(ScheduleJsonTest, OneOffTimesInAnyReadableFormWriteBack) {
  int readCount = 0;
  for (const auto window : {u"{\"from\":\"1700000000\",\"to\":\"1800000000\"}",
                            u"{\"from\":\"2026-01-01T00:00:00+05:00\",\"to\":\"2026-01-02T00:00:00Z\"}",
                            u"{\"from\":\"1700000000\",\"to\":\"999999999999\"}"}) {
    const auto read =
        parseSchedule(u"{\"timeZone\":\"local\",\"absolute\":[" + std::u16string(window) + u"]}");
    if (!read) continue;  // refusing is fine; writing what cannot be read again is not
    ++readCount;
    const std::u16string written = writeSchedule(*read);
    const auto again = parseSchedule(written);
    ASSERT_TRUE(again) << toUtf8(written) << " " << toUtf8(again.problem());
    EXPECT_EQ(*again, *read) << toUtf8(written);
  }
  // Without this the test would pass even if the parser refused each of the three inputs.
  EXPECT_GE(readCount, 2);
}

TEST(ScheduleJsonTest, ValidationBoundsInMemory) {
  Schedule schedule;
  // Recurring and one-off windows share one limit: 9 + 8 = 17 is refused, and 9 + 7 = 16 after the
  // pop is accepted.
  schedule.windows.assign(9, {0x01, 0, 60});
  schedule.absolute.assign(8, {1, 2});
  EXPECT_EQ(test::problemOf(validateSchedule(schedule)), u"A schedule has at most 16 windows");
  schedule.absolute.pop_back();
  EXPECT_TRUE(validateSchedule(schedule));
  // Bit 7 lies beyond the seven days (0x01 to 0x40), so a mask of 0x80 alone names no day.
  schedule.windows[3].days = 0x80;
  EXPECT_EQ(test::problemOf(validateSchedule(schedule)), u"A window starts on at least one day of the week");
  // 1440 minutes would be 24:00, one past the last valid minute 1439 (23:59).
  schedule.windows[3] = {0x01, 0, 1440};
  EXPECT_EQ(test::problemOf(validateSchedule(schedule)),
            u"A window's start and end are times of day (00:00 to 23:59)");
}

TEST(OnFireListTest, BoundsOfTheList) {
  // The duration is spliced in as raw text, so that numbers no integer type could hold can be
  // tested too. The ids run ma, mb, mc and so on, which keeps a long list free of duplicates and
  // leaves its length as the only reason to refuse it.
  auto listOf = [](int entries, std::u16string_view duration) {
    std::u16string text = u"[";
    for (int i = 0; i < entries; ++i) {
      text += (i ? u"," : u"") + std::u16string(u"{\"target\":\"monitor\",\"id\":\"m") + char16_t(u'a' + i) +
              u"\",\"durationMs\":" + std::u16string(duration) + u"}";
    }
    return text + u"]";
  };
  EXPECT_EQ(parseOnFireList(listOf(9, u"0")).problem(), u"onFire: a list of at most 8 activations");
  EXPECT_EQ(parseOnFireList(listOf(8, u"0"))->size(), 8u);
  // 0 means until revoked; otherwise the range is 60,000 ms (1 minute) to 604,800,000 ms (7 days),
  // both ends included.
  for (const auto accepted : {u"0", u"60000", u"604800000"}) {
    EXPECT_TRUE(parseOnFireList(listOf(1, accepted))) << toUtf8(accepted);
  }
  // One below and one above the range, a number too large for 64 bits, and a fraction that would
  // be in range if it were rounded.
  for (const auto refused : {u"59999", u"604800001", u"99999999999999999999", u"3600000.5"}) {
    const auto list = parseOnFireList(listOf(1, refused));
    ASSERT_FALSE(list) << toUtf8(refused);
    EXPECT_TRUE(list.problem().starts_with(u"onFire: ")) << toUtf8(list.problem());
  }
  // An alert and a monitor may share an id; the same monitor twice may not.
  EXPECT_TRUE(
      parseOnFireList(u"[{\"target\":\"alert\",\"id\":\"x\",\"durationMs\":0},"
                      u"{\"target\":\"monitor\",\"id\":\"x\",\"durationMs\":0}]"));
  // The validator counts activations from 1 in its messages, so the first entry is "Activation 1".
  EXPECT_EQ(test::problemOf(validateOnFire({{ActivationTarget::alert, u"", 0}})),
            u"Activation 1: name the alert or monitor it activates");
  EXPECT_EQ(test::problemOf(validateOnFire({{ActivationTarget::alert, u"a", -5}})),
            u"Activation 1: a duration is 1 minute to 7 days, or until revoked");
}

TEST(ActivationTextTest, ScheduledBaseKeepsItsScheduleAndWritesBack) {
  const std::u16string text =
      u"{\"base\":\"scheduled\",\"schedule\":{\"timeZone\":\"local\",\"windows\":[{\"days\":[\"fri\"],"
      u"\"start\":\"22:00\",\"end\":\"06:00\"}]},\"heavyApproved\":true}";
  const auto read = parseActivationText(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->base, ActivationBase::scheduled);
  EXPECT_TRUE(read->heavyApproved);
  // Compares the text itself, so the order of members is fixed as well, not just their values.
  EXPECT_EQ(activationJson(*read), text);
  EXPECT_EQ(parseActivationText(u"42").problem(), u"activation: an object expected");
  // Members at their defaults are left out: a default activation writes neither a schedule nor
  // "heavyApproved".
  EXPECT_EQ(activationJson(Activation{}), u"{\"base\":\"always\"}");
}

}  // namespace
}  // namespace qv
