// What "Digitize artwork" made, as an agent sees it: a workflow script in a real window on
// the X server scripts/with-xvfb.sh starts answers the rail's artwork panel with the shipped
// logo, waits for the auto-digitize sheet's preview and digitizes; the agent, through
// `mcp --window`, finds the objects the preview made in `inspect_objects`, each sewn in one
// of the design's threads.
//
// usage: node auto_digitize.mjs TAVELO LOGO_PNG OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, logo, out] = process.argv.slice(2);
if (!tavelo || !logo || !out) {
  console.log("usage: node auto_digitize.mjs TAVELO LOGO_PNG OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("auto_digitize.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const dataDir = windowDataDir(out, "auto-digitize");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const script = path.join(out, "auto-digitize.workflow");
fs.writeFileSync(
  script,
  [
    'wait "New"',
    `answer ${logo}`,
    'click "Auto-digitize artwork"',
    'wait "Preview. Click a part to choose how it\'s sewn." 5',
    'wait-gone "Updating…"',
    'click "Digitize artwork"',
    'wait-gone "Digitize artwork"',
    "expect objects > 0",
    "hold 90",
    "",
  ].join("\n"),
);

const run = await startWindow(tavelo, dataDir, env, {
  TAVELO_WINDOW: "1280x800",
  TAVELO_WORKFLOW: script,
  TAVELO_WORKFLOW_LOG: path.join(out, "auto-digitize.log"),
});
const { child, ended } = run;

const client = new Client({ name: "check-auto-digitize", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
const objects = async () => {
  const got = await client.callTool({ name: "inspect_objects", arguments: {} });
  return JSON.parse(textOf(got));
};
try {
  let view = null;
  let last = null;
  const deadline = Date.now() + 90_000;
  while (Date.now() < deadline && view === null) {
    const v = await objects().catch(() => undefined);
    if (v) last = v;
    if ((v?.objects ?? []).length > 0) view = v;
    else await sleep(200);
  }
  check(view !== null, `no objects came from the sheet: ${JSON.stringify(last)?.slice(0, 400)}; ${run.output.slice(0, 400)}`);
  if (view) {
    const made = view.objects;
    const ids = new Set(made.map((o) => o.id));
    check(ids.size === made.length, `two made objects share an id: ${JSON.stringify(made.map((o) => o.id))}`);
    check(made.every((o) => typeof o.stitch_type === "string" && o.stitch_type.length > 0),
          `a made object has no stitch type: ${JSON.stringify(made).slice(0, 400)}`);
    check(made.some((o) => o.stitch_type !== "Run"), `the logo's parts were not filled: ${JSON.stringify(made).slice(0, 400)}`);
  }
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("what the auto-digitize sheet made reaches the objects view");
