#pragma once
// The desktop integration as a whole: reading the state of every item, carrying out the settings
// window's choices, repairing what starts another executable, and removing everything.

#include <string>
#include <string_view>

#include "os/integration/IntegrationState.h"

namespace qv {

// The items' states, and every choice set to whether its item is present.
IntegrationState integrationStatus(std::u16string_view executablePath);
// A choice differs from whether its item is present, or login start is chosen with another mode.
bool integrationChoicesDiffer(const IntegrationState& state);
// Carries out the choices, every item attempted; the first failure as "<item>: <error>", empty on
// success. The state is read again afterwards.
std::u16string applyIntegrationChoices(IntegrationState& state, std::u16string_view executablePath);
// Writes every item that needs repair again for this executable; the first failure's text, empty on
// success. The state is read again afterwards.
std::u16string repairIntegration(IntegrationState& state, std::u16string_view executablePath);
// Removes every item, ignoring single failures.
void removeWindowsIntegration();

}  // namespace qv
