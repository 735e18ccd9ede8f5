// node 18 and later have fetch(), and then this runtime takes node for a
// browser and fetches keldor.wasm by URL, which fails. Hidden inside the
// program's own scope, node reads the file from disk as before, with no flag
// on node's command line.
var fetch = undefined;

// The program sees node's environment (LANG, LC_ALL and the others) as a
// native program sees its own; the runtime would otherwise give it a made-up
// one.
Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  Object.assign(ENV, process.env);
});

// A signal cannot reach the program while it works: it holds node's one
// thread, and node handles a signal only between tasks. So the files that an
// interruption must delete are told to a small process beside it, which
// outlives it: when the program ends without having let go of them (killed
// by a signal, however sent), the watcher deletes them, the files first and
// then the folders, and prints the program's line for an interruption. The
// shell then sees the program's end by the signal (130 for Ctrl+C, 143 for
// a kill), as it sees a native run's.
var keldorWatcher = null;
var keldorWatcherFd = -1;

var keldorWatcherSource = [
  "var fs = require('fs');",
  "var tracked = new Map(), done = false, text = '';",
  // The terminal's Ctrl+C reaches the whole process group: the watcher stays.
  "['SIGINT', 'SIGTERM', 'SIGHUP'].forEach(function (s) { process.on(s, function () {}); });",
  "process.stdin.setEncoding('utf8');",
  "process.stdin.on('data', function (chunk) {",
  "  text += chunk;",
  "  var lines = text.split('\\n');",
  "  text = lines.pop();",
  "  lines.forEach(function (line) {",
  "    var said = JSON.parse(line);",
  "    if (said.exit) done = true;",
  "    else if (said.track) tracked.set(said.path, said.line);",
  "    else tracked.delete(said.path);",
  "  });",
  "});",
  "process.stdin.on('end', function () {",
  "  if (!done && tracked.size > 0) {",
  "    var paths = Array.from(tracked.keys()), line = '';",
  "    paths.forEach(function (p) { line = tracked.get(p) || line; });",
  "    var folder = function (p) { return /[\\/\\\\]$/.test(p); };",
  "    paths.filter(function (p) { return !folder(p); }).forEach(function (p) { try { fs.unlinkSync(p); } catch (e) {} });",
  "    paths.filter(folder).forEach(function (p) { try { fs.rmdirSync(p); } catch (e) {} });",
  "    if (line) { try { fs.writeSync(1, line); } catch (e) {} }",
  "  }",
  "  process.exit(0);",
  "});",
].join("\n");

function keldorTellWatcher(path, tracked, line) {
  if (typeof process != "object" || typeof require != "function") return;
  var fs = require("fs");
  if (keldorWatcher === null) {
    try {
      keldorWatcher = require("child_process").spawn(process.execPath, ["-e", keldorWatcherSource], {
        stdio: ["pipe", "inherit", "ignore"],
      });
      keldorWatcherFd = keldorWatcher.stdin._handle.fd;
      // Neither keeps node alive once the program is done.
      keldorWatcher.unref();
      keldorWatcher.stdin.unref();
      // An end the program chose (its exit) is no interruption.
      process.on("exit", function () {
        try {
          fs.writeSync(keldorWatcherFd, JSON.stringify({ exit: true }) + "\n");
        } catch (e) {}
      });
    } catch (e) {
      keldorWatcherFd = -1;
    }
  }
  if (keldorWatcherFd < 0) return;
  try {
    fs.writeSync(keldorWatcherFd, JSON.stringify({ path: path, track: tracked, line: line }) + "\n");
  } catch (e) {}
}
