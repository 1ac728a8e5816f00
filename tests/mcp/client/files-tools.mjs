// The file tools and the saved-search tools as an AI client uses them, through the official TypeScript
// SDK's client and `varnek mcp --stdio`, against a main window: the rules it may use, discovery of a
// folder with known files, opening one as a tab, a log's history, an archive's entries, refusals of
// paths outside the rules (through a link, "..", an archive of a forbidden folder) that never show a
// forbidden byte, a folder of 10,000 files cut at its bound, and saved searches with the permission off
// ("off") or on ("on").
//
// usage: node files-tools.mjs VARNEK SCOPE LOGS off|on
import assert from "node:assert/strict";
import { connectToWindow } from "./window-client.mjs";

const [varnek, scope, logs, permission] = process.argv.slice(2);
const { client, call, answer, refused: refusedAs } = await connectToWindow(varnek, scope, "varnek-files-test");
async function refused(name, args, category) {
  const { error, result } = await refusedAs(name, args, category);
  assert.ok(!JSON.stringify(result).includes("FORBIDDENBYTES"));
  assert.ok(!JSON.stringify(result).includes("keys.log"));
  return error;
}
const allowed = `${logs}/allowed`;
const timeouts = { sources: [{ kind: "open" }], predicate: { text: "timed out" } };

if (permission === "off") {
  const error = await refused("varnek_save_search", { name: "Timeouts", definition: timeouts }, "not_allowed");
  assert.equal(error.details.code, "permission_required");
  const list = await answer("varnek_list_saved_searches", {});
  assert.equal(list.totalCount, 0);
  console.log("files-tools: passed (permission off)");
  await client.close();
  process.exit(0);
}

// The rules the client may use.
const roots = await answer("varnek_list_investigation_roots", {});
assert.equal(roots.extendedInvestigation.available, true);
assert.deepEqual(roots.roots.map((root) => root.rootId), ["root-1", "root-2"]);

// Discovery of the allowed folder: exactly its files, the link not followed.
const found = await answer("varnek_discover_files", { rootId: "root-1" });
assert.deepEqual(found.files.map((file) => file.relativePath).sort(),
  ["app.log", "app.log.1", "app.log.2.gz", "bundle.zip", "notes.txt", "sub/api.log"]);
assert.equal(found.skippedLinks, 1);
assert.equal(found.truncated, false);
assert.ok(found.files.every((file) => file.formatId || file.unreadable));
const logsOnly = await answer("varnek_discover_files", { rootId: "root-1", include: "*.log", recursive: false });
assert.deepEqual(logsOnly.files.map((file) => file.relativePath), ["app.log"]);

// A folder of 10,000 files answers within its bound and says it was cut.
const many = await answer("varnek_discover_files", { rootId: "root-2", maxFiles: 1000, probe: false });
assert.equal(many.returnedCount, 1000);
assert.equal(many.matched, 10000);
assert.equal(many.truncated, true);
assert.equal(many.limitReason, "maxFiles");

// Outside the rules, however it is named.
for (const folder of [`${allowed}/jump`, `${allowed}/../forbidden`, `${logs}/forbidden`]) {
  await refused("varnek_discover_files", { rootId: "root-1", folder }, "outside_investigation_access");
}
await refused("varnek_open_source", { path: `${allowed}/../forbidden/keys.log` }, "outside_investigation_access");
await refused("varnek_list_archive_entries", { path: `${logs}/forbidden/keys.zip` }, "outside_investigation_access");
await refused("varnek_get_log_history", { path: `${logs}/forbidden/keys.log` }, "outside_investigation_access");

// A FIFO in the allowed folder is neither opened nor hashed: reading it would wait for a writer.
const pipe = `${allowed}/pipe.log`;
const pipeRefused = await refused("varnek_open_source", { path: pipe }, "unavailable");
assert.match(pipeRefused.message, /not a regular file/);
let hashed = await answer("varnek_hash_files", { paths: [pipe] });
while (hashed.next) hashed = await answer("varnek_hash_files", { hashId: hashed.hashId, waitMs: 1000 });
assert.equal(hashed.files[0].status, "failed");
assert.equal(hashed.files[0].error.category, "not_a_file");
assert.equal(hashed.files[0].error.message, "The file cannot be opened (not a regular file)");

// Open a file as a tab; discovery then names its sourceId, and a second open finds the same tab.
const opened = await answer("varnek_open_source", { path: `${allowed}/app.log` });
assert.equal(opened.alreadyOpen, false);
assert.ok(opened.sourceId.startsWith("src-"));
const again = await answer("varnek_open_source", { path: `${allowed}/sub/../app.log` });
assert.equal(again.alreadyOpen, true);
assert.equal(again.sourceId, opened.sourceId);
const listed = await answer("varnek_discover_files", { rootId: "root-1", include: "app.log" });
assert.equal(listed.files.find((file) => file.relativePath === "app.log").sourceId, opened.sourceId);

// A file's hash names the file as the source list does, so that a client can tell which source it is.
const sourceFile = (await answer("varnek_list_sources", {})).sources.find((source) => source.sourceId === opened.sourceId).file;
let appHash = await answer("varnek_hash_files", { paths: [`${allowed}/app.log`] });
while (appHash.next) appHash = await answer("varnek_hash_files", { hashId: appHash.hashId, waitMs: 1000 });
assert.equal(appHash.files[0].status, "completed", JSON.stringify(appHash.files[0]));
assert.ok(sourceFile.fileIdentity, JSON.stringify(sourceFile));
assert.equal(appHash.files[0].fileIdentity, sourceFile.fileIdentity);

// The log's history: newest first, by names only.
const history = await answer("varnek_get_log_history", { path: opened.sourceId });
assert.equal(history.grammar, "numbered");
assert.deepEqual(history.generations.map((generation) => generation.name), ["app.log", "app.log.1", "app.log.2.gz"]);
assert.equal(history.generations[2].storage, "gzipStream");
assert.equal(history.searchScope.kind, "history");

// The archive's entries, one page at a time.
const page = await answer("varnek_list_archive_entries", { path: `${allowed}/bundle.zip`, include: "*.log", maxEntries: 20 });
assert.equal(page.returnedCount, 20);
assert.equal(page.matching, 30);
assert.equal(page.nextOffset, 20);
const rest = await answer("varnek_list_archive_entries", { path: `${allowed}/bundle.zip`, include: "*.log", offset: 20 });
assert.equal(rest.returnedCount, 10);
assert.equal(rest.nextOffset, undefined);

// Saved searches: save, read, run, change at the version read, delete.
const saved = await answer("varnek_save_search", { name: "Timeouts", definition: timeouts });
assert.equal(saved.created, true);
const got = await answer("varnek_get_saved_search", { id: saved.savedSearchId });
assert.equal(got.name, "Timeouts");
assert.equal(got.runnableByAi, true);
let ran;
for (let tries = 0; tries < 50; tries++) {
  ran = await answer("varnek_run_saved_search", { id: saved.savedSearchId, waitMs: 5000 });
  if (ran.counts && ran.counts.matches === 1) break;
  await new Promise((resolve) => setTimeout(resolve, 200));
}
assert.equal(ran.savedSearch.id, saved.savedSearchId);
assert.equal(ran.counts.matches, 1);
const stale = await call("varnek_delete_saved_search", { savedSearchId: saved.savedSearchId, expectedVersion: 2 });
assert.equal(stale.structuredContent.error.category, "conflict");
const deleted = await answer("varnek_delete_saved_search", { savedSearchId: saved.savedSearchId, expectedVersion: got.version });
assert.equal(deleted.deleted, true);
await refused("varnek_get_saved_search", { id: saved.savedSearchId }, "not_found");

console.log("files-tools: passed (permission on)");
await client.close();
