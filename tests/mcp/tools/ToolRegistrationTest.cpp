/*
 * Holds the tool registry against a written-out list of names, position by position, and checks
 * that the registrations, the tool table, the lookup functions and the activity kinds agree on
 * each entry. Adding, removing or moving a tool needs the same change in the list here.
 */
#include "mcp/tools/ToolRegistration.h"

#include <gtest/gtest.h>

#include <set>

#include "mcp/tools/trace/ToolActivityText.h"

namespace qv::mcp {
namespace {

// The listing order tools/list documents; clients and the knowledge pages rely on it.
TEST(ToolRegistrationTest, TheTableHoldsEveryRegistrationOnceInTheDocumentedOrder) {
  // The index in this list is the index in both tables, so a tool put in the middle shifts all
  // that follow and the loop reports each shifted position.
  const std::string_view documented[] = {
      "varnek_status",
      "varnek_list_sources",
      "varnek_get_current_context",
      "varnek_list_instances",
      "varnek_get_record",
      "varnek_get_records_around",
      "varnek_search",
      "varnek_get_search",
      "varnek_get_search_results",
      "varnek_cancel_search",
      "varnek_aggregate",
      "varnek_list_saved_searches",
      "varnek_get_saved_search",
      "varnek_list_metric_sets",
      "varnek_get_metric_set",
      "varnek_list_metrics",
      "varnek_get_metric_current",
      "varnek_get_metric_history",
      "varnek_get_metric_summary",
      "varnek_sample_process",
      "varnek_start_metric_monitoring",
      "varnek_stop_metric_monitoring",
      "varnek_list_formats",
      "varnek_get_format",
      "varnek_get_source_sample",
      "varnek_detect_format",
      "varnek_validate_format",
      "varnek_preview_format",
      "varnek_new_format_draft",
      "varnek_save_format",
      "varnek_list_alerts",
      "varnek_list_activations",
      "varnek_get_alert",
      "varnek_list_alert_occurrences",
      "varnek_get_alert_occurrence",
      "varnek_get_occurrence_evidence",
      "varnek_list_investigation_roots",
      "varnek_discover_files",
      "varnek_open_source",
      "varnek_query_event_log",
      "varnek_list_archive_entries",
      "varnek_get_log_history",
      "varnek_run_saved_search",
      "varnek_validate_alert",
      "varnek_save_alert",
      "varnek_set_alert_enabled",
      "varnek_delete_alert",
      "varnek_save_search",
      "varnek_delete_saved_search",
      "varnek_save_metric_set",
      "varnek_delete_metric_set",
      "varnek_pin_search",
      "varnek_save_evidence",
      "varnek_list_evidence",
      "varnek_get_evidence",
      "varnek_verify_evidence",
      "varnek_delete_evidence",
      "varnek_list_jobs",
      "varnek_hash_files",
      "varnek_get_investigation",
      "varnek_start_investigation",
      "varnek_list_knowledge",
      "varnek_get_knowledge",
  };
  const auto registrations = toolRegistrations();
  const auto table = toolTable();
  // Both sizes are settled before the loop, which uses one index for all three sequences and would
  // read past the end of a shorter one.
  ASSERT_EQ(registrations.size(), std::size(documented));
  ASSERT_EQ(table.size(), registrations.size());
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < registrations.size(); ++i) {
    const ToolRegistration& registration = *registrations[i];
    EXPECT_EQ(registration.row.name, documented[i]) << i;
    EXPECT_EQ(table[i].name, registration.row.name);
    // insert() reports false in second when the name is already in the set, which is how a
    // duplicate shows.
    EXPECT_TRUE(names.insert(registration.row.name).second) << registration.row.name;
    EXPECT_NE(registration.handler, nullptr) << registration.row.name;
    EXPECT_NE(registration.activity, nullptr) << registration.row.name;
    // Compares addresses: the lookup must return the registered object itself, not an equal copy.
    EXPECT_EQ(findToolRegistration(registration.row.name), &registration);
    EXPECT_TRUE(toolExists(registration.row.name));
    // at() throws for a name without an entry, so a tool missing from the map fails here too.
    EXPECT_EQ(toolActivityKind().at(registration.row.name), registration.row.area);
  }
  EXPECT_EQ(findToolRegistration("varnek_no_such_tool"), nullptr);
  // Names are matched by exact case, so a capital V is enough to make the tool unknown.
  EXPECT_FALSE(toolExists("Varnek_status"));
  // count() asks about a missing name without the exception at() would throw.
  EXPECT_EQ(toolActivityKind().count("varnek_no_such_tool"), 0u);
}

}  // namespace
}  // namespace qv::mcp
