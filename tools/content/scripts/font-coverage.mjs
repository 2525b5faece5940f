// Fails when the font lacks a glyph for any character of the content files (texts, answers,
// clues, letters): every shipped character must render.
//
// Usage: node scripts/font-coverage.mjs FONT.ttf CONTENT.json...
import fs from 'node:fs';
import { execFileSync } from 'node:child_process';

const [font, ...files] = process.argv.slice(2);
const ranges = execFileSync('fc-query', ['--format=%{charset}', font], { encoding: 'utf8' })
  .trim().split(/\s+/).map((r) => r.split('-').map((h) => parseInt(h, 16))).map(([a, b]) => [a, b ?? a]);
const covered = (cp) => ranges.some(([a, b]) => cp >= a && cp <= b);
const strings = (v) => (typeof v === 'string' ? [v] : Array.isArray(v) ? v.flatMap(strings) : v && typeof v === 'object' ? Object.values(v).flatMap(strings) : []);
let missing = 0;
for (const file of files) {
  const chars = new Set(strings(JSON.parse(fs.readFileSync(file, 'utf8'))).join(''));
  for (const ch of [...chars].sort()) {
    // Letters are shown upper-cased on the board, so their capitals must render too.
    const needed = [ch, ...ch.toUpperCase()].map((c) => c.codePointAt(0)).filter((c) => c >= 0x20);
    if (!needed.every(covered)) {
      console.error(`font: ${file}: U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')} "${ch}" (or its capital) has no glyph in ${font}`);
      ++missing;
    }
  }
}
if (missing) process.exit(1);
console.log(`font: ${font.split('/').pop()} covers every character of ${files.length} content files, capitals included`);
