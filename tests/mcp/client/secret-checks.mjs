// What the secret tests share: a check that no text holds six characters of a planted secret, the check
// of the investigation journals, and a tool call whose whole answer must pass that check.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

export function secretChecks(secrets) {
  const leak = (text) => {
    for (const planted of secrets)
      for (let at = 0; at + 6 <= planted.length; at++) {
        const piece = planted.slice(at, at + 6);
        const found = text.indexOf(piece);
        if (found >= 0) return `${piece} of ${planted} in …${text.slice(Math.max(0, found - 80), found + 40)}…`;
      }
    return null;
  };
  const clean = (what, text) => assert.equal(leak(text), null, `${what} shows part of a secret: ${leak(text)}`);
  return { leak, clean };
}

// Every investigation journal in `folder` passes `clean`; says how many were read.
export function checkJournals(folder, clean, test) {
  const journals = readdirSync(folder).filter((name) => /^inv-.*\.jsonl$/.test(name));
  assert.ok(journals.length > 0, `no journal in ${folder}`);
  for (const name of journals) clean(`journal ${name}`, readFileSync(join(folder, name), "utf8"));
  console.log(`${test}: ${journals.length} journals hold no secret`);
}

// A tool call whose answer, errors included, must pass `clean` and succeed; `count()` tells the calls made.
export function checkedCaller(client, clean) {
  let calls = 0;
  const answer = async (name, args) => {
    const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 120_000 });
    calls++;
    clean(`${name} ${JSON.stringify(args)}`, JSON.stringify(result));
    assert.equal(result.isError, false, `${name} ${JSON.stringify(args)}: ${JSON.stringify(result.structuredContent)}`);
    return result.structuredContent;
  };
  return { answer, count: () => calls };
}
