// The game's page on a phone in headless Chromium, for the page tests: the phone's screen, the
// stand-in studio server with the page, the page's log and trace, pictures measured in pixels.
// Needs STUDIO_SERVER (the built studio-server) and WEB_PAGE (the folder of the built page);
// CHROMIUM names the browser; SCREENSHOTS, when set, is the folder for the phone pictures.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, existsSync, mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { decodePng } from "./png.mjs";
import { startStudioServer, launchChromium } from "../../support/browser/studio_browser.mjs";

export const screenshots = process.env.SCREENSHOTS;
export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The studio server with the page (and its options `serverArguments`), and a browser with the
// switches `chromiumSwitches`. `close()` takes both down.
export async function startPhoneLab(name, { chromiumSwitches = [], serverArguments = [] } = {}) {
  const serverBinary = process.env.STUDIO_SERVER;
  const pageFolder = process.env.WEB_PAGE;
  const chromium = process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
  assert.ok(serverBinary && existsSync(serverBinary), "STUDIO_SERVER names the built studio-server");
  assert.ok(pageFolder && existsSync(join(pageFolder, "index.html")), "WEB_PAGE names the built page's folder");
  const folder = mkdtempSync(join(tmpdir(), `weighin-${name}-`));
  const { child, port } = await startStudioServer(serverBinary,
    ["--data", join(folder, "studio"), "--seed-demo", "--web", pageFolder, ...serverArguments]);
  const browser = await launchChromium(chromium, join(folder, "chromium"), { extra: chromiumSwitches });
  return {
    browser,
    base: `http://127.0.0.1:${port}`,
    async close() {
      await browser.close();
      child.kill("SIGTERM");
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// A new tab as the phone, at the page with `query`; `prepare(page)` runs first (scripts to put
// into the page before its own). `errors` collects the page's uncaught errors. With `fresh` the
// tab gets a browser profile of its own, with empty storage; `owner` names the profile to use.
export async function openPhonePage(lab, query, { prepare, viewport = phone, fresh = false, owner } = {}) {
  const profile = owner ?? (fresh ? await lab.browser.createBrowserContext() : lab.browser);
  const page = await profile.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.emulate({ viewport, userAgent: "" });
  if (prepare) await prepare(page);
  await page.goto(`${lab.base}/${query}`);
  return { page, errors };
}

export const log = (page) => page.evaluate(() => window.weighinLog.slice());
export const count = async (page, text) => (await log(page)).filter((line) => line.includes(text)).length;

export async function waitForLog(page, text, timeout = 60000, atLeast = 1) {
  await page.waitForFunction((t, n) => window.weighinLog.filter((line) => line.includes(t)).length >= n,
    { timeout, polling: 100 }, text, atLeast);
}

// The trace lines (the page opened with ?trace) of kind `ev`, parsed.
export async function traceOf(page, ev) {
  return (await log(page)).filter((line) => line.startsWith("{\"t\":")).map((line) => JSON.parse(line))
    .filter((line) => line.ev === ev);
}

// The picture on the phone's screen, in device pixels.
export async function picture(page, name) {
  const png = await page.screenshot({ type: "png" });
  if (screenshots && name) {
    mkdirSync(screenshots, { recursive: true });
    writeFileSync(join(screenshots, `${name}.png`), png);
  }
  return decodePng(png);
}

// The share of pixels in a box (CSS pixels) that pass `test(r, g, b)`, and their mean x (CSS).
export function measure(image, box, test, ratio = phone.deviceScaleFactor) {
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

// Past the start's promotion picture and test ad, both closed by the player's taps.
export async function closeStartAds(page) {
  await waitForLog(page, "Server Call Back Success");
  await waitForLog(page, "TextureAdded");
  await sleep(3000);
  await picture(page, "web-promotion");
  await page.touchscreen.tap(359, 31);  // the promotion's close button
  await waitForLog(page, "AppOpenAd presented.");
  await sleep(1000);
  await page.touchscreen.tap(353, 36);  // the test ad's close button
  await waitForLog(page, "AppOpenAd dismissed.");
}

// Hides the tab behind another one for `ms`, then shows it again.
export async function hideTab(lab, page, ms) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === "hidden", { timeout: 10000 });
  await sleep(ms);
  await other.close();
  await page.bringToFront();
}

// Runs `body(page)`; when it fails, the page's log goes with the failure.
export async function withLog(page, body) {
  try {
    await body(page);
  } catch (error) {
    const lines = await log(page).catch(() => []);
    error.message += `\n--- the page's log (last 80 lines) ---\n${lines.slice(-80).join("\n")}`;
    throw error;
  }
}
