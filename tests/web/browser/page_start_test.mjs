// The start of the game's page in headless Chromium: the page asks for each of its own files once
// (it fetches the wasm and the data file itself, and weighin.js asks for neither), a program or data file the page
// cannot fetch or compile stops the start with the page's "cannot start" line and text on the
// screen, and studio replies that are not JSON are reported by the game (an exception thrown and
// caught inside the wasm) while it plays on.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import * as phonePage from "./phone_page.mjs";
import { waitForLog, openPhonePage, withLog, log } from "./phone_page.mjs";

let lab;
before(async () => { lab = await phonePage.startPhoneLab("page-start"); });
after(async () => { await lab?.close(); });

const ownFile = (url) => /\/(weighin\.(js|wasm|data))$/.exec(new URL(url).pathname)?.[1];

test("a fresh page asks for each of its files once and draws its first frame", async () => {
  const asked = [];
  const prepare = async (page) => {
    await page.setCacheEnabled(false);
    page.on("request", (request) => { const file = ownFile(request.url()); if (file) asked.push(file); });
  };
  const { page, errors } = await openPhonePage(lab, "?seed=7", { prepare, fresh: true });
  await withLog(page, async () => {
    await waitForLog(page, "play: first frame drawn");
    assert.deepEqual(asked.sort(), ["weighin.data", "weighin.js", "weighin.wasm"]);
    assert.equal(await page.evaluate(() => document.getElementById("status")), null, "the loading text is gone");
    assert.deepEqual(errors, [], "no error on the page");
  });
  await page.close();
});

// Each case answers one of the page's files in its own way; the start stops with the reason.
const broken = [
  { name: "the wasm is missing", file: "weighin.wasm", reply: { status: 404, body: "no" }, reason: "weighin.wasm: HTTP 404" },
  { name: "the wasm is not a program", file: "weighin.wasm",
    reply: { status: 200, contentType: "application/wasm", body: Buffer.from("\0asm\x01\0\0\0\x01\xff\xff", "latin1") },
    reason: "CompileError" },
  { name: "the wasm is sent as another type and is not a program", file: "weighin.wasm",
    reply: { status: 200, contentType: "application/octet-stream", body: "not a program" }, reason: "CompileError" },
  { name: "the data file is missing", file: "weighin.data", reply: { status: 500, body: "cannot read" }, reason: "weighin.data: HTTP 500" },
];
for (const { name, file, reply, reason } of broken) {
  test(`${name}: the page says the game cannot start, and why`, async () => {
    const prepare = async (page) => {
      await page.setRequestInterception(true);
      page.on("request", (request) => (ownFile(request.url()) === file ? request.respond(reply) : request.continue()));
    };
    const { page } = await openPhonePage(lab, "?seed=7", { prepare, fresh: true });
    await withLog(page, async () => {
      await waitForLog(page, "page: the game cannot start: ");
      const line = (await log(page)).find((l) => l.startsWith("page: the game cannot start: "));
      assert.ok(line.includes(reason), line);
      const shown = await page.evaluate(() => document.getElementById("status")?.textContent);
      assert.equal(shown, line.replace("page: the game cannot start: ", "The game cannot start: "));
      assert.ok(!(await log(page)).some((l) => l.includes("first frame drawn")), "the game did not start");
    });
    await page.close();
  });
}

test("studio replies that are not JSON: the game reports the parse error and plays on", async () => {
  const odd = await phonePage.startPhoneLab("page-start-odd", { serverArguments: ["--fixed-reply", "<html>"] });
  try {
    const { page, errors } = await openPhonePage(odd, "?seed=7&editor", { fresh: true });
    await withLog(page, async () => {
      await waitForLog(page, "parse error at line 1, column 1 of the reply");
      await waitForLog(page, "play: first frame drawn");
      assert.deepEqual(errors, [], "no error on the page");
    });
    await page.close();
  } finally {
    await odd.close();
  }
});
