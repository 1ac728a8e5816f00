/*
 * Builds the custom format store for a command from the Formats folder below the data folder.
 */
#include "cli/commands/CustomFormatsFolder.h"

#include "core/text/paths/PathText.h"

namespace qv {

std::u16string customFormatsFolder(std::u16string_view dataFolder) {
  return joinPath(dataFolder, u"Formats");
}

std::unique_ptr<CustomFormatStore> loadCustomFormatsForCommand(const cli::ParsedCommandLine& parsed,
                                                               const cli::CommandEnvironment& environment,
                                                               bool evenInSafeMode) {
  // Returns before the folder is touched. Callers that pass false must test the result for null.
  if (parsed.global.safeMode && !evenInSafeMode) return nullptr;
  auto store = std::make_unique<CustomFormatStore>(customFormatsFolder(environment.dataFolder.dataFolder));
  // A folder that cannot be listed simply contributes no formats.
  (void)store->reload();
  // Ownership goes to the caller, and each call reads the folder again.
  return store;
}

}  // namespace qv
