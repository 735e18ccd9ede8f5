// How the page does against the native program on games of many small files
// and on one large game: for each game, `keldor init` and `keldor convert`
// by build/keldor, then the same two steps in the page in headless Chromium
// (served cross-origin isolated, so with threads), and the ratios. A
// benchmark to run by hand, never a test: the numbers depend on the machine.
//
//   NODE_PATH=build-web/npm/node_modules node tools/web/bench.js [--no-isolation] [GAME_KIND...]
//
// --no-isolation serves the page without the cross-origin isolation
// headers, so it runs on one thread (keldor-st).
// GAME_KIND is small-4000, small-40000 or large-47mb (all three when none is
// given). The games are written once into build-web/bench/ beside the sample
// game (build/sample/game), which every one of them starts from. The page's
// times are those it measures itself (window.keldorTimes), from the folder
// chosen to the settings shown and from Convert to the package shown, so the
// test harness's own cost of handing 40,000 files to the browser is left out.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync, spawn } = require("child_process");
const puppeteer = require("puppeteer-core");
const { kinds, folderSize, writeGame } = require("./games.js");

const root = path.resolve(__dirname, "../..");
const native = process.env.KELDOR_NATIVE || path.join(root, "build/keldor");
const sample = process.env.KELDOR_SAMPLE || path.join(root, "build/sample/game");
const plain = process.argv.includes("--no-isolation");
const site = path.join(root, "build-web/site");
const benchDir = path.join(root, "build-web/bench");

// The game of one kind, written once: the sample game and what the kind adds.
function gameOf(kind) {
  const folder = path.join(benchDir, kind, "GAME");
  if (fs.existsSync(path.join(folder, ".complete"))) return folder;
  fs.rmSync(path.dirname(folder), { recursive: true, force: true });
  fs.mkdirSync(path.dirname(folder), { recursive: true });
  writeGame(kind, sample, folder);
  fs.writeFileSync(path.join(folder, ".complete"), "");
  return folder;
}

function fileCount(folder) {
  let count = 0;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    count += entry.isDirectory() ? fileCount(path.join(folder, entry.name)) : 1;
  }
  return count;
}

function seconds(action) {
  const from = process.hrtime.bigint();
  action();
  return Number(process.hrtime.bigint() - from) / 1e9;
}

// build/keldor init, then convert with the settings it wrote.
function nativeRun(kind, game) {
  const work = path.join(benchDir, kind, "native");
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const kcf = path.join(work, "game.kcf");
  const quiet = { stdio: ["ignore", "ignore", "ignore"] };
  const init = seconds(() => execFileSync(native, ["init", game, "-o", kcf], quiet));
  const convert = seconds(() => {
    try {
      execFileSync(native, ["convert", "-q", kcf, game, "-o", work], quiet);
    } catch (error) {
      if (error.status !== 1) throw error;  // 1: a package with problems
    }
  });
  return { init, convert };
}

async function startServer() {
  const server = spawn(process.execPath, [path.join(__dirname, "serve.js"), ...(plain ? ["--no-isolation"] : []), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (data) => {
      text += data;
      const found = /http:\/\/\S+/.exec(text);
      if (found) resolve(found[0]);
    });
    server.on("exit", () => reject(new Error("serve.js ended")));
  });
  return { server, url };
}

async function pageRun(browser, url, game) {
  const page = await browser.newPage();
  try {
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => window.keldorReady === true, { timeout: 60000 });
    const input = await page.$("#game-folder");
    await input.uploadFile(game);
    await page.waitForFunction(() => window.keldorTimes.settingsShown !== undefined, { timeout: 1800000, polling: 200 });
    const made = await page.$eval("#settings-step", (e) => !e.hidden);
    if (!made) throw new Error(`the page made no settings: ${await page.$eval("#game-error", (e) => e.textContent)}`);
    // The dry run of the settings, which the page runs once they are shown.
    await page.waitForFunction(() => window.keldorTimes.checked !== undefined, { timeout: 1800000, polling: 200 });
    if (await page.$eval("#convert", (b) => b.disabled)) {
      throw new Error(`the settings failed their check: ${await page.$eval("#check-summary", (e) => e.textContent)}`);
    }
    await page.click("#convert");
    await page.waitForFunction(() => window.keldorTimes.converted !== undefined, { timeout: 1800000, polling: 200 });
    const t = await page.evaluate(() => window.keldorTimes);
    const outcome = await page.$eval("#outcome", (e) => e.textContent);
    if (process.env.KELDOR_BENCH_DETAIL) console.log(JSON.stringify(t));
    return { init: (t.settingsShown - t.chosen) / 1000, check: (t.checked - t.settingsShown) / 1000,
      convert: (t.converted - t.convertClicked) / 1000, outcome };
  } finally {
    await page.close();
  }
}

async function main() {
  const chosen = process.argv.slice(2).filter((a) => !a.startsWith("--"));
  const wanted = chosen.length ? chosen : Object.keys(kinds);
  for (const kind of wanted) if (!kinds[kind]) throw new Error(`no game kind ${kind}: ${Object.keys(kinds).join(", ")}`);
  if (!fs.existsSync(native) || !fs.existsSync(sample)) throw new Error("build build/keldor and the sample game first");
  const { server, url } = await startServer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "keldor-bench-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"],
  });
  const rows = [];
  try {
    for (const kind of wanted) {
      const game = gameOf(kind);
      const files = fileCount(game) - 1;  // less the mark of a complete game
      const mb = (folderSize(game) / 1e6).toFixed(1);
      const n = nativeRun(kind, game);
      const p = await pageRun(browser, url, game);
      rows.push({ kind, files, mb, n, p });
      console.log(`${kind}: ${p.outcome}`);
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const f = (s) => s.toFixed(2).padStart(7);
  // The page's check (a dry run of the settings) has no step of its own on
  // the command line: it is shown beside the others, in no ratio.
  console.log("\n| game | files | MB | init native | init page | ratio | convert native | convert page | ratio | page's check |");
  console.log("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|");
  for (const { kind, files, mb, n, p } of rows) {
    console.log(`| ${kind} | ${files} | ${mb} | ${f(n.init)} s | ${f(p.init)} s | ${(p.init / n.init).toFixed(2)} | ` +
      `${f(n.convert)} s | ${f(p.convert)} s | ${(p.convert / n.convert).toFixed(2)} | ${f(p.check)} s |`);
  }
}

main().catch((error) => {
  console.error(`bench: ${error.stack || error}`);
  process.exit(1);
});
