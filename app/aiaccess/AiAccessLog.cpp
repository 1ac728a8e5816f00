/*
 * Builds one log line from the place and the text of a change and adds it at Info level.
 */
#include "app/aiaccess/AiAccessLog.h"

#include <string>

#include "core/log/AppLog.h"

namespace qv::app {

void logAiAccessChange(std::u16string_view place, std::u16string_view text) {
  AppLog::instance().add(
      LogCategory::Application, LogLevel::Info,
      u"AI access changed by the user (" + std::u16string(place) + u"): " + std::u16string(text), {});
}

}  // namespace qv::app
