// The web page's figures in Debian's headless Chromium, each beside its reference:
//   size    every file the game's page loads, as the stand-in studio server sends it (bytes on the
//           wire) and gzipped, against the bare WebGL2 page's files;
//   load    navigation start to the first finished frame (the "first frame drawn" line, printed
//           after glFinish) of the game's page and of the bare WebGL2 page, both as a phone
//           (390x844, device pixel ratio 3, touch), both fresh (no cache, no stored values),
//           alternating;
//   frames  the frame time of the game's page while the autopilot plays level 1 from a fresh
//           store, beside the native window (`weighin play`) playing the same level at the same
//           drawing size; needs a display for the native window;
//   pageframes  the page's level frames alone (not run by default), to compare builds of the page;
//   headless the frame of the same seeded headless sim under node (the web build) beside the native
//           program's.
// Every figure is a median of --runs runs (the frames' of --frame-runs, a level each), and each is printed with its ratio to the reference.
//
//   node bench/web/web_bench.mjs --server build/release/tools/studio-server/studio-server \
//        --game build/web --bare build/web/bare-page [--play build/release/src/app/weighin] \
//        [--sim build/release/src/app/weighin --node build/web-node/weighin.js]
//        [--runs 5] [--frame-runs 3] [--only size,load,frames,headless]
import { spawn, spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

// The browser driver is the dashboard test's, installed there by scripts/install-deps.sh.
const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "..", "..", "tests", "dashboard", "browser", "package.json"));
const puppeteer = require("puppeteer-core");

function options(argv) {
  const o = { runs: 5, only: "size,load,frames,headless" };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, "");
    if (!["server", "game", "bare", "play", "sim", "node", "runs", "frame-runs", "only", "chromium"].includes(key) || argv[i + 1] === undefined) {
      console.error(`web_bench: unknown or incomplete option ${argv[i]}`);
      process.exit(2);
    }
    o[key] = argv[i + 1];
  }
  o.runs = Number(o.runs);
  o.frameRuns = Number(o["frame-runs"] ?? Math.min(o.runs, 3));
  o.only = new Set(o.only.split(","));
  for (const need of ["server", "game", "bare"]) {
    if (!o[need] || !existsSync(o[need])) {
      console.error(`web_bench: --${need} must name the built ${need === "server" ? "studio-server" : "page's folder"}`);
      process.exit(2);
    }
  }
  if (o.only.has("frames") && !(o.play && existsSync(o.play))) {
    console.error("web_bench: frames needs --play, the native weighin");
    process.exit(2);
  }
  if (o.only.has("headless") && !(o.sim && existsSync(o.sim) && o.node && existsSync(o.node))) {
    console.error("web_bench: headless needs --sim, the native weighin, and --node, build/web-node/weighin.js");
    process.exit(2);
  }
  o.chromium ??= spawnSync("sh", ["-c", "command -v chromium"]).stdout.toString().trim();
  return o;
}

const o = options(process.argv.slice(2));
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return NaN;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const mean = (values) => values.reduce((s, x) => s + x, 0) / values.length;
const fixed = (x, digits = 1) => (Number.isFinite(x) ? x.toFixed(digits) : "n/a");
const kB = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;

const folder = mkdtempSync(join(tmpdir(), "weighin-web-bench-"));
const servers = [];

// A stand-in studio server with demo data serving a page's folder, as `./run web` does.
async function startServer(name, pageFolder) {
  const child = spawn(o.server, ["--port", "0", "--data", join(folder, name), "--seed-demo", "--web", pageFolder],
    { stdio: ["ignore", "pipe", "pipe"] });
  servers.push(child);
  let output = "";
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`studio-server did not start:\n${output}`)), 20000);
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const found = /listening on 127\.0\.0\.1:(\d+)/.exec(output);
      if (found) { clearTimeout(timer); resolve(Number(found[1])); }
    });
    child.on("exit", (code) => reject(new Error(`studio-server exited with ${code}:\n${output}`)));
  });
  return `http://127.0.0.1:${port}`;
}

// Lines the page prints, each with the moment it came (milliseconds since navigation start), and
// the work of every animation frame; installed before the page's own scripts run.
function watchPage(finishFrames) {
  window.__lines = [];
  window.__frames = [];
  for (const name of ["log", "warn"]) {
    const original = console[name].bind(console);
    console[name] = (...parts) => { window.__lines.push([performance.now(), parts.join(" ")]); original(...parts); };
  }
  // When the runtime is ready and main is about to run (the wasm compiled, the page's files and
  // stored values in): the page's Module is wrapped as the page sets it.
  let module;
  Object.defineProperty(window, "Module", {
    configurable: true,
    get: () => module,
    set: (value) => {
      module = value;
      const ready = value.onRuntimeInitialized;
      value.onRuntimeInitialized = () => { window.__mainAt = performance.now(); ready?.(); };
    },
  });
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((stamp) => {
    const begin = performance.now();
    callback(stamp);
    // With finishFrames the frame counts until the GPU has drawn it, as the native frame's swap does.
    if (finishFrames) document.getElementById("canvas")?.getContext("webgl2")?.finish();
    window.__frames.push([begin, performance.now() - begin]);
  });
}

async function launch() {
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${join(folder, "chromium")}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: o.chromium, args, headless: true, protocolTimeout: 600000 });
}

// A fresh page (own storage, no cache) as a phone, or at `viewport`.
async function freshPage(browser, viewport = phone, finishFrames = false) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setCacheEnabled(false);
  await page.emulate({ viewport, userAgent: "" });
  await page.evaluateOnNewDocument(watchPage, finishFrames);
  return { context, page };
}

const linesOf = (page) => page.evaluate(() => window.__lines);
async function waitForLine(page, text, timeout) {
  await page.waitForFunction((t) => window.__lines.some(([, line]) => line.includes(t)), { timeout, polling: 50 }, text);
  return (await linesOf(page)).find(([, line]) => line.includes(text))[0];
}

// Every file the page loads until its first frame and the studio's replies have come, with the
// bytes on the wire (headers included) and its body raw and gzipped.
async function pageFiles(browser, base) {
  const { context, page } = await freshPage(browser);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  const files = new Map();
  cdp.on("Network.responseReceived", (e) => files.set(e.requestId, { url: e.response.url, type: e.type }));
  cdp.on("Network.loadingFinished", (e) => { const f = files.get(e.requestId); if (f) f.wire = e.encodedDataLength; });
  await page.goto(base + "/");
  await waitForLine(page, "first frame drawn", 60000);
  await sleep(4000);
  for (const [id, f] of files) {
    try {
      const body = await cdp.send("Network.getResponseBody", { requestId: id });
      const bytes = Buffer.from(body.body, body.base64Encoded ? "base64" : "utf8");
      f.raw = bytes.length;
      f.gzip = gzipSync(bytes, { level: 9 }).length;
    } catch {
      f.raw = f.gzip = NaN;
    }
  }
  await context.close();
  return [...files.values()].filter((f) => f.url.startsWith(base));
}

async function sizes(browser, game, bare) {
  console.log("== page size: every file each page loads from the stand-in server (on the wire / raw body / gzip -9)");
  const sum = (list, key) => list.reduce((s, f) => s + (Number.isFinite(f[key]) ? f[key] : 0), 0);
  const report = async (name, base) => {
    const files = await pageFiles(browser, base);
    for (const f of files) {
      console.log(`  ${name} ${f.url.slice(base.length) || "/"}: ${kB(f.wire)} on the wire, ${kB(f.raw)} raw, ${kB(f.gzip)} gzipped`);
    }
    // The page's own files, apart from the studio's replies (settings, pictures) it asks for.
    const own = files.filter((f) => /\/(index\.html|weighin\.(js|wasm|data))?$/.test(new URL(f.url).pathname));
    const total = { wire: sum(files, "wire"), gzip: sum(files, "gzip"), ownWire: sum(own, "wire"), ownGzip: sum(own, "gzip") };
    console.log(`  ${name}: page files ${kB(total.ownWire)} on the wire, ${kB(total.ownGzip)} gzipped;` +
      ` with the studio's replies ${kB(total.wire)}, ${kB(total.gzip)} gzipped`);
    return total;
  };
  const g = await report("game", game), b = await report("bare", bare);
  console.log(`size: game page files ${(g.ownGzip / 1e6).toFixed(2)} MB gzipped (${(g.ownWire / 1e6).toFixed(2)} MB sent),` +
    ` bare WebGL2 page ${kB(b.ownGzip)} gzipped; ratio ${fixed(g.ownGzip / b.ownGzip, 0)}x`);
}

// Navigation start to the first finished frame, and when the wasm had arrived.
async function firstFrame(browser, base) {
  const { context, page } = await freshPage(browser);
  await page.goto(base + "/");
  const at = await waitForLine(page, "first frame drawn", 60000);
  const [wasm, main] = await page.evaluate(() => [performance.getEntriesByType("resource")
    .find((r) => r.name.endsWith(".wasm"))?.responseEnd, window.__mainAt]);
  await context.close();
  return { at, wasm, main };
}

async function load(browser, game, bare) {
  console.log(`== navigation start to the first finished frame (ms), as a phone, fresh, alternating, ${o.runs} runs`);
  console.log("   (in brackets: the wasm's last byte in, and main about to run)");
  const g = [], b = [], gMain = [], bMain = [];
  for (let run = 0; run < o.runs; run++) {
    const x = await firstFrame(browser, game), y = await firstFrame(browser, bare);
    console.log(`  game ${fixed(x.at, 0)} (${fixed(x.wasm, 0)}, ${fixed(x.main, 0)}),` +
      ` bare WebGL2 page ${fixed(y.at, 0)} (${fixed(y.wasm, 0)}, ${fixed(y.main, 0)})`);
    g.push(x.at); b.push(y.at); gMain.push(x.main); bMain.push(y.main);
  }
  const gm = median(g), bm = median(b);
  console.log(`load: game ${fixed(gm, 0)} ms, bare WebGL2 page ${fixed(bm, 0)} ms (medians); ratio ${fixed(gm / bm, 2)}x;` +
    ` main about to run at ${fixed(median(gMain), 0)} and ${fixed(median(bMain), 0)} ms`);
}

// The page plays level 1 from a fresh store with the autopilot. The level's frames are those from
// 2 s after the app-open test ad closes (the autopilot has tapped the start panel) until the
// level's report line; the session's frames run from the first frame to that line.
async function pageLevel(browser, base, viewport, finishFrames) {
  const { context, page } = await freshPage(browser, viewport, finishFrames);
  await page.goto(base + "/?seed=7&autopilot");
  const first = await waitForLine(page, "first frame drawn", 60000);
  const adClosed = await waitForLine(page, "AppOpenAd dismissed.", 60000);
  const end = await waitForLine(page, "play: level", 240000);
  const frames = await page.evaluate(() => window.__frames);
  await context.close();
  const level = frames.filter(([t]) => t >= adClosed + 2000 && t < end).map(([, ms]) => ms);
  const session = frames.filter(([t]) => t > first && t < end).map(([, ms]) => ms);
  // The browser's clock steps by 0.1 ms here, so the mean is given beside the median.
  return { level: median(level), levelMean: mean(level), levelFrames: level.length, session: median(session),
           sessionMean: mean(session), seconds: (end - first) / 1000 };
}

// The native window playing the same from a fresh store for as long: its own median frame time
// (the world's step and the swap of each frame after the first) and its window's size.
function nativeSession(base, seconds) {
  const data = mkdtempSync(join(folder, "native-"));
  const run = spawnSync(o.play, ["play", "--autopilot", "--seed", "7", "--seconds", String(seconds), "--data", data, "--studio", base],
    { encoding: "utf8", env: { ...process.env, SDL_AUDIODRIVER: process.env.SDL_AUDIODRIVER || "dummy" }, timeout: (seconds + 60) * 1000 });
  rmSync(data, { recursive: true, force: true });
  const text = run.stdout + run.stderr;
  const size = /play: window (\d+)x(\d+)/.exec(text);
  const frame = /median frame time ([\d.]+) ms/.exec(text);
  if (!size || !frame) throw new Error(`the native window gave no size or frame time:\n${text.slice(-2000)}`);
  return { width: Number(size[1]), height: Number(size[2]), median: Number(frame[1]), level: /play: level/.test(text) };
}

async function frames(browser, game) {
  if (!process.env.DISPLAY) {
    console.log("== frames: left out, the native window needs a display (run under xvfb-run)");
    return;
  }
  const probe = nativeSession(game, 2);
  // The page's canvas at the native window's size in pixels.
  const viewport = { width: probe.width, height: probe.height, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
  console.log(`== frame time (ms) of level 1 played by the autopilot: the page in Chromium beside the native window,` +
    ` both ${probe.width}x${probe.height}, ${o.frameRuns} runs`);
  console.log("   page: each animation frame's work (the step and its WebGL calls); +finish: until the GPU has drawn it");
  console.log("   native: the game's own median frame time (step and swap) over as long a session");
  const results = { level: [], levelMean: [], session: [], sessionMean: [], finished: [], native: [] };
  for (let run = 0; run < o.frameRuns; run++) {
    const p = await pageLevel(browser, game, viewport, false);
    const f = await pageLevel(browser, game, viewport, true);
    const n = nativeSession(game, Math.round(p.seconds));
    console.log(`  page level ${fixed(p.level, 2)} (mean ${fixed(p.levelMean, 3)}, ${p.levelFrames} frames),` +
      ` page session ${fixed(p.session, 2)} (mean ${fixed(p.sessionMean, 3)}), +finish level ${fixed(f.level, 2)}` +
      ` session ${fixed(f.session, 2)}; native session ${fixed(n.median, 2)} (${Math.round(p.seconds)} s${n.level ? ", level done" : ""})`);
    results.level.push(p.level); results.levelMean.push(p.levelMean); results.session.push(p.session);
    results.sessionMean.push(p.sessionMean); results.finished.push(f.session); results.native.push(n.median);
  }
  const m = Object.fromEntries(Object.entries(results).map(([k, v]) => [k, median(v)]));
  console.log(`frames: page level ${fixed(m.level, 2)} ms (mean ${fixed(m.levelMean, 3)}), page session ${fixed(m.session, 2)} ms` +
    ` (mean ${fixed(m.sessionMean, 3)}, +finish ${fixed(m.finished, 2)}), native window session ${fixed(m.native, 2)} ms` +
    ` (medians of runs); ratio session ${fixed(m.session / m.native, 2)}x, +finish ${fixed(m.finished / m.native, 2)}x`);
}

// The page's level frames alone, to compare two builds of the page (their flags) with each other.
async function pageFrames(browser, game) {
  const viewport = { width: 529, height: 942, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
  console.log(`== the page's level frames (ms), 529x942, ${o.frameRuns} runs`);
  const levels = [], means = [];
  for (let run = 0; run < o.frameRuns; run++) {
    const p = await pageLevel(browser, game, viewport, false);
    console.log(`  level ${fixed(p.level, 2)} (mean ${fixed(p.levelMean, 3)}, ${p.levelFrames} frames)`);
    levels.push(p.level); means.push(p.levelMean);
  }
  console.log(`pageframes: level ${fixed(median(levels), 2)} ms, mean ${fixed(median(means), 3)} ms (medians of runs)`);
}

// The same seeded headless sim, native and under node: the cost of a frame is the difference of
// a 4-level and a 1-level run over the difference of their frames, so that neither program's
// start (node's, the wasm's compile) is counted.
function timedSim(command, args, levels) {
  const begin = process.hrtime.bigint();
  const run = spawnSync(command, [...args, "sim", "--levels", String(levels), "--autopilot", "--fresh", "--seed", "7"],
    { encoding: "utf8", timeout: 300000 });
  const ms = Number(process.hrtime.bigint() - begin) / 1e6;
  const frames = /sim: \d+ levels, (\d+) frames/.exec(run.stdout);
  if (run.status !== 0 || !frames) throw new Error(`${command} sim failed:\n${run.stdout}${run.stderr}`);
  return { ms, frames: Number(frames[1]) };
}

function headless() {
  console.log(`== headless sim frame (us), seed 7, autopilot: node build beside the native program, ${o.runs} runs`);
  const perFrame = (command, args) => {
    const one = timedSim(command, args, 1), four = timedSim(command, args, 4);
    return ((four.ms - one.ms) * 1000) / (four.frames - one.frames);
  };
  const nodes = [], natives = [];
  for (let run = 0; run < o.runs; run++) {
    const n = perFrame(o.sim, []), w = perFrame(process.execPath, [o.node]);
    console.log(`  node ${fixed(w, 1)}, native ${fixed(n, 1)}`);
    nodes.push(w); natives.push(n);
  }
  const w = median(nodes), n = median(natives);
  console.log(`headless: node build ${fixed(w, 1)} us a frame, native ${fixed(n, 1)} us (medians); ratio ${fixed(w / n, 2)}x`);
}

let browser;
try {
  const game = await startServer("game-studio", o.game);
  const bare = await startServer("bare-studio", o.bare);
  browser = await launch();
  if (o.only.has("size")) await sizes(browser, game, bare);
  if (o.only.has("load")) await load(browser, game, bare);
  if (o.only.has("frames")) await frames(browser, game);
  if (o.only.has("pageframes")) await pageFrames(browser, game);
  if (o.only.has("headless")) headless();
} finally {
  await browser?.close();
  for (const s of servers) s.kill("SIGTERM");
  rmSync(folder, { recursive: true, force: true });
}
