// An agent's view of the design canvas in a real window on the X server
// scripts/with-xvfb.sh starts: the largest sample opened through `mcp --window`, the
// canvas found by its accessibility name, and the window's screenshot showing the
// design's fabric colour inside the hoop, across the canvas's middle row.
//
// usage: node canvas.mjs TAVELO DESIGN OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, decodePng, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, designFile, out] = process.argv.slice(2);
if (!tavelo || !designFile || !out) {
  console.log("usage: node canvas.mjs TAVELO DESIGN OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("canvas.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const size = { width: 1440, height: 920 };
const dataDir = windowDataDir(out, "canvas");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const design = JSON.parse(fs.readFileSync(designFile, "utf8"));
const fabric = (design.design ?? design).fabric ?? [233, 230, 223];

const run = await startWindow(tavelo, dataDir, env, { TAVELO_WINDOW: `${size.width}x${size.height}` });
const { child, ended } = run;

const client = new Client({ name: "check-canvas", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
try {
  const opened = await client.callTool({ name: "call_command", arguments: { id: "file.open", params: { path: designFile } } });
  check(!opened.isError, `file.open: ${textOf(opened)}`);
  await sleep(500);

  const ui = await client.callTool({ name: "inspect", arguments: { what: "ui" } });
  const canvas = (JSON.parse(textOf(ui)).controls ?? []).find((c) => c.name === "Design canvas");
  check(canvas !== undefined, `no control named "Design canvas": ${textOf(ui).slice(0, 400)}`);

  const shot = await client.callTool({ name: "screenshot", arguments: {} });
  const image = shot.content?.find((c) => c.type === "image");
  check(!shot.isError && image?.mimeType === "image/png", `screenshot: ${JSON.stringify(shot).slice(0, 300)}`);
  if (image && canvas?.bounds) {
    const bytes = Buffer.from(image.data, "base64");
    fs.writeFileSync(path.join(out, "canvas-screenshot.png"), bytes);
    const png = decodePng(bytes);
    // The hoop centre sits at the canvas centre, 8 points low, after the fit on open; the
    // middle row crosses fabric between the design's shapes.
    const [x0, y0, x1, y1] = canvas.bounds;
    const y = Math.round((y0 + y1) / 2 + 8 + 4);
    let onFabric = 0;
    let outside = 0;
    for (let x = Math.round(x0); x < Math.round(x1); ++x) {
      const at = (y * png.width + x) * png.channels;
      const d = Math.abs(png.pixels[at] - fabric[0]) + Math.abs(png.pixels[at + 1] - fabric[1]) +
                Math.abs(png.pixels[at + 2] - fabric[2]);
      if (d <= 24) ++onFabric;
      if (x < x0 + 20 && d <= 24) ++outside;
    }
    check(onFabric >= 40, `only ${onFabric} pixels of the fabric colour ${fabric} across the canvas's middle row`);
    check(outside === 0, "the fabric colour reaches the canvas's left edge, outside the hoop");
  }
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("the canvas through an agent: the fabric inside the hoop");
