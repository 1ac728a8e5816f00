#pragma once
// The texts of the two read-only format reports: Detect from Content (what the content alone gives,
// and the offer to view the file as that) and Explain Format Resolution (how the format in use was
// decided). Both read a document's resolution record and change nothing.

#include <optional>
#include <string>
#include <string_view>

#include "formats/catalogue/FormatReference.h"
#include "formats/resolution/DetectedFormat.h"

namespace qv {
class ICustomProfiles;
}

namespace qv::app {

struct DetectFromContentReport {
  std::u16string title;
  std::u16string mainText;
  std::u16string detail;
  FormatReference proposal;
  // "&View As " and the proposal's name; none when the proposal is the format in use.
  std::optional<std::u16string> viewAsButton;
};

// `customFormats` names the custom profiles (may be null).
DetectFromContentReport detectFromContentReport(const DetectedFormat& resolved,
                                                const ICustomProfiles* customFormats);

struct FormatResolutionFacts {
  // A .varnek changed after the View As choice was made.
  bool configChangedAfterViewAs = false;
  // Folder configuration files are not read (safe mode).
  bool safeMode = false;
};

// The explanation block of the document at `path`, with the sentences of the facts appended.
std::u16string formatResolutionReport(const DetectedFormat& resolved, std::u16string_view path,
                                      const ICustomProfiles* customFormats,
                                      const FormatResolutionFacts& facts);

// "Format Resolution - " and the file name of `path`.
std::u16string formatResolutionTitle(std::u16string_view path);

}  // namespace qv::app
