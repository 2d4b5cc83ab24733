// Drawing on the canvas seen by an agent: a window on the X server scripts/with-xvfb.sh
// starts plays a script that draws a fill with the Fill tool (four clicks and the first
// point again) and then waits; an agent through `mcp --window` finds the fill in the
// "objects" view, with its stitch type and the box the clicks spanned.
//
// usage: node drawing.mjs TAVELO OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, out] = process.argv.slice(2);
if (!tavelo || !out) {
  console.log("usage: node drawing.mjs TAVELO OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("drawing.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const dataDir = windowDataDir(out, "drawing");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The script draws, then waits for a text that never shows, so the window stays open
// while the agent looks.
const script = path.join(out, "draw-fill.workflow");
fs.writeFileSync(
  script,
  [
    'wait "New"',
    "key F",
    "click-at -20,-20",
    "click-at 20,-20",
    "click-at 20,20",
    "click-at -20,20",
    "click-at -20,-20",
    "expect objects 1",
    'wait "a text the window never shows" 90',
    "",
  ].join("\n"),
);

const run = await startWindow(tavelo, dataDir, env, { TAVELO_WINDOW: "1280x800", TAVELO_WORKFLOW: script, TAVELO_WORKFLOW_LOG: path.join(out, "draw-fill.log") });
const { child, ended } = run;

const client = new Client({ name: "check-drawing", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
try {
  let view = null;
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline && child.exitCode === null) {
    const reply = await client.callTool({ name: "inspect", arguments: { what: "objects" } });
    if (!reply.isError) {
      view = JSON.parse(textOf(reply));
      if (view.count >= 1) break;
    }
    await sleep(250);
  }
  check(view?.count === 1, `the objects view after the script: ${JSON.stringify(view).slice(0, 400)}`);
  const fill = view?.objects?.[0];
  check(fill?.kind === "shape", `the drawn object is a filled shape: ${JSON.stringify(fill)}`);
  check(typeof fill?.stitch_type === "string" && fill.stitch_type.length > 0, `it has a stitch type: ${JSON.stringify(fill)}`);
  const b = fill?.bounds_mm ?? [];
  check(b.length === 4 && Math.abs(b[0] + 20) < 1.5 && Math.abs(b[1] + 20) < 1.5 && Math.abs(b[2] - 20) < 1.5 &&
          Math.abs(b[3] - 20) < 1.5,
        `its box is the clicks' square: ${JSON.stringify(b)}`);
  check(fill?.selected === true, "the new fill is selected");
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("a fill drawn on the canvas, seen by an agent");
