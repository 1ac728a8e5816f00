#pragma once
// What the build compiles into both executables (the command-line one and the window's): the build's
// identity, the knowledge pack and the product's web addresses. Defined by resources/build/ProgramFacts.cpp,
// which the build compiles with its own definitions into each executable.

#include "cli/text/HelpText.h"

namespace qv::app {

BuildIdentity buildIdentity();

// Registers the embedded knowledge pack and the web addresses; called first in main.
void registerProgramResources();

}  // namespace qv::app
