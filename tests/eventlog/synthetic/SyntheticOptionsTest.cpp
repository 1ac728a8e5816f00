/*
 * Checks how a channel name is parsed into generator settings, and which sources the channel
 * factory opens or refuses. A name either yields a complete set of options or none at all, so one
 * bad setting rejects the whole name. The factory test goes one step further and compares the text
 * a user would read for each refusal.
 */
#include "eventlog/synthetic/SyntheticOptions.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/synthetic/EventChannelFactory.h"

namespace qv {
namespace {

TEST(SyntheticOptionsTest, NamesAreReadIntoSettingsOrRefusedWhole) {
  SyntheticOptions fifty;
  fifty.rate = 50;
  fifty.providers = 3;
  SyntheticOptions clipped;
  // The name asks for 5000000000, which does not fit in 32 bits, and the value is held at this
  // limit instead of being refused. Fractions are cut, so a burst of 2.7 becomes 2, but a switch
  // is on for anything above zero, even 0.5.
  clipped.messageUs = 4'000'000'000u;
  clipped.burst = 2;
  clipped.subscribeFails = true;
  SyntheticOptions large;
  // The largest history accepted. One more is refused, not clipped as the message time is.
  large.history = 1'000'000'000'000;
  large.logCapacity = 0;
  large.accessDenied = false;
  struct Case {
    std::u16string_view name;
    std::optional<SyntheticOptions> options;
  };
  // The channel name ignores case, but the keys do not: "Rate" is refused like an unknown key. A
  // number must fill the whole text after "=", so a leading blank or a trailing letter refuses it
  // too.
  const Case cases[] = {
      {u"Varnek-Synthetic", SyntheticOptions{}},
      {u"varnek-SYNTHETIC/rate=50/providers=3", fifty},
      {u"Varnek-Synthetic/rate=5e1/providers=3.9", fifty},
      {u"Varnek-Synthetic/message-us=5000000000/burst=2.7/subscribe-fails=0.5", clipped},
      {u"Varnek-Synthetic/history=1000000000000/log-capacity=0/access-denied=0", large},
      {u"Varnek-Synthetic/history=1000000000001", std::nullopt},
      {u"Varnek-Synthetic/rate", std::nullopt},
      {u"Varnek-Synthetic/speed=5", std::nullopt},
      {u"Varnek-Synthetic/Rate=5", std::nullopt},
      {u"Varnek-Synthetic/rate=", std::nullopt},
      {u"Varnek-Synthetic/rate=-1", std::nullopt},
      {u"Varnek-Synthetic/rate=nan", std::nullopt},
      {u"Varnek-Synthetic/rate= 5", std::nullopt},
      {u"Varnek-Synthetic/rate=5x", std::nullopt},
      {u"Varnek-Synthetic/", std::nullopt},
      {u"Varnek-Synthetic//rate=5", std::nullopt},
      {u"Varnek-SyntheticX", std::nullopt},
      {u"Varnek-Synthetic rate=5", std::nullopt},
      {u"Varnek-Synth", std::nullopt},
      {u"Application", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSyntheticSpec(c.name), c.options) << toUtf8(c.name);
}

TEST(EventChannelFactoryTest, OnlyAValidSyntheticChannelOpensHere) {
  struct Case {
    EventLogSourceKind kind;
    std::u16string_view name;
    bool opens;
    std::u16string_view refusal;
  };
  const Case cases[] = {
      {EventLogSourceKind::Channel, u"Varnek-Synthetic/rate=10", true, u""},
      {EventLogSourceKind::Channel, u"Varnek-Synthetic/rate=10/unknown=1", false,
       u"\"Varnek-Synthetic/rate=10/unknown=1\" names the window's generator of test events with settings it "
       u"does not take (\"/\" key \"=\" number, known keys only)."},
      {EventLogSourceKind::Channel, u"System", false,
       u"There is no event log named \"System\" on this system: it has the systemd journal (\"Journal\"), "
       u"and saved .evtx logs and journal files open by path."},
      // A saved log is read as a file: this one does not exist.
      {EventLogSourceKind::LogFile, u"/nonexistent/Varnek-Synthetic.evtx", false,
       u"The file does not exist or is not an event log."},
  };
  for (const Case& c : cases) {
    EventLogSource source;
    source.kind = c.kind;
    (c.kind == EventLogSourceKind::Channel ? source.channel : source.path) = std::u16string(c.name);
    auto channel = openEventLogChannel(source);
    // An assertion that ends the test, because the lines below read the channel or the error, and
    // just one of them exists.
    ASSERT_EQ(channel.hasValue(), c.opens) << toUtf8(c.name);
    if (c.opens) {
      EXPECT_TRUE((*channel)->isLiveChannel());
      continue;
    }
    // The source goes along with the error, since some refusals quote the name that was asked for.
    EXPECT_EQ(describeEventLogError(channel.error(), &source), c.refusal);
  }
}

}  // namespace
}  // namespace qv
