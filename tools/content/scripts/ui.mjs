// Draws the UI sprites (assets/Resources/UI/*.png) in the pack's palette as SVG, rasterised with
// rsvg-convert and quantised with pngquant, and writes sprites.json with the nine-slice border of
// every sprite that stretches ({"name": {"border": [left, bottom, right, top]}}, in pixels) and
// palette.json (the level colours and the named UI colours).
//
// Usage: node scripts/ui.mjs ASSETS_DIR
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const toolDir = path.resolve(here, '..');
const assets = path.resolve(process.argv[2] ?? path.join(toolDir, '..', '..', 'assets'));
const outDir = path.join(assets, 'Resources', 'UI');
const P = JSON.parse(fs.readFileSync(path.join(toolDir, 'data', 'palette.json'), 'utf8'));

// Darkens (amount > 0) or lightens (amount < 0) a #RRGGBB colour by a fraction.
function shade(hex, amount) {
  const n = parseInt(hex.slice(1), 16);
  const ch = [(n >> 16) & 255, (n >> 8) & 255, n & 255].map((c) =>
    Math.round(amount >= 0 ? c * (1 - amount) : c + (255 - c) * -amount));
  return `#${ch.map((c) => c.toString(16).padStart(2, '0')).join('').toUpperCase()}`;
}

const sprites = {};
function sprite(name, w, h, body, border, { quantise = true } = {}) {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${body}</svg>`;
  const png = execFileSync('rsvg-convert', ['-f', 'png'], { input: svg });
  let small = png;
  try {
    if (quantise) small = execFileSync('pngquant', ['--quality=80-98', '--speed', '1', '--strip', '-'], { input: png });
  } catch (e) {
    if (e.status !== 99) throw e;
  }
  fs.writeFileSync(path.join(outDir, `${name}.png`), small);
  if (border) sprites[name] = { border };
}

// A rounded block with a darker lip along its bottom edge (the casual "pressable" look).
function block(w, h, r, lip, fill, lipFill, extra = '') {
  return `<rect x="0" y="${lip}" width="${w}" height="${h - lip}" rx="${r}" fill="${lipFill}"/>` +
    `<rect x="0" y="0" width="${w}" height="${h - lip}" rx="${r}" fill="${fill}"/>${extra}`;
}
// Border of a block: the corner radius plus a little, and the lip at the bottom.
const blockBorder = (r, lip) => [r + 4, r + lip + 4, r + 4, r + 4];

fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });

// Panels.
sprite('panel', 128, 128, block(128, 128, 32, 8, P.panel, P.panelShade), blockBorder(32, 8));
sprite('panel_cream', 128, 128, block(128, 128, 32, 8, P.background, P.panelShade), blockBorder(32, 8));
sprite('panel_header', 128, 128, block(128, 128, 32, 8, P.primary, shade(P.primary, 0.22)), blockBorder(32, 8));
sprite('dim', 16, 16, `<rect width="16" height="16" fill="#1E1B2E" fill-opacity="0.6"/>`, [0, 0, 0, 0]);

// Buttons: wide (stretching) and round (icon buttons).
const buttons = { primary: P.primary, secondary: P.secondary, success: P.success, danger: P.danger, white: P.panel };
for (const [name, fill] of Object.entries(buttons)) {
  const lip = name === 'white' ? P.panelShade : shade(fill, 0.25);
  const gloss = `<rect x="14" y="10" width="164" height="26" rx="13" fill="#FFFFFF" fill-opacity="${name === 'white' ? 0 : 0.18}"/>`;
  sprite(`button_${name}`, 192, 112, block(192, 112, 36, 12, fill, lip, gloss), blockBorder(36, 12));
  sprite(`button_round_${name}`, 144, 144,
    `<circle cx="72" cy="78" r="66" fill="${lip}"/><circle cx="72" cy="68" r="66" fill="${fill}"/>` +
    `<ellipse cx="72" cy="30" rx="40" ry="14" fill="#FFFFFF" fill-opacity="${name === 'white' ? 0 : 0.18}"/>`);
}

// The win screen's continue button: the success button in a white rim, clear on a popup of any level colour.
sprite('button_success_rim', 208, 128, `<rect x="0" y="0" width="208" height="128" rx="44" fill="#FFFFFF"/>` +
  `<g transform="translate(8 8)">${block(192, 112, 36, 12, P.success, shade(P.success, 0.25),
    '<rect x="14" y="10" width="164" height="26" rx="13" fill="#FFFFFF" fill-opacity="0.18"/>')}</g>`, blockBorder(44, 12));

// Board: letter tile (white, tinted with the level colour by the game), answer cell, frames.
sprite('tile', 128, 128, block(128, 128, 26, 10, '#FFFFFF', '#CFCFCF'), blockBorder(26, 10));
sprite('cell', 96, 96, `<rect x="2" y="2" width="92" height="92" rx="18" fill="${P.cell}" stroke="${P.cellEdge}" stroke-width="4"/>` +
  `<rect x="14" y="80" width="68" height="6" rx="3" fill="${P.cellEdge}"/>`, [24, 24, 24, 24]);
sprite('cell_filled', 96, 96, `<rect x="2" y="2" width="92" height="92" rx="18" fill="#FFFFFF" stroke="${P.secondary}" stroke-width="4"/>`, [24, 24, 24, 24]);
sprite('frame', 192, 192, `<rect x="8" y="8" width="176" height="176" rx="36" fill="none" stroke="#FFFFFF" stroke-width="16"/>`, [52, 52, 52, 52]);
sprite('frame_shadow', 192, 192, `<rect x="8" y="14" width="176" height="170" rx="36" fill="none" stroke="#000000" stroke-opacity="0.18" stroke-width="16"/>` +
  `<rect x="8" y="8" width="176" height="176" rx="36" fill="none" stroke="#FFFFFF" stroke-width="16"/>`, [52, 52, 52, 52]);

// Progress bar: track and fill (the game slides the fill inside the track).
sprite('progress_track', 128, 48, `<rect x="0" y="0" width="128" height="48" rx="24" fill="${P.panelShade}"/>` +
  `<rect x="4" y="4" width="120" height="40" rx="20" fill="${shade(P.panelShade, 0.12)}"/>`, [24, 24, 24, 24]);
sprite('progress_fill', 128, 48, `<rect x="0" y="0" width="128" height="48" rx="24" fill="${P.success}"/>` +
  `<rect x="10" y="8" width="108" height="12" rx="6" fill="#FFFFFF" fill-opacity="0.35"/>`, [24, 24, 24, 24]);

// Laid over a progress bar in the card's colour: rounds off the fill's clipped left end.
sprite('progress_cover', 128, 48, `<path d="M0 0 H128 V48 H0 Z M24 0 H104 A24 24 0 0 1 104 48 H24 A24 24 0 0 1 24 0 Z" fill="${P.panel}" fill-rule="evenodd"/>`,
  [24, 24, 24, 24]);

// A soft white glow (the flash at the heart of a firework).
sprite('glow', 128, 128, `<defs><radialGradient id="g"><stop offset="0" stop-color="#FFFFFF"/><stop offset="0.35" stop-color="#FFFFFF" stop-opacity="0.8"/>` +
  `<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient></defs><circle cx="64" cy="64" r="64" fill="url(#g)"/>`);

// Round switches.
const switchBody = (on) => `<rect x="0" y="0" width="160" height="88" rx="44" fill="${on ? P.success : P.panelShade}"/>` +
  `<circle cx="${on ? 116 : 44}" cy="44" r="34" fill="#FFFFFF"/>` +
  `<circle cx="${on ? 116 : 44}" cy="48" r="34" fill="none" stroke="#000000" stroke-opacity="0.08" stroke-width="4"/>`;
sprite('switch_on', 160, 88, switchBody(true));
sprite('switch_off', 160, 88, switchBody(false));

// Coin, star, lock.
const starPath = (cx, cy, R, r) => {
  const pts = [];
  for (let i = 0; i < 10; ++i) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const rad = i % 2 ? r : R;
    pts.push(`${(cx + rad * Math.cos(a)).toFixed(2)},${(cy + rad * Math.sin(a)).toFixed(2)}`);
  }
  return `M${pts.join(' L')} Z`;
};
sprite('coin', 128, 128, `<circle cx="64" cy="68" r="58" fill="${P.coinEdge}"/><circle cx="64" cy="62" r="58" fill="${P.coin}"/>` +
  `<circle cx="64" cy="62" r="44" fill="none" stroke="${P.coinEdge}" stroke-width="6"/>` +
  `<path d="${starPath(64, 64, 28, 12)}" fill="${P.coinEdge}"/>`);
sprite('star', 128, 128, `<path d="${starPath(64, 70, 60, 26)}" fill="${shade(P.accent, 0.2)}"/>` +
  `<path d="${starPath(64, 64, 60, 26)}" fill="${P.accent}" stroke="${shade(P.accent, 0.2)}" stroke-width="4" stroke-linejoin="round"/>`);
sprite('star_empty', 128, 128, `<path d="${starPath(64, 64, 58, 25)}" fill="${P.panelShade}" stroke="${shade(P.panelShade, 0.2)}" stroke-width="4" stroke-linejoin="round"/>`);
sprite('lock', 128, 128, `<path d="M38 58 V40 a26 26 0 0 1 52 0 V58" fill="none" stroke="${shade(P.text, -0.35)}" stroke-width="12"/>` +
  `<rect x="24" y="54" width="80" height="64" rx="14" fill="${P.text}"/>` +
  `<circle cx="64" cy="80" r="9" fill="${P.panel}"/><rect x="60" y="84" width="8" height="18" rx="4" fill="${P.panel}"/>`);

// Icons: white glyphs on transparency, placed on the round buttons.
const W = '#FFFFFF';
const icon = (name, body) => sprite(`icon_${name}`, 96, 96, body);
icon('music', `<path d="M36 70 V22 L74 14 V62" fill="none" stroke="${W}" stroke-width="8" stroke-linejoin="round"/>` +
  `<ellipse cx="28" cy="70" rx="12" ry="10" fill="${W}"/><ellipse cx="66" cy="62" rx="12" ry="10" fill="${W}"/>`);
icon('sound', `<path d="M14 38 H30 L52 18 V78 L30 58 H14 Z" fill="${W}" stroke="${W}" stroke-width="4" stroke-linejoin="round"/>` +
  `<path d="M62 34 a18 18 0 0 1 0 28 M70 24 a30 30 0 0 1 0 48" fill="none" stroke="${W}" stroke-width="7" stroke-linecap="round"/>`);
icon('back', `<path d="M58 18 L28 48 L58 78" fill="none" stroke="${W}" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>`);
icon('next', `<path d="M38 18 L68 48 L38 78" fill="none" stroke="${W}" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>`);
icon('menu', `<path d="M20 28 H76 M20 48 H76 M20 68 H76" stroke="${W}" stroke-width="10" stroke-linecap="round"/>`);
icon('close', `<path d="M26 26 L70 70 M70 26 L26 70" stroke="${W}" stroke-width="12" stroke-linecap="round"/>`);
icon('play', `<path d="M32 18 L76 48 L32 78 Z" fill="${W}" stroke="${W}" stroke-width="6" stroke-linejoin="round"/>`);
icon('hint', `<path d="M48 12 a26 26 0 0 1 16 46 V66 H32 V58 a26 26 0 0 1 16 -46 Z" fill="${W}"/>` +
  `<rect x="34" y="72" width="28" height="7" rx="3.5" fill="${W}"/><rect x="38" y="83" width="20" height="7" rx="3.5" fill="${W}"/>`);
icon('delete', `<path d="M36 22 H80 a6 6 0 0 1 6 6 V68 a6 6 0 0 1 -6 6 H36 L12 48 Z" fill="${W}"/>` +
  `<path d="M46 36 L68 58 M68 36 L46 58" stroke="${P.text}" stroke-width="7" stroke-linecap="round"/>`);
icon('clear', `<path d="M22 28 H74 M40 28 V18 H56 V28" fill="none" stroke="${W}" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>` +
  `<path d="M28 34 H68 L64 82 H32 Z" fill="${W}"/>`);
icon('info', `<circle cx="48" cy="22" r="8" fill="${W}"/><path d="M48 40 V78" stroke="${W}" stroke-width="12" stroke-linecap="round"/>`);
icon('alert', `<path d="M48 16 V56" stroke="${W}" stroke-width="14" stroke-linecap="round"/><circle cx="48" cy="78" r="9" fill="${W}"/>`);
icon('share', `<circle cx="70" cy="22" r="11" fill="${W}"/><circle cx="26" cy="48" r="11" fill="${W}"/><circle cx="70" cy="74" r="11" fill="${W}"/>` +
  `<path d="M70 22 L26 48 L70 74" fill="none" stroke="${W}" stroke-width="7"/>`);
icon('cloud', `<path d="M26 70 a16 16 0 0 1 -2 -32 a22 22 0 0 1 42 -6 a18 18 0 0 1 6 38 Z" fill="${W}"/>` +
  `<path d="M48 62 V42 M39 50 L48 41 L57 50" fill="none" stroke="${P.secondary}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>`);

// Mode props. Planks mode: a wooden plank cell, the crosshair, the aim buttons; pixelate mode: its
// buttons; scratch mode: the foil cover, the pen (brush), the spatula and the husk flakes; the puff.
const wood = { face: '#C98A4B', light: '#DDA466', dark: '#9A6330', groove: '#85532A', nail: '#6B4A33' };
sprite('plank', 160, 160,
  `<rect x="0" y="0" width="160" height="160" fill="${wood.groove}"/>` +
  `<rect x="3" y="3" width="154" height="154" rx="7" fill="${wood.dark}"/>` +
  `<rect x="3" y="3" width="154" height="146" rx="7" fill="${wood.face}"/>` +
  `<rect x="11" y="9" width="138" height="9" rx="4.5" fill="${wood.light}"/>` +
  `<path d="M14 44 C52 36 98 52 146 42 M12 78 C48 70 104 86 148 74 M16 112 C56 104 96 120 144 110" ` +
  `fill="none" stroke="${wood.dark}" stroke-opacity="0.5" stroke-width="3.5" stroke-linecap="round"/>` +
  `<ellipse cx="104" cy="94" rx="11" ry="6" fill="none" stroke="${wood.dark}" stroke-opacity="0.5" stroke-width="3.5"/>` +
  [[22, 26], [138, 26], [22, 128], [138, 128]].map(([x, y]) =>
    `<circle cx="${x}" cy="${y + 2}" r="6.5" fill="${wood.groove}"/><circle cx="${x}" cy="${y}" r="6.5" fill="#B9B4C8"/>` +
    `<circle cx="${x - 2}" cy="${y - 2}" r="2.5" fill="#FFFFFF" fill-opacity="0.8"/>`).join(''));

// The crosshair: a red ring with ticks, haloed in white so it shows on wood and on any picture.
const reticle = (stroke, width) => `<circle cx="80" cy="80" r="44" fill="none" stroke="${stroke}" stroke-width="${width}"/>` +
  `<path d="M80 10 V44 M80 116 V150 M10 80 H44 M116 80 H150" stroke="${stroke}" stroke-width="${width}" stroke-linecap="round"/>`;
sprite('crosshair', 160, 160, `<circle cx="80" cy="80" r="44" fill="${P.danger}" fill-opacity="0.12"/>` + reticle('#FFFFFF', 20) +
  reticle(P.danger, 9) + `<circle cx="80" cy="80" r="10" fill="#FFFFFF"/><circle cx="80" cy="80" r="6" fill="${P.danger}"/>`);

// Round board buttons in the white style of the letter-row buttons, with the mode's glyph.
const whiteButton = `<circle cx="80" cy="86" r="74" fill="${P.panelShade}"/><circle cx="80" cy="76" r="74" fill="#FFFFFF"/>`;
const mosaic = (x0, y0, cell, gap, colours) => colours.map((c, i) =>
  `<rect x="${x0 + (i % 3) * (cell + gap)}" y="${y0 + Math.floor(i / 3) * (cell + gap)}" width="${cell}" height="${cell}" rx="5" fill="${c}"/>`).join('');
const mosaicColours = [P.danger, P.primary, P.accent, P.primary, P.accent, P.success, P.accent, P.success, P.secondary];
sprite('button_pixelate', 160, 160, whiteButton + mosaic(33, 29, 26, 5, mosaicColours) +
  `<path d="M106 94 l8 -16 l8 16 l16 8 l-16 8 l-8 16 l-8 -16 l-16 -8 Z" fill="#FFFFFF" stroke="${P.text}" stroke-width="4" stroke-linejoin="round"/>`);
const aimGlyph = (stroke, dot) => `<circle cx="80" cy="76" r="30" fill="none" stroke="${stroke}" stroke-width="9"/>` +
  `<path d="M80 28 V52 M80 100 V124 M32 76 H56 M104 76 H128" stroke="${stroke}" stroke-width="9" stroke-linecap="round"/>` +
  `<circle cx="80" cy="76" r="8" fill="${dot}"/>`;
// The game tints this one red while the crosshair runs: white turns red, the dark glyph dark red.
sprite('button_aim', 160, 160, whiteButton + aimGlyph(P.text, P.text));
// Frame badges, tinted with the level colour by the game: white areas take the colour, the grey
// disc a darker shade of it.
const badge = `<circle cx="64" cy="69" r="60" fill="#9A9A9A"/><circle cx="64" cy="62" r="60" fill="#FFFFFF"/>` +
  `<circle cx="64" cy="62" r="48" fill="#A8A8A8"/>`;
sprite('badge_pixelate', 128, 128, badge + mosaic(35, 33, 16, 5, Array(9).fill('#FFFFFF')));
sprite('badge_aim', 128, 128, badge + `<g transform="translate(64 62) scale(0.72) translate(-80 -76)">${aimGlyph('#FFFFFF', '#FFFFFF')}</g>`);

// The scratch-off cover: silver foil with a sheen and sparkles, in the picture's rounded frame.
const sparkle = (x, y, r, o) => `<path d="M${x} ${y - r} Q${x + r * 0.2} ${y - r * 0.2} ${x + r} ${y} Q${x + r * 0.2} ${y + r * 0.2} ${x} ${y + r} ` +
  `Q${x - r * 0.2} ${y + r * 0.2} ${x - r} ${y} Q${x - r * 0.2} ${y - r * 0.2} ${x} ${y - r} Z" fill="#FFFFFF" fill-opacity="${o}"/>`;
let sparkles = '';
for (let y = 0; y < 6; ++y) for (let x = 0; x < 6; ++x) {
  const cx = 44 + x * 85 + (y % 2 ? 42 : 0), cy = 44 + y * 85;
  if (cx < 500) sparkles += sparkle(cx, cy, (x + y) % 3 ? 10 : 16, (x + 2 * y) % 3 ? 0.45 : 0.8);
}
sprite('scratch_cover', 512, 512, `<defs><linearGradient id="foil" x1="0" y1="0" x2="1" y2="1">` +
  `<stop offset="0" stop-color="#E4E1EC"/><stop offset="0.45" stop-color="#C3BED3"/><stop offset="0.55" stop-color="#D5D1E0"/>` +
  `<stop offset="1" stop-color="#A9A3BD"/></linearGradient></defs>` +
  `<rect width="512" height="512" rx="18" fill="url(#foil)"/>` +
  `<path d="M-40 300 L300 -40 L380 -40 L-40 380 Z M60 560 L560 60 L560 120 L120 560 Z" fill="#FFFFFF" fill-opacity="0.22"/>` +
  sparkles + `<circle cx="256" cy="256" r="112" fill="#FFFFFF" fill-opacity="0.28"/>` +
  `<path d="M212 214 A46 46 0 1 1 284 252 Q256 270 256 300 V312" fill="none" stroke="#8F89A6" stroke-opacity="0.75" stroke-width="34" stroke-linecap="round" stroke-linejoin="round"/>` +
  `<circle cx="256" cy="360" r="20" fill="#8F89A6" fill-opacity="0.75"/>` +
  `<rect x="6" y="6" width="500" height="500" rx="14" fill="none" stroke="#FFFFFF" stroke-opacity="0.5" stroke-width="4"/>`);
// The brush: opaque white in the middle, fading out to its edge (kept unquantised: the game treats an
// opaque white mask pixel as fully scratched).
sprite('pen', 160, 160, `<defs><radialGradient id="pen"><stop offset="0" stop-color="#FFFFFF"/><stop offset="0.62" stop-color="#FFFFFF"/>` +
  `<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient></defs><circle cx="80" cy="80" r="80" fill="url(#pen)"/>`,
  undefined, { quantise: false });
// The spatula, leaning right: its blade sits over the brush, up and to the right of the finger, which
// holds the end of the handle (the template's pivot).
sprite('spatula', 260, 360, `<g transform="rotate(15 90 350)">` +
  `<rect x="72" y="196" width="36" height="158" rx="18" fill="#C0692F"/><rect x="76" y="200" width="12" height="146" rx="6" fill="#E08A4B"/>` +
  `<circle cx="90" cy="334" r="6" fill="#7A3E18"/>` +
  `<rect x="68" y="168" width="44" height="36" rx="8" fill="#8E8AA0"/><rect x="68" y="176" width="44" height="8" fill="#B9B4C8"/>` +
  `<path d="M74 170 L14 92 Q10 80 24 78 L156 78 Q170 80 166 92 L106 170 Z" fill="#D9D6E3" stroke="#8E8AA0" stroke-width="5" stroke-linejoin="round"/>` +
  `<path d="M26 86 L154 86" stroke="#8E8AA0" stroke-width="6" stroke-linecap="round"/>` +
  `<path d="M48 100 L84 150" stroke="#FFFFFF" stroke-opacity="0.8" stroke-width="8" stroke-linecap="round"/></g>`);
// Particle sprites: a foil flake, a soft cloud puff, a wood chip.
sprite('husk', 48, 48, `<path d="M8 18 L26 6 L42 14 L38 34 L20 42 L6 32 Z" fill="#FFFFFF"/>` +
  `<path d="M8 18 L26 6 L42 14 L24 20 Z" fill="#000000" fill-opacity="0.12"/>`);
sprite('puff', 96, 96, `<defs><radialGradient id="puff"><stop offset="0" stop-color="#FFFFFF"/><stop offset="0.55" stop-color="#FFFFFF" stop-opacity="0.9"/>` +
  `<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient></defs>` +
  `<g fill-opacity="0.8"><circle cx="36" cy="54" r="30" fill="url(#puff)"/><circle cx="60" cy="50" r="32" fill="url(#puff)"/><circle cx="48" cy="36" r="30" fill="url(#puff)"/></g>`);
sprite('splinter', 48, 24, `<path d="M2 14 L14 6 L46 8 L34 18 Z" fill="#FFFFFF"/><path d="M14 6 L46 8 L30 11 Z" fill="#000000" fill-opacity="0.15"/>`);
sprite('arrow', 96, 128, `<path d="M48 120 L10 72 H32 V8 H64 V72 H86 Z" fill="${P.accent}" stroke="${shade(P.accent, 0.25)}" stroke-width="6" stroke-linejoin="round"/>`);

// Question modes: the answer buttons and the bet chip (white, tinted by the game: green for a right
// pick, red for a wrong one, reddish for the chosen bet), and the clue strip inside the picture frame.
sprite('answer', 192, 128, block(192, 128, 40, 14, '#FFFFFF', P.cellEdge,
  `<rect x="3" y="3" width="186" height="108" rx="37" fill="none" stroke="${P.panelShade}" stroke-width="3"/>`), blockBorder(40, 14));
sprite('chip', 160, 96, block(160, 96, 40, 10, '#FFFFFF', '#D8D8D8'), blockBorder(40, 10));
sprite('clue', 128, 128, `<rect x="2" y="2" width="124" height="124" rx="30" fill="${P.background}" stroke="${P.panelShade}" stroke-width="4"/>`,
  [34, 34, 34, 34]);
// Rewards and the popups beside the game.
// The chest: a wooden box with gold bands and a lock plate (greyed by its button while it is locked).
sprite('chest', 192, 176, `<ellipse cx="96" cy="164" rx="80" ry="10" fill="#000000" fill-opacity="0.12"/>` +
  `<rect x="18" y="84" width="156" height="76" rx="14" fill="#8A5328"/><rect x="18" y="80" width="156" height="72" rx="14" fill="#B9773E"/>` +
  `<path d="M14 92 V66 C14 40 38 24 64 24 H128 C154 24 178 40 178 66 V92 Z" fill="#C98546"/>` +
  `<path d="M30 52 C38 38 52 32 66 32 H126 C140 32 154 38 162 52" fill="none" stroke="#FFFFFF" stroke-opacity="0.25" stroke-width="8" stroke-linecap="round"/>` +
  `<rect x="14" y="84" width="164" height="14" fill="${P.coinEdge}"/><rect x="14" y="84" width="164" height="9" fill="${P.coin}"/>` +
  `<rect x="38" y="24" width="18" height="136" fill="${P.coinEdge}"/><rect x="38" y="24" width="12" height="136" fill="${P.coin}"/>` +
  `<rect x="136" y="24" width="18" height="136" fill="${P.coinEdge}"/><rect x="136" y="24" width="12" height="136" fill="${P.coin}"/>` +
  `<rect x="76" y="72" width="40" height="50" rx="10" fill="${P.coinEdge}"/><rect x="76" y="70" width="40" height="46" rx="10" fill="${P.coin}"/>` +
  `<circle cx="96" cy="88" r="7" fill="#6E4020"/><rect x="92" y="90" width="8" height="16" rx="4" fill="#6E4020"/>`);
// A small pile of coins (the hints popup's video side).
const coinAt = (x, y, r) => `<circle cx="${x}" cy="${y + r * 0.1}" r="${r}" fill="${P.coinEdge}"/><circle cx="${x}" cy="${y}" r="${r}" fill="${P.coin}"/>` +
  `<circle cx="${x}" cy="${y}" r="${r * 0.76}" fill="none" stroke="${P.coinEdge}" stroke-width="${r * 0.1}"/>` +
  `<path d="${starPath(x, y + r * 0.03, r * 0.48, r * 0.21)}" fill="${P.coinEdge}"/>`;
sprite('coins_pile', 256, 192, `<ellipse cx="128" cy="178" rx="110" ry="12" fill="#000000" fill-opacity="0.12"/>` +
  coinAt(70, 118, 54) + coinAt(186, 118, 54) + coinAt(128, 84, 64));
// Speech bubble for short messages (nine-sliced; the tail sits at the bottom centre of the
// art and stays there because it is inside the bottom border).
sprite('bubble', 128, 128, `<rect x="0" y="8" width="128" height="100" rx="30" fill="${P.panelShade}"/>` +
  `<rect x="0" y="0" width="128" height="100" rx="30" fill="${P.panel}"/>` +
  `<path d="M52 98 L64 122 L76 98 Z" fill="${P.panel}"/>`, [36, 40, 36, 32]);
icon('video', `<path d="M22 18 H74 a12 12 0 0 1 12 12 V66 a12 12 0 0 1 -12 12 H22 a12 12 0 0 1 -12 -12 V30 a12 12 0 0 1 12 -12 Z M40 32 L64 48 L40 64 Z" fill="${W}" fill-rule="evenodd"/>`);
icon('spinner', `<path d="M48 14 a34 34 0 1 1 -34 34" fill="none" stroke="${W}" stroke-width="12" stroke-linecap="round"/>`);
icon('games', `<rect x="12" y="12" width="32" height="32" rx="9" fill="${W}"/><rect x="52" y="12" width="32" height="32" rx="9" fill="${W}"/>` +
  `<rect x="12" y="52" width="32" height="32" rx="9" fill="${W}"/><circle cx="68" cy="68" r="17" fill="${W}"/>`);
icon('check', `<path d="M20 50 L40 70 L78 28" fill="none" stroke="${W}" stroke-width="13" stroke-linecap="round" stroke-linejoin="round"/>`);
icon('star', `<path d="${starPath(48, 50, 40, 17)}" fill="${W}" stroke="${W}" stroke-width="6" stroke-linejoin="round"/>`);
icon('shield', `<path d="M48 10 L80 22 V46 C80 66 66 80 48 88 C30 80 16 66 16 46 V22 Z M48 34 a9 9 0 0 0 -5 16 L40 66 H56 L53 50 a9 9 0 0 0 -5 -16 Z" fill="${W}" fill-rule="evenodd"/>`);

// Icons of the maker's other games in the sample's more-games list: rounded squares in the palette.
const appIcon = (name, bg, body) => sprite(name, 192, 192, `<rect x="0" y="6" width="192" height="186" rx="44" fill="${shade(bg, 0.25)}"/>` +
  `<rect x="0" y="0" width="192" height="186" rx="44" fill="${bg}"/><rect x="18" y="12" width="156" height="34" rx="17" fill="#FFFFFF" fill-opacity="0.16"/>${body}`);
const tileAt = (x, y, s, fill, letter) => `<rect x="${x}" y="${y + s * 0.08}" width="${s}" height="${s}" rx="${s * 0.2}" fill="${shade(fill, 0.25)}"/>` +
  `<rect x="${x}" y="${y}" width="${s}" height="${s}" rx="${s * 0.2}" fill="${fill}"/>` +
  `<text x="${x + s / 2}" y="${y + s * 0.74}" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="${s * 0.66}" fill="#FFFFFF">${letter}</text>`;
appIcon('game_junior', P.accent, tileAt(22, 60, 64, P.danger, 'A') + tileAt(64, 98, 64, P.secondary, 'B') + tileAt(106, 60, 64, P.success, 'C'));
const petal = (a) => `<ellipse cx="96" cy="62" rx="22" ry="30" fill="#FFFFFF" transform="rotate(${a} 96 96)"/>`;
appIcon('game_garden', P.success, [0, 72, 144, 216, 288].map(petal).join('') +
  `<circle cx="96" cy="96" r="22" fill="${P.accent}"/><rect x="90" y="120" width="12" height="50" rx="6" fill="${shade(P.success, 0.35)}"/>`);
appIcon('game_quiz', P.secondary, `<rect x="36" y="40" width="120" height="96" rx="30" fill="#FFFFFF"/><path d="M70 130 L62 160 L98 134 Z" fill="#FFFFFF"/>` +
  `<text x="96" y="120" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="84" fill="${P.secondary}">?</text>`);
// The wait indicator's dot (white, tinted by its template) and the debug reset button's icon.
sprite('dot', 48, 48, `<circle cx="24" cy="24" r="22" fill="#FFFFFF"/>`);
icon('reset', `<path d="M71 58 A25 25 0 1 1 64 27" fill="none" stroke="${W}" stroke-width="10" stroke-linecap="round"/>` +
  `<path d="M54 12 L78 22 L60 40 Z" fill="${W}" stroke="${W}" stroke-width="4" stroke-linejoin="round"/>`);

const sortedSprites = Object.fromEntries(Object.keys(sprites).sort().map((k) => [k, sprites[k]]));
fs.writeFileSync(path.join(outDir, 'sprites.json'), `${JSON.stringify(sortedSprites, null, 4)}\n`);
const palette = Object.fromEntries(Object.entries(P).filter(([k]) => !k.startsWith('_')));
fs.writeFileSync(path.join(outDir, 'palette.json'), `${JSON.stringify(palette, null, 4)}\n`);
console.log(`ui: ${fs.readdirSync(outDir).filter((f) => f.endsWith('.png')).length} sprites, ${Object.keys(sprites).length} nine-sliced`);
