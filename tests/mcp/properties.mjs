// The one-object view's edits as an agent sees them: a workflow script in a real window on
// the X server scripts/with-xvfb.sh starts opens the largest sample, picks the top left
// ring, types a new name into "Object name" and picks the "Applique" tile; the agent,
// through `mcp --window`, finds the ring under its new name with the new stitch type in
// `inspect_objects`, and the panel's name field among the window's controls.
//
// usage: node properties.mjs TAVELO DESIGN OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, designFile, out] = process.argv.slice(2);
if (!tavelo || !designFile || !out) {
  console.log("usage: node properties.mjs TAVELO DESIGN OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("properties.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const dataDir = windowDataDir(out, "properties");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const tailId = 1;  // "Tatami fill 1", the tatami ring round (-36, -50)
const script = path.join(out, "properties-edit.workflow");
fs.writeFileSync(
  script,
  [
    'wait "New"',
    `run file.open {"path": ${JSON.stringify(designFile)}}`,
    "click-at -26,-42",
    'expect value "Object name" "Tatami fill 1"',
    'focus "Object name"',
    "key ctrl+a",
    'type "Top left ring"',
    "key enter",
    'click "Applique"',
    'expect shown "Applique stages"',
    "hold 90",
    "",
  ].join("\n"),
);

const run = await startWindow(tavelo, dataDir, env, {
  TAVELO_WINDOW: "1280x800",
  TAVELO_WORKFLOW: script,
  TAVELO_WORKFLOW_LOG: path.join(out, "properties-edit.log"),
});
const { child, ended } = run;

const client = new Client({ name: "check-properties", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
const tail = async () => {
  const got = await client.callTool({ name: "inspect_objects", arguments: {} });
  const view = JSON.parse(textOf(got));
  return (view.objects ?? []).find((o) => o.id === tailId);
};
try {
  let seen = null;
  let last = null;
  const deadline = Date.now() + 90_000;
  while (Date.now() < deadline && seen === null) {
    const t = await tail().catch(() => undefined);
    if (t) last = t;
    if (t?.name === "Top left ring" && t.stitch_type === "Applique") seen = t;
    else await sleep(200);
  }
  check(seen !== null,
        `the ring never showed the new name and style: ${JSON.stringify(last)}; ${run.output.slice(0, 400)}`);
  if (seen) {
    check(seen.selected === true, `the renamed ring is no longer selected: ${JSON.stringify(seen)}`);
    const ui = await client.callTool({ name: "inspect", arguments: { what: "ui" } });
    const controls = textOf(ui);
    check(controls.includes("Object name"), `no "Object name" among the controls: ${controls.slice(0, 400)}`);
    check(controls.includes("Top left ring"), `the name field does not read "Top left ring": ${controls.slice(0, 400)}`);
  }
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("a name typed and a tile picked in the one-object view reach the objects view");
