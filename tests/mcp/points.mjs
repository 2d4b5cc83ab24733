// The Points tool's drag as an agent sees it: a workflow script in a real window on the
// X server scripts/with-xvfb.sh starts opens the largest sample, picks the left
// ribbon tail, edits its points and drags its outer top corner away; the agent, through
// `mcp --window`, sees the tail's bounds grow, runs "edit.undo" once and finds the tail
// back where it was.
//
// usage: node points.mjs TAVELO DESIGN OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, designFile, out] = process.argv.slice(2);
if (!tavelo || !designFile || !out) {
  console.log("usage: node points.mjs TAVELO DESIGN OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("points.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const dataDir = windowDataDir(out, "points");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const tailId = 19;  // "Ribbon tail (left)": corners (-40, 57), (-58, 57), (-52, 66), (-58, 75), (-40, 75)
const script = path.join(out, "points-move.workflow");
fs.writeFileSync(
  script,
  [
    'wait "New"',
    `run file.open {"path": ${JSON.stringify(designFile)}}`,
    "click-at -46,66",
    "run tool.points",
    "expect tool Points",
    "hold 5",
    "drag -58,57 -64,50",
    "hold 90",
    "",
  ].join("\n"),
);

const run = await startWindow(tavelo, dataDir, env, { TAVELO_WINDOW: "1280x800", TAVELO_WORKFLOW: script, TAVELO_WORKFLOW_LOG: path.join(out, "points-move.log") });
const { child, ended } = run;

const client = new Client({ name: "check-points", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
const tail = async () => {
  const got = await client.callTool({ name: "inspect", arguments: { what: "objects" } });
  const view = JSON.parse(textOf(got));
  return (view.objects ?? []).find((o) => o.id === tailId);
};
try {
  // The script opens the design and waits before it drags: the agent reads the tail's
  // bounds (its stitches' box) first, then waits until the corner has moved.
  let before = null;
  let deadline = Date.now() + 60_000;
  while (Date.now() < deadline && before === null) {
    const t = await tail().catch(() => undefined);
    if (t?.bounds_mm && t.selected) before = t.bounds_mm;
    else await sleep(100);
  }
  check(before !== null, `the script never opened the design and picked the tail: ${run.output.slice(0, 400)}`);
  let moved = null;
  deadline = Date.now() + 60_000;
  while (before !== null && Date.now() < deadline) {
    const t = await tail().catch(() => undefined);
    if (t?.bounds_mm && t.bounds_mm[0] < before[0] - 3 && t.bounds_mm[1] < before[1] - 3) {
      moved = t;
      break;
    }
    await sleep(250);
  }
  check(before === null || moved !== null, "the scripted drag never moved the tail's corner up and out");
  if (moved) {
    // The corner moves while the drag still runs, and agents' commands wait for its end.
    let undone = null;
    const undoBy = Date.now() + 20_000;
    do {
      if (undone !== null) await sleep(200);
      undone = await client.callTool({ name: "call_command", arguments: { id: "edit.undo" } });
    } while (undone.isError && textOf(undone).includes("being dragged") && Date.now() < undoBy);
    check(!undone.isError, `edit.undo: ${textOf(undone)}`);
    const back = await tail();
    check(JSON.stringify(back?.bounds_mm) === JSON.stringify(before),
          `one undo left the tail at ${back?.bounds_mm}, not back at ${before}`);
  }
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("a scripted Points drag is one step an agent's undo takes back");
