// node 18 and later have fetch(), and then this runtime takes node for a
// browser and fetches keldor.wasm by URL, which fails. Hidden inside the
// program's own scope, node reads the file from disk as before, with no flag
// on node's command line.
var fetch = undefined;
