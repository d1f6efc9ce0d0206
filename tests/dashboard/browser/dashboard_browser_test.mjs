// The studio dashboard in a real headless Chromium: log in, change a field and see the preview
// follow, see a bad value refused beside its field, upload a picture, log out; then the game,
// run headless against the same server, takes the changed value. Then the dashboard's daily use:
// the unsaved-edit warning, two operators' sessions editing one field, a setting and a picture
// restored from the history, a menu ad uploaded, the change log filtered and paged, a game
// removed and put back; and the game's next run takes the restored value and pictures.
// Needs STUDIO_SERVER and WEIGHIN (the built binaries); CHROMIUM names the browser (default:
// chromium on PATH); SCREENSHOTS, when set, is the folder for the phone and desktop pictures.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, rmSync, existsSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startStudioServer, launchChromium } from "../../support/browser/studio_browser.mjs";

const serverBinary = process.env.STUDIO_SERVER;
const gameBinary = process.env.WEIGHIN;
const chromium = process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const screenshots = process.env.SCREENSHOTS;

let folder, server, base, token, browser, page, serverLog = "";
// The answers the next confirmation dialogs get (true: OK), and every dialog's text.
const dialogAnswers = [];
const dialogs = [];

// How long a wait for the page or the server may take before it counts as failed. Each wait
// ends as soon as its condition holds; the bound is for a small, busy machine running the
// sanitizer build's server.
const patience = 30000;

const startServer = (data) => startStudioServer(serverBinary, ["--data", data, "--seed-demo"],
  { patience: 2 * patience, onOutput: (chunk) => { serverLog += chunk; } });

before(async () => {
  assert.ok(serverBinary && existsSync(serverBinary), "STUDIO_SERVER names the built studio-server");
  folder = mkdtempSync(join(tmpdir(), "weighin-dashboard-browser-"));
  const started = await startServer(join(folder, "studio"));
  server = started.child;
  base = `http://127.0.0.1:${started.port}`;
  token = readFileSync(join(folder, "studio", "operator-token"), "utf8").trim();
  browser = await launchChromium(chromium, join(folder, "chromium"), { timeout: 2 * patience });
  page = await browser.newPage();
  page.setDefaultTimeout(patience);
  await page.setViewport({ width: 1280, height: 900 });
  page.on("dialog", async (dialog) => {
    dialogs.push(dialog.message());
    if (dialogAnswers.length ? dialogAnswers.shift() : true) await dialog.accept(); else await dialog.dismiss();
  });
});

after(async () => {
  await browser?.close();
  server?.kill("SIGTERM");
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const text = (selector) => page.$eval(selector, (node) => node.textContent);
const visible = (selector) => page.$eval(selector, (node) => !node.closest("[hidden]") && node.offsetParent !== null);

async function waitForText(selector, wanted) {
  await page.waitForFunction((s, w) => document.querySelector(s)?.textContent.includes(w), { timeout: patience }, selector, wanted);
}

async function clickWhenThere(selector) {
  await (await page.waitForSelector(selector, { timeout: patience })).click();
}

async function setValue(selector, value) {
  await page.$eval(selector, (node) => { node.value = ""; });
  await page.type(selector, value);
}

test("an operator edits a game in the dashboard and the game takes the change", async () => {
  await page.goto(`${base}/studio/`);
  await page.waitForSelector("#login-view:not([hidden])");

  // A wrong token is refused beside its field.
  await page.type("#login-name", "Robin");
  await page.type("#login-token", "not-the-token-at-all");
  await page.click("#login-submit");
  await waitForText("#error-token", "not the operator token");
  assert.equal(await visible("#app-view"), false);

  await setValue("#login-token", token);
  await page.click("#login-submit");
  await page.waitForSelector("#app-view:not([hidden])");
  await waitForText("#who", "Robin");
  await waitForText("#preview-settings", "\"delayInAds\":100");
  assert.equal(await page.$$eval("#games-table tbody tr", (rows) => rows.length), 5);
  const cookies = await page.cookies();
  const session = cookies.find((cookie) => cookie.name === "studio_session");
  assert.ok(session.httpOnly, "the session cookie is HttpOnly");
  assert.equal(session.sameSite, "Strict");
  assert.equal(await page.evaluate(() => document.cookie), "", "scripts cannot read the session");

  // A change shows in the preview of the settings script.
  await setValue("#field-delayInAds", "17");
  await page.click("#save-settings");
  await waitForText("#preview-settings", "\"delayInAds\":17");
  await waitForText("#audit-table", "basicsettings.delayInAds");

  // A bad value is refused with its message, and nothing changes.
  await setValue("#field-delayInAds", "4.5");
  await page.click("#save-settings");
  await waitForText("#error-delayInAds", "whole seconds");
  assert.ok(await page.$eval("#field-delayInAds", (node) => node.classList.contains("invalid")));
  assert.match(await text("#preview-settings"), /"delayInAds":17/);

  // The more-games list as chips: take one game out, put another first... at the end.
  await page.click("#reset-settings");
  const chipsBefore = await page.$$eval("#chips .chip", (chips) => chips.map((chip) => chip.dataset.package));
  assert.deepEqual(chipsBefore, ["com.orbel.stackrush", "com.orbel.colorhop", "com.orbel.jellyjump", "com.orbel.pianodash"]);
  await page.click('#chips .chip[data-package="com.orbel.colorhop"] button');
  await page.select("#field-moregames-add", "com.orbel.colorhop");
  await page.click("#save-settings");
  await waitForText("#preview-settings", "com.orbel.stackrush|com.orbel.jellyjump|com.orbel.pianodash|com.orbel.colorhop");

  if (screenshots) {
    mkdirSync(screenshots, { recursive: true });
    await page.waitForFunction(() => !document.querySelector("#toast").classList.contains("shown"), { timeout: patience });
    await page.screenshot({ path: join(screenshots, "dashboard-desktop.png"), fullPage: true });
  }

  // Pictures: a text file named .jpg is refused; a real JPEG of the right shape replaces the picture.
  await clickWhenThere('#games-table tbody tr[data-package="com.orbel.stackrush"]');
  await waitForText("#pictures-title", "com.orbel.stackrush");
  const fake = join(folder, "fake.jpg");
  writeFileSync(fake, "this is no picture");
  const input = await page.$("#file-bigadlandscape");
  await input.uploadFile(fake);
  await page.click("#upload-bigadlandscape");
  await waitForText("#error-picture-bigadlandscape", "not a JPEG picture");
  const replacement = join(folder, "studio", "imgads", "bigadlandscape", "com.orbel.pianodash.jpg");
  const stored = join(folder, "studio", "imgads", "bigadlandscape", "com.orbel.stackrush.jpg");
  const before = readFileSync(stored);
  await (await page.$("#file-bigadlandscape")).uploadFile(replacement);
  await page.click("#upload-bigadlandscape");
  await waitForText("#audit-table", "picture bigadlandscape");
  // The host keeps the upload's pixels written anew as a JPEG of its own, and shows it at its size.
  const served = readFileSync(stored);
  assert.ok(!served.equals(before), "the host now has the uploaded picture");
  assert.ok(served[0] === 0xff && served[1] === 0xd8 && served.at(-2) === 0xff && served.at(-1) === 0xd9);
  await page.waitForFunction(() => {
    const image = document.querySelector('.picture[data-folder="bigadlandscape"] img');
    return image && image.complete && image.naturalWidth === 960;
  });

  if (screenshots) {
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await clickWhenThere('#games-table tbody tr[data-package="com.orbel.weighinrun"]');
    await waitForText("#editor-title", "com.orbel.weighinrun");
    await page.screenshot({ path: join(screenshots, "dashboard-phone.png"), fullPage: false });
    await page.evaluate(() => document.querySelector("#pictures-card").scrollIntoView());
    await page.screenshot({ path: join(screenshots, "dashboard-phone-pictures.png"), fullPage: false });
    await page.setViewport({ width: 1280, height: 900 });
  }

  // Logging out ends the session for the page and for the API.
  await page.click("#logout");
  await page.waitForSelector("#login-view:not([hidden])");
  const status = await page.evaluate(async () => (await fetch("/studio/api/state")).status);
  assert.equal(status, 401);

  // The game, headless, fetches its settings from the same server and takes the new gap.
  assert.ok(gameBinary && existsSync(gameBinary), "WEIGHIN names the built game");
  const trace = join(folder, "trace.jsonl");
  const run = spawnSync(gameBinary, ["sim", "--autopilot", "--levels", "1", "--fresh", "--studio", base, "--trace", trace],
    { encoding: "utf8", timeout: 240000 });
  assert.equal(run.status, 0, run.stderr);
  const lines = readFileSync(trace, "utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line));
  const reply = lines.find((line) => line.ev === "log" && line.msg.startsWith("Form upload complete! "));
  assert.ok(reply, "the game received its settings");
  const row = JSON.parse(reply.msg.slice("Form upload complete! ".length))[0];
  assert.equal(row.delayInAds, 17);
  assert.equal(row.moregamesAd, "com.orbel.stackrush|com.orbel.jellyjump|com.orbel.pianodash|com.orbel.colorhop");
});

// The request log's byte count of the last answer to a GET of `path`, or -1.
function servedBytes(path) {
  const lines = serverLog.split("\n").filter((line) => line.includes(` GET ${path} -> 200 (`));
  if (!lines.length) return -1;
  return Number(/\((\d+) bytes\)/.exec(lines.at(-1))[1]);
}

async function fetchPicture(path) {
  return Buffer.from(await (await fetch(`${base}/mobilegames/datagames/imgads/${path}`)).arrayBuffer());
}

async function logIn(target, name) {
  await target.goto(`${base}/studio/`);
  await target.waitForSelector("#login-view:not([hidden])");
  await target.type("#login-name", name);
  await target.type("#login-token", token);
  await target.click("#login-submit");
  await target.waitForSelector("#app-view:not([hidden])");
}

async function pick(target, packageName) {
  await (await target.waitForSelector(`#games-table tbody tr[data-package="${packageName}"]`)).click();
  await target.waitForFunction((p) => document.querySelector("#editor-title").textContent.includes(p), { timeout: patience }, packageName);
}

async function typeInto(target, selector, value) {
  await target.$eval(selector, (node) => { node.value = ""; });
  await target.type(selector, value);
}

test("the dashboard keeps edits, refuses stale saves, restores, pages its log and archives games", async () => {
  await logIn(page, "Robin");
  await pick(page, "com.orbel.weighinrun");
  await waitForText("#preview-settings", "\"delayInAds\":17");

  // An unsaved edit: picking another game asks first; staying keeps the edit, and closing the tab
  // would ask too.
  await typeInto(page, "#field-delayInAds", "123");
  dialogAnswers.push(false);
  await page.click('#games-table tbody tr[data-package="com.orbel.stackrush"]');
  await page.waitForFunction((n) => n.length > 0, {}, dialogs);
  assert.match(dialogs.at(-1), /unsaved edits to com\.orbel\.weighinrun/);
  assert.match(await text("#editor-title"), /com\.orbel\.weighinrun/);
  assert.equal(await page.$eval("#field-delayInAds", (node) => node.value), "123");
  assert.equal(await page.evaluate(() => {
    const event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  }), true, "closing the tab with unsaved edits asks first");
  await page.click("#reset-settings");
  assert.equal(await page.evaluate(() => {
    const event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  }), false, "nothing to lose, nothing asked");

  // Two operators on the same field: the second, stale save is refused with both values.
  const other = await browser.createBrowserContext();
  const second = await other.newPage();
  await second.setViewport({ width: 1280, height: 900 });
  await logIn(second, "Sam");
  await pick(second, "com.orbel.weighinrun");
  await typeInto(page, "#field-delayInAds", "50");
  await page.click("#save-settings");
  await waitForText("#preview-settings", "\"delayInAds\":50");
  await second.$eval("#field-delayInAds", (node) => { node.value = ""; });
  await second.type("#field-delayInAds", "60");
  await second.click("#save-settings");
  await second.waitForFunction(() => document.querySelector("#settings-message").textContent.includes("changed meanwhile"), { timeout: patience });
  const refusal = await second.$eval("#settings-message", (node) => node.textContent);
  assert.match(refusal, /saved meanwhile by Robin: 50; yours: 60/);
  assert.equal(await second.$eval("#conflict-actions", (node) => node.hidden), false);
  await second.click("#conflict-theirs");
  await second.waitForFunction(() => document.querySelector("#field-delayInAds").value === "50", { timeout: patience });
  await other.close();

  // Restore a setting from the history: 50 goes back to 17, itself a logged change.
  await waitForText("#history-table", "delayInAds");
  await page.click('#history-table tr[data-field="basicsettings.delayInAds"] button');
  await waitForText("#preview-settings", "\"delayInAds\":17");
  assert.match(dialogs.at(-1), /Restore delayInAds to 17 for com\.orbel\.weighinrun/);
  await waitForText("#history-table", "delayInAds (restored)");

  // A menu ad for this game: the upload asks first since it replaces one.
  const menuAdFile = join(folder, "studio", "imgads", "menuads", "com.orbel.stackrush.jpg");
  await (await page.$("#file-menuads")).uploadFile(menuAdFile);
  await page.click("#upload-menuads");
  await waitForText("#history-table", "picture menuads");
  assert.match(dialogs.at(-1), /Replace the menu ad of com\.orbel\.weighinrun/);
  const menuAd = await fetchPicture("menuads/com.orbel.weighinrun.jpg");

  // Replace the small icon this game promotes, then restore it from the history.
  await pick(page, "com.orbel.colorhop");
  const iconBefore = await fetchPicture("icons/com.orbel.colorhop.jpg");
  await (await page.$("#file-icons")).uploadFile(join(folder, "studio", "imgads", "icons", "com.orbel.pianodash.jpg"));
  await page.click("#upload-icons");
  await waitForText("#history-table", "picture icons");
  assert.ok(!(await fetchPicture("icons/com.orbel.colorhop.jpg")).equals(iconBefore));
  await page.click('#history-table tr[data-field="picture icons"] button');
  await waitForText("#history-table", "picture icons (restored)");
  assert.ok((await fetchPicture("icons/com.orbel.colorhop.jpg")).equals(iconBefore), "the very bytes are back");
  await page.waitForFunction(() => [...document.querySelectorAll("#history-table img")].every((image) => image.complete && image.naturalWidth > 0));
  if (screenshots) {
    await page.waitForFunction(() => !document.querySelector("#toast").classList.contains("shown"), { timeout: patience });
    await (await page.$("#history-card")).screenshot({ path: join(screenshots, "dashboard-history-picture.png") });
    await pick(page, "com.orbel.weighinrun");
    await waitForText("#history-table", "delayInAds (restored)");
    await (await page.$("#history-card")).screenshot({ path: join(screenshots, "dashboard-history-setting.png") });
  }

  // The change log: more logins than a page, filtered to logins and paged.
  for (let i = 0; i < 22; i++) {
    const answer = await fetch(`${base}/studio/api/login`, { method: "POST", headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ token, name: `Robot ${i}` }) });
    assert.equal(answer.status, 200);
  }
  await page.reload();
  await page.waitForSelector("#app-view:not([hidden])");
  await page.waitForFunction(() => [...document.querySelectorAll("#log-field option")].some((o) => o.value === "login"));
  await page.select("#log-field", "login");
  await waitForText("#log-range", "1–20 of 25");
  assert.deepEqual(new Set(await page.$$eval("#audit-table tbody tr td:nth-child(4)", (cells) => cells.map((c) => c.textContent))), new Set(["login"]));
  await page.click("#log-older");
  await waitForText("#log-range", "21–25 of 25");
  assert.equal(await page.$$eval("#audit-table tbody tr", (rows) => rows.length), 5);
  await page.select("#log-field", "");
  await page.select("#log-who", "Sam");
  await waitForText("#log-range", "of 1");
  await waitForText("#audit-table", "Sam");

  // A new game removed into the archive and put back.
  await page.$eval(".add-game", (node) => { node.open = true; });
  await page.type("#add-packageName", "com.orbel.extra");
  await page.type("#add-appStoreId", "1600000042");
  await page.click('#add-game-form button[type="submit"]');
  await waitForText("#editor-title", "com.orbel.extra");  // a new game is picked at once
  const gamesList = async () => (await (await fetch(`${base}/orbel/mobile/db/getmoregames.php`, { method: "POST",
    headers: { "Content-Type": "application/x-www-form-urlencoded" }, body: "tablename=gamesdata" })).text());
  const listed = await gamesList();
  assert.match(listed, /com\.orbel\.extra/);
  await page.click("#remove-game");
  await page.waitForFunction(() => !document.querySelector('#games-table tr[data-package="com.orbel.extra"]'), { timeout: patience });
  assert.match(dialogs.at(-1), /Remove com\.orbel\.extra\?/);
  assert.doesNotMatch(await gamesList(), /com\.orbel\.extra/);
  await page.$eval("#archive-box", (node) => { node.open = true; });
  await page.click('#archive-list li[data-package="com.orbel.extra"] button');
  await page.waitForSelector('#games-table tr[data-package="com.orbel.extra"]');
  assert.equal(await gamesList(), listed, "the games list answers as before the removal");

  // The game's next run: the restored gap, the restored icon's bytes and the new menu ad.
  const scenario = join(folder, "menuad.json");
  writeFileSync(scenario, JSON.stringify({ menuAd: { value: "1", image: `${base}/mobilegames/datagames/imgads/menuads/com.orbel.weighinrun.jpg` } }));
  const trace = join(folder, "trace-after.jsonl");
  const run = spawnSync(gameBinary, ["sim", "--levels", "1", "--fresh", "--studio", base, "--scenario", scenario, "--trace", trace],
    { encoding: "utf8", timeout: 240000 });
  assert.equal(run.status, 0, run.stderr);
  const lines = readFileSync(trace, "utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line));
  const reply = lines.find((line) => line.ev === "log" && line.msg.startsWith("Form upload complete! "));
  assert.equal(JSON.parse(reply.msg.slice("Form upload complete! ".length))[0].delayInAds, 17);
  assert.ok(lines.some((line) => line.ev === "http" && line.url.endsWith("/menuads/com.orbel.weighinrun.jpg")));
  assert.ok(!lines.some((line) => line.ev === "log" && line.msg.includes("NOT loaded")), "the menu ad downloaded");
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(servedBytes("/mobilegames/datagames/imgads/menuads/com.orbel.weighinrun.jpg"), menuAd.length);
  assert.equal(servedBytes("/mobilegames/datagames/imgads/icons/com.orbel.colorhop.jpg"), iconBefore.length);
});
