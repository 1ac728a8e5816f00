#pragma once
// What a reader outside an open document needs to read records of a source: its encoding, whether it
// is text at all, its format and a format context ready to parse, found from the head and tail samples
// with the same rules as a document.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "formats/detection/ContentDetection.h"
#include "formats/profile/FormatContext.h"
#include "formats/resolution/CustomProfiles.h"
#include "formats/resolution/DetectedFormat.h"
#include "sources/file/FileSource.h"
#include "sources/probe/SourceSample.h"
#include "sources/text/TextEncoding.h"

namespace qv {

class LocalConfigStore;

// The user's format choices travel with the options, so that a file read outside a tab gets the format
// its tab would: the folder rules of ".varnek" files, then profile claims, then content detection.
struct ProbeOptions {
  EncodingChoice encoding = EncodingChoice::Auto;
  // The custom profiles to consider; a fixed set, since probes run on worker threads. None: only the
  // built-in formats.
  std::shared_ptr<const ICustomProfiles> customFormats;
  FormatContextOptions contextOptions;
  // The store of folder configuration files; none (safe mode) reads no ".varnek" file.
  std::shared_ptr<LocalConfigStore> folderConfiguration;
  // choiceOnly for a reader that takes the chosen format and never shows the detector's candidates.
  DetectionDepth detection = DetectionDepth::everything;
};

struct SourceProbe {
  std::uint64_t size = 0;
  TextEncoding encoding;
  std::u16string head;  // the decoded samples
  std::u16string tail;
  bool isBinary = false;                         // then there is no context
  DetectedFormat format;                         // the chosen format with every source consulted
  std::shared_ptr<const FormatContext> context;  // empty for a binary source
};

// Asks the source for its size (an error of that is returned as it is) and probes with it.
Result<SourceProbe> probeSource(FileSource& source, std::u16string_view path, const ProbeOptions& options);
// probeSource, with the sample it read: a reader of the whole source takes the sample's prefix from it
// rather than reading those bytes again. `opened`, the facts of a file opened just now
// (FileSource::open), spares asking the file for them again.
struct SampledProbe {
  SourceProbe probe;
  SourceSample sample;
};
Result<SampledProbe> probeSourceKeepingSample(FileSource& source, std::u16string_view path,
                                              const ProbeOptions& options,
                                              const FileSource::SizeAndWriteTime* opened = nullptr);
// Reads at most 128 KiB; unreadable samples are empty, which gives UTF-8 plain text that is not binary.
SourceProbe probeSourceOfSize(ByteSource& source, std::uint64_t size, std::u16string_view path,
                              const ProbeOptions& options);

// Empties the probe's decoded samples and keeps their memory for the next probe on this thread: a reader
// that probes file after file and drops each probe's samples calls it for each.
void recycleProbeSamples(SourceProbe& probe);

// The context for a chosen format, with its custom profile attached when the choice is one.
// `headLayout` as makeFormatContext takes it.
std::shared_ptr<const FormatContext> makeChosenFormatContext(const DetectedFormat& chosen,
                                                             std::u16string_view head,
                                                             const FormatContextOptions& options,
                                                             const HeadLayoutLines* headLayout = nullptr);

// What a document finds again when its source was replaced: encoding, format, context and the label of
// its line endings, from the same sample as a probe.
struct SourceRedetection {
  TextEncoding encoding;
  ContentDetection format;  // for a forced format: that kind, with no candidates
  std::shared_ptr<const FormatContext> context;
  std::u16string_view lineEndings;  // "", "CRLF", "LF", "CR" or "Mixed"
};

// Cannot fail: unreadable samples give UTF-8 plain text. A source that decodes on demand is sampled
// within its first MiB. `path` is the file's path, or an archive member's display path.
SourceRedetection redetectSource(ByteSource& source, std::uint64_t size, bool decodesOnDemand,
                                 std::u16string_view path, const ProbeOptions& options,
                                 std::optional<FormatKind> forcedFormat);

}  // namespace qv
