// The game's page in Debian's headless Chromium as a phone (390x844 at device pixel ratio 3,
// touch, portrait), served with the studio's endpoints by the stand-in studio server: the splash,
// the start panel and the running level are drawn; the studio's settings and pictures arrive; a
// tap starts the run and drags steer both ways; a hidden tab pauses the game; a level finished by
// the autopilot is stored, and a reload starts at the next level.
// Needs STUDIO_SERVER (the built studio-server) and WEB_PAGE (the folder of the built page);
// CHROMIUM names the browser; SCREENSHOTS, when set, is the folder for the phone pictures.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, rmSync, existsSync, mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { decodePng } from "./png.mjs";

// The browser driver is the dashboard test's, installed there by scripts/install-deps.sh.
const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "..", "..", "dashboard", "browser", "package.json"));
const puppeteer = require("puppeteer-core");

const serverBinary = process.env.STUDIO_SERVER;
const pageFolder = process.env.WEB_PAGE;
const chromium = process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const screenshots = process.env.SCREENSHOTS;
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };

let folder, server, base, browser;

async function startServer(data) {
  const child = spawn(serverBinary, ["--port", "0", "--data", data, "--seed-demo", "--web", pageFolder],
    { stdio: ["ignore", "pipe", "pipe"] });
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
  return { child, port };
}

before(async () => {
  assert.ok(serverBinary && existsSync(serverBinary), "STUDIO_SERVER names the built studio-server");
  assert.ok(pageFolder && existsSync(join(pageFolder, "index.html")), "WEB_PAGE names the built page's folder");
  folder = mkdtempSync(join(tmpdir(), "weighin-page-browser-"));
  const started = await startServer(join(folder, "studio"));
  server = started.child;
  base = `http://127.0.0.1:${started.port}`;
  // Without the background-networking switches Chromium keeps calling home, which this closed
  // network refuses; the sandbox cannot start as root, and only then is it turned off.
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${join(folder, "chromium")}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: chromium, args, headless: true });
});

after(async () => {
  await browser?.close();
  server?.kill("SIGTERM");
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function openPhonePage(query) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.emulate({ viewport: phone, userAgent: "" });
  await page.goto(`${base}/${query}`);
  return { page, errors };
}

const log = (page) => page.evaluate(() => window.weighinLog.slice());
const count = async (page, text) => (await log(page)).filter((line) => line.includes(text)).length;

async function waitForLog(page, text, timeout = 30000, atLeast = 1) {
  await page.waitForFunction((t, n) => window.weighinLog.filter((line) => line.includes(t)).length >= n,
    { timeout, polling: 100 }, text, atLeast);
}

// The picture on the phone's screen, in device pixels.
async function picture(page, name) {
  const png = await page.screenshot({ type: "png" });
  if (screenshots && name) {
    mkdirSync(screenshots, { recursive: true });
    writeFileSync(join(screenshots, `${name}.png`), png);
  }
  return decodePng(png);
}

// The share of pixels in a box (CSS pixels) that pass `test(r, g, b)`, and their mean x (CSS).
function measure(image, box, test) {
  const ratio = phone.deviceScaleFactor;
  let hits = 0, all = 0, sumX = 0;
  for (let y = Math.round(box.y * ratio); y < Math.round((box.y + box.h) * ratio); y += 2) {
    for (let x = Math.round(box.x * ratio); x < Math.round((box.x + box.w) * ratio); x += 2) {
      const [r, g, b] = image.pixel(x, y);
      all++;
      if (test(r, g, b)) { hits++; sumX += x; }
    }
  }
  return { share: hits / all, x: hits ? sumX / hits / ratio : NaN };
}

const orange = (r, g, b) => r > 200 && g > 100 && g < 180 && b < 100;
const white = (r, g, b) => r > 235 && g > 235 && b > 235;
// The track's grey tarmac.
const tarmac = (r, g, b) => Math.abs(r - g) < 12 && Math.abs(g - b) < 20 && r > 45 && r < 130;
const whole = { x: 0, y: 0, w: 390, h: 844 };
const tapToPlayBand = { x: 60, y: 575, w: 270, h: 45 };
// Below the runner and above the banner ad.
const trackBand = { x: 0, y: 560, w: 390, h: 180 };

// Where the track lies across the screen: the camera follows the runner, so the runner steering
// left moves the track to the right of the picture, and the other way round.
async function trackX(page, name) {
  const seen = measure(await picture(page, name), trackBand, tarmac);
  assert.ok(seen.share > 0.2, `the track is drawn (${(seen.share * 100).toFixed(0)}% tarmac)`);
  return seen.x;
}

async function drag(page, fromX, toX, y) {
  await page.touchscreen.touchStart(fromX, y);
  for (let i = 1; i <= 20; i++) {
    await page.touchscreen.touchMove(fromX + ((toX - fromX) * i) / 20, y);
    await sleep(25);
  }
  await page.touchscreen.touchEnd();
  await sleep(300);
}

test("the page plays on a phone: splash, studio, start panel, tap to run, drags steer, a hidden tab pauses", async () => {
  const { page, errors } = await openPhonePage("?seed=7&editor");
  await waitForLog(page, "play: first frame drawn");
  const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height,
    document.documentElement.scrollHeight, window.innerHeight]);
  assert.deepEqual(size.slice(0, 2), [1170, 2532], "the canvas draws every device pixel of the phone's screen");
  assert.ok(size[2] <= size[3], "the page does not scroll");
  const splash = measure(await picture(page, "web-splash"), whole, orange);
  assert.ok(splash.share > 0.6, `the splash is drawn (${(splash.share * 100).toFixed(0)}% of its colour)`);

  // The studio's settings reply and its promotion pictures arrive from the same origin.
  await waitForLog(page, "Server Call Back Success");
  await waitForLog(page, "TextureAdded");
  await sleep(3000);
  await picture(page, "web-promotion");
  await page.touchscreen.tap(359, 31);  // the promotion's close button
  await waitForLog(page, "AppOpenAd presented.");
  await sleep(1000);
  await page.touchscreen.tap(353, 36);  // the test ad's close button
  await waitForLog(page, "AppOpenAd dismissed.");

  // The start panel: its call to tap, over the level with the runner.
  let panel = { share: 0 };
  for (let i = 0; i < 40 && panel.share < 0.04; i++) {
    await sleep(250);
    panel = measure(await picture(page), tapToPlayBand, white);
  }
  assert.ok(panel.share >= 0.04, "the start panel's call to tap is drawn");
  const startX = await trackX(page, "web-start-panel");
  assert.ok(Math.abs(startX - 195) < 30, `the run starts in the middle of the track (${startX.toFixed(0)})`);

  // A tap starts the run: the call to tap goes and the level moves.
  await page.touchscreen.tap(195, 600);
  await sleep(800);
  const running = measure(await picture(page, "web-running"), tapToPlayBand, white);
  assert.ok(running.share < panel.share / 2, "the tap started the run");

  await drag(page, 195, 60, 650);
  const leftX = await trackX(page, "web-steered-left");
  assert.ok(leftX > startX + 20, `a drag to the left steers left (track ${startX.toFixed(0)} -> ${leftX.toFixed(0)})`);
  await drag(page, 60, 330, 650);
  const rightX = await trackX(page, "web-steered-right");
  assert.ok(rightX < leftX - 40, `a drag to the right steers right (track ${leftX.toFixed(0)} -> ${rightX.toFixed(0)})`);

  // A hidden tab is the phone's pause: the page sends it and runs the frame that hears it at
  // once (animation frames stop in a hidden tab); shown again, the run goes on.
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === "hidden", { timeout: 10000 });
  await waitForLog(page, "page: hidden, the game pauses");
  await sleep(1000);
  await other.close();
  await page.bringToFront();
  await waitForLog(page, "page: shown again, the game resumes");
  const back = await trackX(page);
  await drag(page, 195, 60, 650);
  assert.ok((await trackX(page, "web-after-pause")) > back + 20, "after the pause the run goes on and steers");
  assert.deepEqual(errors, [], "no error on the page");
  await page.close();
});

test("a level finished by the autopilot is kept: the reloaded page starts at the next level", async () => {
  const { page, errors } = await openPhonePage("?seed=7&autopilot");
  if (screenshots) {
    // The pictures of the level's last seconds, for the weigh-in's picture.
    const recent = [];
    while ((await count(page, "play: level")) === 0) {
      recent.push(await page.screenshot({ type: "png" }));
      if (recent.length > 12) recent.shift();
      await sleep(500);
    }
    recent.forEach((png, i) => writeFileSync(join(screenshots, `web-level-end-${i}.png`), png));
  }
  await waitForLog(page, "play: level", 120000);
  const first = (await log(page)).find((line) => line.includes("play: level"));
  const level = Number(/play: level (\d+)/.exec(first)[1]);
  // Written back to the browser's storage within half a second of the change.
  await sleep(1500);
  await page.reload();
  await waitForLog(page, "play: level", 120000);
  const next = (await log(page)).find((line) => line.includes("play: level"));
  assert.equal(Number(/play: level (\d+)/.exec(next)[1]), level + 1, `after a reload: ${next}`);
  assert.deepEqual(errors, [], "no error on the page");
  await page.close();
});
