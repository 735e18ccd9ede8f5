// Drives the page in headless Chromium as a user would: picks the game
// folder through #game-folder (no settings file), checks the settings shown
// against those `keldor init` wrote, converts, downloads the package through
// #download and requires the native package's bytes, looks at the progress
// the page was told and the pictures it drew, then verifies and extracts
// the package given through #package-file. Then converts once more with a
// settings file given through #settings-file whose items make problems: the
// page must list the lines `keldor convert` writes on standard error, count
// what it counts and make its package. Keeps a screenshot.
//
//   node check-page.js URL GAME_DIR NATIVE_PACKAGE NATIVE_KCF OUT_DIR isolated|plain \
//                      PROBLEM_KCF PROBLEM_PACKAGE PROBLEM_STDERR
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [url, gameDir, nativePackage, nativeKcf, outDir, mode, problemKcf, problemPackage, problemStderr] =
  process.argv.slice(2);
if (!problemStderr) {
  console.error("usage: check-page.js URL GAME_DIR NATIVE_PACKAGE NATIVE_KCF OUT_DIR isolated|plain " +
    "PROBLEM_KCF PROBLEM_PACKAGE PROBLEM_STDERR");
  process.exit(2);
}
const expectIsolated = mode === "isolated";
const failures = [];
const check = (ok, what) => {
  console.log(`  ${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
};

// Waits for a file to be downloaded whole into the folder.
async function downloaded(folder, name, timeoutMs) {
  const file = path.join(folder, name);
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const partial = fs.readdirSync(folder).some((n) => n.endsWith(".crdownload"));
    if (fs.existsSync(file) && !partial) return fs.readFileSync(file);
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no download of ${name} within ${timeoutMs / 1000} s`);
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "keldor-downloads-"));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "keldor-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    // Without the networking switches the browser's own background
    // connections fail, and with them the page's.
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--no-first-run", "--disable-dev-shm-usage"],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1200, height: 900 });
    page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));
    page.on("console", (message) => { if (message.type() === "error") console.log(`  console: ${message.text()}`); });
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

    await page.goto(url, { waitUntil: "load" });
    const isolated = await page.evaluate(() => self.crossOriginIsolated === true);
    check(isolated === expectIsolated, `crossOriginIsolated is ${isolated}`);

    // The folder as a user picks it: the browser lists it with its paths.
    const folderInput = await page.$("#game-folder");
    await folderInput.uploadFile(path.resolve(gameDir));
    await page.waitForFunction(() => document.querySelector("#settings").textContent !== "", { timeout: 60000 });

    // The settings shown and offered are those `keldor init` writes. The
    // page reads the folder as /in/NAME/, which the comment naming the
    // folder says in place of the native path.
    const nativeFolder = path.resolve(gameDir) + "/";
    const kcf = Buffer.from(fs.readFileSync(nativeKcf).toString("latin1")
      .replace(nativeFolder, `/in/${path.basename(gameDir)}/`), "latin1");
    const shown = await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      return { same: new TextDecoder("shift_jis").decode(bytes) === document.querySelector("#settings").textContent,
        name: document.querySelector("#settings-download").download };
    }, kcf.toString("base64"));
    check(shown.same, "the settings shown are keldor init's");
    await page.click("#settings-download");
    const kcfDownloaded = await downloaded(downloads, shown.name, 30000);
    check(kcfDownloaded.equals(kcf), `the settings downloaded as ${shown.name} are keldor init's bytes`);

    await page.click("#convert");
    await page.waitForFunction(() => document.querySelector("#download") ||
      /failed|error/i.test(document.querySelector("#outcome").textContent), { timeout: 600000 });
    const outcome = await page.$eval("#outcome", (e) => e.textContent);
    console.log(`  ${outcome}`);
    const name = await page.$eval("#download", (e) => e.download);
    check(name === path.basename(nativePackage), `the download is named ${name}`);
    await page.click("#download");
    const bytes = await downloaded(downloads, name, 60000);
    check(bytes.equals(fs.readFileSync(nativePackage)), `the package downloaded has the native package's ${bytes.length} bytes`);

    // The progress the conversion reported: entries stored never ahead of
    // those read, and at the end every entry of the package stored.
    const progress = await page.evaluate(() => window.keldorProgress);
    const rows = await page.$$eval("#entries tbody tr", (r) => r.length);
    const last = progress[progress.length - 1] || {};
    const ordered = progress.every((p, i) => p.entriesStored <= p.entriesRead &&
      (i === 0 || (p.entriesRead >= progress[i - 1].entriesRead && p.entriesStored >= progress[i - 1].entriesStored)));
    check(ordered && progress.length === 2 * rows, `${progress.length} progress reports, in order, two per entry`);
    check(last.entriesStored === rows && last.entriesRead === rows && last.bytesStored === last.bytesRead,
      `the last report: ${last.entriesStored}/${last.entriesRead} entries, ${last.bytesStored}/${last.bytesRead} bytes`);
    const problems = await page.$$eval("#problems li", (l) => l.length);
    check(problems === 0, `${problems} problems listed (the sample game has none)`);

    // Every picture entry of the table gets a figure; those in view are drawn.
    const pictureRows = await page.$$eval("#entries tbody tr", (r) =>
      r.filter((row) => /^picture /.test(row.lastElementChild.textContent)).length);
    const figures = await page.$$eval("#pictures figure", (f) => f.length);
    check(figures === pictureRows && figures > 0, `${figures} pictures for ${pictureRows} picture entries`);
    await page.$eval("#pictures", (grid) => grid.scrollIntoView());
    await page.waitForFunction(() => document.querySelector("#pictures figure[data-drawn]"), { timeout: 30000 });
    // A picture with a mask has transparent pixels where the mask is 0.
    const masked = await page.$$eval("#pictures figure[data-drawn]", (drawn) => drawn.some((figure) => {
      const canvas = figure.querySelector("canvas");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 3; i < data.length; i += 4) if (data[i] === 0) return true;
      return false;
    }));
    check(masked, "a masked picture is drawn with transparency");
    await page.screenshot({ path: path.join(outDir, `page-${mode}.png`), fullPage: true });

    // A package given to the page: verify, then extract.
    const packageInput = await page.$("#package-file");
    await packageInput.uploadFile(path.resolve(nativePackage));
    await page.click("#verify");
    await page.waitForFunction(() => /^keldor verify: status/.test(document.querySelector("#package-output").textContent));
    const verified = await page.$eval("#package-output", (e) => e.textContent);
    check(/^keldor verify: status 0\n/.test(verified), "verify of the given package: status 0");
    await page.click("#extract");
    await page.waitForFunction(() => /^keldor extract: status/.test(document.querySelector("#package-output").textContent));
    const extracted = await page.$$eval("#extracted a", (a) => a.map((l) => l.download));
    check(extracted.length === rows + pictureRows,
      `extract gave ${extracted.length} files: the ${rows} entries and a PNG of each picture`);

    // Settings given, with problems: the lines and the count of the command line.
    const stderrLines = fs.readFileSync(problemStderr, "utf8").split("\n").filter((l) => l !== "");
    const counted = Number(/, (\d+) problems?$/.exec(stderrLines.pop())[1]);
    const settingsInput = await page.$("#settings-file");
    await settingsInput.uploadFile(path.resolve(problemKcf));
    await page.waitForFunction(() => /^Your settings file/.test(document.querySelector("#settings").textContent));
    await page.click("#convert");
    await page.waitForFunction(() => document.querySelector("#download") ||
      /failed|error/i.test(document.querySelector("#outcome").textContent), { timeout: 600000 });
    const listed = await page.$$eval("#problems li", (l) => l.map((item) => item.textContent));
    const count = Number(await page.$eval("#problem-count", (e) => e.textContent));
    check(JSON.stringify(listed) === JSON.stringify(stderrLines),
      `the problems listed are keldor convert's ${stderrLines.length} lines`);
    check(count === counted && counted > 0, `${count} problems counted, as keldor convert counts ${counted}`);
    const problemName = await page.$eval("#download", (e) => e.download);
    await page.click("#download");
    const problemBytes = await downloaded(downloads, problemName, 60000);
    check(problemBytes.equals(fs.readFileSync(problemPackage)),
      `the package ${problemName} made with the given settings has the native package's bytes`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  if (failures.length) {
    console.error(`page (${mode}): ${failures.length} check(s) failed:\n  ${failures.join("\n  ")}`);
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(`page (${mode}): ${error.stack || error}`);
  process.exit(1);
});
