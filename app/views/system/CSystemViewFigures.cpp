// The System view's rows and their copied text.

#include <algorithm>

#include "app/views/system/CSystemView.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"

namespace qv::app {

namespace {

constexpr std::u16string_view kMeasuringText = u"measuring...";

std::u16string runningCountText(std::uint64_t count) {
  return count == 0 ? std::u16string(u"none running") : format(u"{} running", count);
}

void appendSectionText(std::u16string& out, std::u16string_view title,
                       const std::vector<SystemFigureRow>& rows) {
  out += title;
  out += u"\r\n";
  for (const SystemFigureRow& row : rows) {
    out += row.label;
    out += u'\t';
    out += row.value;
    out += u"\r\n";
  }
}

}  // namespace

std::vector<SystemFigureRow> CSystemView::buildRows(Section section) const {
  const std::u16string measuring(kMeasuringText);
  std::vector<SystemFigureRow> rows;
  if (section == Section::ThisPc) {
    rows.push_back({u"CPU", pcCpuKnown_ ? format(u"{:.1f} %", pcCpu_) : measuring, &pcCpuHistory_, 100});
    std::u16string memory = measuring;
    std::u16string commit = measuring;
    if (machineSample_) {
      const MachineStatistics& m = *machineSample_;
      memory = format(u"{} % in use - {} of {}", m.memoryLoad,
                      formatByteSize(m.totalPhysical - std::min(m.totalPhysical, m.availablePhysical)),
                      formatByteSize(m.totalPhysical));
      commit = format(u"{} of {}", formatByteSize(m.commitLimit - std::min(m.commitLimit, m.availableCommit)),
                      formatByteSize(m.commitLimit));
    }
    rows.push_back({u"Memory", std::move(memory), &pcMemoryHistory_, 100});
    rows.push_back({u"Commit", std::move(commit), nullptr, 0});
    rows.push_back({u"Processors", format(u"{} logical", processors_), nullptr, 0});
    return rows;
  }
  rows.push_back(
      {u"CPU", ownCpuKnown_ ? format(u"{:.1f} % of the PC", ownCpu_) : measuring, &ownCpuHistory_, 0});
  rows.push_back({u"Private bytes", formatByteSize(processSample_.privateBytes), &privateBytesHistory_, 0});
  rows.push_back({u"Working set", formatByteSize(processSample_.workingSet), nullptr, 0});
  rows.push_back({u"Handles", formatThousands(processSample_.handles), nullptr, 0});
  rows.push_back({u"Threads", threadCount_ == 0 ? measuring : formatThousands(threadCount_), nullptr, 0});
  rows.push_back({u"Documents",
                  internals_.openDocuments == 0
                      ? std::u16string(u"none open")
                      : format(u"{} open - {} of caches and indexes", internals_.openDocuments,
                               formatByteSize(internals_.cacheBytes)),
                  nullptr, 0});
  rows.push_back({u"Monitoring",
                  internals_.monitoredFiles == 0
                      ? std::u16string(u"no file in the background")
                      : format(u"{} {} in the background", internals_.monitoredFiles,
                               std::u16string_view(internals_.monitoredFiles == 1 ? u"file" : u"files")),
                  nullptr, 0});
  rows.push_back({u"Terminals", runningCountText(internals_.runningTerminals), nullptr, 0});
  rows.push_back({u"Jobs", runningCountText(internals_.runningJobs), nullptr, 0});
  return rows;
}

std::u16string CSystemView::figuresText() const {
  std::u16string text;
  appendSectionText(text, u"This Computer", buildRows(Section::ThisPc));
  appendSectionText(text, u"Varnek", buildRows(Section::Own));
  return text;
}

}  // namespace qv::app
