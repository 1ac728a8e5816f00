#pragma once
// An AI client's search run to its end and the evidence saved of it, over the window's request socket.

#include <string>

#include "app/forensic/IReportedEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/McpWindow.h"
#include "evidence/store/EvidenceStore.h"

namespace qv::test {

// The search's answer once it no longer runs (empty with a failure when it could not start).
inline std::string searchToItsEnd(const McpWindow& window, const std::string& arguments) {
  const mcp::ToolOutcome found = callOverSocket(window.coordinator, u"search", arguments);
  EXPECT_FALSE(found.isError()) << toUtf8(found.message);
  if (found.isError()) return {};
  const std::string searchId = toUtf8(memberAt(found.answer, {u"searchId"}));
  std::string answer;
  EXPECT_TRUE(waitForQtCondition([&] {
    answer = callOverSocket(window.coordinator, u"search_get", R"({"searchId":)" + searchId + "}").answer;
    return memberAt(answer, {u"state"}) != u"running";
  }));
  return answer;
}

// The package saved of the search, once it is in the Evidence Store; empty (with a failure) when none was.
inline std::u16string evidenceSavedOf(const McpWindow& window, const std::u16string& searchId) {
  const mcp::ToolOutcome saved = callOverSocket(window.coordinator, u"evidence_save",
                                                R"({"searchId":)" + toUtf8(searchId) + R"(,"waitMs":5000})");
  EXPECT_FALSE(saved.isError()) << toUtf8(saved.message);
  const std::u16string packageId = memberAt(saved.answer, {u"packageId"});
  EXPECT_FALSE(packageId.empty()) << saved.answer;
  if (packageId.empty()) return {};
  EvidenceStore& store = *test::peerOf<app::IReportedEvidence>(*window.frame).evidenceStore();
  std::string state;
  EXPECT_TRUE(waitForQtCondition([&] {
    state =
        callOverSocket(window.coordinator, u"evidence_get", R"({"packageId":")" + toUtf8(packageId) + "\"}")
            .answer;
    return store.find(packageId).has_value() || memberAt(state, {u"state"}) == u"failed";
  }));
  EXPECT_TRUE(store.find(packageId).has_value()) << state;
  return store.find(packageId).has_value() ? packageId : std::u16string();
}

}  // namespace qv::test
