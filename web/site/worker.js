// The program's worker: loads KELDOR (with threads where the page is
// cross-origin isolated), mounts the chosen files read-only where they are,
// and runs what the page asks for, one request at a time.
"use strict";

let keldor = null;  // the module once it has started
let lines = [];     // standard output of the command now running
let errors = [];    // and its standard error
const game = { root: "/in", folder: null, settingsPath: null };
let packagePath = null;  // the package the pictures are read from
let made = null;     // the package path and the summary of the last run, as `keldor convert` sums it up
let reasons = [];    // why the last run stopped, as it said on standard error
let problems = [];   // those of the last run, each as the program gave it
let liveProblems = false;  // each also goes to the page as it comes (a conversion)

function post(message, transfer) { self.postMessage(message, transfer || []); }

// Progress goes to the page at most this often (and once at the end): a
// message per entry of a game of 40,000 files keeps the page busy drawing.
const kProgressEveryMs = 100;
let progress = { last: 0, pending: null };
function tellProgress(report, now) {
  progress.pending = report;
  if (!now && performance.now() - progress.last < kProgressEveryMs) return;
  progress.last = performance.now();
  post({ type: "progress", ...progress.pending });
  progress.pending = null;
}

async function load(threads) {
  const script = threads ? "keldor-mt.js" : "keldor-st.js";
  importScripts(script);
  keldor = await KeldorModule({
    // The pthread workers load the program from this address.
    mainScriptUrlOrBlob: new URL(script, self.location.href).href,
    print: (line) => lines.push(line),
    printErr: (line) => errors.push(line),
    onProgress: (entriesRead, entriesStored, bytesRead, bytesStored) =>
      tellProgress({ entriesRead, entriesStored, bytesRead, bytesStored }, false),
    onProblem: (problem) => {
      problems.push(problem);
      if (liveProblems) post({ type: "problem", problem, count: problems.length });
    },
    onReason: (line) => reasons.push(line),
    onPackage: (path, entries, bytesIn, problems) => {
      made = { path, summary: { entries, bytesIn, problems } };
    },
    onPicture: (index, width, height, rgba) =>
      post({ type: "picture", index, width, height, rgba }, [rgba.buffer]),
  });
  writeLinesAtOnce(keldor.FS);
  keepReadFilesInMemory(keldor.FS);
  widenNameTable(keldor.FS);
  rememberGameLookups(keldor.FS);
  growWrittenFilesFaster(keldor.FS);
  keldor.FS.mkdir(game.root);
  keldor.FS.mkdir("/work");
  post({ type: "ready", threads });
  keldor.FS.mkdir("/warm");
  keldor.ccall("keldor_web_warm_up", null, ["string"], ["/warm/"]);
}

// --- The game's files --------------------------------------------------------------
// The page reads the smaller files beforehand (app.js says why) and hands
// their bytes over in batches; the others arrive as File objects and are
// read where they lie when the program reads them (FileReaderSync).

// Standard output and error, as the page shows them: a line at a time. The
// runtime's terminal takes what is written one byte a call and decodes each
// line apart, which for the 32,767 "Add" lines of a large game cost a second.
// Here the bytes are kept as they are written and decoded once, when the
// command has run (takeOutput); a line not yet ended waits for the rest, as
// the terminal would have it wait.
const output = new Map();  // by descriptor: { chunks, pending, decoder, sink }
function writeLinesAtOnce(FS) {
  for (const [fd, sink] of [[1, (line) => lines.push(line)], [2, (line) => errors.push(line)]]) {
    const stream = FS.getStream(fd);
    const kept = { chunks: [], pending: "", decoder: new TextDecoder(), sink };
    output.set(fd, kept);
    stream.stream_ops = {
      ...stream.stream_ops,
      write(stream, buffer, offset, length) {
        // A copy: the buffer is the program's memory, which goes on changing.
        kept.chunks.push(buffer.slice(offset, offset + length));
        if (length > 0) stream.node.timestamp = Date.now();
        return length;
      },
    };
  }
}

function takeOutput() {
  for (const kept of output.values()) {
    if (kept.chunks.length === 0) continue;
    const all = new Uint8Array(kept.chunks.reduce((sum, chunk) => sum + chunk.length, 0));
    let at = 0;
    for (const chunk of kept.chunks) {
      all.set(chunk, at);
      at += chunk.length;
    }
    kept.chunks = [];
    const parts = (kept.pending + kept.decoder.decode(all, { stream: true })).split("\n");
    kept.pending = parts.pop();
    for (const line of parts) kept.sink(line);
  }
}

// Runs the program and takes what it wrote, also when it ends by throwing.
function withOutput(call) {
  try {
    return call();
  } finally {
    takeOutput();
  }
}

// The mount reads a file's bytes from memory where they were read ahead.
function keepReadFilesInMemory(FS) {
  const ops = FS.filesystems.WORKERFS.stream_ops;
  const readFromDisk = ops.read;
  ops.read = function (stream, buffer, offset, length, position) {
    // (Not `bytes`: a File has a method of that name.)
    const bytes = stream.node.contents.readAhead;
    if (!bytes) return readFromDisk.call(this, stream, buffer, offset, length, position);
    if (position >= bytes.length) return 0;
    const part = bytes.subarray(position, Math.min(bytes.length, position + length));
    buffer.set(part, offset);
    return part.length;
  };
}

// The file system finds a node by its name in a table of 4,096 chains: a
// game of 40,000 files made every lookup walk some ten nodes. A table of
// 256 Ki chains keeps them short; the nodes made so far move into it.
function widenNameTable(FS) {
  const old = FS.nameTable;
  FS.nameTable = new Array(1 << 18);
  for (const hash of Object.keys(old)) {
    for (let node = old[hash], next; node; node = next) {
      next = node.name_next;
      FS.hashAddNode(node);
    }
  }
}

// Each game file is looked up by its path several times (listed, its name
// resolved, opened), and the runtime walks the whole path anew each time:
// most of a second of a 40,000-file conversion. The game's mount is
// read-only and changes only when another game is chosen (mountGame), so
// what a path under it leads to is kept.
const gameLookups = new Map();
function rememberGameLookups(FS) {
  const lookupPath = FS.lookupPath;
  FS.lookupPath = function (path, opts = {}) {
    const keep = typeof path === "string" && path.startsWith(`${game.root}/`) && !opts.parent && !opts.recurse_count;
    if (!keep) return lookupPath.call(this, path, opts);
    let found = gameLookups.get(path);
    if (found === undefined) {
      found = lookupPath.call(this, path, opts);
      gameLookups.set(path, found);
    }
    return found;
  };
}

// A file written in memory (the package) grows by an eighth at a time past
// 1 MiB, each time copied whole: a 20 MiB package was copied some 25 times,
// seconds of a conversion. It doubles up to 256 MiB and then grows by a
// quarter, which leaves it at most that much too large.
//
// While a conversion runs, a file that grows is given at once the room the
// whole package may take (the dry run's count of what goes in, each entry as
// LZO may leave it at worst): the temporary store and the package then grow
// without a copy, and room never written to costs the machine nothing. The
// room asked for at once stops at 256 MiB: the browser counts it whole, and
// a larger package grows as before.
const kMostRoomAtOnce = 256 * 1024 * 1024;
let roomForOutput = 0;
// Room of the size wished for, or of the size needed when the browser will
// not give that much.
function withRoom(wished, needed) {
  try {
    return new Uint8Array(wished);
  } catch (e) {
    if (wished === needed) throw e;
    return new Uint8Array(needed);
  }
}
function growWrittenFilesFaster(FS) {
  const MEMFS = FS.filesystems.MEMFS;
  MEMFS.expandFileStorage = function (node, wanted) {
    wanted >>>= 0;
    const capacity = node.contents ? node.contents.length : 0;
    if (capacity >= wanted) return;
    const grown = Math.max(wanted, 256, Math.floor(capacity * (capacity < 256 * 1024 * 1024 ? 2 : 1.25)));
    const old = node.contents;
    node.contents = withRoom(Math.max(grown, roomForOutput), grown);
    if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
  };
}

// The bytes of a file the program wrote in memory, as they stand (no copy):
// for a file about to be removed, whose bytes are handed on.
function writtenBytes(path) {
  const node = keldor.FS.lookupPath(path).node;
  return node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
}

// The chosen files under /in as the browser names them ("GAME/DATA/X.PDT"):
// a read-only mount. A file read ahead stands in the mount as its bytes (with
// their size), which the mount keeps as it keeps a File object, so no path
// is looked up once more to reach its node.
function mountGame(m) {
  const FS = keldor.FS;
  if (game.folder !== null) FS.unmount(game.root);
  gameLookups.clear();
  const blobs = [];
  for (const batch of m.batches) {
    const all = new Uint8Array(batch.buffer);
    for (const f of batch.files) {
      const bytes = all.subarray(f.at, f.at + f.size);
      blobs.push({ name: f.path, data: { size: bytes.length, readAhead: bytes } });
    }
  }
  for (const f of m.files) blobs.push({ name: f.path, data: f.file });
  FS.mount(FS.filesystems.WORKERFS, { blobs }, game.root);
  game.folder = m.folder;
  return `${game.root}/${game.folder}`;
}

const text = (all) => all.join("\n") + (all.length ? "\n" : "");
// Paths as the user knows them: the game folder by its own name, the package
// by its folder and name, not where the page put them.
const userPaths = (line) => line.replace(/\/in\//g, "").replace(/\/out\//g, "");

// `keldor ARGS`: its exit status and what it wrote on standard output and error.
function run(args) {
  lines = [];
  errors = [];
  const status = withOutput(() => keldor.callMain(args));
  return { status, out: text(lines), err: text(errors) };
}

function removeTree(path) {
  const FS = keldor.FS;
  if (!FS.analyzePath(path).exists) return;
  if (FS.isDir(FS.stat(path).mode)) {
    for (const name of FS.readdir(path)) {
      if (name !== "." && name !== "..") removeTree(path + "/" + name);
    }
    FS.rmdir(path);
  } else {
    FS.unlink(path);
  }
}

// `keldor init` on the mounted folder, which its report and file call by the
// user's own folder name.
function settingsFromInit(folder) {
  const path = `/work/${game.folder}.kcf`;
  removeTree(path);
  lines = [];
  errors = [];
  const json = withOutput(() =>
    keldor.ccall("keldor_web_init", "string", ["string", "string", "string"], [folder, path, `${game.folder}/`]));
  const report = JSON.parse(json);
  report.errors = errors.map(userPaths);
  report.lines = report.lines.map(userPaths);
  const bytes = report.status === 0 ? keldor.FS.readFile(path) : null;
  return { report, bytes, name: `${game.folder}.kcf`, path };
}

// The settings as the program reads them, and its dry run of them on the game:
// what each item takes and every problem, before anything is converted.
let lastCount = null;  // what the last dry run counted: { entries, bytesIn }
function check(settingsPath) {
  const result = convert(settingsPath, true);
  lastCount = result.status === 0 && made ? made.summary : null;
  return { status: result.status, lines: result.lines, reasons: result.reasons, problems: result.problems,
    summary: made && made.summary };
}

// One conversion (or its dry run) with the problems gathered as they come.
function convert(settingsPath, dryRun) {
  removeTree("/out");
  keldor.FS.mkdir("/out");
  made = null;
  lines = [];
  errors = [];
  reasons = [];
  problems = [];
  liveProblems = !dryRun;
  progress = { last: 0, pending: null };
  roomForOutput = !dryRun && lastCount
    ? Math.min(kMostRoomAtOnce, Math.floor(lastCount.bytesIn + lastCount.bytesIn / 16 + 160 * lastCount.entries + 4096))
    : 0;
  let status;
  try {
    status = withOutput(() => keldor.ccall("keldor_web_convert", "number", ["string", "string", "string", "number"],
      [settingsPath, `${game.root}/${game.folder}`, "/out", dryRun ? 1 : 0]));
  } finally {
    roomForOutput = 0;
  }
  if (progress.pending) tellProgress(progress.pending, true);
  liveProblems = false;
  return { status, lines: lines.map(userPaths), reasons: reasons.concat(errors).map(userPaths),
    problems: problems.slice() };
}

const handlers = {
  load: (m) => load(m.threads),

  async game(m) {
    const started = performance.now();
    const folder = mountGame(m);
    const read = performance.now();
    let settings;
    if (m.settings) {
      keldor.FS.writeFile("/work/given.kcf", new Uint8Array(m.settings.bytes));
      settings = { report: null, bytes: new Uint8Array(m.settings.bytes), name: m.settings.name, path: "/work/given.kcf" };
    } else {
      settings = settingsFromInit(folder);
    }
    game.settingsPath = settings.bytes ? settings.path : null;
    post({ type: "settings", report: settings.report, bytes: settings.bytes, name: settings.name, given: !!m.settings,
      folder: game.folder, readSeconds: (read - started) / 1000, initSeconds: (performance.now() - read) / 1000 });
    if (settings.bytes) post({ type: "checked", checked: check(settings.path) });
  },

  // Settings edited on the page: the program reads and checks them at once.
  settings(m) {
    keldor.FS.writeFile("/work/edited.kcf", new Uint8Array(m.bytes));
    game.settingsPath = "/work/edited.kcf";
    post({ type: "checked", checked: check(game.settingsPath), edited: true });
  },

  convert() {
    keldor.ccall("keldor_web_close_package", null, [], []);
    packagePath = null;
    const started = performance.now();
    const result = convert(game.settingsPath, false);
    const seconds = (performance.now() - started) / 1000;
    const console = text(result.lines);
    if (result.status !== 0 || made === null) {
      removeTree("/out");
      post({ type: "converted", status: result.status, console, reasons: result.reasons, problems: result.problems,
        seconds });
      return;
    }
    // The package leaves the program's memory for a Blob (which the browser
    // may keep on disk) to download. The file's own bytes are taken, not a
    // copy of them: the folder they were in goes next.
    const FS = keldor.FS;
    const name = made.path.split("/").pop();
    const bytes = writtenBytes(made.path);
    const blob = new Blob([bytes]);
    removeTree("/out");
    // The index and the pictures read the package from memory: read where
    // the Blob lies, each entry would be a round trip to the browser.
    removeTree("/result");
    FS.mkdir("/result");
    packagePath = `/result/${name}`;
    FS.writeFile(packagePath, bytes, { canOwn: true });
    const handed = performance.now();
    // The outcome and the download go first: the index of a large package
    // takes a moment more to make, and follows.
    post({ type: "converted", status: result.status, console, reasons: result.reasons, problems: result.problems,
      seconds, name, blob, summary: made.summary, handSeconds: (handed - started) / 1000 - seconds });
    // As the program wrote it: one string crosses to the page far faster
    // than the 32,767 objects it stands for.
    const index = keldor.ccall("keldor_web_index", "string", ["string"], [packagePath]);
    post({ type: "index", index, indexSeconds: (performance.now() - handed) / 1000 });
  },

  picture(m) {
    if (packagePath === null) return;
    const shown = keldor.ccall("keldor_web_picture", "number", ["string", "number"], [packagePath, m.index]);
    if (shown !== 0) post({ type: "picture", index: m.index, width: 0, height: 0, rgba: null });
  },

  // verify and extract of a package the user gave: it is mounted like the
  // game's files and read where it is.
  inspect(m) {
    const FS = keldor.FS;
    const root = "/package";
    if (FS.analyzePath(root).exists) FS.unmount(root); else FS.mkdir(root);
    FS.mount(FS.filesystems.WORKERFS, { blobs: [{ name: m.name, data: m.file }] }, root);
    const path = `${root}/${m.name}`;
    // The page's own paths and the command line's options mean nothing here.
    const shown = (out) => out.split(`${root}/`).join("").replace(/[,;] ?[^,;\n]*--force[^\n]*/g, "");
    if (m.command === "verify") {
      const result = run(["verify", path]);
      post({ type: "inspected", command: "verify", status: result.status, out: shown(result.out + result.err) });
      return;
    }
    removeTree("/extract");
    const result = run(["extract", path, "/extract", "--png"]);
    const files = FS.analyzePath("/extract").exists
      ? FS.readdir("/extract").filter((n) => n !== "." && n !== "..").sort()
      : [];
    const taken = files.map((name) => ({ name, bytes: FS.readFile(`/extract/${name}`) }));
    removeTree("/extract");
    post({ type: "inspected", command: "extract", status: result.status,
      out: shown(result.out + result.err).split("/extract/").join(""), files: taken },
    taken.map((f) => f.bytes.buffer));
  },
};

// Requests run in order; each one's failure is the page's to show.
let queue = Promise.resolve();
self.onmessage = (event) => {
  const message = event.data;
  queue = queue.then(() => handlers[message.type](message)).catch((error) => {
    post({ type: "failed", request: message.type, error: String(error && error.message || error) });
  });
};
