// The game's page in Debian's headless Chromium as a phone (390x844 at device pixel ratio 3,
// touch, portrait), served with the studio's endpoints by the stand-in studio server: the splash,
// the start panel and the running level are drawn; the studio's settings and pictures arrive; a
// tap starts the run and drags steer both ways; a hidden tab pauses the game; a level finished by
// the autopilot is stored, and a reload starts at the next level.
// Needs STUDIO_SERVER (the built studio-server) and WEB_PAGE (the folder of the built page);
// CHROMIUM names the browser; SCREENSHOTS, when set, is the folder for the phone pictures.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import * as phonePage from "./phone_page.mjs";
import { phone, screenshots, sleep, log, count, waitForLog, picture, measure, traceOf, withLog } from "./phone_page.mjs";

let lab;
before(async () => { lab = await phonePage.startPhoneLab("page-browser"); });
after(async () => { await lab?.close(); });

const openPhonePage = (query, options) => phonePage.openPhonePage(lab, query, options);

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

  // The studio's settings reply and its promotion pictures arrive from the same origin; the
  // promotion and the test ad are closed by taps.
  await phonePage.closeStartAds(page);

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
  await phonePage.hideTab(lab, page, 1000);
  await waitForLog(page, "page: hidden, the game pauses");
  await waitForLog(page, "page: shown again, the game resumes");
  const back = await trackX(page);
  await drag(page, 195, 60, 650);
  assert.ok((await trackX(page, "web-after-pause")) > back + 20, "after the pause the run goes on and steers");
  assert.deepEqual(errors, [], "no error on the page");
  await page.close();
});

// The vibration the page asks for each of the game's haptic patterns.
const vibrationOf = { selection: 10, success: [30, 60, 30], light: 15, medium: 25, heavy: 40 };

test("a level finished by the autopilot vibrates and is kept: the reloaded page starts at the next level", async () => {
  const recordVibrations = (p) => p.evaluateOnNewDocument(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
  });
  const { page, errors } = await openPhonePage("?seed=7&autopilot&trace", { prepare: recordVibrations, fresh: true });
  await waitForLog(page, "play: first frame drawn");
  // A touch on the splash (where it presses nothing): browsers vibrate only after one.
  await page.touchscreen.tap(195, 420);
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
  await waitForLog(page, "play: level", 300000);
  const first = (await log(page)).find((line) => line.includes("play: level"));
  const level = Number(/play: level (\d+)/.exec(first)[1]);
  // Each pattern the game played (the finish, the needle, the food) is one vibration of its length.
  const patterns = (await traceOf(page, "haptic")).map((line) => line.pattern);
  assert.ok(patterns.includes("success") && patterns.includes("medium"), `the level's haptics: ${patterns}`);
  const vibrations = await page.evaluate(() => window.vibrations);
  assert.deepEqual(vibrations.slice(0, patterns.length), patterns.map((pattern) => vibrationOf[pattern]));
  // Written back to the browser's storage at the end of the frame that changed it.
  await sleep(1500);
  await page.reload();
  await waitForLog(page, "play: level", 300000);
  const next = (await log(page)).find((line) => line.includes("play: level"));
  assert.equal(Number(/play: level (\d+)/.exec(next)[1]), level + 1, `after a reload: ${next}`);
  assert.deepEqual(errors, [], "no error on the page");
  await page.close();
});
