// The stored values of the game's page in headless Chromium: a tab closed right after a level ends
// keeps the level; a browser that refuses its storage (no IndexedDB, as in some private modes)
// or stops keeping it (a full quota) lets the game play from memory, with the store's own lines,
// and takes the changes again once the browser keeps them.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import * as phonePage from "./phone_page.mjs";
import { sleep, waitForLog, traceOf, openPhonePage, withLog, log } from "./phone_page.mjs";

let lab;
before(async () => { lab = await phonePage.startPhoneLab("page-storage"); });
after(async () => { await lab?.close(); });

const storePath = "/weighin-data/prefs.db";
// The settings panel's sound switch (CSS pixels on the phone).
const menuButton = [343, 78];
const soundSwitch = [106, 169];

const levelOf = (line) => Number(/play: level (\d+)/.exec(line)[1]);

test("a tab closed as soon as the level just ended is in the browser's storage: the reopened page plays the next level", async () => {
  const context = await lab.browser.createBrowserContext();
  const first = await openPhonePage(lab, "?seed=7&autopilot&trace", { owner: context });
  let level;
  await withLog(first.page, async (page) => {
    // The level-complete screen is up: the level is stored in the frame that shows it, and the
    // page sends that frame's writes to the browser's storage at the frame's end. The tab is
    // closed as soon as the browser has them, with no hide, no leaving and no half-second
    // write-back of the whole folder in between (a tab killed before the browser commits them,
    // a few milliseconds, loses them: the browser's storage is written asynchronously).
    await page.waitForFunction(() => window.weighinLog.some((line) => line.startsWith("{\"t\":") &&
      line.includes("\"obj\":\"levelcomplete\"") && line.includes("\"on\":true")),
    { timeout: 180000, polling: 100 });
    await page.waitForFunction(() => Module.weighinWritesPending() === 0, { timeout: 5000, polling: "raf" });
    await page.close();
  });
  const second = await openPhonePage(lab, "?seed=7&autopilot&trace", { owner: context });
  await withLog(second.page, async (page) => {
    await waitForLog(page, "play: level", 180000);
    level = levelOf((await log(page)).find((line) => line.includes("play: level")));
    assert.equal(level, 1, "the reopened page played the level after the first");
    assert.deepEqual(second.errors, [], "no error on the page");
  });
  await context.close();
});

test("a browser without storage: the game plays from memory and its store says it cannot be created", async () => {
  const refuse = (page) => page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = function () {
      throw new DOMException("The user denied permission to access the database.", "SecurityError");
    };
  });
  const { page, errors } = await openPhonePage(lab, "?seed=7&editor&trace", { prepare: refuse, fresh: true });
  await withLog(page, async () => {
    await waitForLog(page, "play: first frame drawn");
    await waitForLog(page, "stored values: the browser storage cannot be used (SecurityError");
    await waitForLog(page, `preference store ${storePath} cannot be created (`);
    assert.ok((await log(page)).some((line) => line.includes("changes in this run will not be kept")));
    // The game goes on to its level, its values kept in memory.
    await phonePage.closeStartAds(page);
    await page.waitForFunction(() => window.weighinLog.some((line) => line.includes("\"ev\":\"scene\",\"index\":2")),
      { timeout: 30000, polling: 100 });
    const level = (await traceOf(page, "prefs")).find((line) => line.key === "LEVEL");
    assert.equal(level.value, 0);
    assert.equal(level.stored, false, "the stored level is kept in memory only");
    assert.deepEqual(errors, [], "no error on the page");
  });
  await page.close();
});

test("a browser that stops keeping the values (full quota): changes wait in memory and are stored once it keeps them again", async () => {
  const quota = (page) => page.evaluateOnNewDocument(() => {
    window.refuseWrites = false;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.refuseWrites) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      return put.apply(this, args);
    };
  });
  const { page, errors } = await openPhonePage(lab, "?seed=7&editor&trace", { prepare: quota, fresh: true });
  await withLog(page, async () => {
    await waitForLog(page, "play: first frame drawn");
    await phonePage.closeStartAds(page);
    const taps = async (button) => (await traceOf(page, "tap")).filter((line) => line.button === button).length;
    for (let i = 0; i < 20 && (await taps("settings")) === 0; i++) {
      await page.touchscreen.tap(...menuButton);
      await sleep(1000);
    }
    await sleep(1000);
    const toggle = async () => {
      const before = await taps("soundonoff");
      await page.touchscreen.tap(...soundSwitch);
      await page.waitForFunction((n) => window.weighinLog.filter((line) => line.includes("\"button\":\"soundonoff\"")).length > n,
        { timeout: 10000, polling: 100 }, before);
      await sleep(1500);
    };

    await page.evaluate(() => { window.refuseWrites = true; });
    await toggle();  // stored in the page's memory; the browser refuses to keep it
    await waitForLog(page, "stored values: the browser refused to keep them (QuotaExceededError");
    await toggle();  // now the store itself is refused, as by a full disk
    await waitForLog(page, `preference store ${storePath}: cannot write \"SOUND\" (database or disk is full)`);
    const refused = (await traceOf(page, "prefs")).filter((line) => line.key === "SOUND").at(-1);
    assert.equal(refused.stored, false, `the change is kept in memory: ${JSON.stringify(refused)}`);
    assert.match(refused.error, /full/);

    await page.evaluate(() => { window.refuseWrites = false; });
    await waitForLog(page, "stored values: the browser keeps them again");
    await toggle();
    await waitForLog(page, `preference store ${storePath} takes changes again`);
    const stored = (await traceOf(page, "prefs")).filter((line) => line.key === "SOUND").at(-1);
    assert.equal(stored.stored, undefined, `the change is stored: ${JSON.stringify(stored)}`);
    assert.deepEqual(errors, [], "no error on the page");
  });
  await page.close();
});
