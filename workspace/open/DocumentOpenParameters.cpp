/*
 * Gathers what a document is opened with into one record, then translates that record into the
 * options a session takes. The first step lets the request override the settings, and what neither
 * gives keeps the record's defaults. The second step copies without further choices, apart from
 * turning the rotation policy into a yes or no. Neither step checks values or reports errors.
 */
#include "workspace/open/DocumentOpenParameters.h"

namespace qv {
namespace {

constexpr std::uint8_t kFollowOriginalPolicy = 1;

}  // namespace

DocumentOpenParameters makeOpenParameters(const OpenOptions& options, const Settings& settings,
                                          std::shared_ptr<CustomFormatStore> customFormats,
                                          std::shared_ptr<LocalConfigStore> folderConfigurations) {
  DocumentOpenParameters parameters;
  parameters.encoding = options.encoding.value_or(settings.viewer.encoding);
  if (options.format) {
    parameters.formatKind = static_cast<std::uint16_t>(options.format->kind);
    // Only a custom format has an id to keep; for other kinds the profile stays empty.
    if (options.format->kind == kFormatCustom) parameters.formatProfile = options.format->customId;
  }
  parameters.customFormats = std::move(customFormats);
  parameters.folderConfigurations = std::move(folderConfigurations);
  parameters.customDelimiter = settings.format.customDelimiter;
  parameters.customHeader = settings.format.customHeader;
  parameters.customPattern = settings.format.customPattern;
  parameters.rotationPolicy = settings.rotation.policy;
  if (options.refresh) parameters.refresh = *options.refresh;
  parameters.autoIndexMaxBytes = settings.index.autoMaxBytes;
  parameters.tabWidth = settings.viewer.tabWidth;
  parameters.member = options.member;
  parameters.seriesFormat = options.seriesFormat;
  return parameters;
}

DocumentOptions toDocumentOptions(const DocumentOpenParameters& parameters) {
  DocumentOptions options;
  options.encoding = parameters.encoding;
  // Without a kind the requested format stays unset, which is different from asking for a
  // particular one.
  if (parameters.formatKind)
    options.requestedFormat =
        FormatReference{static_cast<FormatKind>(*parameters.formatKind), parameters.formatProfile};
  options.seriesFormat = parameters.seriesFormat;
  options.customFormats = parameters.customFormats;
  options.folderConfiguration = parameters.folderConfigurations;
  options.customDelimiter = parameters.customDelimiter;
  options.customHeader = parameters.customHeader;
  options.customPattern = parameters.customPattern;
  // Every policy value other than 1 follows the name.
  options.followOriginal = parameters.rotationPolicy == kFollowOriginalPolicy;
  options.blockSize = parameters.blockSize;
  options.blockCount = parameters.blockCount;
  // The names shift here: the floor, 16384 by default, becomes the session's line limit, and the
  // record's lineLimit, 1048576 by default, becomes its maximum line length.
  options.lineLimit = parameters.lineLimitFloor;
  options.maxLineLength = parameters.lineLimit;
  options.fullIndexLimit = parameters.autoIndexMaxBytes;
  options.timeIndexLimit = parameters.sessionLimitA;
  options.growthSamples = parameters.sessionCapacity;
  options.tabWidth = parameters.tabWidth;
  options.alertsFromStartLimit = parameters.sessionLimitB;
  options.archiveMember = parameters.member;
  return options;
}

}  // namespace qv
