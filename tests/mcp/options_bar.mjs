// The options bar's changes as an agent sees them: a workflow script in a real window on
// the X server scripts/with-xvfb.sh starts draws a satin with the Satin tool (which leaves
// it selected), types a new spacing and width into the bar; the agent, through
// `mcp --window`, finds the satin in `inspect_objects` with both new settings and its
// stitch length untouched, and the bar's fields among the window's controls.
//
// usage: node options_bar.mjs TAVELO OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, out] = process.argv.slice(2);
if (!tavelo || !out) {
  console.log("usage: node options_bar.mjs TAVELO OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("options_bar.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const dataDir = windowDataDir(out, "options-bar");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const script = path.join(out, "options-bar-edit.workflow");
fs.writeFileSync(
  script,
  [
    'wait "New"',
    "key S",
    "click-at -20,0",
    "click-at 20,0",
    "key enter",
    "expect objects 1",
    'expect shown "Editing Satin 1"',
    'set "Spacing" 0.3',
    'set "Width" 2.5',
    'expect value "Spacing" 0.3 within 0.001',
    "hold 90",
    "",
  ].join("\n"),
);

const run = await startWindow(tavelo, dataDir, env, {
  TAVELO_WINDOW: "1280x800",
  TAVELO_WORKFLOW: script,
  TAVELO_WORKFLOW_LOG: path.join(out, "options-bar-edit.log"),
});
const { child, ended } = run;

const client = new Client({ name: "check-options-bar", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
const satin = async () => {
  const got = await client.callTool({ name: "inspect_objects", arguments: {} });
  const view = JSON.parse(textOf(got));
  return (view.objects ?? []).find((o) => o.stitch_type === "Satin");
};
try {
  let seen = null;
  let first = null;
  let last = null;
  const deadline = Date.now() + 90_000;
  while (Date.now() < deadline && seen === null) {
    const s = await satin().catch(() => undefined);
    if (s) {
      last = s;
      first ??= s;
    }
    if (s?.settings?.spacing_mm === 0.3 && s.settings.width_mm === 2.5) seen = s;
    else await sleep(200);
  }
  check(seen !== null, `the satin never showed the bar's spacing and width: ${JSON.stringify(last)}; ${run.output.slice(0, 400)}`);
  if (seen) {
    check(seen.selected === true, `the satin is no longer selected: ${JSON.stringify(seen)}`);
    check(seen.settings.stitch_len_mm === first.settings.stitch_len_mm,
          `the stitch length changed with the spacing: ${JSON.stringify(first.settings)} -> ${JSON.stringify(seen.settings)}`);
    const ui = await client.callTool({ name: "inspect", arguments: { what: "ui" } });
    const controls = textOf(ui);
    for (const name of ["Satin column", "Pull compensation", "Editing Satin 1"]) {
      check(controls.includes(name), `no "${name}" among the controls: ${controls.slice(0, 400)}`);
    }
  }
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("a spacing and a width typed into the options bar reach the objects view");
