/*
 * Checks the file format of activation leases: what is written, what reads back equal, and which
 * texts are refused with which message. Leases of AI clients belong to the running program only,
 * so the writer skips them and the reader does not know their origin name. The refusal cases start
 * from a valid file and change one place at a time.
 */
#include "alerts/activation/ActivationsFile.h"

#include <gtest/gtest.h>

#include "alerts/activation/MonitorsFile.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"

namespace qv {
namespace {

// Each lease gets the same id, so a test that needs two must change one of them. The alert fields
// are filled whatever the origin is.
ActivationLease leaseOf(LeaseOrigin origin) {
  ActivationLease lease;
  lease.id = u"l00000000000000c3";
  lease.key = u"occurrence:o1:monitor:m1";
  lease.target = ActivationTarget::monitor;
  lease.targetId = u"m00000000000000a1";
  lease.targetName = u"CPU";
  lease.origin = origin;
  lease.originAlertId = u"a0000000000000001";
  lease.originAlertNumber = 7;
  lease.activated = *parseIsoUtc(std::string_view("2026-11-13T10:00:00.000Z"));
  // 36,000,000,000 ticks of 100 ns are one hour, so the lease ends at 11:00 UTC.
  lease.expires = lease.activated + 36'000'000'000;
  lease.chain = {u"a0000000000000001"};
  lease.resource = ResourceClass::moderate;
  return lease;
}

TEST(ActivationsFileTest, LeasesRoundTripWithoutThoseOfAiClients) {
  ActivationLease ai = leaseOf(LeaseOrigin::aiClient);
  ai.id = u"l00000000000000c4";
  ai.client = u"assistant";
  const std::vector<ActivationLease> leases{leaseOf(LeaseOrigin::occurrence), ai};
  const std::u16string text = writeActivationsFile(leases);
  EXPECT_EQ(text.find(u"l00000000000000c4"), std::u16string::npos);
  EXPECT_NE(text.find(u"\"activated\":\"2026-11-13T10:00:00.0000000Z\""), std::u16string::npos)
      << toUtf8(text);
  const auto read = readActivationsFile(text);
  ASSERT_TRUE(read);
  // Only the first lease comes back, and it must be equal as a whole, so a field that the writer
  // or reader forgets shows up here.
  EXPECT_EQ(*read, std::vector<ActivationLease>{leases[0]});
}

TEST(ActivationsFileTest, RefusalsOfLeases) {
  const std::u16string good = writeActivationsFile({leaseOf(LeaseOrigin::user)});
  // Replaces the first match only. The searched text must occur in the file: with no match,
  // replace throws std::out_of_range, so a change of the written format cannot silently turn a
  // case into a test of the valid file.
  auto with = [&](std::u16string_view from, std::u16string_view to) {
    std::u16string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::u16string_view leaseMessage =
      u": unknown target, origin, resource class or state, or no activation time";
  // One message covers several faults of a lease: an origin that is not read, an id with 15 digits
  // instead of 16, and a missing activation time. In the last case both the kind and the version
  // are wrong, and the answer shows that the kind is checked first.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {with(u"\"user\"", u"\"aiClient\""), u"lease l00000000000000c3" + std::u16string(leaseMessage)},
      {with(u"l00000000000000c3", u"l00000000000000c"),
       u"lease l00000000000000c" + std::u16string(leaseMessage)},
      {with(u"\"activated\":\"2026-11-13T10:00:00.0000000Z\",", u""),
       u"lease l00000000000000c3" + std::u16string(leaseMessage)},
      {with(u"\"chain\":[\"a0000000000000001\"]", u"\"chain\":[\"1\",\"2\",\"3\",\"4\",\"5\",\"6\"]"),
       u"\"chain\" must be a list of at most 5 texts"},
      {with(u"\"schemaVersion\":1", u"\"schemaVersion\":2"),
       u"activations schema version 2 is not supported by this Varnek (it reads version 1)"},
      {with(u"varnek.activations", u"varnek.activation"), u"not an activations file"},
      {with(u"\"varnek.activations\",\"schemaVersion\":1", u"\"varnek.activation\""),
       u"not an activations file"},
  };
  for (const auto& [text, expected] : cases) {
    const auto read = readActivationsFile(text);
    ASSERT_FALSE(read) << toUtf8(expected);
    EXPECT_EQ(read.problem(), expected);
  }
}

// Wire names are read back exactly; a capitalised name, or the origin of an AI client, is unknown.
TEST(ActivationsFileTest, WireNamesOfLeasesAndMonitors) {
  for (const LeaseState state :
       {LeaseState::active, LeaseState::expired, LeaseState::revoked, LeaseState::refused})
    EXPECT_EQ(parseLeaseState(leaseStateName(state)), state);
  // A value outside the enumeration is written as "active" and not as an empty name.
  EXPECT_EQ(leaseStateName(static_cast<LeaseState>(9)), u"active");
  EXPECT_FALSE(parseLeaseState(u"Active"));
  for (const ResourceClass value : {ResourceClass::light, ResourceClass::moderate, ResourceClass::heavy})
    EXPECT_EQ(parseResourceClass(resourceClassName(value)), value);
  EXPECT_FALSE(parseResourceClass(u"Heavy"));
  EXPECT_EQ(parseLeaseOrigin(u"occurrence"), LeaseOrigin::occurrence);
  EXPECT_EQ(parseLeaseOrigin(u"user"), LeaseOrigin::user);
  EXPECT_FALSE(parseLeaseOrigin(u"aiClient"));
  EXPECT_EQ(parseMonitorKind(u"metricSet"), MonitorKind::metricSet);
  EXPECT_EQ(parseMonitorKind(u"source"), MonitorKind::source);
  EXPECT_FALSE(parseMonitorKind(u"Source"));
}

TEST(ActivationsFileTest, HistoryLine) {
  ActivationEvent event;
  event.time = *parseIsoUtc(std::string_view("2026-11-13T10:00:00.000Z"));
  event.event = u"leaseAdded";
  event.target = ActivationTarget::monitor;
  event.targetId = u"m1";
  event.leaseId = u"l1";
  // Fields that were not set are left out of the line, and the target is written as kind and id
  // joined by a colon.
  EXPECT_EQ(
      activationEventLine(event),
      R"({"t":"2026-11-13T10:00:00.0000000Z","event":"leaseAdded","target":"monitor:m1","lease":"l1"})");
}

}  // namespace
}  // namespace qv
