// The phone's facilities on the game's page in headless Chromium: sharing through the browser's
// share sheet (or, without one, the game's own sheet and the clipboard), paid by the game's rule
// on the return; a hidden tab as leaving the game; vibration through the browser's call; sound
// only after the first touch; a turned phone.
// The browser's share sheet, clipboard and vibration are stand-ins put into the page by the test,
// which record what the game asks of them.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import * as phonePage from "./phone_page.mjs";
import { sleep, waitForLog, traceOf, openPhonePage, withLog } from "./phone_page.mjs";

let lab;
before(async () => { lab = await phonePage.startPhoneLab("page-device"); });
after(async () => { await lab?.close(); });

// The settings panel's controls (CSS pixels on the phone).
const menuButton = [343, 78];
const shareGroupButton = [195, 287];
const shareFriendsButton = [195, 346];
const subscribeButton = [195, 405];
// The game's own share sheet's SHARE button.
const sheetShareButton = [105, 791];

const storeLink = "https://play.google.com/store/apps/details?id=com.orbel.weighinrun";

// Stand-ins for the browser's sheet (each share waits `window.shareAwayMs`, or until the test calls
// `window.finishShare()` while `window.holdShare` is set), its clipboard and its vibration call.
function browserStandIns({ share = true } = {}) {
  return (page) => page.evaluateOnNewDocument((withShare) => {
    window.shared = [];
    window.copied = [];
    window.vibrations = [];
    window.shareAwayMs = 300;
    if (withShare) {
      navigator.share = (message) => {
        window.shared.push({ title: message.title, text: message.text });
        if (window.holdShare) return new Promise((resolve) => { window.finishShare = resolve; });
        return new Promise((resolve) => setTimeout(resolve, window.shareAwayMs));
      };
    } else {
      delete Navigator.prototype.share;
    }
    Object.defineProperty(navigator, "clipboard", {
      value: { writeText: (text) => { window.copied.push(text); return Promise.resolve(); } },
    });
    navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
  }, share);
}

const tap = (page, [x, y]) => page.touchscreen.tap(x, y);
const toasts = async (page) => (await traceOf(page, "toast")).map((line) => line.text);
const coins = async (page) => (await traceOf(page, "coins")).map((line) => line.added);

async function waitForTrace(page, ev, field, value, timeout = 60000) {
  await page.waitForFunction((e, f, v) => window.weighinLog.some((line) => {
    if (!line.startsWith("{\"t\":")) return false;
    const parsed = JSON.parse(line);
    return parsed.ev === e && parsed[f] === v;
  }), { timeout, polling: 100 }, ev, field, value);
}

// Taps until the trace says the button `name` was tapped (the first taps may come while the
// level's camera still sweeps in and the menu is not yet up).
async function tapButton(page, at, name) {
  for (let i = 0; i < 20; i++) {
    const before = (await traceOf(page, "tap")).filter((line) => line.button === name).length;
    await tap(page, at);
    try {
      await page.waitForFunction((n, was) => window.weighinLog.filter((line) => line.startsWith("{\"t\":") &&
        JSON.parse(line).ev === "tap" && JSON.parse(line).button === n).length > was, { timeout: 1500, polling: 100 },
        name, before);
      return;
    } catch { /* not up yet */ }
  }
  assert.fail(`the button ${name} could not be tapped`);
}

async function openSettings(page) {
  await waitForLog(page, "play: first frame drawn");
  await phonePage.closeStartAds(page);
  await tapButton(page, menuButton, "settings");
  await sleep(1000);  // the panel unfolds
}

test("the browser's share sheet: each share leaves the game and is paid on the return by the game's rule", async () => {
  const { page, errors } = await openPhonePage(lab, "?seed=7&editor&trace", { prepare: browserStandIns(), fresh: true });
  await withLog(page, async () => {
    await openSettings(page);

    // The first share of a run comes back long after the clock's start: paid at once.
    await tapButton(page, shareFriendsButton, "sharefriends");
    await waitForTrace(page, "toast", "text", "Successfully Rewarded 200 Coins");
    // Back within three seconds of that reward: the first quick return is refused, the next paid.
    await tapButton(page, shareGroupButton, "sharegroup");
    await waitForTrace(page, "toast", "text", "Must Share With Group, Try Again");
    await tapButton(page, shareGroupButton, "sharegroup");
    await waitForTrace(page, "toast", "text", "Successfully Rewarded 25 Coins");
    // A kind already paid still opens the sheet, and pays nothing.
    await tapButton(page, shareFriendsButton, "sharefriends");
    await waitForTrace(page, "toast", "text", "Already Rewarded for sharing");
    await waitForLog(page, "share: shared", 20000, 4);
    await sleep(1000);

    const shared = await page.evaluate(() => window.shared);
    assert.equal(shared.length, 4, "every share opened the browser's sheet");
    for (const message of shared) {
      assert.equal(message.title, "Weigh-In Run");
      assert.ok(message.text.endsWith(`\n${storeLink}`), `the message ends with the store page: ${message.text}`);
    }
    assert.deepEqual(await coins(page), [200, 25], "paid once for each kind, and only when the rule says so");
    assert.deepEqual((await toasts(page)).filter((text) => /Reward|Must|Already/.test(text)),
      ["Successfully Rewarded 200 Coins", "Must Share With Group, Try Again", "Successfully Rewarded 25 Coins",
        "Already Rewarded for sharing"]);
    assert.deepEqual(await page.evaluate(() => window.copied), [], "the browser's sheet needs no clipboard");

    // The channel page: the player leaves the tab and comes back. Animation frames stop in a
    // hidden tab, so the game's clock barely moves: each return is a quick one, and the rule
    // refuses the first and pays the second (the hidden tab reaches the game's focus hook).
    await tapButton(page, subscribeButton, "subscribe");
    await phonePage.hideTab(lab, page, 2000);
    await waitForTrace(page, "toast", "text", "Must subscribe to channel, Try Again");
    assert.deepEqual(await coins(page), [200, 25], "a refused return pays nothing");
    await tapButton(page, subscribeButton, "subscribe");
    await phonePage.hideTab(lab, page, 2000);
    await waitForTrace(page, "toast", "text", "You just rewarded 1,000 coins for subscribing our channel");
    assert.deepEqual(await coins(page), [200, 25, 1000]);
    assert.deepEqual(errors, [], "no error on the page");
  });
  await page.close();
});

test("a sheet left open while the tab was hidden: the return is judged once, when the tab is shown", async () => {
  const { page, errors } = await openPhonePage(lab, "?seed=7&editor&trace", { prepare: browserStandIns(), fresh: true });
  await withLog(page, async () => {
    await openSettings(page);
    await page.evaluate(() => { window.holdShare = true; });
    await tapButton(page, shareGroupButton, "sharegroup");
    await phonePage.hideTab(lab, page, 4000);
    await waitForTrace(page, "toast", "text", "Successfully Rewarded 25 Coins");
    // The browser's sheet closes after the return: nothing is judged again.
    await page.evaluate(() => window.finishShare());
    await waitForLog(page, "share: shared");
    await sleep(1500);
    assert.deepEqual(await coins(page), [25]);
    assert.equal((await toasts(page)).filter((text) => /Reward|Must/.test(text)).length, 1);
    assert.deepEqual(errors, [], "no error on the page");
  });
  await page.close();
});

test("without the browser's sheet: the game's own sheet, the message on the clipboard, paid on its close", async () => {
  const { page, errors } = await openPhonePage(lab, "?seed=7&editor&trace", { prepare: browserStandIns({ share: false }), fresh: true });
  await withLog(page, async () => {
    await openSettings(page);
    await tapButton(page, shareFriendsButton, "sharefriends");
    await waitForLog(page, "share: sheet up for \"Weigh-In Run\"");
    const copied = await page.evaluate(() => window.copied);
    assert.equal(copied.length, 1, "the message is on the clipboard");
    assert.ok(copied[0].endsWith(`\n${storeLink}`), copied[0]);
    await sleep(500);
    await tapButton(page, sheetShareButton, "sharesheetsend");
    await waitForTrace(page, "toast", "text", "Successfully Rewarded 200 Coins");
    assert.deepEqual(await coins(page), [200]);
    assert.deepEqual(errors, [], "no error on the page");
  });
  await page.close();
});

test("sound starts only after the first touch: no sound output runs before it, and no error", async () => {
  // Headless Chromium lets sound start at once; a phone's browser keeps every sound output
  // suspended until the first touch, and so does this stand-in.
  const phoneSoundRule = (page) => page.evaluateOnNewDocument(() => {
    // Headless Chromium counts the page as touched from the start; the stand-in waits for a touch.
    window.soundOutputs = [];
    let touchedYet = false;
    for (const kind of ["pointerdown", "touchend", "keydown"]) window.addEventListener(kind, () => { touchedYet = true; }, true);
    const touched = () => touchedYet;
    const Real = window.AudioContext;
    window.AudioContext = window.webkitAudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        window.soundOutputs.push(this);
        const hold = () => { if (!touched() && this.state === "running") Real.prototype.suspend.call(this); };
        this.addEventListener("statechange", hold);
        hold();
      }
      resume() { return touched() ? super.resume() : Promise.resolve(); }
    };
  });
  const { page, errors } = await openPhonePage(lab, "?seed=7&editor&trace", { prepare: phoneSoundRule, fresh: true });
  const consoleErrors = [];
  page.on("console", (message) => { if (message.type() === "error") consoleErrors.push(message.text()); });
  await withLog(page, async () => {
    await waitForLog(page, "play: first frame drawn");
    await sleep(2500);
    const states = () => page.evaluate(() => window.soundOutputs.map((output) => output.state));
    const before = await states();
    assert.ok(before.length >= 1, "the game opened its sound output");
    assert.ok(before.every((state) => state !== "running"), `nothing sounds before the first touch: ${before}`);
    // The first touch (on the splash, where it presses nothing) lets the sound out.
    await page.touchscreen.tap(195, 420);
    await page.waitForFunction(() => window.soundOutputs.some((output) => output.state === "running"),
      { timeout: 10000, polling: 100 });
    assert.deepEqual(errors, [], "no error on the page");
    assert.deepEqual(consoleErrors, [], "no error in the browser's console");
  });
  await page.close();
});

test("a turned phone: the screens spread over the turned screen at the upright phone's scale", async () => {
  const landscape = { ...phonePage.phone, width: 844, height: 390, isLandscape: true };
  const { page, errors } = await openPhonePage(lab, "?seed=7&editor", { viewport: landscape, fresh: true });
  await withLog(page, async () => {
    await waitForLog(page, "play: first frame drawn");
    const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height,
      document.documentElement.scrollWidth, window.innerWidth]);
    assert.deepEqual(size.slice(0, 2), [2532, 1170], "the canvas draws every device pixel of the turned screen");
    assert.ok(size[2] <= size[3], "the page does not scroll sideways");
    // The game's surface is the whole turned screen (the 3D world keeps a portrait column of it).
    const window = /play: window (\d+)x(\d+)/.exec((await phonePage.log(page)).find((line) => line.includes("play: window")));
    assert.ok(Number(window[1]) === 2532 && Number(window[2]) === 1170, `the game's surface is the turned screen: ${window[0]}`);
    // The splash, a screen of the UI, covers the middle and both sides.
    const image = await phonePage.picture(page, "web-turned-splash");
    const orange = (r, g, b) => r > 200 && g > 100 && g < 180 && b < 100;
    for (const box of [{ x: 10, y: 20, w: 200, h: 100 }, { x: 340, y: 220, w: 160, h: 60 }, { x: 634, y: 20, w: 200, h: 100 }])
      assert.ok(phonePage.measure(image, box, orange).share > 0.9, `the splash is drawn at x ${box.x}`);
    // Turned back, the canvas follows the phone.
    await page.setViewport(phonePage.phone);
    await page.waitForFunction(() => document.getElementById("canvas").width === 1170 &&
      document.getElementById("canvas").height === 2532, { timeout: 10000, polling: 100 });
    await sleep(1000);
    assert.deepEqual(errors, [], "no error on the page");
  });
  await page.close();
});

test("HTTP through the browser keeps the game's limits: a reply over its cap and a server that never answers fail with clear lines", async () => {
  const misbehave = async (page) => {
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      if (request.url().includes("getgamesettings.php")) {
        request.respond({ status: 200, contentType: "application/json", body: " ".repeat(70 * 1024) });
      } else if (request.url().includes("getmoregames.php")) {
        // Held: the server never answers.
      } else {
        request.continue();
      }
    });
  };
  const { page, errors } = await openPhonePage(lab, "?seed=7&editor&trace", { prepare: misbehave, fresh: true });
  await withLog(page, async () => {
    const failed = async (endpoint) => (await traceOf(page, "http"))
      .find((line) => line.url.includes(endpoint) && line.outcome === "error");
    await page.waitForFunction(() => window.weighinLog.some((line) => line.includes("getgamesettings.php") &&
      line.includes("\"outcome\":\"error\"")), { timeout: 30000, polling: 100 });
    assert.equal((await failed("getgamesettings.php")).error, "reply larger than 65536 bytes");
    // The settings that did not come are the game's own: its log says so, and it plays on.
    await waitForLog(page, "Server Call Back reply larger than 65536 bytes");
    await page.waitForFunction(() => window.weighinLog.some((line) => line.includes("getmoregames.php") &&
      line.includes("\"outcome\":\"error\"")), { timeout: 30000, polling: 200 });
    assert.match((await failed("getmoregames.php")).error,
      /^Timeout was reached: no reply from 127\.0\.0\.1 port \d+ within 10000 ms/);
    assert.deepEqual(errors, [], "no error on the page");
  });
  await page.close();
});
