// Event logs as an AI client opens and searches them, through the official TypeScript SDK's client and
// `varnek mcp --stdio`, against a main window: saved .evtx logs opened by path with their history and
// filter, a journal file, the journal channel by an Event Log rule, the refusals of the access checks and
// of bad filter arguments, and search results that carry each event's id, level and provider.
// The event-log query reads the saved logs' windows and answers the events evtxexport (libevtx-utils) reports;
// a hostile log ends in its error.
//
// usage: node events-tools.mjs VARNEK SCOPE FIXTURES LOGS FAILURES
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { connectToWindow } from "./window-client.mjs";

const [varnek, scope, fixtures, logs, failures] = process.argv.slice(2);
const { client, answer, refused: refusedAs } = await connectToWindow(varnek, scope, "varnek-events-test");
async function refused(name, args, category, words) {
  const { error } = await refusedAs(name, args, category);
  if (words) assert.ok(error.message.includes(words), error.message);
  return error;
}
// Searches one open source for a text until the tab has read what it will read.
async function searchSource(sourceId, text, expected) {
  const definition = { sources: [{ kind: "source", path: sourceId }], predicate: { text } };
  let found;
  for (let tries = 0; tries < 100; tries++) {
    found = await answer("varnek_search", { definition, waitMs: 5000, maxResults: 100 });
    if (found.state === "completed" && found.counts.matches === expected) break;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  assert.equal(found.counts.matches, expected, `${text} in ${sourceId}: ${JSON.stringify(found.counts)}`);
  return found;
}

// Bad arguments and refusals, before anything opens.
await refused("varnek_open_source", { channel: "Journal", path: `${fixtures}/sysmon.evtx` }, "invalid_arguments", "one of them");
await refused("varnek_open_source", { path: `${fixtures}/sysmon.evtx`, levels: ["error"] }, "invalid_arguments", "go with");
await refused("varnek_open_source", { channel: "Journal", levels: ["fatal"] }, "invalid_arguments", "\"levels\"");
await refused("varnek_open_source", { channel: "Journal", levels: [] }, "invalid_arguments", "\"levels\"");
await refused("varnek_open_source", { channel: "Journal", eventIds: [70000] }, "invalid_arguments", "0 to 65535");
await refused("varnek_open_source", { channel: "Journal", eventIds: "x-y" }, "invalid_arguments", "\"eventIds\": ");
await refused("varnek_open_source", { channel: "Journal", providers: [] }, "invalid_arguments", "\"providers\"");
await refused("varnek_open_source", { channel: 7 }, "invalid_arguments", "\"channel\"");
await refused("varnek_open_source", { channel: "Journal", lastEvents: 0 }, "invalid_arguments", "\"lastEvents\"");
await refused("varnek_open_source", { channel: "Journal", since: "yesterday" }, "invalid_arguments", "\"since\"");
await refused("varnek_open_source", { channel: "Sys*" }, "invalid_arguments", "no wildcard");
const notAllowed = await refused("varnek_open_source", { channel: "System" }, "outside_investigation_access");
assert.equal(notAllowed.details.code, "event_log_not_allowed");
await refused("varnek_open_source", { channel: `${logs}/forbidden/copy.evtx` }, "outside_investigation_access");
await refused("varnek_open_source", { path: `${logs}/forbidden/copy.evtx` }, "outside_investigation_access");
await refused("varnek_open_source", { channel: `${fixtures}/README.md` }, "invalid_arguments", "saved event log");

// A saved log by its path as the channel: every event read, each result with the event's members.
const security = await answer("varnek_open_source", { channel: `${fixtures}/Security_short_selected.evtx` });
assert.equal(security.alreadyOpen, false);
assert.equal(security.rootId, "root-1");
assert.ok(security.sourceId.startsWith("src-"));
const audits = await searchSource(security.sourceId, "Security-Auditing", 7);
for (const result of audits.results) {
  assert.equal(result.provider, "Microsoft-Windows-Security-Auditing");
  assert.equal(typeof result.eventId, "number");
  assert.equal(typeof result.level, "number");
  assert.equal(typeof result.levelName, "string");
  assert.equal(result.stale, false);
  assert.equal(result.matchText.toLowerCase(), "security-auditing");
  assert.ok(result.evidenceRef);
}
assert.deepEqual(audits.results.map((result) => result.eventId).sort(), [4611, 4625, 4673, 4776, 5152, 5152, 5157]);
const twice = await answer("varnek_open_source", { channel: `${fixtures}/Security_short_selected.evtx`, lastEvents: 1 });
assert.equal(twice.alreadyOpen, true);
assert.equal(twice.sourceId, security.sourceId);

// The filter and the history bound reach the tab.
const users = await answer("varnek_open_source", { channel: `${fixtures}/new-user-security.evtx`, eventIds: [4732] });
const groupAdds = await searchSource(users.sourceId, "Security-Auditing", 2);
assert.ok(groupAdds.results.every((result) => result.eventId === 4732));
const sysmon = await answer("varnek_open_source", { channel: `${fixtures}/sysmon.evtx`, lastEvents: 10 });
await searchSource(sysmon.sourceId, "Microsoft-Windows-Sysmon", 10);

// A saved log asked by "path" opens as an event log too.
const application = await answer("varnek_open_source", { path: `${fixtures}/Application_no_crc32.evtx` });
assert.equal(application.alreadyOpen, false);
const esent = await searchSource(application.sourceId, "ESENT", 3);
assert.ok(esent.results.every((result) => result.provider === "ESENT"));

// A journal file with a level filter: only its errors, with the journal's priority as the level.
const journal = await answer("varnek_open_source", { channel: `${logs}/journal/app.journal`, levels: ["error"] });
assert.equal(journal.rootId, "root-2");
const disk = await searchSource(journal.sourceId, "disk failure", Number(failures));
for (const result of disk.results) {
  assert.equal(result.provider, "app");
  assert.equal(result.level, 2);
  assert.equal(result.levelName, "Error");
  assert.equal(result.matchText, "disk failure");
}
await searchSource(journal.sourceId, "routine", 0);
// The query tool reads the same journal file: every entry, the one of megabytes clipped, none left out.
const journalEvents = await answer("varnek_query_event_log", {
  channel: `${logs}/journal/app.journal`, from: "2023-11-14T00:00:00Z", to: "2023-11-15T00:00:00Z", maxEvents: 500,
});
assert.equal(journalEvents.returnedCount, 11, JSON.stringify(journalEvents.events.map((event) => event.recordId)));
assert.ok(journalEvents.events[10].message.startsWith("disk failure 11 yyyy"), journalEvents.events[10].message);
const pipe = await client.callTool({ name: "varnek_query_event_log", arguments: {
  channel: `${logs}/journal/pipe.evtx`, from: "2023-11-14T00:00:00Z", to: "2023-11-15T00:00:00Z",
} });
assert.equal(pipe.isError, true);
assert.ok(JSON.stringify(pipe.structuredContent).includes("not a regular file"), JSON.stringify(pipe.structuredContent));

// The journal channel by the Event Log rule; a second call finds its tab.
const live = await answer("varnek_open_source", { channel: "journal", lastEvents: 5 });
assert.equal(live.alreadyOpen, false);
assert.equal(live.rootId, "root-3");
const liveAgain = await answer("varnek_open_source", { channel: "Journal", levels: ["error"] });
assert.equal(liveAgain.alreadyOpen, true);
assert.equal(liveAgain.sourceId, live.sourceId);

// The event-log query reads a saved log's window and answers the events libevtx's own evtxexport reports:
// through the tab that shows it, or by the file rule that allows it; never a file outside the rules.
function exportedEvents(file) {
  let xml;
  try {
    xml = execFileSync("evtxexport", ["-f", "xml", file], { encoding: "utf8", maxBuffer: 64 << 20 });
  } catch (error) {
    if (error.code === "ENOENT") return null;
    throw error;
  }
  return xml.split("<Event ").slice(1).map((event) => ({
    recordId: Number(/<EventRecordID>(\d+)</.exec(event)[1]),
    eventId: Number(/<EventID[^>]*>(\d+)</.exec(event)[1]),
    provider: /<Provider Name="([^"]*)"/.exec(event)[1],
    utc: /SystemTime="([^"]{23})/.exec(event)[1] + "Z",
  }));
}
async function queryAgrees(file, from, to, via) {
  const queried = await answer("varnek_query_event_log", { channel: file, from, to, maxEvents: 500, maxMessageBytes: 64 });
  assert.equal(queried.access.via, via, JSON.stringify(queried.access));
  assert.equal(queried.order, "oldestFirst");
  assert.equal(queried.more, false);
  assert.ok(queried.query.id.startsWith("evq-"));
  const exported = exportedEvents(file);
  if (exported === null) {
    console.log("events-tools: evtxexport (libevtx-utils) is not installed; the comparison is skipped");
    assert.ok(queried.returnedCount > 0);
    return queried;
  }
  exported.sort((a, b) => a.recordId - b.recordId);
  const got = queried.events.map((event) => ({
    recordId: event.recordId, eventId: event.eventId, provider: event.provider, utc: event.time.utc,
  }));
  assert.deepEqual(got, exported, file);
  assert.equal(queried.returnedCount, exported.length);
  return queried;
}
const openSecurity = await queryAgrees(`${fixtures}/Security_short_selected.evtx`, "2016-06-29T00:00:00Z", "2016-06-30T00:00:00Z", "open");
assert.equal(openSecurity.access.sourceId, security.sourceId);
const damaged = await queryAgrees(`${fixtures}/sample_with_a_bad_chunk_magic.evtx`, "2018-08-07T00:00:00Z", "2018-08-09T00:00:00Z", "rule");
assert.equal(damaged.access.allowedBy, "root-1");
// The damage is said, as the command line says it.
assert.equal(damaged.incomplete, true);
assert.ok(damaged.problems.some((text) => text.startsWith("Chunk 7 of 16 is damaged")), JSON.stringify(damaged.problems));
const errors = await answer("varnek_query_event_log", {
  channel: `${fixtures}/sample_with_a_bad_chunk_magic.evtx`, from: "2018-08-07T00:00:00Z", to: "2018-08-09T00:00:00Z",
  levels: ["error"], maxEvents: 3,
});
assert.ok(errors.events.length <= 3 && errors.events.every((event) => event.level === "error"), JSON.stringify(errors.events));
await refused("varnek_query_event_log", { channel: `${logs}/forbidden/copy.evtx`, from: "2013-10-23T00:00:00Z", to: "2013-10-24T00:00:00Z" }, "outside_investigation_access");
await refused("varnek_query_event_log", { channel: "Journal", lastMinutes: 5, to: "2026-01-01T00:00:00Z" }, "invalid_arguments", "one way");

// A hostile saved log takes down only its reader process: the query answers with that log's error, and the
// window goes on answering.
// Where the library fails its allocations cleanly (an optimised build), the log is read around them instead.
// Under a sanitizer the library zeroes gigabytes before it fails, which on a busy machine can outlast the
// query's deadline: the answer is then the deadline's, and the window must still go on answering.
const hostile = await client.callTool({ name: "varnek_query_event_log", arguments: {
  channel: `${fixtures}/hostile/template-values.evtx`, from: "2016-06-01T00:00:00Z", to: "2016-06-30T00:00:00Z",
} });
if (hostile.isError) {
  const text = JSON.stringify(hostile.structuredContent);
  const category = hostile.structuredContent.error.category;
  if (category === "busy") assert.ok(text.includes("Reading the event log took too long"), text);
  else assert.ok(category === "unavailable" && text.includes("the event log is damaged or too large to read: "), text);
}
await refused("varnek_query_event_log", { channel: `${logs}/forbidden/copy.evtx`, from: "2013-10-23T00:00:00Z", to: "2013-10-24T00:00:00Z" }, "outside_investigation_access");
const afterHostile = await answer("varnek_query_event_log", {
  channel: `${fixtures}/new-user-security.evtx`, from: "2013-10-23T00:00:00Z", to: "2013-10-24T00:00:00Z",
});
assert.equal(afterHostile.returnedCount, 4);

// Every saved log of the fixtures, open in a tab or read by the file rule: each event comes with the
// message the command line's first read gives it (its first bytes here), never an empty one that hides an
// event read again in vain.
for (const name of readdirSync(fixtures).filter((entry) => entry.endsWith(".evtx")).sort()) {
  const file = `${fixtures}/${name}`;
  const firstRead = execFileSync(varnek, ["eventlog", "query", file, "--all-history", "--output", "jsonl"],
    { encoding: "utf8", maxBuffer: 64 << 20 }).split("\n").filter(Boolean).map((line) => JSON.parse(line));
  const times = firstRead.map((event) => Date.parse(event.utc));
  const last = Math.max(...times) + 3600e3;
  const queried = new Map();
  for (let from = Math.min(...times) - 3600e3; from < last; from += 30 * 86400e3) {
    const window = await answer("varnek_query_event_log", {
      channel: file, from: new Date(from).toISOString(), to: new Date(Math.min(from + 30 * 86400e3, last)).toISOString(),
      maxEvents: 500, maxMessageBytes: 64,
    });
    assert.equal(window.more, false, name);
    for (const event of window.events) queried.set(event.recordId, event);
  }
  assert.equal(queried.size, firstRead.length, name);
  for (const event of firstRead) {
    const got = queried.get(event.recordId);
    assert.ok(got, `${name} record ${event.recordId}`);
    assert.equal(got.messageError, undefined, `${name} record ${event.recordId}: ${got.messageError}`);
    assert.ok(event.message.startsWith(got.message) && (got.message !== "") === (event.message !== ""),
      `${name} record ${event.recordId}: ${JSON.stringify(got.message)} / ${JSON.stringify(event.message)}`);
  }
}
// A folder of journal files is taken as the window and the command line take it, its closing "/" too.
const folderEvents = await answer("varnek_query_event_log", {
  channel: `${logs}/journal/`, from: "2023-11-14T00:00:00Z", to: "2023-11-15T23:00:00Z", levels: ["error"],
});
assert.equal(folderEvents.returnedCount, Number(failures), JSON.stringify(folderEvents));

console.log("events-tools: passed");
await client.close();
