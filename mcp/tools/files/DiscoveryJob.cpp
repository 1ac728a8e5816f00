/*
 * Walks a folder and then guesses the format of the files found, in short slices on a worker. Each
 * call of run does one step of the walk or one batch of probes under the job's mutex, and returns
 * true while work remains. The last slice marks the job done and wakes whoever waits for it.
 */
#include "formats/catalogue/FormatReference.h"
#include "formats/resolution/CustomProfiles.h"
#include "mcp/tools/files/PendingDiscovery.h"
#include "sources/file/FileSource.h"

namespace qv::mcp::detail {

namespace {

// A file that cannot be opened or probed is only marked unreadable, so one bad file does not end
// the discovery.
DiscoveryJob::Probe probeDiscoveredFile(const std::u16string& path, const ProbeOptions& options) {
  DiscoveryJob::Probe result;
  auto source = FileSource::open(path);
  if (!source) {
    result.unreadable = true;
    return result;
  }
  auto probe = probeSource(**source, path, options);
  if (!probe) {
    result.unreadable = true;
    return result;
  }
  result.formatId = formatIdText(probe->format.format);
  result.formatName = formatReferenceName(probe->format.format, options.customFormats.get());
  result.binary = probe->isBinary;
  return result;
}

}  // namespace

bool DiscoveryJob::run() {
  std::function<void()> wakeNow;
  {
    std::lock_guard lock(mutex);
    // Cancelling is passed on to the walk before its next step. Probing is then skipped too, so a
    // cancelled job still reaches done and the wake call.
    if (cancelRequested.load()) discovery.requestCancel();
    if (!discovery.done() && discovery.step()) return true;
    const std::vector<DiscoveredFile>& files = discovery.files();
    const std::size_t wanted = std::min(files.size(), kMaxProbed);
    if (probe && !cancelRequested.load() && probes.size() < wanted) {
      // probes[i] belongs to files[i], so the number of probes is also the index of the next file.
      // With 10 files wanted, 8 probed and a slice of 4, the end is min(10, 12) = 10.
      const std::size_t end = std::min(wanted, probes.size() + kProbesPerSlice);
      while (probes.size() < end)
        probes.push_back(probeDiscoveredFile(files[probes.size()].path, probeOptions));
      if (probes.size() < wanted) return true;
    }
    done = true;
    // Copied under the lock but called after it is released, so the woken code can take the same
    // mutex without a deadlock.
    wakeNow = wake;
  }
  if (wakeNow) wakeNow();
  return false;
}

}  // namespace qv::mcp::detail
