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
