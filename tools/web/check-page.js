// Drives the page in headless Chromium as a user would, and keeps a
// screenshot of each case in SHOTS_DIR:
//  - the sample game picked through #game-folder (no settings file): the
//    settings shown and downloaded are `keldor init`'s, naming the user's
//    folder; the package downloaded has the native bytes; the progress was
//    in order and ended with every entry stored; the pictures are drawn;
//  - a GRDAT picked by clicking a picture: the package is made again with
//    it, and the settings downloaded then give the native program the same
//    package;
//  - the package given through #package-file: verify, then extract as one
//    zip of every entry and a PNG of each picture;
//  - settings given with items that make problems: the problems listed are
//    the lines `keldor convert` writes on standard error, counted as it counts;
//  - a settings file that fails its checks: shown failed before Convert;
//  - the folder above the game picked: the error names the subfolder to pick;
//  - a game of 4,000 small files: settings, conversion, the native bytes;
//    the folder input holds no files once the page has taken them.
//
//   node check-page.js URL SHOTS_DIR isolated|plain CASES_DIR
//
// CASES_DIR is what tools/web/check.sh prepared: game/ (the sample game),
// init.kcf and init.pak (native init and its package), problems.kcf,
// problems.pak and problems-stderr.txt, failing.kcf, above/ (a folder that
// holds the game one level down), many/ with many.pak (the 4,000-file game).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");
const fflate = require("fflate");

const [url, shotsDir, mode, casesDir] = process.argv.slice(2);
if (!casesDir) {
  console.error("usage: check-page.js URL SHOTS_DIR isolated|plain CASES_DIR");
  process.exit(2);
}
const cases = (name) => path.join(casesDir, name);
const expectIsolated = mode === "isolated";
const failures = [];
const check = (ok, what) => {
  console.log(`  ${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
};

// Waits for a file to be downloaded whole into the folder, and takes it away.
async function downloaded(folder, name, timeoutMs) {
  const file = path.join(folder, name);
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const partial = fs.readdirSync(folder).some((n) => n.endsWith(".crdownload"));
    if (fs.existsSync(file) && !partial) {
      const bytes = fs.readFileSync(file);
      fs.rmSync(file);
      return bytes;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no download of ${name} within ${timeoutMs / 1000} s`);
}

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);

async function main() {
  fs.mkdirSync(shotsDir, { recursive: true });
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "keldor-downloads-"));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "keldor-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    // Without the networking switches the browser's own background
    // connections fail, and with them the page's.
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-dev-shm-usage"],
  });
  let page;
  const shot = (name) => page.screenshot({ path: path.join(shotsDir, `${mode}-${name}.png`), fullPage: true });
  const fresh = async () => {
    if (page) await page.close();
    page = await browser.newPage();
    await page.setViewport({ width: 1200, height: 900 });
    page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));
    page.on("console", (message) => { if (message.type() === "error") console.log(`  console: ${message.text()}`); });
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => window.keldorReady === true, { timeout: 60000 });
  };
  // The folder as a user picks it, and the settings the page makes or is given.
  const pickGame = async (folder, settings) => {
    if (settings) await (await page.$("#settings-file")).uploadFile(path.resolve(settings));
    await (await page.$("#game-folder")).uploadFile(path.resolve(folder));
    await page.waitForFunction(() => window.keldorTimes.settingsShown !== undefined, { timeout: 600000 });
  };
  const checked = () => page.waitForFunction(() => window.keldorTimes.checked !== undefined, { timeout: 600000 });
  // The outcome, once the package's index is shown as well (it follows the
  // outcome a moment later).
  const converted = async () => {
    await page.waitForFunction(() => window.keldorTimes.converted !== undefined, { timeout: 600000 });
    if (await page.$eval("#outcome", (e) => e.className !== "outcome-failed")) {
      await page.waitForFunction(() => window.keldorTimes.indexShown !== undefined, { timeout: 600000 });
    }
    return text(page, "#outcome");
  };
  const convert = async () => {
    await page.evaluate(() => { delete window.keldorTimes.converted; });
    await page.click("#convert");
    return converted();
  };
  const downloadPackage = async () => {
    const name = await page.$eval("#download", (e) => e.download);
    await page.click("#download");
    return { name, bytes: await downloaded(downloads, name, 60000) };
  };
  const downloadSettings = async () => {
    const name = await page.$eval("#settings-download", (e) => e.download);
    await page.click("#settings-download");
    return downloaded(downloads, name, 30000);
  };

  try {
    // --- The sample game, settings made by the page -------------------------------
    await fresh();
    const isolated = await page.evaluate(() => self.crossOriginIsolated === true);
    check(isolated === expectIsolated, `crossOriginIsolated is ${isolated}`);
    await pickGame(cases("game"));
    await checked();
    // The settings are `keldor init`'s, with the folder named as the user
    // knows it: by its own name.
    const nativeFolder = path.resolve(cases("game")) + "/";
    const kcf = Buffer.from(fs.readFileSync(cases("init.kcf")).toString("latin1").replace(nativeFolder, "game/"), "latin1");
    const kcfDownloaded = await downloadSettings();
    check(kcfDownloaded.equals(kcf), "the settings downloaded are keldor init's bytes, naming the folder game/");
    check(!/\/in\//.test(await page.$eval("#settings", (e) => e.value)), "the settings shown name no /in/ path");
    check(/Item 00 /.test(await text(page, "#init-report")), "init's report is shown");
    check(/The settings are good/.test(await text(page, "#check-summary")), "the settings are checked before Convert");
    const outcome = await convert();
    console.log(`  ${outcome}`);
    check(await page.$eval("#outcome", (e) => e.className === "outcome-clean"), "the outcome is shown clean");
    check((await text(page, "#status")) === "", "the status line is empty once the package is made");
    const made = await downloadPackage();
    check(made.bytes.equals(fs.readFileSync(cases("init.pak"))), `the package ${made.name} has the native package's bytes`);

    // The progress reported: in order, stored never ahead of read, and at
    // the end every entry of the package stored.
    const progress = await page.evaluate(() => window.keldorProgress);
    const rows = await page.$$eval("#entries tbody tr", (r) => r.length);
    const last = progress[progress.length - 1] || {};
    const ordered = progress.every((p, i) => p.entriesStored <= p.entriesRead && p.bytesStored <= p.bytesRead &&
      (i === 0 || (p.entriesRead >= progress[i - 1].entriesRead && p.entriesStored >= progress[i - 1].entriesStored)));
    check(ordered && progress.length > 0, `${progress.length} progress reports, in order`);
    check(last.entriesStored === rows && last.entriesRead === rows,
      `the last report: ${last.entriesStored}/${last.entriesRead} entries of ${rows}`);
    const bar = await page.$eval("#progress", (p) => ({ value: p.value, max: p.max }));
    check(bar.value === bar.max, "the bar is full at the end");
    check((await page.$$("#problems li")).length === 0, "no problems listed (the sample game has none)");

    // Every picture entry of the index gets a figure; those in view are drawn.
    const pictureRows = await page.$$eval("#entries tbody tr", (r) =>
      r.filter((row) => /^picture /.test(row.lastElementChild.textContent)).length);
    const figures = await page.$$eval("#pictures figure", (f) => f.length);
    check(figures === pictureRows && figures > 0, `${figures} pictures for ${pictureRows} picture entries`);
    await page.$eval("#pictures", (grid) => grid.scrollIntoView());
    await page.waitForFunction(() => document.querySelector("#pictures figure[data-drawn]"), { timeout: 30000 });
    const masked = await page.$$eval("#pictures figure[data-drawn]", (drawn) => drawn.some((figure) => {
      const canvas = figure.querySelector("canvas");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 3; i < data.length; i += 4) if (data[i] === 0) return true;
      return false;
    }));
    check(masked, "a masked picture is drawn with transparency");
    await shot("sample");

    // --- A GRDAT picked by clicking a picture ---------------------------------------
    const target = await page.$eval("#pictures figure", (f) => f.dataset.name);
    await page.evaluate(() => { delete window.keldorTimes.converted; delete window.keldorTimes.checked; });
    await page.click(`#pictures figure[data-name="${target}"] button[data-mode="GRDAT"]`);
    await converted();
    const settingsText = await page.$eval("#settings", (e) => e.value);
    check(new RegExp(`^GRDAT=${target.replace(/[.]/g, "\\.")}\\r?$`, "m").test(settingsText),
      `clicking GRDAT under ${target} puts GRDAT=${target} in the settings`);
    await page.waitForFunction((name) => {
      const f = document.querySelector(`#pictures figure[data-name="${name}"]`);
      return f && f.dataset.mode === "GRDAT" && f.dataset.drawn;
    }, { timeout: 30000 }, target);
    await shot("grdat");
    const grdat = await downloadPackage();
    const grdatKcf = path.join(downloads, "grdat.kcf");
    fs.writeFileSync(grdatKcf, await downloadSettings());
    const nativeOut = fs.mkdtempSync(path.join(os.tmpdir(), "keldor-grdat-"));
    execFileSync(path.resolve("build/keldor"), ["convert", "-q", grdatKcf, cases("game"), "-o", nativeOut]);
    const nativeGrdat = execFileSync("find", [nativeOut, "-name", grdat.name]).toString().trim();
    check(nativeGrdat && grdat.bytes.equals(fs.readFileSync(nativeGrdat)),
      "the package with the GRDAT picked by clicking has the bytes keldor convert makes with those settings");
    check(!grdat.bytes.equals(made.bytes), "and differs from the package without it");
    fs.rmSync(nativeOut, { recursive: true, force: true });

    // --- A package given to the page: verify, then extract as one zip -----------------
    await (await page.$("#package-file")).uploadFile(path.resolve(cases("init.pak")));
    await page.click("#verify");
    await page.waitForFunction(() => /^keldor verify: status/.test(document.querySelector("#package-output").textContent));
    check(/^keldor verify: status 0\n/.test(await text(page, "#package-output")), "verify of the given package: status 0");
    await page.click("#extract");
    await page.waitForFunction(() => document.querySelector("#extracted-zip") ||
      /^keldor extract: status [^0]/.test(document.querySelector("#package-output").textContent), { timeout: 60000 });
    const zipName = await page.$eval("#extracted-zip", (e) => e.download);
    await page.click("#extracted-zip");
    const zip = fflate.unzipSync(new Uint8Array(await downloaded(downloads, zipName, 30000)));
    const names = Object.keys(zip);
    check(names.length === rows + pictureRows,
      `extract gave one zip of ${names.length} files: the ${rows} entries and a PNG of each of ${pictureRows} pictures`);
    check(!/--force/.test(await text(page, "#package-output")), "no command-line option is offered on the page");
    await shot("extract");

    // --- Settings given, with problems: the lines and the count of the command line ----
    await fresh();
    const stderrLines = fs.readFileSync(cases("problems-stderr.txt"), "utf8").split("\n").filter((l) => l !== "");
    const counted = Number(/, (\d+) problems?$/.exec(stderrLines.pop())[1]);
    await pickGame(cases("game"), cases("problems.kcf"));
    await checked();
    check(Number(/(\d+) problems?\./.exec(await text(page, "#check-summary"))?.[1]) === counted,
      "the check of the given settings counts the problems before Convert");
    await convert();
    const listed = await page.$$eval("#problems li", (l) => l.map((item) => item.dataset.line));
    check(JSON.stringify(listed) === JSON.stringify(stderrLines),
      `the problems listed are keldor convert's ${stderrLines.length} lines`);
    const count = Number(await text(page, "#problem-count"));
    check(count === counted && counted > 0, `${count} problems counted, as keldor convert counts ${counted}`);
    check(await page.$eval("#outcome", (e) => e.className === "outcome-problems"), "the outcome is shown with problems");
    const problemPackage = await downloadPackage();
    check(problemPackage.bytes.equals(fs.readFileSync(cases("problems.pak"))),
      `the package ${problemPackage.name} made with the given settings has the native package's bytes`);
    await shot("problems");

    // --- A settings file that fails ------------------------------------------------------
    await fresh();
    await pickGame(cases("game"), cases("failing.kcf"));
    await checked();
    check(await page.$eval("#check-summary", (e) => e.className === "outcome-failed" &&
      /cannot be converted/.test(e.textContent) && /RUNVERS/.test(e.textContent)),
    "a failing settings file is shown failed, with its reason, before Convert");
    check(await page.$eval("#convert", (b) => b.disabled), "and Convert stays off");
    check((await text(page, "#status")) === "", "and the status line is empty");
    await shot("failing-settings");

    // --- The folder above the game -----------------------------------------------------
    await fresh();
    await pickGame(cases("above"));
    const error = await page.$eval("#game-error", (e) => (e.hidden ? "" : e.textContent));
    check(/holds no GAMEEXE\.INI/.test(error) && /subfolder game holds GAMEEXE\.INI: pick that folder/.test(error),
      "the folder above the game: the error names the subfolder to pick");
    await shot("folder-above");

    // --- A game of 4,000 small files ----------------------------------------------------
    await fresh();
    await pickGame(cases("many"));
    // The page keeps the files; an input that kept them too would have the
    // browser take in every path again whenever the page's state changes.
    check(await page.$eval("#game-folder", (e) => e.files.length === 0 && e.value === ""),
      "the 4,000-file game: the folder input lets go of the files once the page has them");
    await checked();
    const many = await page.evaluate(() => window.keldorTimes);
    await convert();
    const manyPackage = await downloadPackage();
    check(manyPackage.bytes.equals(fs.readFileSync(cases("many.pak"))),
      `the 4,000-file game: the package has the native bytes (settings in ${((many.settingsShown - many.chosen) / 1000).toFixed(1)} s)`);
    await page.$eval("#result-step", (e) => e.scrollIntoView());
    await shot("many-files");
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
