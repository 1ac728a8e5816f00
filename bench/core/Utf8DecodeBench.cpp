// Decoding speed of the text converters every reader goes through: the whole-text UTF-8 conversion, the
// lenient one of the flat JSON readers, and the line decoder of the sources (UTF-8 and a single-byte code
// page, with and without per-unit byte offsets). Throughput is counted in input bytes.
//
// The ASCII log text is the file named by VARNEK_BENCH_LOG when set (make one with
//   python3 ../shared/bench/genlog.py /tmp/bench.log 32 app 1
// ), otherwise a generated log of the same shape; the mixed (Cyrillic and CJK) and JSON texts are
// generated.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/JsonLines.h"
#include "core/text/utf/Utf.h"
#include "sources/text/TextEncoding.h"

namespace {

constexpr std::size_t kTextBytes = 32 << 20;

// A small deterministic generator, so that runs compare.
struct Lcg {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
  std::size_t below(std::size_t n) { return next() % n; }
};

constexpr std::string_view kAsciiWords[] = {
    "INFO",
    "WARN",
    "order",
    "service",
    "completed",
    "request",
    "id=4711",
    "user",
    "timeout",
    "after",
    "ms",
    "GET",
    "/api/v1/items",
    "200",
    "[http-nio-8080-exec-7]",
    "c.e.shop.OrderService",
    "-",
    "session",
};
constexpr std::string_view kMixedWords[] = {
    "ошибка", "запрос", "пользователь", "выполнен", "сервер", "заказ",  "日志", "错误",
    "请求",   "完成",   "ユーザー",     "接続",     "id=42",  "status", "ok",   "🙂",
};

std::string generatedLines(std::span<const std::string_view> words, std::size_t asciiEvery) {
  Lcg random;
  std::string text;
  text.reserve(kTextBytes + 256);
  std::size_t line = 0;
  while (text.size() < kTextBytes) {
    text += "2024-03-11T08:00:";
    text += std::to_string(10 + line % 50);
    text += ".123Z ";
    const std::size_t count = 8 + random.below(12);
    for (std::size_t w = 0; w < count; ++w) {
      const bool ascii = asciiEvery != 0 && random.below(asciiEvery) != 0;
      text += ascii ? kAsciiWords[random.below(std::size(kAsciiWords))] : words[random.below(words.size())];
      text += ' ';
    }
    text += '\n';
    ++line;
  }
  return text;
}

std::string generatedJson() {
  Lcg random;
  std::string text = "[\n";
  text.reserve(kTextBytes + 256);
  for (std::size_t n = 0; text.size() < kTextBytes; ++n) {
    text += "  {\"ts\": \"2024-03-11T08:00:00.123Z\", \"level\": \"INFO\", \"seq\": " + std::to_string(n);
    text += ", \"msg\": \"order ";
    text += std::to_string(random.next());
    text += random.below(50) == 0 ? " for Zoë Ðurić\"" : " completed in 12 ms\"";
    text += ", \"fields\": {\"path\": \"/api/v1/items\", \"status\": 200, \"tags\": [\"a\", \"b\"]}},\n";
  }
  text += "  {}\n]\n";
  return text;
}

std::string fileText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  if (text.size() > kTextBytes) text.resize(text.rfind('\n', kTextBytes) + 1);
  return text;
}

enum Corpus { kAscii, kMixed, kJson };

const std::string& corpus(int which) {
  static const std::string ascii = [] {
    const char* path = std::getenv("VARNEK_BENCH_LOG");
    return path ? fileText(path) : generatedLines(kAsciiWords, 0);
  }();
  static const std::string mixed = generatedLines(kMixedWords, 3);
  static const std::string json = generatedJson();
  return which == kAscii ? ascii : which == kMixed ? mixed : json;
}

std::vector<std::span<const std::uint8_t>> linesOf(const std::string& text) {
  std::vector<std::span<const std::uint8_t>> lines;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(bytes + start, end - start);
    start = end + 1;
  }
  return lines;
}

void setLabel(benchmark::State& state, int which) {
  state.SetLabel(which == kAscii ? "ascii" : which == kMixed ? "mixed" : "json");
}

// Into one reused text: a fresh text of this size costs more in page faults than its decoding.
void BM_Utf8ToUtf16(benchmark::State& state) {
  const std::string& text = corpus(static_cast<int>(state.range(0)));
  std::u16string wide;
  for (auto _ : state) {
    wide.clear();
    qv::appendUtf16(wide, text);
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  setLabel(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Utf8ToUtf16)->Arg(kAscii)->Arg(kMixed)->Arg(kJson)->Unit(benchmark::kMillisecond);

// A new text each time, as the callers get it.
void BM_Utf8ToUtf16Fresh(benchmark::State& state) {
  const std::string& text = corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::u16string wide = qv::utf8ToUtf16(text);
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  setLabel(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Utf8ToUtf16Fresh)->Arg(kAscii)->Unit(benchmark::kMillisecond);

// Line by line, as the flat JSON readers take their text.
void BM_Utf8ToWideLenient(benchmark::State& state) {
  const std::string& text = corpus(static_cast<int>(state.range(0)));
  const auto lines = linesOf(text);
  for (auto _ : state) {
    for (const auto bytes : lines) {
      std::u16string wide =
          qv::utf8ToWideLenient(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      benchmark::DoNotOptimize(wide.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  setLabel(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Utf8ToWideLenient)->Arg(kAscii)->Arg(kMixed)->Arg(kJson)->Unit(benchmark::kMillisecond);

// Line by line into one reused text, as a view or a search reads them.
void decodeLines(benchmark::State& state, const qv::TextEncoding& encoding, const std::string& text,
                 bool withOffsets) {
  const auto lines = linesOf(text);
  std::u16string line;
  std::vector<std::uint32_t> offsets;
  for (auto _ : state) {
    for (const auto bytes : lines) {
      line.clear();
      offsets.clear();
      qv::decodeLineBytes(encoding, bytes, line, withOffsets ? &offsets : nullptr);
      benchmark::DoNotOptimize(line.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// range(0): the corpus; range(1): 1 with offsets.
void BM_DecodeLinesUtf8(benchmark::State& state) {
  decodeLines(state, qv::TextEncoding{}, corpus(static_cast<int>(state.range(0))), state.range(1) != 0);
  setLabel(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_DecodeLinesUtf8)
    ->Args({kAscii, 0})
    ->Args({kAscii, 1})
    ->Args({kMixed, 0})
    ->Args({kMixed, 1})
    ->Unit(benchmark::kMillisecond);

// The mixed corpus read as Windows-1252 stands for text with many bytes above 0x7F.
void BM_DecodeLinesCodePage(benchmark::State& state) {
  const qv::TextEncoding encoding{qv::EncodingKind::CodePage, 1252, false};
  decodeLines(state, encoding, corpus(static_cast<int>(state.range(0))), state.range(1) != 0);
  setLabel(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_DecodeLinesCodePage)
    ->Args({kAscii, 0})
    ->Args({kAscii, 1})
    ->Args({kMixed, 0})
    ->Args({kMixed, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
