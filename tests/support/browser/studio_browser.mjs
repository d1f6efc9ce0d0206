// What the browser tests share: the stand-in studio server started on a free port, and Debian's
// headless Chromium launched for this closed network.
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

// The browser driver is the dashboard test's, installed there by scripts/install-deps.sh.
const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "..", "..", "dashboard", "browser", "package.json"));
export const puppeteer = require("puppeteer-core");

// Starts `binary` with `args` (and "--port 0") and resolves to { child, port } once it says where it
// listens; `onOutput` hears everything it writes to its standard output.
export async function startStudioServer(binary, args, { patience = 20000, onOutput } = {}) {
  const child = spawn(binary, ["--port", "0", ...args], { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`studio-server did not start:\n${output}`)), patience);
    child.stdout.on("data", (chunk) => {
      output += chunk;
      onOutput?.(chunk);
      const found = /listening on 127\.0\.0\.1:(\d+)/.exec(output);
      if (found) { clearTimeout(timer); resolve(Number(found[1])); }
    });
    child.on("exit", (code) => reject(new Error(`studio-server exited with ${code}:\n${output}`)));
  });
  return { child, port };
}

// Launches `chromium` headless with its profile in `profile` and the switches `extra`.
export async function launchChromium(chromium, profile, { extra = [], timeout = 30000 } = {}) {
  // Without the background-networking switches Chromium keeps calling home, which this closed
  // network refuses; the sandbox cannot start as root, and only then is it turned off.
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`, ...extra];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromium, args, headless: true, timeout });
}
