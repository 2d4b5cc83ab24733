// What the MCP client checks share: the program to start and how, a data folder of
// their own, and the failures they collect.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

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

export const tmp = os.tmpdir();

// The discovery file a window with this data folder wrote, or null while there is none.
export function readDiscovery(dataDir) {
  try {
    return JSON.parse(fs.readFileSync(path.join(dataDir, "control", "current.json"), "utf8"));
  } catch {
    return null;
  }
}
