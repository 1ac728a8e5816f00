#pragma once
// What a saved-log reader process may use, and how it tells its end. A saved log may come from a machine an
// attacker controlled: the library that reads it runs in a process of its own under these limits.

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view kEvtxReaderRole = "--internal-evtx-reader";
// The reader's end of its socket; its standard input and output are /dev/null.
inline constexpr int kEvtxReaderSocket = 3;

inline constexpr std::uint64_t kEvtxReaderMemoryMiB = 256;
inline constexpr unsigned kEvtxReaderCpuSeconds = 60;
// The longest a reader may take over one answer before it is killed.
inline constexpr int kEvtxReaderAnswerMs = 20'000;

inline constexpr int kEvtxReaderNotConnectedExit = 2;
inline constexpr int kEvtxReaderOutOfMemoryExit = 3;
inline constexpr int kEvtxReaderBadRequestExit = 4;
inline constexpr int kEvtxReaderNoLibraryExit = 5;

// The library the reader loads when it starts.
inline constexpr const char* kEvtxLibraryName = "libevtx.so.1";

// Called by the reader first thing: processor time, memory (address space; an AddressSanitizer build
// takes its own allocator limits from the environment instead) and no core files.
void applyEvtxReaderLimits();
// Gives the log about to be read the whole processor-time allowance.
void renewEvtxReaderCpuLimit();

// The same limits on a read in a process that goes on after it (the command-line front): processor time
// from now and memory as soft limits (never above those already set), the hard ones as they were, so that the
// limits kept can be put back. Past the processor time comes SIGXCPU; past the memory an allocation fails.
struct EvtxKeptLimits {
  rlimit cpu{};
  rlimit memory{};
  bool cpuSet = false;
  bool memorySet = false;
};
EvtxKeptLimits applyEvtxReadLimitsHere(unsigned cpuSeconds);
// Async-signal-safe.
void restoreEvtxReadLimits(const EvtxKeptLimits& kept) noexcept;

// The reader's environment: this process's, with the allocator limits of a sanitizer build.
std::vector<std::string> evtxReaderEnvironment(char** environment);

}  // namespace qv
