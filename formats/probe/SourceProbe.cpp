/*
 * Reads samples of a source, decodes them, chooses a format and builds the context that parses its
 * records. The three probing entry points all end in probeSample; they differ in where the size
 * and the reference time come from. redetectSource takes a shorter path, by content detection or a
 * forced kind, and consults neither custom profiles nor folder configuration. Decode buffers
 * circulate through a pair kept for each thread: a probe takes them, and recycleProbeSamples puts
 * them back.
 */
#include "formats/probe/SourceProbe.h"

#include "formats/resolution/ChooseFormat.h"
#include "sources/probe/SourceSample.h"
#include "sources/status/LineEndings.h"

namespace qv {

namespace {

// The memory of the samples a probe on this thread decoded and gave back (recycleProbeSamples): each
// probe of a folder search would otherwise decode into fresh memory, and fault its pages in.
thread_local EncodingSample spareSamples;

SourceProbe probeSample(const SourceSample& sample, std::uint64_t size, std::u16string_view path,
                        const ProbeOptions& options) {
  EncodingSample decoded;
  // Moving the spares out hands them to this probe alone, so two live probes on a thread never
  // decode into the same memory.
  decoded.head = std::move(spareSamples.head);
  decoded.tail = std::move(spareSamples.tail);
  detectEncoding(sample.view(), options.encoding, decoded);

  SourceProbe probe;
  probe.size = size;
  probe.encoding = decoded.encoding;
  probe.head = std::move(decoded.head);
  probe.tail = std::move(decoded.tail);
  // Detection runs once the samples sit in the probe, since the line heads it records point into
  // that text.
  probe.format = chooseFormatForFile(path, probe.head, probe.tail, std::nullopt, options.customFormats.get(),
                                     options.folderConfiguration.get(), std::nullopt, options.detection);
  // The raw bytes are tested only when the choice is plain text: a head that looks binary but was
  // given another format still gets a context.
  if (probe.format.format.kind == kFormatText && looksBinary(sample.headBytes)) {
    probe.isBinary = true;
    return probe;
  }
  // Detection has just read this head: the context goes on from the line heads it read.
  probe.context = makeChosenFormatContext(probe.format, probe.head, options.contextOptions,
                                          &probe.format.detection.headLayout);
  return probe;
}

// A spare of 1,000 units and a text of 4,000 are swapped, a text of 500 is not; either way `text`
// ends empty.
void keepLarger(std::u16string& spare, std::u16string& text) {
  if (text.capacity() > spare.capacity()) spare.swap(text);
  text = {};
}

}  // namespace

void recycleProbeSamples(SourceProbe& probe) {
  keepLarger(spareSamples.head, probe.head);
  keepLarger(spareSamples.tail, probe.tail);
  // What detection learnt of the head points into its memory, which the next probe reuses.
  probe.format.detection.headLayout = {};
}

Result<SampledProbe> probeSourceKeepingSample(FileSource& source, std::u16string_view path,
                                              const ProbeOptions& options,
                                              const FileSource::SizeAndWriteTime* opened) {
  // Facts passed in `opened` are taken as they are, so their size is the one sampled and stored in
  // the probe.
  auto facts = opened ? *opened : source.sizeAndLastWriteTime();
  auto& size = facts.size;
  if (!size) return size.error();
  // The reference time goes into a copy, because options reused for the next file must not carry
  // this file's last write. A time the caller set, anything but 0, is kept.
  ProbeOptions withReference = options;
  if (withReference.contextOptions.referenceTime == 0) {
    // Year-less times are placed before the last write; when it cannot be read, before now.
    if (facts.lastWrite) withReference.contextOptions.referenceTime = *facts.lastWrite;
  }
  SampledProbe sampled;
  sampled.sample = readSourceSample(source, *size);
  sampled.probe = probeSample(sampled.sample, *size, path, withReference);
  return sampled;
}

Result<SourceProbe> probeSource(FileSource& source, std::u16string_view path, const ProbeOptions& options) {
  auto sampled = probeSourceKeepingSample(source, path, options);
  if (!sampled) return sampled.error();
  return std::move(sampled->probe);
}

// No last write is consulted here: the reference time stays as the caller set it, 0 included.
SourceProbe probeSourceOfSize(ByteSource& source, std::uint64_t size, std::u16string_view path,
                              const ProbeOptions& options) {
  return probeSample(readSourceSample(source, size), size, path, options);
}

std::shared_ptr<const FormatContext> makeChosenFormatContext(const DetectedFormat& chosen,
                                                             std::u16string_view head,
                                                             const FormatContextOptions& options,
                                                             const HeadLayoutLines* headLayout) {
  FormatContext context = makeFormatContext(chosen.format.kind, head, options, headLayout);
  // The profile has to be attached before the context is shared, as it is const from then on.
  if (chosen.format.kind == kFormatCustom && chosen.profile) context.attachCustomFormat(chosen.profile, head);
  return makeSharedFormatContext(std::move(context));
}

SourceRedetection redetectSource(ByteSource& source, std::uint64_t size, bool decodesOnDemand,
                                 std::u16string_view path, const ProbeOptions& options,
                                 std::optional<FormatKind> forcedFormat) {
  const SourceSample sample = readSourceSample(source, sampleSizeFor(size, decodesOnDemand));
  const EncodingSample decoded = detectEncoding(sample.view(), options.encoding);

  SourceRedetection result;
  result.encoding = decoded.encoding;
  if (forcedFormat) {
    result.format.kind = *forcedFormat;
  } else {
    result.format = detectFormatByContent(path, decoded.head, decoded.tail);
  }
  result.context =
      makeSharedFormatContext(makeFormatContext(result.format.kind, decoded.head, options.contextOptions));
  result.lineEndings = lineEndingLabelOf(decoded.head, decoded.tail);
  return result;
}

}  // namespace qv
