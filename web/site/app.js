// The page: gathers the chosen files, hands them to the program's worker and
// shows what comes back. Nothing is sent anywhere. What the page shows as
// facts (the index, the problems, init's choices) comes from the program as
// data, never from its console text.
"use strict";

const $ = (id) => document.getElementById(id);
const worker = new Worker("worker.js");
const state = {
  files: [],
  folder: "",
  settings: null,     // { bytes, name, given }: the settings as the program reads them now
  checked: null,      // the dry run of those settings
  urls: new Map(),    // object URLs by what they stand for, revoked when replaced
  pictures: null,
  busy: false,
  reconvert: false,   // a setting changed by clicking a picture: make the package again
};

// Threads need SharedArrayBuffer, which a page has only when it is served
// cross-origin isolated (the COOP and COEP headers of tools/web/serve.sh).
const threads = self.crossOriginIsolated === true;
$("engine").textContent = threads
  ? "Running with threads."
  : "Running on one thread (the server sends no cross-origin isolation headers).";
worker.postMessage({ type: "load", threads });
// When each step began and ended (performance.now()), for tools/web/bench.js.
window.keldorTimes = {};

function size(bytes) {
  if (bytes < 1 << 20) return `${(bytes / 1024).toFixed(0)} KiB`;
  return `${(bytes / (1 << 20)).toFixed(1)} MiB`;
}
const plural = (n, one, many) => `${n.toLocaleString("en")} ${n === 1 ? one : many || one + "s"}`;

function objectUrl(key, blob) {
  if (state.urls.has(key)) URL.revokeObjectURL(state.urls.get(key));
  state.urls.delete(key);
  if (!blob) return null;
  const url = URL.createObjectURL(blob);
  state.urls.set(key, url);
  return url;
}

// The one line that says what the page is doing; empty when it does nothing.
function status(text) { $("status").textContent = text || ""; }

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

// An error that stops the work, open where the user looks, with what to do.
function showError(box, title, lines, advice) {
  const target = $(box);
  target.replaceChildren(element("strong", title));
  for (const line of lines || []) if (line) target.append(element("pre", line));
  if (advice) target.append(element("p", advice, "advice"));
  target.hidden = false;
  target.scrollIntoView({ block: "nearest" });
}

// --- Choosing the game ---------------------------------------------------------
// The files of one folder with their paths below its parent ("GAME/DATA/X.PDT").
function fromInput(fileList) {
  return Array.from(fileList, (file) => ({ path: file.webkitRelativePath || file.name, file }));
}

// A dropped folder, walked through the entries API where the browser has it.
async function fromDrop(items) {
  const files = [];
  const readAll = (reader) => new Promise((resolve, reject) => {
    const all = [];
    const next = () => reader.readEntries((batch) => {
      if (batch.length === 0) resolve(all); else { all.push(...batch); next(); }
    }, reject);
    next();
  });
  async function walk(entry, prefix) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      files.push({ path: prefix + entry.name, file });
    } else if (entry.isDirectory) {
      for (const child of await readAll(entry.createReader())) await walk(child, `${prefix}${entry.name}/`);
    }
  }
  const roots = Array.from(items, (item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  for (const root of roots) await walk(root, "");
  return files;
}

async function settingsGiven() {
  const file = $("settings-file").files[0];
  return file ? { name: file.name, bytes: await file.arrayBuffer() } : null;
}

// The folder that holds GAMEEXE.INI below the one picked, when the picked one
// holds none itself: "TOP/GAME" for "TOP/GAME/GAMEEXE.INI".
function gameFolderBelow(files, top) {
  const ini = (path) => /(^|\/)GAMEEXE\.INI$/i.test(path);
  if (files.some((f) => ini(f.path) && f.path.split("/").length === 2)) return null;
  const below = files.filter((f) => ini(f.path)).map((f) => f.path.split("/").slice(0, -1).join("/"));
  below.sort((a, b) => a.split("/").length - b.split("/").length);
  return below.length ? below : [];
}

async function gameChosen(files) {
  window.keldorTimes = { chosen: performance.now() };
  state.files = files.filter((f) => f.path.includes("/"));
  $("convert").disabled = true;
  $("game-error").hidden = true;
  $("settings-step").hidden = true;
  $("result-step").hidden = true;
  if (state.files.length === 0) {
    showError("game-error", "No folder was chosen.", [], "Choose the game's folder itself, not files inside it.");
    return;
  }
  state.folder = state.files[0].path.split("/")[0];
  // A file's size costs the browser a round trip of its own (a second per
  // 2,000 files or so): the sizes are learnt from the bytes read instead.
  $("game-summary").textContent = `${state.folder}: ${plural(state.files.length, "file")}`;
  const below = gameFolderBelow(state.files, state.folder);
  if (below) {
    const where = below.length
      ? `Its subfolder ${below[0].split("/").slice(1).join("/")} holds GAMEEXE.INI: pick that folder.`
      : "Pick the folder in which the game's GAMEEXE.INI lies (the folder the game was installed into).";
    showError("game-error", `The folder ${state.folder} holds no GAMEEXE.INI, so it is no installed AVG32 game.`,
      [], where);
    window.keldorTimes.settingsShown = performance.now();
    return;
  }
  status(`Reading ${plural(state.files.length, "file")}…`);
  state.busy = true;
  const { batches, rest, bytesRead } = await readAhead(state.files);
  window.keldorTimes.read = performance.now();
  $("game-summary").textContent = `${state.folder}: ${plural(state.files.length, "file")}` +
    (rest.length ? "" : `, ${size(bytesRead)}`);
  const given = await settingsGiven();
  status(given ? "Reading the settings…" : "Looking through the game for its settings…");
  worker.postMessage({ type: "game", folder: state.folder, batches, files: rest, settings: given },
    batches.map((b) => b.buffer));
}

// The game's files are read here before the program starts. The browser
// hands over a file's bytes in a round trip for each, about a millisecond,
// and tells a file's size in another: the program's own reads (some 10,000
// for a game of 4,000 small files), one round trip each from the worker,
// took a minute, and handing 4,000 File objects to the worker took seconds
// (each one's size is asked for on the way). So the files are read here many
// at a time, in the order they were listed, up to a budget of memory
// (outside the program's own), and go to the worker as a few large buffers;
// those left when the budget is spent go as File objects and are read where
// they lie. A read is begun only while the budget lasts; the reads under way
// then may pass it by their own sizes, which are not known beforehand.
const kReadAheadBudget = 512 * 1024 * 1024;
const kBatchBytes = 64 * 1024 * 1024;
const kReadsAtOnce = 64;

// The status line counts the files read, at most this often: reading a game
// of 40,000 files takes long enough to need a sign that it goes on.
const kReadCountEveryMs = 250;

async function readAhead(files) {
  const bytes = [];
  let next = 0;
  let done = 0;
  let bytesRead = 0;
  let shown = performance.now();
  await Promise.all(Array.from({ length: kReadsAtOnce }, async () => {
    while (next < files.length && bytesRead < kReadAheadBudget) {
      const at = next++;
      bytes[at] = new Uint8Array(await files[at].file.arrayBuffer());
      bytesRead += bytes[at].length;
      if (++done % 64 === 0 && performance.now() - shown >= kReadCountEveryMs) {
        shown = performance.now();
        status(`Reading ${done.toLocaleString("en")} of ${plural(files.length, "file")}, ${size(bytesRead)}…`);
      }
    }
  }));
  const count = next;
  const batches = [];
  for (let at = 0; at < count;) {
    let total = 0;
    const from = at;
    do total += bytes[at++].length; while (at < count && total + bytes[at].length <= kBatchBytes);
    const all = new Uint8Array(total);
    const listed = [];
    for (let i = from, offset = 0; i < at; offset += bytes[i++].length) {
      all.set(bytes[i], offset);
      listed.push({ path: files[i].path, at: offset, size: bytes[i].length });
    }
    batches.push({ buffer: all.buffer, files: listed });
  }
  return { batches, rest: files.slice(count), bytesRead };
}

$("game-folder").addEventListener("change", (e) => {
  const files = fromInput(e.target.files);
  // The page keeps the files; the input lets go of them. A file input's
  // choice is part of the state the page reports to the browser whenever
  // that state changes, every path of it: for a game of 40,000 files, 17 MB
  // that the browser took two and a half seconds to take in, in the middle
  // of a conversion. (Cleared, the same folder can also be chosen again.)
  e.target.value = "";
  gameChosen(files);
});
$("settings-file").addEventListener("change", () => { if (state.files.length) gameChosen(state.files); });

function dropZone(zone, onDrop) {
  zone.addEventListener("dragover", (e) => { e.preventDefault(); zone.classList.add("over"); });
  zone.addEventListener("dragleave", () => zone.classList.remove("over"));
  zone.addEventListener("drop", (e) => {
    e.preventDefault();
    zone.classList.remove("over");
    onDrop(e.dataTransfer);
  });
}
dropZone($("drop-zone"), async (data) => gameChosen(await fromDrop(data.items)));

// --- The settings ------------------------------------------------------------------
function showSettings(m) {
  Object.assign(window.keldorTimes, { settingsShown: performance.now(), readSeconds: m.readSeconds,
    initSeconds: m.initSeconds });
  state.busy = false;
  status("");
  const report = m.report;
  if (!m.bytes) {
    const lines = (report ? report.errors : []).map((l) => l.replace(/^keldor init: /, ""));
    showError("game-error", `No settings could be made for ${m.folder}.`, lines,
      "Pick the folder in which the game's GAMEEXE.INI lies, or give a settings file.");
    return;
  }
  $("settings-step").hidden = false;
  state.settings = { bytes: new Uint8Array(m.bytes), name: m.name, given: m.given };
  $("settings").value = settingsText(state.settings.bytes);
  settingsDownload();
  $("init-report-box").hidden = !report;
  if (report) showInitReport(report);
  $("check-summary").textContent = "Checking the settings against the game…";
  $("check-problems").replaceChildren();
  $("check-lines").textContent = "";
  status("Checking the settings…");
  state.busy = true;
}

// Settings are Shift-JIS as init writes them, or UTF-8 or UTF-16 with their mark.
function settingsText(bytes) {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return new TextDecoder("utf-8").decode(bytes);
  if ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff)) {
    return new TextDecoder(bytes[0] === 0xff ? "utf-16le" : "utf-16be").decode(bytes);
  }
  return shiftJis.decode(bytes);
}

function showInitReport(report) {
  const warnings = $("init-warnings");
  warnings.replaceChildren();
  for (const line of report.warnings || []) warnings.append(element("li", line));
  const lines = [
    `Game folder: ${report.folder}`,
    `TITLESTR=${report.title}  (${report.titleReason})`,
    `FILENAME=${report.fileName}  (${report.fileNameReason})`,
    `RUNVERS=${report.runvers}  (${report.runversReason})`,
    ...report.items.map((item, i) => `Item ${String(i).padStart(2, "0")} ${item.kind} ${item.file}: ${item.what} (${item.why})`),
  ];
  if (report.windowsFiles.length) {
    lines.push(`Left out, as Windows programs and documents of no use on the handheld: ${report.windowsFiles.join(", ")}`);
  }
  $("init-report").textContent = lines.join("\n");
}

function settingsDownload() {
  const link = $("settings-download");
  link.href = objectUrl("settings", new Blob([state.settings.bytes]));
  link.download = state.settings.name;
}

function showCheck(m) {
  state.busy = false;
  status("");
  const c = m.checked;
  state.checked = c;
  const problems = c.problems;
  const summary = $("check-summary");
  summary.className = c.status !== 0 ? "outcome-failed" : problems.length ? "outcome-problems" : "outcome-clean";
  if (c.status !== 0) {
    summary.textContent = "These settings cannot be converted:";
    summary.append(element("pre", c.reasons.map((l) => l.replace(/^keldor: /, "")).join("\n") ||
      // A check of the settings alone says its reason on its report, indented,
      // just before the run's own error line.
      c.lines.filter((l) => /^  \S|Error/.test(l)).map((l) => l.trim()).join("\n")));
    summary.append(element("p", "Correct the settings above (or choose another settings file); they are checked again at once.",
      "advice"));
  } else {
    const s = c.summary || { entries: 0, bytesIn: 0 };
    summary.textContent = `The settings are good: ${plural(s.entries, "entry", "entries")}, ${size(s.bytesIn)} to read, ` +
      `${plural(problems.length, "problem")}.`;
  }
  const list = $("check-problems");
  list.replaceChildren(...problems.map(problemItem));
  $("check-lines").textContent = c.lines.join("\n");
  $("check-box").open = c.status !== 0;
  $("convert").disabled = c.status !== 0;
  window.keldorTimes.checked = performance.now();
  if (c.status === 0 && state.reconvert) {
    state.reconvert = false;
    startConversion();
  }
}

// Edited settings are checked a moment after the last key.
let editTimer = 0;
$("settings").addEventListener("input", () => {
  clearTimeout(editTimer);
  $("convert").disabled = true;
  editTimer = setTimeout(() => settingsEdited($("settings").value), 400);
});

function settingsEdited(text) {
  // Shift-JIS as init writes it; UTF-8 with its mark where a character has
  // no Shift-JIS code (the program reads both).
  const sjis = shiftJis.encode(text);
  const bytes = sjis || new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode(text)]);
  state.settings = { bytes, name: state.settings.name.replace(/(\.kcf)?$/i, ".kcf"), given: state.settings.given };
  settingsDownload();
  $("check-summary").textContent = "Checking the settings against the game…";
  status("Checking the settings…");
  state.busy = true;
  worker.postMessage({ type: "settings", bytes: bytes.slice().buffer });
}

// GRDAT=NAME, or NAME as the next free COLKEY_nn, in the settings' text.
function choosePictureMode(key, name) {
  let text = $("settings").value;
  const eol = text.includes("\r\n") ? "\r\n" : "\n";
  const lines = text.split(eol);
  if (key === "GRDAT") {
    const at = lines.findIndex((l) => /^GRDAT\s*=/i.test(l));
    if (at >= 0) lines[at] = `GRDAT=${name}`;
    else lines.splice(insertAfter(lines, /^MSKBITS\s*=/i), 0, `GRDAT=${name}`);
  } else {
    const used = lines.filter((l) => /^COLKEY_\d\d\s*=\s*\S/i.test(l));
    if (used.some((l) => l.split("=")[1].trim() === name)) return;
    const slot = `COLKEY_${String(used.length).padStart(2, "0")}`;
    const at = lines.findIndex((l) => new RegExp(`^${slot}\\s*=`, "i").test(l));
    if (at >= 0) lines[at] = `${slot}=${name}`;
    else lines.splice(insertAfter(lines, /^(COLKEY_\d\d|FILE_\d\d|MSKBITS)\s*=/i), 0, `${slot}=${name}`);
  }
  text = lines.join(eol);
  $("settings").value = text;
  state.reconvert = true;
  settingsEdited(text);
}

// Just after the last line that matches, inside the settings' section.
function insertAfter(lines, pattern) {
  let at = -1;
  lines.forEach((l, i) => { if (pattern.test(l)) at = i; });
  return at >= 0 ? at + 1 : lines.length;
}

// --- Converting ------------------------------------------------------------------
$("convert").addEventListener("click", startConversion);

function startConversion() {
  $("convert").disabled = true;
  $("result-step").hidden = false;
  $("progress").value = 0;
  $("progress").max = 1;
  $("progress-text").textContent = "";
  $("outcome").replaceChildren();
  $("outcome").className = "";
  $("handheld-note").hidden = true;
  // The link is there only while its package is.
  objectUrl("package", null);
  $("download-box").replaceChildren();
  $("problems").replaceChildren();
  $("problem-count").textContent = "0";
  $("problems-box").open = false;
  $("console").textContent = "";
  $("entries-head").textContent = "";
  $("entries-count").textContent = "0";
  $("entries").tBodies[0].replaceChildren();
  $("entries").tHead.replaceChildren();
  $("pictures").replaceChildren();
  window.keldorProgress = [];
  delete window.keldorTimes.converted;
  delete window.keldorTimes.indexShown;
  window.keldorTimes.convertClicked = performance.now();
  state.total = (state.checked && state.checked.summary) || null;
  state.convertStarted = performance.now();
  status("Converting…");
  state.busy = true;
  worker.postMessage({ type: "convert" });
}

// Every report of the conversion now running, for those who automate the page.
window.keldorProgress = [];

// The bar measures bytes stored against the bytes the whole game gives (the
// dry run's count): stored never runs ahead of read, nor read of the total.
function showProgress(m) {
  window.keldorProgress.push({ entriesRead: m.entriesRead, entriesStored: m.entriesStored,
    bytesRead: m.bytesRead, bytesStored: m.bytesStored });
  const total = state.total ? Math.max(state.total.bytesIn, m.bytesRead, 1) : Math.max(m.bytesRead, 1);
  const entries = state.total ? Math.max(state.total.entries, m.entriesRead) : m.entriesRead;
  $("progress").max = total;
  $("progress").value = m.bytesStored;
  const seconds = (performance.now() - state.convertStarted) / 1000;
  const rate = m.bytesStored / Math.max(seconds, 0.001);
  let text = `${size(m.bytesStored)} of ${size(total)}, ${m.entriesStored.toLocaleString("en")} of ` +
    `${entries.toLocaleString("en")} entries`;
  if (seconds > 0.5 && rate > 0) {
    text += `, ${size(rate)}/s`;
    if (state.total) text += `, about ${Math.ceil((total - m.bytesStored) / rate)} s left`;
  }
  $("progress-text").textContent = text;
  status(`Converting: ${Math.floor((100 * m.bytesStored) / total)} %`);
}

function problemItem(p) {
  const item = element("li", undefined, `weight-${p.weight}`);
  const where = [p.item, p.file, p.entry].filter(Boolean).join(" › ");
  item.append(element("span", p.weight, "weight"), " ");
  if (where) item.append(element("span", where, "where"), " ");
  item.append(element("span", p.what, "what"));
  item.dataset.line = p.line;
  return item;
}

function addProblem(m) {
  $("problems").append(problemItem(m.problem));
  $("problem-count").textContent = String(m.count);
  $("problems-box").open = true;
}

function converted(m) {
  state.busy = false;
  status("");
  $("convert").disabled = false;
  $("console").textContent = m.console;
  $("problems").replaceChildren(...m.problems.map(problemItem));
  $("problem-count").textContent = String(m.problems.length);
  const outcome = $("outcome");
  if (m.status !== 0 || !m.blob) {
    outcome.className = "outcome-failed";
    outcome.replaceChildren(element("strong", "The conversion failed."));
    const why = m.reasons.map((l) => l.replace(/^keldor: /, "")).join("\n");
    if (why) outcome.append(element("pre", why));
    outcome.append(element("p", "Correct the settings above (the check there says what it can), or pick the " +
      "folder that holds GAMEEXE.INI.", "advice"));
    $("progress-text").textContent = "";
    outcome.scrollIntoView({ block: "nearest" });
    window.keldorTimes.converted = performance.now();
    return;
  }
  $("progress").value = $("progress").max;
  const problems = m.summary.problems;
  outcome.className = problems ? "outcome-problems" : "outcome-clean";
  outcome.replaceChildren(element("strong", problems ? `Converted, with ${plural(problems, "problem")}.` : "Converted."),
    ` ${m.seconds.toFixed(1)} s: ${m.name}, ${plural(m.summary.entries, "entry", "entries")}, ` +
    `${size(m.summary.bytesIn)} in, ${size(m.blob.size)} out.`);
  if (problems) outcome.append(element("p", "The problems below say what the package lacks or holds altered.", "advice"));
  const link = element("a", `Download ${m.name}`);
  link.id = "download";
  link.download = m.name;
  // The link's address is made when the package is first wanted. Making it
  // has the browser take in the whole package, which for one of 20 MiB took
  // half a second that the outcome need not wait for.
  link.href = "#";
  const address = () => {
    if (link.getAttribute("href") === "#") link.href = objectUrl("package", m.blob);
  };
  for (const wanted of ["pointerenter", "focus", "click"]) link.addEventListener(wanted, address);
  $("download-box").append(link);
  $("package-size").textContent = `${m.blob.size.toLocaleString("en")} bytes`;
  $("handheld-note").hidden = false;
  Object.assign(window.keldorTimes, { converted: performance.now(), convertSeconds: m.seconds,
    handSeconds: m.handSeconds });
}

// The index of the package just made, which follows its outcome.
function indexMade(m) {
  window.keldorTimes.indexSeconds = m.indexSeconds;
  showIndex(JSON.parse(m.index));
}

// --- What the package holds ----------------------------------------------------------
// The rows of a large package are added a batch at a time, so the page stays
// responsive while 30,000 rows come in.
function showIndex(index) {
  if (index.error) {
    $("entries-head").textContent = `The package cannot be read back: ${index.error}`;
    return;
  }
  $("entries-head").textContent = `${index.title}: ${index.fileSize.toLocaleString("en")} bytes`;
  $("entries-count").textContent = index.entries.length.toLocaleString("en");
  const head = document.createElement("tr");
  for (const c of ["#", "Name", "Offset", "Packed", "Unpacked", "Ratio", "Kind"]) head.append(element("th", c));
  $("entries").tHead.append(head);
  const body = $("entries").tBodies[0];
  const rows = index.entries.map((e, i) => [String(i), e.name, String(e.offset), String(e.packed), String(e.unpacked),
    e.unpacked ? `${((100 * e.packed) / e.unpacked).toFixed(1)}%` : "-", kindText(e)]);
  let at = 0;
  (function batch() {
    const fragment = document.createDocumentFragment();
    for (const end = Math.min(rows.length, at + 2000); at < end; ++at) {
      const row = document.createElement("tr");
      for (const c of rows[at]) row.append(element("td", c));
      fragment.append(row);
    }
    body.append(fragment);
    if (at < rows.length) setTimeout(batch, 0);
    else window.keldorTimes.indexShown = performance.now();
  })();
  showPictures(index.entries.map((e, i) => ({ ...e, index: i })).filter((e) => e.kind === "picture"));
}

function kindText(e) {
  return e.kind === "picture" ? `picture ${e.width}x${e.height}${e.mask ? " with mask" : ""}` : e.kind;
}

// Whether the settings now name this picture in GRDAT or a COLKEY.
function modeOf(name) {
  const text = $("settings").value;
  const value = (key) => text.split(/\r?\n/).filter((l) => key.test(l)).map((l) => l.slice(l.indexOf("=") + 1).trim());
  if (value(/^GRDAT\s*=/i).some((v) => v.toUpperCase() === name.toUpperCase())) return "GRDAT";
  if (value(/^COLKEY_\d\d\s*=/i).includes(name)) return "COLKEY";
  return "";
}

// One figure per picture; each is drawn only when it scrolls into view, so
// that a thousand pictures cost what the visible ones cost. The buttons under
// it put the picture in GRDAT or a COLKEY of the settings.
function showPictures(pictures) {
  const grid = $("pictures");
  const figures = new Map();
  const observer = new IntersectionObserver((seen) => {
    for (const entry of seen) {
      if (!entry.isIntersecting) continue;
      observer.unobserve(entry.target);
      worker.postMessage({ type: "picture", index: Number(entry.target.dataset.index) });
    }
  }, { rootMargin: "400px" });
  const fragment = document.createDocumentFragment();
  for (const p of pictures) {
    const figure = document.createElement("figure");
    figure.dataset.index = String(p.index);
    figure.dataset.name = p.name;
    const mode = modeOf(p.name);
    if (mode) figure.dataset.mode = mode;
    const caption = element("figcaption", `${p.name} (${kindText(p)})${mode ? `, ${mode}` : ""}`);
    const buttons = element("span", undefined, "modes");
    for (const key of ["GRDAT", "COLKEY"]) {
      const button = element("button", key);
      button.type = "button";
      button.dataset.mode = key;
      button.disabled = mode === key;
      button.title = `Reduce ${p.name} as ${key} and make the package again`;
      button.addEventListener("click", () => choosePictureMode(key, p.name));
      buttons.append(button);
    }
    figure.append(document.createElement("canvas"), caption, buttons);
    fragment.append(figure);
    figures.set(p.index, figure);
    observer.observe(figure);
  }
  grid.append(fragment);
  state.pictures = figures;
  const chosen = grid.querySelector("figure[data-mode]");
  if (chosen) chosen.scrollIntoView({ block: "center" });
}

function drawPicture(m) {
  const figure = state.pictures && state.pictures.get(m.index);
  if (!figure) return;
  const canvas = figure.querySelector("canvas");
  if (!m.rgba) {
    canvas.remove();
    return;
  }
  canvas.width = m.width;
  canvas.height = m.height;
  canvas.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(m.rgba.buffer), m.width, m.height), 0, 0);
  figure.dataset.drawn = "1";
}

// --- A package of the user's ---------------------------------------------------------
let givenPackage = null;
function packageChosen(file) {
  givenPackage = file || null;
  $("verify").disabled = $("extract").disabled = !givenPackage;
  $("package-output").textContent = givenPackage ? `${givenPackage.name}, ${size(givenPackage.size)}` : "";
  objectUrl("extracted", null);
  $("extracted").replaceChildren();
}
$("package-file").addEventListener("change", (e) => packageChosen(e.target.files[0]));
dropZone($("package-drop"), (data) => packageChosen(data.files[0]));
for (const command of ["verify", "extract"]) {
  $(command).addEventListener("click", () => {
    $("package-output").textContent = `${command}…`;
    status(`${command === "verify" ? "Verifying" : "Extracting"} ${givenPackage.name}…`);
    objectUrl("extracted", null);
    $("extracted").replaceChildren();
    worker.postMessage({ type: "inspect", command, name: givenPackage.name, file: givenPackage });
  });
}

// Extract's files leave as one zip: every entry and a PNG of each picture.
function inspected(m) {
  status("");
  $("package-output").textContent = `keldor ${m.command}: status ${m.status}\n${m.out}`;
  if (m.command !== "extract" || m.files.length === 0) return;
  const stem = givenPackage.name.replace(/\.[^.]*$/, "") || "package";
  const zip = fflate.zipSync(Object.fromEntries(m.files.map((f) => [`${stem}/${f.name}`, [f.bytes, { level: 0 }]])));
  const link = element("a", `Download ${stem}.zip (${plural(m.files.length, "file")}, ${size(zip.length)})`);
  link.id = "extracted-zip";
  link.href = objectUrl("extracted", new Blob([zip], { type: "application/zip" }));
  link.download = `${stem}.zip`;
  $("extracted").replaceChildren(link);
}

// --- The worker's reports -----------------------------------------------------------
worker.onmessage = (event) => {
  const m = event.data;
  switch (m.type) {
    case "ready": window.keldorReady = true; break;
    case "settings": showSettings(m); break;
    case "checked": showCheck(m); break;
    case "progress": showProgress(m); break;
    case "problem": addProblem(m); break;
    case "converted": converted(m); break;
    case "index": indexMade(m); break;
    case "picture": drawPicture(m); break;
    case "inspected": inspected(m); break;
    case "failed":
      state.busy = false;
      status("");
      $("convert").disabled = !state.checked || state.checked.status !== 0;
      showError("game-error", `Something inside the page failed while it ${m.request === "game" ? "read the game" :
        m.request === "convert" ? "converted" : `did "${m.request}"`}.`, [m.error],
      "Reload the page and try once more; if it fails again, the command line keldor will tell more.");
      break;
  }
};
