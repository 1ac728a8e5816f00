#pragma once
// Waits for a search of the service to end, pumping it as the main frame would (a time-out of 60 s
// only keeps a broken search from hanging the run).

#include <chrono>
#include <memory>
#include <thread>

#include "search/service/SearchService.h"

namespace qv::test {

inline std::shared_ptr<SearchSession> finishedSearch(SearchService& service, std::uint64_t id) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto session = service.findSession(id);
  while (session && session->isRunning() && std::chrono::steady_clock::now() < deadline) {
    service.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  service.pump();
  return session;
}

}  // namespace qv::test
