/*
 * Picks the channel behind a source. A live channel name that parses as generator settings gets
 * its own new generator; one with a bad setting is passed on to Windows, not refused here.
 */
#include "eventlog/synthetic/EventChannelFactory.h"

#include "eventlog/channel/OpenEventChannel.h"
#include "eventlog/synthetic/SyntheticChannel.h"

namespace qv {

Result<std::unique_ptr<IEventChannel>> openEventLogChannel(const EventLogSource& source) {
  if (source.kind == EventLogSourceKind::Channel) {
    if (const auto options = parseSyntheticSpec(source.channel)) {
      auto control = std::make_shared<SyntheticEventControl>(*options);
      return std::unique_ptr<IEventChannel>(std::make_unique<SyntheticChannel>(std::move(control)));
    }
  }
  return os::openEventChannel(source);
}

}  // namespace qv
