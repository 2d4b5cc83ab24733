// What the MCP client checks share: the program to start and how, a data folder of
// their own, and the failures they collect.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

export const failures = [];

export function check(cond, what) {
  if (!cond) failures.push(what);
}

export function finish(passed) {
  if (failures.length > 0) {
    console.log(failures.join("\n"));
    process.exit(1);
  }
  console.log(passed);
  process.exit(0);
}

// A fresh, empty data folder under `out` (made first), so no window is ever found there
// unless the caller starts one with it.
export function freshDataDir(out, name) {
  fs.mkdirSync(out, { recursive: true });
  return fs.mkdtempSync(path.join(out, `${name}-`));
}

// The environment the program runs in: without a display for the headless backend, with
// the given data folder and a home inside it.
// A data folder for a window run, past the first-run setup, which would otherwise greet
// and hold every agent's command until a person answers it.
export function windowDataDir(out, name) {
  const dir = freshDataDir(out, name);
  fs.writeFileSync(path.join(dir, "library.json"), JSON.stringify({ setup_done: true }));
  return dir;
}

export function programEnv(dataDir, { display = false } = {}) {
  const env = {};
  for (const [k, v] of Object.entries(process.env)) {
    if (v === undefined) continue;
    if (!display && (k === "DISPLAY" || k === "WAYLAND_DISPLAY")) continue;
    env[k] = v;
  }
  env.TAVELO_DATA_DIR = dataDir;
  env.HOME = path.join(dataDir, "home");
  return env;
}

// The text of a tool result's content items, joined.
export function textOf(result) {
  return (result?.content ?? []).filter((c) => c.type === "text").map((c) => c.text).join("\n");
}

// A tool result's text read as JSON; a text that is not JSON fails the check for `who`.
export function jsonOf(result, who) {
  try {
    return JSON.parse(textOf(result));
  } catch {
    check(false, `${who}: not JSON: ${textOf(result).slice(0, 300)}`);
    return undefined;
  }
}

export const tmp = os.tmpdir();

// The discovery file a window with this data folder wrote, or null while there is none.
export function readDiscovery(dataDir) {
  try {
    return JSON.parse(fs.readFileSync(path.join(dataDir, "control", "current.json"), "utf8"));
  } catch {
    return null;
  }
}

// A PNG decoded whole (8-bit RGB or RGBA, not interlaced): its size, channels and rows
// unfiltered, so a short or broken picture throws.
export function decodePng(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (bytes.length < 8 || !bytes.subarray(0, 8).equals(signature)) throw new Error("not a PNG");
  let at = 8;
  let header = null;
  const idat = [];
  while (at + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === "IDAT") {
      idat.push(body);
    } else if (type === "IEND") {
      break;
    }
    at += 12 + length;
  }
  if (!header) throw new Error("no IHDR");
  const channels = { 2: 3, 6: 4 }[header.colour];
  if (header.depth !== 8 || !channels || header.interlace !== 0) throw new Error(`unexpected PNG form ${JSON.stringify(header)}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = header.width * channels;
  if (raw.length !== header.height * (stride + 1)) throw new Error(`${raw.length} bytes of rows for ${header.width} × ${header.height}`);
  const pixels = Buffer.alloc(header.height * stride);
  for (let y = 0; y < header.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    const outRow = pixels.subarray(y * stride, (y + 1) * stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? outRow[x - channels] : 0;
      const b = up[x];
      const c = x >= channels ? up[x - channels] : 0;
      let p;
      switch (filter) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) >> 1; break;
        case 4: {
          const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error(`row ${y} has filter ${filter}`);
      }
      outRow[x] = (row[x] + p) & 0xff;
    }
  }
  return { ...header, channels, pixels };
}

// Starts the program's window with its control port on (`extraEnv` adds to `env`) and
// waits up to 60 s for its discovery file and token; when they never come the check
// fails and the run ends. Answers the child, its output so far and its end.
export async function startWindow(tavelo, dataDir, env, extraEnv = {}) {
  const child = spawn(tavelo, [], {
    env: { ...env, TAVELO_CONTROL: "1", TAVELO_CONTROL_PORT: "0", ...extraEnv },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const run = { child, output: "", found: null };
  child.stdout.on("data", (chunk) => (run.output += chunk));
  child.stderr.on("data", (chunk) => (run.output += chunk));
  run.ended = new Promise((resolve) => child.on("close", (code, signal) => resolve({ code, signal })));
  const until = Date.now() + 60_000;
  while (Date.now() < until && child.exitCode === null) {
    const d = readDiscovery(dataDir);
    if (d?.pid === child.pid && fs.existsSync(path.join(dataDir, "control", `${d.port}.token`))) {
      run.found = d;
      break;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  if (!run.found) {
    child.kill("SIGKILL");
    check(false, `the window never wrote its discovery file: ${run.output}`);
    finish("unreachable");
  }
  return run;
}
