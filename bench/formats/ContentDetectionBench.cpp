// Content detection runs when a file is opened and for every file of a folder listing that asks for its
// format: from its head and tail samples it must decide in well under 5 ms.
//
// Built-in samples cover the common families. Real files can be added with VARNEK_BENCH_FILES, a list of
// paths separated by ":" (for example logs made by the shared genlog.py); each is read as a 64 KiB head
// and a 16 KiB tail, as the source probe does.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/detection/ContentDetection.h"

namespace {

// Prepares samples, each a path with a head and a tail text, and registers one benchmark per
// sample at run time. main registers before it starts the runner, which sees just the benchmarks
// registered by then. The texts are read and converted during registration, so a timed pass covers
// the detection call and no file access.
constexpr std::size_t kHeadBytes = 64 * 1024;
constexpr std::size_t kTailBytes = 16 * 1024;

// Whole lines are appended until the target is reached, so the text can overshoot it but never
// ends in a cut line: a 6-unit line and a target of 20 give three passes of 7 units, 21 in all.
// The added newline also makes an empty line end the loop.
std::u16string repeatToSize(std::u16string_view line, std::size_t units) {
  std::u16string text;
  while (text.size() < units) {
    text += line;
    text += u'\n';
  }
  return text;
}

struct Sample {
  const char* name;
  std::u16string path;
  std::u16string head;
  std::u16string tail;
};

std::vector<Sample> builtinSamples() {
  auto make = [](const char* name, std::u16string path, std::u16string_view line) {
    return Sample{name, std::move(path), repeatToSize(line, kHeadBytes), repeatToSize(line, kTailBytes)};
  };
  std::vector<Sample> samples;
  samples.push_back(
      make("app", u"app.log",
           u"2024-03-11T08:00:00.123Z INFO  [http-nio-8080-exec-7] c.e.shop.OrderService - order "
           u"4711 placed for customer 42 in 35 ms"));
  samples.push_back(
      make("access", u"access.log",
           u"10.0.0.7 - - [11/Mar/2024:08:00:00 +0000] \"GET /api/orders/4711 HTTP/1.1\" 200 512 "
           u"\"https://shop.example/\" \"Mozilla/5.0 (X11; Linux x86_64)\""));
  samples.push_back(make("syslog", u"messages",
                         u"Mar 11 08:00:00 web-03 sshd[2212]: Accepted publickey for deploy from 10.0.0.9"));
  samples.push_back(make("jsonl", u"events.jsonl",
                         u"{\"ts\":\"2024-03-11T08:00:00.123Z\",\"level\":\"info\",\"msg\":\"order placed\","
                         u"\"fields\":{\"order\":4711,\"customer\":42}}"));
  samples.push_back(make("csv", u"export.csv", u"2024-03-11,08:00:00,web-03,\"GET\",/api/orders,200,512,35"));
  samples.push_back(make("prose", u"notes.txt",
                         u"It was a bright cold day in April, and the clocks were striking thirteen; nobody "
                         u"noticed."));
  return samples;
}

// Returns fewer bytes than asked for when the file ends first; gcount gives the number really
// read, and the rest of the buffer is cut off before the conversion.
std::u16string readSlice(std::ifstream& in, std::streamoff offset, std::size_t bytes) {
  std::string buffer(bytes, '\0');
  // A short head read leaves the stream's fail bit set, and seekg would then do nothing; clearing
  // it lets the same stream go on to read the tail.
  in.clear();
  in.seekg(offset);
  in.read(buffer.data(), static_cast<std::streamsize>(bytes));
  buffer.resize(static_cast<std::size_t>(in.gcount()));
  return qv::utf8ToUtf16(buffer);
}

std::vector<Sample> fileSamples() {
  std::vector<Sample> samples;
  const char* list = std::getenv("VARNEK_BENCH_FILES");
  if (!list) return samples;
  std::string paths = list;
  std::size_t pos = 0;
  while (pos <= paths.size()) {
    // The last path has no ":" after it, so npos is clamped to the length. For "a.log:b.log" the
    // ends are 5 and 11, and pos then becomes 12, past the size, which stops the loop.
    std::size_t end = std::min(paths.find(':', pos), paths.size());
    std::string path = paths.substr(pos, end - pos);
    pos = end + 1;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Empty entries, as from "a::b", and files that cannot be opened are passed over without a
    // message.
    if (path.empty() || !in) continue;
    std::streamoff size = in.tellg();
    // A file shorter than the tail is read from its start, so head and tail overlap: 10 KiB gives
    // offset 0, while 100 KiB gives 84 KiB.
    std::streamoff tailStart = std::max<std::streamoff>(0, size - static_cast<std::streamoff>(kTailBytes));
    samples.push_back(
        {"file", qv::utf8ToUtf16(path), readSlice(in, 0, kHeadBytes), readSlice(in, tailStart, kTailBytes)});
    static std::vector<std::string> names;
    names.push_back("file:" + path);
    samples.back().name = names.back().c_str();
  }
  return samples;
}

void registerSamples() {
  // Static because each callback below keeps a reference to its element and runs after this
  // function has returned; the vector must not grow once registration has begun.
  static std::vector<Sample> samples = [] {
    std::vector<Sample> all = builtinSamples();
    for (auto& s : fileSamples()) all.push_back(std::move(s));
    return all;
  }();
  for (const Sample& sample : samples) {
    benchmark::RegisterBenchmark((std::string("BM_DetectFormatByContent/") + sample.name).c_str(),
                                 [&sample](benchmark::State& state) {
                                   qv::ContentDetection detection;
                                   for (auto _ : state) {
                                     detection =
                                         qv::detectFormatByContent(sample.path, sample.head, sample.tail);
                                     benchmark::DoNotOptimize(detection);
                                   }
                                   state.SetLabel(qv::toUtf8(qv::builtinFormatInfo(detection.kind).key) +
                                                  " " + std::to_string(detection.score));
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerSamples();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
