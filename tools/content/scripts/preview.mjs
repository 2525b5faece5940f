// Draws a preview of a start menu and a board in the pack's look (UI sprites nine-sliced by their
// sprites.json borders, the palette, the font, a few task pictures), for reviewing the sprites
// together. Not part of the pack.
//
// Usage: node scripts/preview.mjs ASSETS_DIR OUT.png
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

const assets = path.resolve(process.argv[2]);
const out = path.resolve(process.argv[3]);
const ui = path.join(assets, 'Resources', 'UI');
const borders = JSON.parse(fs.readFileSync(path.join(ui, 'sprites.json'), 'utf8'));
const P = JSON.parse(fs.readFileSync(path.join(ui, 'palette.json'), 'utf8'));
const content = JSON.parse(fs.readFileSync(path.join(assets, 'StreamingAssets', 'english.json'), 'utf8'));
const text = (key) => content.gameItems.find((i) => i.key === key)?.value ?? 'Undefined';

const size = (file) => {
  const b = fs.readFileSync(file);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
};
// Embedded as data URIs: rsvg-convert only loads files from beside the SVG.
const cache = new Map();
const href = (file) => {
  if (!cache.has(file)) cache.set(file, `data:image/png;base64,${fs.readFileSync(file).toString('base64')}`);
  return cache.get(file);
};

// One sprite drawn at (x, y, w, h): nine pieces when it has a border, else one stretched image.
function sprite(name, x, y, w, h) {
  const file = path.join(ui, `${name}.png`);
  const [W, H] = size(file);
  const b = borders[name]?.border;
  if (!b) return `<image href="${href(file)}" x="${x}" y="${y}" width="${w}" height="${h}" preserveAspectRatio="none"/>`;
  const [l, bo, r, t] = b;
  const xs = [[0, l, x, l], [l, W - l - r, x + l, w - l - r], [W - r, r, x + w - r, r]];
  const ys = [[0, t, y, t], [t, H - t - bo, y + t, h - t - bo], [H - bo, bo, y + h - bo, bo]];
  let s = '';
  for (const [sx, sw, dx, dw] of xs) {
    for (const [sy, sh, dy, dh] of ys) {
      if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
      s += `<svg x="${dx}" y="${dy}" width="${dw}" height="${dh}" viewBox="${sx} ${sy} ${sw} ${sh}" preserveAspectRatio="none">` +
        `<image href="${href(file)}" width="${W}" height="${H}"/></svg>`;
    }
  }
  return s;
}
const label = (s, x, y, px, fill = P.textLight, anchor = 'middle') =>
  `<text x="${x}" y="${y}" font-family="DejaVu Sans" font-weight="bold" font-size="${px}" fill="${fill}" text-anchor="${anchor}">${s}</text>`;
const image = (file, x, y, w, h) => `<image href="${href(file)}" x="${x}" y="${y}" width="${w}" height="${h}"/>`;

const W = 540, H = 960;
let menu = `<rect width="${W}" height="${H}" fill="${P.background}"/>`;
menu += label('LEXIPIC', W / 2, 170, 72, P.primary);
menu += label('find the word behind the picture', W / 2, 210, 20, P.text);
const pics = ['Animals/1', 'Fruit/1', 'Vehicles/14', 'Music/1'];
pics.forEach((p, i) => { menu += sprite('tile', 48 + i * 114, 250, 104, 104) + image(path.join(assets, 'Resources', `${p}.png`), 58 + i * 114, 258, 84, 84); });
['play_button', 'about_button', 'quit_button'].forEach((k, i) => {
  const name = ['button_primary', 'button_secondary', 'button_white'][i];
  menu += sprite(name, 110, 420 + i * 110, 320, 90) + label(text([0, 1, 2][i]).toUpperCase(), W / 2, 474 + i * 110, 32, i === 2 ? P.text : P.textLight);
});
['music', 'sound'].forEach((k, i) => { menu += sprite(`button_round_${i ? 'success' : 'primary'}`, 150 + i * 150, 780, 90, 90) + sprite(`icon_${k}`, 165 + i * 150, 792, 60, 60); });
menu += sprite('coin', 20, 20, 56, 56) + label('250', 86, 60, 30, P.text, 'start');

// A board: frame in a level colour, the picture, answer cells and letter tiles.
const color = P.levelColors[4];
let board = `<rect width="${W}" height="${H}" fill="${P.background}"/>`;
board += sprite('panel_header', 0, -20, W, 110) + label('7', W / 2, 62, 40) + sprite('coin', 380, 18, 48, 48) + label('120', 436, 54, 28, P.textLight, 'start');
board += sprite('button_round_secondary', 20, 14, 60, 60) + sprite('icon_menu', 30, 24, 40, 40);
board += `<rect x="60" y="120" width="420" height="420" rx="40" fill="${color}"/>` + image(path.join(assets, 'Resources', 'Animals/17.png'), 78, 138, 384, 384);
board += sprite('frame', 60, 120, 420, 420);
const answer = 'POLAR BEAR';
[...answer].forEach((ch, i) => {
  if (ch === ' ') return;
  const x = 20 + i * 50;
  board += sprite(i < 4 ? 'cell_filled' : 'cell', x, 570, 46, 56) + (i < 4 ? label(ch, x + 23, 610, 30, P.text) : '');
});
const letters = 'POLRXBEATMAK';
[...letters].forEach((ch, i) => {
  const x = 36 + (i % 6) * 80, y = 660 + Math.floor(i / 6) * 90;
  board += `<rect x="${x}" y="${y}" width="72" height="72" rx="14" fill="${color}"/>` + sprite('tile', x, y, 72, 76).replace(/<image /g, '<image opacity="0.25" ') + label(ch, x + 36, y + 50, 36);
});
board += sprite('button_round_danger', 60, 860, 76, 76) + sprite('icon_delete', 72, 872, 52, 52);
board += sprite('button_round_secondary', 404, 860, 76, 76) + sprite('icon_hint', 416, 872, 52, 52);
board += sprite('progress_track', 170, 884, 200, 32) + `<svg x="170" y="884" width="200" height="32"><g transform="translate(-80 0)">${sprite('progress_fill', 0, 0, 200, 32)}</g></svg>`;

const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${W * 2 + 20}" height="${H}">` +
  `<svg width="${W}" height="${H}">${menu}</svg><svg x="${W + 20}" width="${W}" height="${H}">${board}</svg></svg>`;
const tmp = path.join(os.tmpdir(), `lexipic-preview-${process.pid}.svg`);
fs.writeFileSync(tmp, svg);
execFileSync('rsvg-convert', ['-f', 'png', '-o', out, tmp]);
fs.rmSync(tmp);
console.log(`preview: ${out}`);
