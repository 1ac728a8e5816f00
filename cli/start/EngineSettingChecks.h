#pragma once
// The settings reader lives in the core and cannot know the engines above it; every role of the
// process reads settings.ini with the engines' own checks, installed here once at start.

#include "core/settings/SettingsCodecs.h"

namespace qv::app {

// The format catalogue, the dated-name patterns, search and metric definitions and the MCP display
// name, each checked by its engine.
SettingsCodecs engineSettingsCodecs();

// Installs them; called before any thread starts and before the settings are read.
void installEngineSettingChecks();

}  // namespace qv::app
