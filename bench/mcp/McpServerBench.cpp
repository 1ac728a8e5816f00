// The MCP server's answers: tools/list in the server itself, and status calls as an AI client makes
// them through the relay over standard input and output (no window running).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <string>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/run/ToolRunner.h"
#include "mcp/server/McpServer.h"
#include "mcp/stdio/StdioTransport.h"

namespace {

// Answers tool calls as the relay does without a window: the status tool through the runner.
class StandaloneBackend : public qv::mcp::McpBackend {
 public:
  using McpBackend::callTool;
  void callTool(qv::mcp::ToolOutcome& outcome, const qv::mcp::ToolSpec& tool,
                std::string_view arguments) override {
    qv::mcp::InvestigationEnvironment environment;
    environment.role = u"standalone";
    outcome =
        qv::mcp::runTool(tool.name, arguments == "{}" ? std::string_view() : arguments, environment, nullptr)
            .outcome;
  }
  std::string describe() override { return R"({"nodeId":"n","instanceId":"i","role":"standalone"})"; }
};

constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})";

void BM_ToolsList(benchmark::State& state) {
  StandaloneBackend backend;
  qv::mcp::McpServer server(backend, {"varnek", "Varnek", "0"});
  (void)server.handleMessage(kInitialize);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string reply = server.handleMessage(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    bytes = reply.size();
    benchmark::DoNotOptimize(reply.data());
  }
  state.counters["replyBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ToolsList)->Unit(benchmark::kMillisecond);

// 1,000 sequential varnek_status calls over the stdio transport, each answered before the next is read.
void BM_StatusCallsOverStdio(benchmark::State& state) {
  std::string input(kInitialize);
  input += "\n";
  for (int i = 1; i <= 1000; ++i)
    input += R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
             R"(,"method":"tools/call","params":{"name":"varnek_status"}})"
             "\n";
  for (auto _ : state) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) state.SkipWithError("pipe");
    StandaloneBackend backend;
    qv::mcp::McpServer server(backend, {"varnek", "Varnek", "0"});
    auto writer = std::async(std::launch::async, [&] {
      std::string_view rest(input);
      while (!rest.empty()) {
        const ssize_t n = ::write(in[1], rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(in[1]);
    });
    auto reader = std::async(std::launch::async, [&] {
      std::size_t lines = 0;
      char buffer[65536];
      for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
      return lines;
    });
    (void)qv::mcp::runMcpStdio(server, qv::mcp::StdioHandles{in[0], out[1], -1});
    ::close(out[1]);
    writer.get();
    if (reader.get() != 1001) state.SkipWithError("not every call was answered");
    ::close(in[0]);
    ::close(out[0]);
  }
}
BENCHMARK(BM_StatusCallsOverStdio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
