/*
 * Summarizes a PostgreSQL log record from either its CSV or its JSON form. The flag picks a table
 * of field names once, and the code after it is shared by both forms. Severity, SQLSTATE and
 * message make up the head; error details, session and query follow as sections. The condition
 * name shown beside a code comes from a constant table.
 */
#include "documents/summaries/FormatSummaries.h"
#include "formats/record/SummaryItems.h"

namespace qv {

namespace {

struct SqlState {
  std::u16string_view code;
  std::u16string_view name;
};

// Holds selected codes, not all of them. The names are literals, so the views that sqlStateName
// returns stay valid for the whole run.
constexpr SqlState kSqlStates[] = {
    {u"00000", u"successful_completion"},
    {u"01000", u"warning"},
    {u"02000", u"no_data"},
    {u"08000", u"connection_exception"},
    {u"08003", u"connection_does_not_exist"},
    {u"08006", u"connection_failure"},
    {u"0A000", u"feature_not_supported"},
    {u"21000", u"cardinality_violation"},
    {u"22001", u"string_data_right_truncation"},
    {u"22003", u"numeric_value_out_of_range"},
    {u"22007", u"invalid_datetime_format"},
    {u"22012", u"division_by_zero"},
    {u"22P02", u"invalid_text_representation"},
    {u"23000", u"integrity_constraint_violation"},
    {u"23502", u"not_null_violation"},
    {u"23503", u"foreign_key_violation"},
    {u"23505", u"unique_violation"},
    {u"23514", u"check_violation"},
    {u"25P02", u"in_failed_sql_transaction"},
    {u"28000", u"invalid_authorization_specification"},
    {u"28P01", u"invalid_password"},
    {u"40001", u"serialization_failure"},
    {u"40P01", u"deadlock_detected"},
    {u"42501", u"insufficient_privilege"},
    {u"42601", u"syntax_error"},
    {u"42703", u"undefined_column"},
    {u"42883", u"undefined_function"},
    {u"42P01", u"undefined_table"},
    {u"42P07", u"duplicate_table"},
    {u"53100", u"disk_full"},
    {u"53200", u"out_of_memory"},
    {u"53300", u"too_many_connections"},
    {u"55P03", u"lock_not_available"},
    {u"57014", u"query_canceled"},
    {u"57P01", u"admin_shutdown"},
    {u"58030", u"io_error"},
    {u"XX000", u"internal_error"},
    {u"XX001", u"data_corrupted"},
};

// The two log forms name the same facts differently.
struct PostgresNames {
  std::u16string_view stateCode;
  std::u16string_view database;
  std::u16string_view user;
  std::u16string_view pid;
  std::u16string_view time;
};

// The initializers are positional and must keep the member order of PostgresNames; all members
// have the same type, so a swap would compile and show the wrong field.
constexpr PostgresNames kCsvNames{u"sql_state_code", u"database_name", u"user_name", u"process_id",
                                  u"log_time"};
constexpr PostgresNames kJsonNames{u"state_code", u"dbname", u"user", u"pid", u"timestamp"};

}  // namespace

std::optional<std::u16string_view> sqlStateName(std::u16string_view code) {
  // Only the full code matches, with no fallback to its class: "23505" gives "unique_violation",
  // while "23999" gives nothing although "23000" is listed.
  for (const auto& state : kSqlStates) {
    if (state.code == code) return state.name;
  }
  return std::nullopt;
}

bool summarizePostgresRecord(const ParsedRecord& record, RecordSummary& summary, bool json) {
  const PostgresNames& names = json ? kJsonNames : kCsvNames;
  const RecordField* severity = record.fieldWithValue(u"error_severity");
  const RecordField* code = record.fieldWithValue(names.stateCode);
  const RecordField* message = record.fieldWithValue(u"message");
  // A code alone is not enough; the summary is still untouched when this returns.
  if (!severity && !message) return false;

  // A record with severity "ERROR" and code "42P01" is titled "ERROR", the separator, then
  // "SQLSTATE 42P01". One with only a message starts with "LOG".
  summary.title = severity ? std::u16string(severity->value) : std::u16string(u"LOG");
  if (code) summary.title.append(kSummaryTitleSeparator).append(u"SQLSTATE ").append(code->value);
  setSeverityAndMessage(summary, severity, message);

  RecordSummary::Section first;
  if (code) {
    SummaryItem item = makeSummaryItem(*code, u"SQLSTATE");
    auto name = sqlStateName(code->value);
    // An unknown code still gets its row, just with an empty meaning.
    item.meaning = name ? *name : std::u16string_view();
    first.items.push_back(std::move(item));
  }
  addFieldItem(first, record, u"detail", u"Detail");
  addFieldItem(first, record, u"hint", u"Hint");
  if (!first.items.empty()) summary.sections.push_back(std::move(first));

  RecordSummary::Section session;
  session.caption = u"Session";
  addFieldItem(session, record, names.database, u"Database");
  addFieldItem(session, record, names.user, u"User");
  addFieldItem(session, record, names.pid, u"PID");
  addFieldItem(session, record, u"application_name", u"Application");
  addFieldItem(session, record, names.time, u"Time");
  if (!session.items.empty()) summary.sections.push_back(std::move(session));

  RecordSummary::Section query;
  query.caption = u"Query";
  // The statement is a substitute, tried only when the query field added no row; both carry the
  // same label.
  if (!addFieldItem(query, record, u"query", u"Query")) addFieldItem(query, record, u"statement", u"Query");
  describeParseProblem(summary, std::move(query), record);
  return true;
}

}  // namespace qv
