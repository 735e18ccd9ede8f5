// The page: gathers the chosen files, hands them to the program's worker and
// shows what comes back. Nothing is sent anywhere.
"use strict";

const $ = (id) => document.getElementById(id);
const worker = new Worker("worker.js");
const state = { files: [], settings: null, packageUrl: null, settingsUrl: null, pictures: null };
// Japanese names and texts of the game are Shift-JIS; the settings are shown decoded.
const shiftJis = new TextDecoder("shift_jis");

// Threads need SharedArrayBuffer, which a page has only when it is served
// cross-origin isolated (the COOP and COEP headers of tools/web/serve.sh).
const threads = self.crossOriginIsolated === true;
$("engine").textContent = threads
  ? "Running with threads."
  : "Running on one thread (the server sends no cross-origin isolation headers).";
worker.postMessage({ type: "load", threads });

function size(bytes) {
  if (bytes < 1 << 20) return `${(bytes / 1024).toFixed(0)} KiB`;
  return `${(bytes / (1 << 20)).toFixed(1)} MiB`;
}

function replaceUrl(key, blob) {
  if (state[key]) URL.revokeObjectURL(state[key]);
  state[key] = blob ? URL.createObjectURL(blob) : null;
  return state[key];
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

async function gameChosen(files) {
  state.files = files.filter((f) => f.path.includes("/"));
  $("convert").disabled = true;
  if (state.files.length === 0) {
    $("game-summary").textContent = "Choose the folder itself, not files inside it.";
    return;
  }
  const total = state.files.reduce((sum, f) => sum + f.file.size, 0);
  $("game-summary").textContent =
    `${state.files[0].path.split("/")[0]}: ${state.files.length} files, ${size(total)}`;
  worker.postMessage({ type: "game", files: state.files, settings: await settingsGiven() });
}

$("game-folder").addEventListener("change", (e) => gameChosen(fromInput(e.target.files)));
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

function showSettings(m) {
  const box = $("settings-box");
  box.hidden = false;
  if (m.status !== 0) {
    $("settings").textContent = `keldor init could not write settings for this folder (status ${m.status}).\n${m.out}`;
    $("settings-download").hidden = true;
    return;
  }
  if (m.given) {
    $("settings").textContent = "Your settings file is used.";
    $("settings-download").hidden = true;
  } else {
    box.open = true;
    $("settings").textContent = shiftJis.decode(m.bytes);
    const link = $("settings-download");
    link.hidden = false;
    link.href = replaceUrl("settingsUrl", new Blob([m.bytes]));
    link.download = m.name;
    link.title = m.out;
  }
  $("convert").disabled = false;
}

// --- Converting ------------------------------------------------------------------
$("convert").addEventListener("click", () => {
  $("convert").disabled = true;
  $("result-step").hidden = false;
  $("progress").value = 0;
  $("progress").max = 1;
  $("progress-text").textContent = "reading the game…";
  $("outcome").textContent = "";
  // The link is there only while its package is.
  $("download-box").replaceChildren();
  $("problems").replaceChildren();
  $("problem-count").textContent = "0";
  $("console").textContent = "";
  $("entries-head").textContent = "";
  $("entries-total").textContent = "";
  $("entries").tBodies[0].replaceChildren();
  $("entries").tHead.replaceChildren();
  $("pictures").replaceChildren();
  window.keldorProgress = [];
  worker.postMessage({ type: "convert" });
});

// Every report of the conversion now running, for those who automate the page.
window.keldorProgress = [];

function showProgress(m) {
  window.keldorProgress.push({ entriesRead: m.entriesRead, entriesStored: m.entriesStored,
    bytesRead: m.bytesRead, bytesStored: m.bytesStored });
  $("progress").max = Math.max(m.entriesRead, 1);
  $("progress").value = m.entriesStored;
  $("progress-text").textContent =
    `${m.entriesStored}/${m.entriesRead} entries, ${size(m.bytesStored)}/${size(m.bytesRead)}`;
}

function addProblem(line) {
  if (line.trim() === "") return;
  const item = document.createElement("li");
  item.textContent = line;
  $("problems").append(item);
  $("problems-box").open = true;
}

function converted(m) {
  $("convert").disabled = false;
  $("console").textContent = m.console;
  if (m.status !== 0 || !m.blob) {
    $("problem-count").textContent = String($("problems").children.length);
    $("outcome").textContent = `The conversion failed (status ${m.status}); the problems say why.`;
    return;
  }
  $("progress").value = $("progress").max;
  const problems = m.summary.problems;
  $("problem-count").textContent = String(problems);
  $("outcome").textContent = `Converted in ${m.seconds.toFixed(1)} s: ${m.name}, ${m.summary.entries} ` +
    `${m.summary.entries === 1 ? "entry" : "entries"}, ${m.summary.bytesIn} bytes in, ${m.blob.size} bytes out, ` +
    `${problems} ${problems === 1 ? "problem" : "problems"}.`;
  const link = document.createElement("a");
  link.id = "download";
  link.href = replaceUrl("packageUrl", m.blob);
  link.download = m.name;
  link.textContent = `Download ${m.name}`;
  $("download-box").append(link);
  showListing(m.listing);
}

// --- What the package holds ----------------------------------------------------------
// `keldor list` prints its header, a line of column names (" #  Name ...")
// and one row per entry, whose last column says what the entry holds, then
// its total. The rows become the table; the pictures among them, the grid.
function showListing(text) {
  const lines = text.split("\n").filter((l) => l !== "");
  const headAt = lines.findIndex((l) => /^\s*#\s/.test(l));
  $("entries-head").textContent = lines.slice(0, Math.max(headAt, 0)).join("\n");
  if (headAt < 0) return;
  const columns = splitRow(lines[headAt]);
  const head = document.createElement("tr");
  for (const c of columns) head.append(cell("th", c));
  $("entries").tHead.append(head);
  const body = document.createDocumentFragment();
  const pictures = [];
  let at = headAt + 1;
  for (; at < lines.length && /^\s*\d+\s/.test(lines[at]); ++at) {
    const row = document.createElement("tr");
    const cells = splitRow(lines[at], columns.length);
    for (const c of cells) row.append(cell("td", c));
    body.append(row);
    const holds = cells[cells.length - 1] || "";
    if (/^picture /.test(holds)) pictures.push({ index: Number(cells[0]), name: cells[1], holds });
  }
  $("entries").tBodies[0].append(body);
  $("entries-total").textContent = lines.slice(at).join("\n");
  showPictures(pictures);
}

function cell(tag, text) {
  const c = document.createElement(tag);
  c.textContent = text;
  return c;
}

// Columns are separated by two or more blanks; the last one may hold single blanks.
function splitRow(line, count) {
  const parts = line.trim().split(/\s{2,}/);
  if (count && parts.length > count) parts.splice(count - 1, parts.length, parts.slice(count - 1).join("  "));
  return parts;
}

// One figure per picture; each is drawn only when it scrolls into view, so
// that a thousand pictures cost what the visible ones cost.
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
    figure.append(document.createElement("canvas"), cell("figcaption", `${p.name} (${p.holds})`));
    fragment.append(figure);
    figures.set(p.index, figure);
    observer.observe(figure);
  }
  grid.append(fragment);
  state.pictures = figures;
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
  $("extracted").replaceChildren();
}
$("package-file").addEventListener("change", (e) => packageChosen(e.target.files[0]));
dropZone($("package-drop"), (data) => packageChosen(data.files[0]));
for (const command of ["verify", "extract"]) {
  $(command).addEventListener("click", () => {
    $("package-output").textContent = `${command}…`;
    $("extracted").replaceChildren();
    worker.postMessage({ type: "inspect", command, name: givenPackage.name, file: givenPackage });
  });
}

function inspected(m) {
  $("package-output").textContent = `keldor ${m.command}: status ${m.status}\n${m.out}`;
  if (m.command !== "extract") return;
  const list = $("extracted");
  for (const f of m.files) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(f.blob);
    link.download = f.name;
    link.textContent = f.name;
    const item = document.createElement("li");
    item.append(link);
    list.append(item);
  }
}

// --- The worker's reports -----------------------------------------------------------
worker.onmessage = (event) => {
  const m = event.data;
  switch (m.type) {
    case "ready": break;
    case "settings": showSettings(m); break;
    case "progress": showProgress(m); break;
    case "problem": addProblem(m.line); break;
    case "converted": converted(m); break;
    case "picture": drawPicture(m); break;
    case "inspected": inspected(m); break;
    case "failed":
      $("convert").disabled = state.files.length === 0;
      $("outcome").textContent = `Internal error in ${m.request}: ${m.error}`;
      break;
  }
};
