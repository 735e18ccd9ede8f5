// The games of many small files and the large game that tools/web/bench.js
// measures and tools/web/check.sh converts in the page: the sample game with
// what each kind adds, written with content that packs as a game's does.
//
//   node tools/web/games.js KIND SAMPLE_GAME FOLDER
"use strict";
const fs = require("fs");
const path = require("path");

// Bytes that LZO packs about as it packs a game's voice and script files:
// runs of repeated short phrases with noise between them.
function gameBytes(length, seed) {
  const bytes = Buffer.alloc(length);
  let state = (seed * 2654435761) >>> 0 || 1;
  const next = () => (state = (Math.imul(state, 1103515245) + 12345) >>> 0);
  for (let at = 0; at < length;) {
    const run = 4 + (next() % 60);
    if (next() % 3 === 0) {
      for (let i = 0; i < run && at < length; ++i) bytes[at++] = next() >>> 24;
    } else {
      const from = Math.max(0, at - 1 - (next() % 200));
      for (let i = 0; i < run && at < length; ++i) bytes[at++] = at > 0 ? bytes[from + (i % (at - from))] : 0;
    }
  }
  return bytes;
}

const kinds = {
  // A voice folder of many short files.
  "small-4000": (folder) => writeMany(folder, 4000),
  "small-40000": (folder) => writeMany(folder, 40000),
  // A few large data files, 47 MB in all.
  "large-47mb": (folder) => {
    fs.mkdirSync(path.join(folder, "BGM"));
    const total = 47 * 1000 * 1000 - folderSize(folder);
    const count = 6;
    for (let i = 0; i < count; ++i) {
      fs.writeFileSync(path.join(folder, "BGM", `TRACK${String(i).padStart(2, "0")}.WAV`),
        gameBytes(Math.floor(total / count), 1000 + i));
    }
  },
};

function writeMany(folder, count) {
  fs.mkdirSync(path.join(folder, "KOE"));
  for (let i = 0; i < count; ++i) {
    fs.writeFileSync(path.join(folder, "KOE", `Z${String(i).padStart(5, "0")}.OGG`), gameBytes(400 + (i * 37) % 2400, i));
  }
}

function folderSize(folder) {
  let total = 0;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const where = path.join(folder, entry.name);
    total += entry.isDirectory() ? folderSize(where) : fs.statSync(where).size;
  }
  return total;
}

// The sample game copied into FOLDER (made), with what the kind adds.
function writeGame(kind, sample, folder) {
  fs.cpSync(sample, folder, { recursive: true });
  kinds[kind](folder);
}

module.exports = { kinds, folderSize, writeGame };

if (require.main === module) {
  const [kind, sample, folder] = process.argv.slice(2);
  if (!folder || !kinds[kind]) {
    console.error(`usage: games.js ${Object.keys(kinds).join("|")} SAMPLE_GAME FOLDER`);
    process.exit(2);
  }
  writeGame(kind, sample, folder);
}
