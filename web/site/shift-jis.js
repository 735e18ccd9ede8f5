// Settings files are Shift-JIS, as the game's names are. The browser decodes
// Shift-JIS but has no encoder; this one is the browser's own decoder turned
// round, made once on first use: every single- and double-byte code decoded,
// each character mapped back to the first code that gives it.
"use strict";

const shiftJis = (() => {
  const decoder = new TextDecoder("shift_jis");
  let table = null;
  function codes() {
    if (table) return table;
    table = new Map();
    const add = (bytes) => {
      const text = decoder.decode(bytes);
      if (text.length === 1 && text !== "\ufffd" && !table.has(text)) table.set(text, bytes);
    };
    for (let b = 0; b < 0x100; ++b) add(Uint8Array.of(b));
    for (let lead = 0x81; lead <= 0xfc; ++lead) {
      if (lead >= 0xa0 && lead < 0xe0) continue;
      for (let trail = 0x40; trail <= 0xfc; ++trail) if (trail !== 0x7f) add(Uint8Array.of(lead, trail));
    }
    return table;
  }
  return {
    decode: (bytes) => decoder.decode(bytes),
    // The text's bytes, or null when a character has no Shift-JIS code.
    encode(text) {
      const map = codes();
      const out = [];
      for (const character of text) {
        const bytes = map.get(character);
        if (!bytes) return null;
        out.push(...bytes);
      }
      return Uint8Array.from(out);
    },
  };
})();
