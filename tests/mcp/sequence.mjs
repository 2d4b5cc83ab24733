// A drag in the sequence list as an agent sees it: a workflow script in a real window on
// the X server scripts/with-xvfb.sh starts opens the routed logo and drags its first row
// onto the lower half of the third; the agent, through `mcp --window`, finds the new
// sewing order in `inspect_objects`.
//
// usage: node sequence.mjs TAVELO DESIGN OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, designFile, out] = process.argv.slice(2);
if (!tavelo || !designFile || !out) {
  console.log("usage: node sequence.mjs TAVELO DESIGN OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("sequence.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const dataDir = windowDataDir(out, "sequence");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const before = ["Tatami fill 1", "Tatami fill 15", "Tatami fill 11"];
const after = ["Tatami fill 15", "Tatami fill 11", "Tatami fill 1"];
const script = path.join(out, "sequence-drag.workflow");
fs.writeFileSync(
  script,
  [
    'wait "New"',
    `run file.open {"path": ${JSON.stringify(designFile)}}`,
    `expect order ${before.map((n) => JSON.stringify(n)).join(" ")}`,
    // One row is 27 points from the next: 60 lands in the lower half of the third row.
    'drag-control "Tatami fill 1" by 0,60',
    `expect order ${after.map((n) => JSON.stringify(n)).join(" ")}`,
    "hold 90",
    "",
  ].join("\n"),
);

const run = await startWindow(tavelo, dataDir, env, {
  TAVELO_WINDOW: "1280x800",
  TAVELO_WORKFLOW: script,
  TAVELO_WORKFLOW_LOG: path.join(out, "sequence-drag.log"),
});
const { child, ended } = run;

const client = new Client({ name: "check-sequence", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
const firstNames = async () => {
  const got = await client.callTool({ name: "inspect_objects", arguments: {} });
  const view = JSON.parse(textOf(got));
  return (view.objects ?? []).slice(0, 3).map((o) => o.name);
};
try {
  let last = null;
  let seen = false;
  const deadline = Date.now() + 90_000;
  while (Date.now() < deadline && !seen) {
    const names = await firstNames().catch(() => undefined);
    if (names) last = names;
    if (JSON.stringify(names) === JSON.stringify(after)) seen = true;
    else await sleep(200);
  }
  check(seen, `the objects view never showed the dragged order: ${JSON.stringify(last)}; ${run.output.slice(0, 400)}`);
  if (seen) {
    const got = await client.callTool({ name: "inspect_objects", arguments: {} });
    const view = JSON.parse(textOf(got));
    check((view.objects ?? []).length >= 22, `objects went missing in the drag: ${(view.objects ?? []).length}`);
  }
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("a row dragged in the sequence list reaches the objects view in its new place");
