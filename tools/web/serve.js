// A static server for the page, on 127.0.0.1 only. With the two headers
// below the page is cross-origin isolated and runs with threads; with
// --no-isolation it is served as a plain static host would, on one thread.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const args = process.argv.slice(2);
const isolated = !args.includes("--no-isolation");
const [folder, port = "8080"] = args.filter((a) => !a.startsWith("--"));
const root = path.resolve(folder);

const types = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
};

const server = http.createServer((request, response) => {
  const url = new URL(request.url, "http://127.0.0.1");
  let name;
  try {
    name = decodeURIComponent(url.pathname);
  } catch {
    // A bad "%" escape names no file; the server goes on.
    response.writeHead(400, { "Content-Type": "text/plain" }).end("bad request\n");
    return;
  }
  let file = path.join(root, name);
  // Nothing outside the site's folder is served.
  if (file !== root && !file.startsWith(root + path.sep)) {
    response.writeHead(403).end();
    return;
  }
  if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" };
    if (isolated) {
      headers["Cross-Origin-Opener-Policy"] = "same-origin";
      headers["Cross-Origin-Embedder-Policy"] = "require-corp";
    }
    response.writeHead(200, headers).end(data);
  });
});

server.on("error", (error) => {
  console.error(`serve: ${error.message}`);
  process.exit(1);
});
server.listen(Number(port), "127.0.0.1", () => {
  const address = `http://127.0.0.1:${server.address().port}/`;
  console.log(`KELDOR's page: ${address} (${isolated ? "with threads" : "one thread, no isolation headers"}); Ctrl-C ends`);
});
