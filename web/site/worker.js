// The program's worker: loads KELDOR (with threads where the page is
// cross-origin isolated), mounts the chosen files read-only where they are,
// and runs what the page asks for, one request at a time.
"use strict";

let keldor = null;  // the module once it has started
let lines = [];     // standard output of the command now running
let errors = [];    // and its standard error
const game = { root: "/in", folder: null };
let packagePath = null;
let summary = null;  // of the last conversion, as `keldor convert` sums it up

function post(message, transfer) { self.postMessage(message, transfer || []); }

async function load(threads) {
  const script = threads ? "keldor-mt.js" : "keldor-st.js";
  importScripts(script);
  keldor = await KeldorModule({
    // The pthread workers load the program from this address.
    mainScriptUrlOrBlob: new URL(script, self.location.href).href,
    print: (line) => lines.push(line),
    printErr: (line) => errors.push(line),
    onProgress: (entriesRead, entriesStored, bytesRead, bytesStored) =>
      post({ type: "progress", entriesRead, entriesStored, bytesRead, bytesStored }),
    onProblem: (line) => post({ type: "problem", line }),
    onPackage: (path, entries, bytesIn, problems) => {
      packagePath = path;
      summary = { entries, bytesIn, problems };
    },
    onPicture: (index, width, height, rgba) =>
      post({ type: "picture", index, width, height, rgba }, [rgba.buffer]),
  });
  keldor.FS.mkdir(game.root);
  keldor.FS.mkdir("/work");
  post({ type: "ready", threads });
}

const text = (all) => all.join("\n") + (all.length ? "\n" : "");

// `keldor ARGS`: its exit status and what it wrote on standard output and error.
function run(args) {
  lines = [];
  errors = [];
  const status = keldor.callMain(args);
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

// The chosen files under /in as the browser names them ("GAME/DATA/X.PDT"):
// a read-only mount that reads each file from the user's disk when the
// program reads it.
function mountGame(files) {
  const FS = keldor.FS;
  if (game.folder !== null) FS.unmount(game.root);
  const blobs = files.map((f) => ({ name: f.path, data: f.file }));
  FS.mount(FS.filesystems.WORKERFS, { blobs }, game.root);
  game.folder = files.length ? files[0].path.split("/")[0] : "";
  return `${game.root}/${game.folder}`;
}

function settingsFromInit(folder) {
  const path = `/work/${game.folder}.kcf`;
  removeTree(path);
  const { status, out, err } = run(["init", folder, "-o", path]);
  const bytes = status === 0 ? keldor.FS.readFile(path) : null;
  return { status, out: out + err, bytes, name: `${game.folder}.kcf`, path };
}

const handlers = {
  load: (m) => load(m.threads),

  game(m) {
    const folder = mountGame(m.files);
    let settings;
    if (m.settings) {
      keldor.FS.writeFile("/work/given.kcf", new Uint8Array(m.settings.bytes));
      settings = { status: 0, out: "", bytes: null, name: m.settings.name, path: "/work/given.kcf" };
    } else {
      settings = settingsFromInit(folder);
    }
    game.settingsPath = settings.path;
    post({ type: "settings", status: settings.status, out: settings.out, bytes: settings.bytes, name: settings.name,
      given: !!m.settings, folder: game.folder });
  },

  convert() {
    removeTree("/out");
    keldor.FS.mkdir("/out");
    keldor.ccall("keldor_web_close_package", null, [], []);
    packagePath = null;
    lines = [];
    errors = [];
    const started = performance.now();
    const status = keldor.ccall("keldor_web_convert", "number", ["string", "string", "string"],
      [game.settingsPath, `${game.root}/${game.folder}`, "/out"]);
    const seconds = (performance.now() - started) / 1000;
    const console = text(lines) + text(errors);
    if (status !== 0 || packagePath === null) {
      post({ type: "converted", status, console, seconds });
      return;
    }
    // The package leaves the program's memory for a Blob (which the browser
    // may keep on disk); list and the pictures read it from there.
    const FS = keldor.FS;
    const name = packagePath.split("/").pop();
    const blob = new Blob([FS.readFile(packagePath)]);
    removeTree("/out");
    if (FS.analyzePath("/result").exists) FS.unmount("/result"); else FS.mkdir("/result");
    FS.mount(FS.filesystems.WORKERFS, { blobs: [{ name, data: blob }] }, "/result");
    packagePath = `/result/${name}`;
    const listing = run(["list", packagePath]);
    post({ type: "converted", status, console, seconds, name, blob, summary, listing: listing.out,
      listStatus: listing.status });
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
    if (m.command === "verify") {
      const result = run(["verify", path]);
      post({ type: "inspected", command: "verify", status: result.status, out: result.out + result.err });
      return;
    }
    removeTree("/extract");
    const result = run(["extract", path, "/extract", "--png"]);
    const files = FS.analyzePath("/extract").exists
      ? FS.readdir("/extract").filter((n) => n !== "." && n !== "..").sort()
      : [];
    const blobs = files.map((name) => ({ name, blob: new Blob([FS.readFile(`/extract/${name}`)]) }));
    removeTree("/extract");
    post({ type: "inspected", command: "extract", status: result.status, out: result.out + result.err,
      files: blobs });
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
