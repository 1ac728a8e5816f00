#pragma once
// Where the desktop integration writes: the user's configuration folder (autostart), data folder
// (applications, file-manager actions) and desktop folder. With a sandbox every one of them lies below
// the temporary folder's "Varnek-Sandbox/<name>", so a test run never touches the user's desktop.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

// 1 to 64 characters of A-Z a-z 0-9 . _ -
bool isIntegrationSandboxName(std::u16string_view name);
// Turns the sandbox on for the rest of the process; a refused name leaves it as it was.
Status setIntegrationSandbox(std::u16string_view name);
// Turns it off again (tests).
void clearIntegrationSandbox();
// The sandbox folder; nothing while the sandbox is off.
std::optional<std::u16string> integrationSandboxFolder();
std::optional<std::u16string> integrationSandboxName();

// Empty when the folder cannot be told (no HOME).
std::u16string integrationConfigHome();
std::u16string integrationDataHome();
std::u16string integrationDesktopFolder();

// The Forensic Mode guard of every integration change: success when the change may go ahead, else the
// refusal with `refusedContext` ("autostart: Forensic Mode").
Status mayChangeWindows(std::u16string_view path, const char* refusedContext);

}  // namespace qv
