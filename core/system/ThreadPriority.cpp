#include "core/system/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv::sys {

namespace {

constexpr int kBackgroundNice = 19;
// I/O priority: best-effort class, lowest level (the idle class could starve the work entirely).
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioLowestLevel = 7;

}  // namespace

void enterBackgroundPriority() {
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  ::setpriority(PRIO_PROCESS, tid, kBackgroundNice);
  // The idle policy: a thread of the window that wakes takes the core from this one at once, where a
  // niced thread keeps it for the rest of its slice, a frame's whole budget on a busy core. Where the
  // policy is refused, the nice value above still holds.
  sched_param param{};
  ::sched_setscheduler(static_cast<pid_t>(tid), SCHED_IDLE, &param);
  ::syscall(SYS_ioprio_set, kIoprioWhoProcess, static_cast<int>(tid),
            (kIoprioClassBestEffort << kIoprioClassShift) | kIoprioLowestLevel);
}

void enterBelowNormalPriority() {
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kBelowNormalNice);
}

}  // namespace qv::sys
