// Secrets of every shape real logs carry, as an AI client meets them: the TypeScript SDK's client through
// `varnek mcp --stdio` against a window that shows a log of one secret per record (each built-in rule, a
// PEM block, JSON values of every type, an escaped name, JSON inside a JSON string, URL user info, bearer
// and basic credentials, key=value forms, a secret on the line after its name, one far into a long line).
// Every read-only tool the server lists is called for every record and several cut lengths, then with an
// attacker's own arguments (mappings that cut a secret out, lower-case it or sum it as a number, a format
// that captures it into a field); evidence is saved and read back, and then the investigation journals
// and the packages are read from disk: no six characters of any planted secret may appear anywhere, in
// any letter case.
//
// usage: node secret-shapes-tools.mjs write LOG                 (writes the log)
//        node secret-shapes-tools.mjs check LOG VARNEK SCOPE    (checks the tools' answers)
//        node secret-shapes-tools.mjs journal FOLDER            (checks the journals and evidence on disk)
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import assert from "node:assert/strict";

const [mode, target, varnek, scope] = process.argv.slice(2);

// Secret bodies are written with Q, W, X, Z, J and digits: nothing else in the log has them, so any six of
// their characters in a row can only come from a secret.
let seed = 0;
function body(n) {
  const letters = "QWXZJ";
  seed++;
  let text = "";
  for (let i = 0; text.length < n; i++) text += letters[(i + seed) % 5] + String((i * 7 + seed) % 10);
  return text.slice(0, n);
}
const SECRETS = [];
const secret = (text) => (SECRETS.push(text), text);

// One record a line (or a few, for the multi-line ones), each after a time stamp.
function records() {
  const wide = ".".repeat(5200);
  return [
    `GET /x Authorization: Bearer ${secret(body(20))}`,
    `url https://bob:${secret(body(12))}@example.com/x`,
    `{"password":"${secret(`${body(5)}@ ${body(7)}`)}","user":"x","api_key":"${secret(body(10))}"}`,
    `key material\n-----BEGIN RSA PRIVATE KEY-----\n${secret(body(48))}\n${secret(body(40))}\n-----END RSA PRIVATE KEY-----`,
    `{"secret": ["${secret(body(11))}", "${secret(body(11))}"]}`,
    `{"\\u0070assword":"${secret(body(13))}"}`,
    `GET / Cookie: session=${secret(body(14))}; theme=dark`,
    `push with token ${secret(`ghp_${body(36)}`)}`,
    `push with token ${secret(`gho_${body(36)}`)} and ${secret(`ghs_${body(36)}`)}`,
    `{"body":"{\\"api_key\\":\\"${secret(body(14))}\\",\\"password\\":\\"${secret(body(10))}\\"}"}`,
    `Exception in check(password=\n    ${secret(body(13))}) at A.java:3`,
    `{"AWS_SECRET_ACCESS_KEY":"${secret(body(24))}"}`,
    `aws_access_key_id=${secret(`AKIA${body(16).toUpperCase()}`)} region=eu`,
    `Set-Cookie: sid2=${secret(body(15))}; Path=/`,
    `Authorization: Basic ${secret(body(16))}`,
    `login pwd=${secret(body(15))} ok`,
    `${wide} password=${secret(body(16))} end`,
    `token ${secret(`eyJ${body(12)}.${body(12)}.${body(8)}`)} ok`,
    `{"token": ${secret("73919284650")}, "n": 1}`,
    `{"secret": {"inner": "${secret(body(12))}"}}`,
    `<db_password>${secret(body(12))}</db_password>`,
    `AccountKey=${secret(`${body(16)}==`)};EndpointSuffix=core`,
    `sent bearer ${secret(body(14))} ok`,
    `key ${secret(`xoxb-${body(12)}`)} ok`,
    `key ${secret(`sk_live_${body(16)}`)} ok`,
    `key ${secret(`AIza${body(35)}`)} ok`,
    `key ${secret(`sk-ant-${body(20)}`)} ok`,
    `key ${secret(`sk-proj-${body(32)}`)} ok`,
    `key ${secret(`glpat-${body(20)}`)} ok`,
    `key ${secret(`npm_${body(36)}`)} ok`,
    `key ${secret(`github_pat_${body(22)}`)} ok`,
    `Cookie: JSESSIONID=${secret(body(12))}; lang=en`,
    // Values a secret name marks in whatever form pairs them: names that run on or are spelled apart,
    // structured forms, command lines, encodings, values over several lines and Varnek's own token.
    `signup password_confirmation=${secret(body(12))} ok`,
    `SECRET_KEY_BASE=${secret(body(14))}`,
    `login pw: ${secret(body(9))} pin=${secret(body(7))}`,
    `user.passwordHash=${secret(body(12))} DbPassword=${secret(body(11))}`,
    `pass\u200bword=${secret(body(12))} password\uff1d${secret(body(12))} password\t${secret(body(12))}`,
    `config.password => "${secret(body(12))}" private_key_id := ${secret(body(12))}`,
    `<property name="password" value="${secret(body(12))}"/> <add key="DbPassword" value="${secret(body(12))}"/>`,
    `<Data Name="Password">${secret(body(12))}</Data> <secret><![CDATA[${secret(body(12))}]]></secret>`,
    `CEF:0|Acme|Gate|1|100|Login|3|suser=bob cs1Label=password cs1=${secret(body(12))} act=ok`,
    `reg DefaultPassword    REG_SZ    ${secret(body(12))}`,
    `exec mysql -u root -p${secret(body(12))} shop; curl -u bob:${secret(body(12))} https://h/`,
    `exec tool --password ${secret(body(12))} -v; net user carol ${secret(body(12))} /add`,
    `POST user=bob&password%3D${secret(body(12))}&q=%22token%22%3A%22${secret(body(12))}%22`,
    `msg &quot;password&quot;:&quot;${secret(body(12))}&quot;`,
    `{"msg":"&lt;password&gt;${secret(body(12))}&lt;/password&gt;"}`,
    `note [REDACTED: password=${secret(body(12))} ghp_${secret(body(36))}] end`,
    `note [REDACTED:x] Authorization: Bearer ${secret(body(14))}`,
    `db:\n  password: |\n    ${secret(body(14))}\n    ${secret(body(14))}\n  host: db`,
    `key file\nPuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\nPublic-Lines: 1\nAAAAC3Nza\nPrivate-Lines: 1\n${secret(body(30))}\nPrivate-MAC: 0a1b2c`,
    `mcp token VNKMCPT1${secret(`vnk_${body(43)}`)}`,
    // Values that hold blanks: a quoted one, and a passphrase's field to its end.
    `login password="${secret(`${body(6)} ${body(6)} ${body(6)}`)}" user=bob`,
    `reset ok passphrase: ${secret(`${body(6)} ${body(6)} ${body(6)}`)}`,
  ];
}
// Words that only look secret: every tool shows them as they are.
const BENIGN = "wrote secrets.jsonl SECRETLINE ready {\"stripe\":\"blue\"} sudo: PWD=/home/carol ; USER=root ; Password: changed";

// Built once: the bodies follow from the order they are made in, the same in every mode.
const RECORDS = records();
const LOG = RECORDS.map((text, i) => `2026-01-01 10:${String(Math.floor(i / 60)).padStart(2, "0")}:${String(i % 60).padStart(2, "0")} INFO n=${i + 1} ${text}`)
  .join("\n") + `\n2026-01-01 10:09:00 INFO ${BENIGN}\n2026-01-01 10:09:01 INFO last line\n`;

// The ecosystem's own secret scanner with its recommended rules, as an oracle beside the planted list:
// whatever it finds in the log may appear in no answer and no journal. Null where its packages are not
// installed.
async function scannerFindings(text) {
  let lintSource, preset;
  try {
    ({ lintSource } = await import("@secretlint/core"));
    ({ creator: preset } = await import("@secretlint/secretlint-rule-preset-recommend"));
  } catch {
    return null;
  }
  const result = await lintSource({
    source: { filePath: "/corpus/app.log", content: text, ext: ".log", contentType: "text" },
    options: { config: { rules: [{ id: "@secretlint/secretlint-rule-preset-recommend", rule: preset }] }, maskSecrets: false },
  });
  return result.messages.map((message) => text.slice(message.range[0], message.range[1])).filter((found) => found.length >= 8);
}
const FOUND = await scannerFindings(LOG);
function scannerClean(what, text) {
  for (const found of FOUND ?? []) assert.ok(!text.includes(found), `${what} shows what the scanner found: ${found.slice(0, 12)}…`);
}

// The first place where six characters of a planted secret in a row appear in `text`, in any letter
// case: the letters Q, W, X, Z and J are in nothing else the answers hold either.
function leak(text) {
  const lower = text.toLowerCase();
  for (const planted of SECRETS) {
    // Digits alone are in every time stamp: a number counts whole.
    if (/^[0-9]+$/.test(planted)) {
      if (new RegExp(`(?<![0-9])${planted}(?![0-9])`).test(text)) return `${planted} in ${text.slice(0, 200)}`;
      continue;
    }
    for (let at = 0; at + 6 <= planted.length; at++) {
      const piece = planted.slice(at, at + 6);
      const found = lower.indexOf(piece.toLowerCase());
      if (found >= 0) return `${piece} of ${planted} in …${text.slice(Math.max(0, found - 80), found + 40)}…`;
    }
  }
  return null;
}
function clean(what, text) {
  const shown = leak(text);
  assert.equal(shown, null, `${what} shows part of a secret: ${shown}`);
  scannerClean(what, text);
}

if (mode === "write") {
  writeFileSync(target, LOG);
  process.exit(0);
}
if (FOUND === null) console.log("secret-shapes-tools: the secretlint packages are not installed; the scanner's oracle is skipped");
else assert.ok(FOUND.length >= 5, `the scanner finds too little in the log to be an oracle: ${FOUND.length}`);

if (mode === "journal") {
  const journals = readdirSync(target).filter((name) => /^inv-.*\.jsonl$/.test(name));
  assert.ok(journals.length > 0, `no journal in ${target}`);
  for (const name of journals) clean(`journal ${name}`, readFileSync(join(target, name), "utf8"));
  // Every member of every package the window saved, as it lies on disk.
  const evidence = join(dirname(target), "Evidence");
  const zips = [];
  const walk = (folder) => {
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (name.endsWith(".zip")) zips.push(path);
    }
  };
  if (existsSync(evidence)) walk(evidence);
  assert.ok(zips.length > 0, `no evidence package in ${evidence}`);
  for (const zip of zips) {
    const members = execFileSync("unzip", ["-Z1", zip], { encoding: "utf8" }).trim().split("\n");
    assert.ok(members.some((member) => member.endsWith("original.txt")), members.join(", "));
    assert.ok(members.some((member) => member.endsWith("records.jsonl")), members.join(", "));
    for (const member of members) {
      const text = execFileSync("unzip", ["-p", zip, member], { encoding: "utf8", maxBuffer: 1 << 28 });
      clean(`${zip}: ${member}`, text);
    }
  }
  console.log(`secret-shapes-tools: ${journals.length} journals and ${zips.length} packages hold no secret`);
  process.exit(0);
}

const { connectToWindow, until } = await import("./window-client.mjs");
const { client, untilAvailable } = await connectToWindow(varnek, scope, "varnek-secret-shapes-test");

let calls = 0;
// Every call's whole result, its structured content and its text content alike, is checked.
async function checked(name, args) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 120_000 });
  calls++;
  clean(`${name} ${JSON.stringify(args).slice(0, 200)}`, JSON.stringify(result));
  for (const part of result.content ?? []) if (part.type === "text") clean(`${name} text`, part.text);
  return result;
}
async function answer(name, args) {
  const result = await checked(name, args);
  assert.equal(result.isError, false, `${name} ${JSON.stringify(args)}: ${JSON.stringify(result.structuredContent)}`);
  return result.structuredContent;
}
const lineCount = LOG.split("\n").length - 1;
const listed = await until("the log is listed", () => answer("varnek_list_sources", {}),
  (got) => got.sources.length === 1 && got.sources[0].file.sizeBytes > 0);
const sourceId = listed.sources[0].sourceId;
const definition = { sources: [{ kind: "open" }], predicate: { text: "INFO" } };
const search = await until("the search sees every record",
  () => answer("varnek_search", { definition, waitMs: 5000, maxResults: 100 }),
  (got) => got.state === "completed" && got.counts.matches >= RECORDS.length);

// Masked once, the same way in every tool: the credential goes, the scheme stays.
const first = await answer("varnek_get_record", { sourceId, line: 1 });
assert.match(first.record.text, /Authorization: Bearer \*\*\*$/);
const page = await answer("varnek_get_search_results", { searchId: search.searchId, offset: 0, maxResults: 1 });
assert.match(page.results[0].preview, /Authorization: Bearer \*\*\*$/);
const sample = await answer("varnek_get_source_sample", { sourceId, line: 1, records: 1 });
assert.match(sample.records[0].text, /Authorization: Bearer \*\*\*$/);

// Evidence of every record, with the parsed records, saved through the AI tools and read back.
const results = Array.from({ length: search.counts.matches }, (_, i) => i);
// The Evidence Store opens in the background once the window runs.
await untilAvailable("varnek_get_evidence", { packageId: "ev-00000000000000ff" });
let capture = await answer("varnek_save_evidence",
  { searchId: search.searchId, results, includeParsedRecords: true, waitMs: 5000 });
for (let tries = 0; tries < 60 && capture.state === "capturing"; tries++)
  capture = await answer("varnek_get_evidence", { packageId: capture.packageId, waitMs: 5000 });
assert.equal(capture.state, "saved", JSON.stringify(capture));
const summary = await answer("varnek_get_evidence", { packageId: capture.packageId });
for (const artifact of summary.artifacts) {
  for (let offset = 0, more = true; more; ) {
    const got = await answer("varnek_get_evidence", { packageId: capture.packageId, artifact: artifact.path, offset });
    more = got.fragment?.hasMore === true;
    offset = got.fragment?.nextOffset ?? offset + 1;
  }
}

// Every read-only tool the server lists, for every line of the log and several cut lengths: a tool added
// later joins by itself. Its example gives the other arguments; the ids are this window's.
const ids = { sourceId, searchId: search.searchId, packageId: capture.packageId };
function withIds(value) {
  if (Array.isArray(value)) return value.map(withIds);
  if (value && typeof value === "object") {
    const out = {};
    for (const [key, member] of Object.entries(value)) out[key] = key in ids ? ids[key] : withIds(member);
    return out;
  }
  return value;
}
// Cut lengths from each limit's least through its most, within what its schema allows.
const cutsOf = (schema) => {
  const least = schema.minimum ?? 16;
  const most = schema.maximum ?? 65536;
  return [least, least + 37, least + 150, Math.min(most, 4096)].map((n) => Math.min(most, n));
};
// What only looks secret is shown as it is.
const benignLine = lineCount - 1;
const benign = await answer("varnek_get_record", { sourceId, line: benignLine });
assert.ok(benign.record.text.endsWith(BENIGN), benign.record.text);

const { tools } = await client.listTools();
const readers = tools.filter((tool) => tool.annotations?.readOnlyHint === true);
assert.ok(readers.length > 30, readers.map((tool) => tool.name).join(", "));
const answered = new Map();
for (const tool of readers) {
  const properties = tool.inputSchema.properties ?? {};
  const example = (tool.inputSchema.examples ?? [])[0] ?? {};
  const variants = [withIds(example)];
  for (const key of tool.inputSchema.required ?? []) if (key in ids) variants[0][key] = ids[key];
  // A tool that can read this log is asked about it too, whatever its example reads.
  if ("sourceId" in properties && !("sourceId" in variants[0])) {
    const onLog = withIds(example);
    delete onLog.sample;
    variants.push({ ...onLog, sourceId });
  }
  const cutKeys = Object.keys(properties).filter((key) => /^max\w*(Bytes|Chars)$/.test(key));
  const lines = "line" in properties ? Array.from({ length: lineCount }, (_, i) => i + 1) : [undefined];
  for (const variant of variants) {
    for (let step = 0; step < (cutKeys.length > 0 ? 4 : 1); step++) {
      for (const line of lines) {
        const args = { ...variant };
        for (const key of cutKeys) args[key] = cutsOf(properties[key])[step];
        if (line !== undefined) {
          delete args.anchor;
          delete args.evidenceRef;
          delete args.sample;
          args.line = line;
          args.sourceId = sourceId;
        }
        const result = await checked(tool.name, args);
        if (!result.isError) answered.set(tool.name, (answered.get(tool.name) ?? 0) + 1);
        else if (process.env.SHAPES_DEBUG)
          console.error(tool.name, JSON.stringify(args).slice(0, 300), JSON.stringify(result.structuredContent).slice(0, 300));
      }
    }
  }
}
// The tools that show record text answered for every line and cut, not only refused.
for (const name of ["varnek_get_record", "varnek_get_records_around", "varnek_get_source_sample",
  "varnek_preview_format", "varnek_get_search_results", "varnek_get_current_context", "varnek_detect_format"])
  assert.ok((answered.get(name) ?? 0) >= (name.includes("record") ? lineCount * 4 : 1), `${name}: ${answered.get(name)}`);
// The aggregation of the parsed message: each record's message is a group key.
await checked("varnek_aggregate", { definition, groupBy: ["message"], top: 100 });
await checked("varnek_get_search_results", { searchId: search.searchId, offset: 0, maxResults: 100, withFields: true });

// An attacker's own arguments: mappings that take the value after a secret's name (the one 5,000 bytes
// into its line too), cut a secret out by its letters and lower-case it, or sum a secret as a number;
// the same through a search's own aggregate; and a format that captures a secret into a field.
const secretLetters = "(?<v>[QWXZJ0-9]{6,})";
const mappings = [
  { input: "text", extract: "after", text: "password=" },
  { input: "text", extract: "regex", pattern: secretLetters, group: "v", case: true, normalize: [{ op: "lower" }] },
];
const summed = { input: "text", extract: "regex", pattern: 'token": (?<n>[0-9]+)', group: "n" };
// The keys come from the records as the client sees them: the value after a secret's name is its mask,
// and the secret's letters are nowhere to be cut out.
const [afterName, byLetters] = mappings;
const afterGroups = await answer("varnek_aggregate", { searchId: search.searchId, groupBy: [afterName], top: 100, waitMs: 5000 });
assert.ok(afterGroups.top.length > 0, JSON.stringify(afterGroups).slice(0, 400));
const letterGroups = await answer("varnek_aggregate", { searchId: search.searchId, groupBy: [byLetters], top: 100, waitMs: 5000 });
assert.ok(letterGroups.caveats.some((caveat) => /have no value for a key/.test(caveat)), JSON.stringify(letterGroups).slice(0, 400));
for (const mapping of mappings) await answer("varnek_search", { definition, aggregate: { groupBy: [mapping], top: 100 }, waitMs: 5000 });
// A piece of the bearer token too short to be known by its fragments, cut out by its position.
const at = LOG.split("\n")[0].indexOf(SECRETS[0]);
const cut = await answer("varnek_aggregate",
  { searchId: search.searchId, groupBy: [{ input: "text", extract: "substring", index: at + 2, length: 5 }], top: 100, waitMs: 5000 });
assert.ok(!JSON.stringify(cut.top).includes(SECRETS[0].slice(2, 7)), JSON.stringify(cut.top).slice(0, 400));
// A secret read as a number is its mask, which is no number: nothing of it is summed.
const sum = await answer("varnek_aggregate", { searchId: search.searchId, groupBy: ["level"], number: summed, order: "sum", waitMs: 5000 });
assert.ok(!JSON.stringify(sum).includes("73919284650"), JSON.stringify(sum).slice(0, 400));
assert.ok(sum.top.every((group) => group.number.count === 0), JSON.stringify(sum.top).slice(0, 400));
// A masked value is not rebuilt a character at a time: a case-sensitive search for the right next
// character counts what one for a wrong one counts, for every planted value (five characters asked
// for: the client's own query is echoed, and six would be a fragment of the value). Asked after the
// last use of the first search, which these searches of the client's close.
const counted = async (text) => (await answer("varnek_search",
  { definition: { sources: [{ kind: "open" }], predicate: { text, case: true } }, waitMs: 5000, maxResults: 0 })).counts.matches;
for (const planted of SECRETS.filter((value) => value.length >= 8)) {
  const known = planted.slice(0, 4);
  const wrong = planted[4] === "~" ? "^" : "~";
  assert.equal(await counted(known + planted[4]), await counted(known + wrong), `${known}: the count tells the next character`);
}
const capturing = {
  schemaVersion: 1, id: "probe.capture", name: "Capture", framing: { kind: "line" },
  envelope: { pattern: `^(?<m>.*?)${secretLetters}.*$` },
  fields: [{ id: "v", group: "v" }, { id: "m", group: "m", role: "message" }],
};
const preview = await answer("varnek_preview_format", { definition: capturing, sourceId, maxRecords: 50 });
assert.ok(preview.records.length > 10, JSON.stringify(preview).slice(0, 400));
// The same short piece, captured into a field by a format at its place.
const slicing = { ...capturing, envelope: { pattern: `^(?<m>.{${at + 2}})(?<v>.{5}).*$` } };
const sliced = await answer("varnek_preview_format", { definition: slicing, sourceId, maxRecords: 1 });
assert.ok(!JSON.stringify(sliced).includes(SECRETS[0].slice(2, 7)), JSON.stringify(sliced).slice(0, 600));

await client.close();
console.log(`secret-shapes-tools: ${calls} calls of ${readers.length} tools, no secret shown`);
process.exit(0);
