// Builds the content files (assets/StreamingAssets/<language>.json) and every picture they name
// (assets/Resources/<category>/<N>.png, _2.._4, icon.png; flags; group icons) from the curated
// lists in data/ and the installed npm packages. Offline and deterministic: the same inputs give
// byte-identical files (fixed seeds, file-order output, no timestamps in the PNGs).
//
// Usage: node scripts/content.mjs ASSETS_DIR
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const toolDir = path.resolve(here, '..');
const dataDir = path.join(toolDir, 'data');
const modules = path.join(toolDir, 'node_modules');
const assets = path.resolve(process.argv[2] ?? path.join(toolDir, '..', '..', 'assets'));

const GAME_TYPES = ['Default', 'Pixel', 'Erasure', 'Planks', 'ImageText', 'ChoseAnAnswer', 'FourImages'];
const ELEMENT_TYPES = [
  'play_button', 'about_button', 'quit_button', 'back_button', 'about_text', 'locked_text',
  'reveal_a_letter', 'remove_letters', 'get_an_answer', 'get_coins', 'watch_ad_button', null,
  'continue_button', 'back_to_menu_button', 'level_complete_header', 'rate_text', 'rate', 'never',
  'later', 'gdpr_consent_button', 'personalized_ads_button', 'ads_dialog', 'yes', 'no',
  'progress_header', 'want_to_load', 'gdpr_dialog1', 'gdpr_dialog2', 'confirm', 'learn_more',
  'disclose_answer_1', 'disclose_answer_2', 'chanse_to_mistake', 'sharing_text', 'sharing_title',
  'sharing_button', 'bet', 'education_hints', 'education_clear', 'education_erasure',
  'education_pixelate_button', 'education_pixelate_image', 'education_aim_button',
  'education_aim_image', 'education_description', 'education_bet', 'more_games_button', 'retry',
  null, null, 'get_more_coins', 'collect_reward', 'collect_reward_info', 'not_enough_coins',
  'quit_question', 'categories_button', 'unlock_hint', 'and_word', 'save_started_over',
  'damaged_copy_kept'];

const problems = [];  // collected so that one run lists every missing clue
const fail = (msg) => { console.error(`content: ${msg}`); process.exit(1); };
const readJson = (p) => JSON.parse(fs.readFileSync(p, 'utf8'));

// ---------------------------------------------------------------------------------------------
// Inputs
const config = readJson(path.join(dataDir, 'categories.json'));
const languages = config.languages;
const uiTexts = readJson(path.join(dataDir, 'ui-texts.json'));
const emoji = {};     // language -> hexcode -> emojibase entry
const subgroupName = {};  // language -> subgroup order -> localized name
for (const lang of languages) {
  const loc = config.emojibaseLocales[lang];
  emoji[lang] = new Map(readJson(path.join(modules, 'emojibase-data', loc, 'data.json')).map((e) => [e.hexcode, e]));
  subgroupName[lang] = new Map(readJson(path.join(modules, 'emojibase-data', loc, 'messages.json')).subgroups.map((s) => [s.order, s.message]));
}
const english = emoji[languages[0]];

// Clue overrides: hexcode, language, clue.
const clueOverrides = new Map();
for (const line of fs.readFileSync(path.join(dataDir, 'clues.tsv'), 'utf8').split('\n')) {
  if (!line.trim() || line.startsWith('#')) continue;
  const [hex, lang, clue] = line.split('\t');
  clueOverrides.set(`${hex}/${lang}`, clue);
}

// Twemoji file name: lower-case hex, leading zeros stripped, fe0f dropped unless the sequence
// holds a zero-width joiner. data/art/<hexcode>.svg, drawn for this pack, replaces Twemoji's
// picture where it does not show the answer (see data/art/README.md).
function svgPath(hex) {
  const own = path.join(dataDir, 'art', `${hex}.svg`);
  if (fs.existsSync(own)) return own;
  let parts = hex.toLowerCase().split('-');
  if (!parts.includes('200d')) parts = parts.filter((p) => p !== 'fe0f');
  return path.join(modules, '@twemoji', 'svg', `${parts.map((p) => p.replace(/^0+/, '')).join('-')}.svg`);
}

// ---------------------------------------------------------------------------------------------
// Text helpers
const fold = (s) => s.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
const words = (s) => fold(s).split(/[^\p{L}\p{N}]+/u).filter(Boolean);
const capitalize = (s) => s.charAt(0).toLocaleUpperCase() + s.slice(1);

// Two words are related when one starts with the other's first four letters (short words: equal).
function related(a, b) {
  if (a === b) return true;
  if (a.length < 4 || b.length < 4) return a.length >= 3 && b.length >= 3 && (a.startsWith(b) || b.startsWith(a));
  return a.slice(0, 4) === b.slice(0, 4) || a.includes(b) || b.includes(a);
}
const sharesStem = (x, y) => words(x).some((a) => words(y).some((b) => related(a, b)));
const sharesWord = (x, y) => words(x).some((a) => words(y).includes(a));

// FNV-1a: a stable seed per level, so reruns choose the same wrong answers.
function seedOf(text) {
  let h = 0x811c9dc5;
  for (const ch of Buffer.from(text, 'utf8')) { h ^= ch; h = Math.imul(h, 0x01000193) >>> 0; }
  return h;
}
function rng(seed) {  // mulberry32
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
function shuffled(list, seed) {
  const out = list.slice();
  const r = rng(seed);
  for (let i = out.length - 1; i > 0; --i) {
    const j = Math.floor(r() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Curated levels
const categories = config.categories.map((c) => {
  const file = path.join(dataDir, 'answers', `${c.name}.tsv`);
  const levels = [];
  fs.readFileSync(file, 'utf8').split('\n').forEach((line, i) => {
    if (!line.trim() || line.startsWith('#')) return;
    const cols = line.split('\t');
    const where = `${path.relative(toolDir, file)}:${i + 1}`;
    let mode = c.mode;
    if (c.mode === 'Mixed') mode = cols.shift();
    if (!GAME_TYPES.includes(mode)) fail(`${where}: unknown mode ${mode}`);
    const hexes = cols.shift().split('+');
    if (cols.length !== languages.length) fail(`${where}: expected ${languages.length} answers, got ${cols.length}`);
    if ((mode === 'FourImages') !== (hexes.length === 4) || (hexes.length !== 1 && hexes.length !== 4))
      fail(`${where}: four-picture levels list four pictures, the others one`);
    for (const hex of hexes) {
      if (!english.has(hex)) fail(`${where}: ${hex} is not in emojibase-data`);
      if (!fs.existsSync(svgPath(hex))) fail(`${where}: ${hex} has no Twemoji picture`);
    }
    const answers = {};
    languages.forEach((lang, k) => {
      const a = cols[k].trim();
      const alphabet = new Set([...config.alphabets[lang]]);
      if (!/^\p{L}+( \p{L}+)*$/u.test(a)) fail(`${where}: ${lang} answer "${a}" must be letters and single spaces`);
      for (const ch of a.toLowerCase().replace(/ /g, '')) {
        if (!alphabet.has(ch)) fail(`${where}: ${lang} answer "${a}" has "${ch}", not in the ${lang} alphabet`);
      }
      answers[lang] = a;
    });
    levels.push({ hexes, mode, answers, where, category: c.name, mixed: c.mode === 'Mixed' });
  });
  if (levels.length < 10 || levels.length > 30) fail(`${c.name}: ${levels.length} levels (10-30 wanted)`);
  for (const lang of languages) {
    const seen = new Set();
    for (const l of levels) {
      const key = fold(l.answers[lang]);
      if (seen.has(key)) fail(`${l.where}: ${lang} answer "${l.answers[lang]}" repeats within ${c.name}`);
      seen.add(key);
    }
  }
  return { ...c, levels };
});

// Wrong-answer pool: every single-picture level of the pack, once per picture.
const pool = new Map();
for (const c of categories) for (const l of c.levels) if (l.hexes.length === 1 && !pool.has(l.hexes[0])) pool.set(l.hexes[0], l);

function wrongAnswersFor(level) {
  const hex = level.hexes[0];
  const me = english.get(hex);
  const fits = (other) => other.hexes[0] !== hex && languages.every((lang) => {
    const right = level.answers[lang];
    const wrong = other.answers[lang];
    const tags = (emoji[lang].get(hex)?.tags ?? []).flatMap(words);
    return fold(wrong) !== fold(right) && !sharesWord(wrong, right) && !words(wrong).some((w) => tags.includes(w));
  });
  const candidates = [...pool.values()].filter(fits);
  // Answers of the level's own category come first (the player weighs words of one theme, not a
  // telephone against a bikini), closest first; a mixed category has no theme of its own.
  const tier = (o) => {
    const e = english.get(o.hexes[0]);
    const sameTheme = !level.mixed && o.category === level.category;
    const closeness = e.subgroup === me.subgroup ? 0 : e.group === me.group ? 1 : 2;
    return (sameTheme ? 0 : 3) + closeness;
  };
  const ordered = shuffled(candidates, seedOf(hex)).sort((a, b) => tier(a) - tier(b));
  if (ordered.length < 3) fail(`${level.where}: fewer than three wrong answers available`);
  return ordered.slice(0, 3);
}

function clueFor(level, lang) {
  const hex = level.hexes[0];
  const answer = level.answers[lang];
  const override = clueOverrides.get(`${hex}/${lang}`);
  if (override) {
    if (sharesStem(override, answer)) problems.push(`data/clues.tsv: ${hex} ${lang} "${override}" gives "${answer}" away`);
    return override;
  }
  const entry = emoji[lang].get(hex);
  const otherLabels = languages.filter((l) => l !== lang).map((l) => fold(emoji[l].get(hex)?.label ?? ''));
  const allAnswers = languages.map((l) => fold(level.answers[l]));
  const chosen = [];
  const candidates = [...(entry?.tags ?? []), subgroupName[lang].get(entry?.subgroup) ?? ''];
  for (const tag of candidates) {
    const t = tag.trim();
    if (!t || /\d/.test(t) || t.length > 24) continue;
    if (sharesStem(t, answer) || sharesStem(t, entry?.label ?? '')) continue;
    if (otherLabels.includes(fold(t)) || allAnswers.includes(fold(t))) continue;
    if (chosen.some((c) => sharesStem(c, t))) continue;
    chosen.push(t);
    if (chosen.length === 3) break;
  }
  if (chosen.length < 2) problems.push(`${level.where}: only ${chosen.length} usable clue words in ${lang} (${chosen}); add a line to data/clues.tsv`);
  return chosen.join(', ');
}

// The description shown after solving: the answer, then what the picture shows (the four answers
// of a four-picture level) or a few of its keywords.
function descriptionFor(level, lang) {
  const answer = level.answers[lang];
  let details;
  if (level.hexes.length === 4) {
    details = level.hexes.map((hex) => pool.get(hex)?.answers[lang] ?? emoji[lang].get(hex)?.label ?? english.get(hex).label)
      .filter((d) => fold(d) !== fold(answer));
  } else {
    const entry = emoji[lang].get(level.hexes[0]);
    details = [];
    for (const tag of entry?.tags ?? []) {
      if (/\d/.test(tag) || tag.length > 24 || sharesStem(tag, answer) || details.some((d) => sharesStem(d, tag))) continue;
      details.push(tag);
      if (details.length === 4) break;
    }
    if (!details.length) details.push(subgroupName[lang].get(entry?.subgroup) ?? '');
  }
  return `${capitalize(answer)}: ${details.filter(Boolean).join(', ')}`;
}

// ---------------------------------------------------------------------------------------------
// Content files
function contentFor(lang, k) {
  const tasksData = categories.map((c, index) => ({
    name: c.name,
    localizedName: c.titles[k],
    gameType: c.mode === 'Mixed' ? 0 : GAME_TYPES.indexOf(c.mode),
    useMixedTypes: c.mode === 'Mixed',
    orderNumber: c.order ?? index + 1,
    Levels: c.levels.map((l, i) => ({
      number: i + 1,
      rightAnswer: l.answers[lang],
      imageText: l.mode === 'ImageText' ? clueFor(l, lang) : '',
      imageDescription: descriptionFor(l, lang),
      wrongAnswers: l.mode === 'ChoseAnAnswer' ? l.wrong.map((w) => w.answers[lang]) : [],
      gameType: c.mode === 'Mixed' ? GAME_TYPES.indexOf(l.mode) : 0,
      cost: 0,
    })),
  }));
  const gameItems = [];
  ELEMENT_TYPES.forEach((name, key) => {
    if (!name) return;
    const texts = uiTexts[name];
    if (!texts || texts.length !== languages.length) fail(`data/ui-texts.json: ${name} needs ${languages.length} texts`);
    gameItems.push({ key, value: texts[k] });
  });
  const subCategories = config.groups.map((g) => ({ iconName: g.iconName, localizedTitle: g.titles[k], subcategories: g.members }));
  return { tasksData, gameItems, subCategories, randomLetters: [...config.alphabets[lang]] };
}

for (const c of categories) for (const l of c.levels) if (l.mode === 'ChoseAnAnswer') l.wrong = wrongAnswersFor(l);
const known = new Set(categories.map((c) => c.name));
for (const g of config.groups) for (const m of g.members) if (!known.has(m)) fail(`group ${g.iconName}: no category ${m}`);

const contents = languages.map((lang, k) => contentFor(lang, k));
if (problems.length && process.argv.includes("--review")) console.error(problems.join("\n"));
else if (problems.length) fail(`\n  ${problems.join('\n  ')}`);
if (process.argv.includes('--review')) {
  // Prints what the generator chose, for the human pass over each language's list.
  for (const c of categories) {
    c.levels.forEach((l, i) => {
      const row = languages.map((lang, k) => {
        const t = contents[k].tasksData.find((x) => x.name === c.name).Levels[i];
        return `${t.rightAnswer}${t.imageText ? ` [${t.imageText}]` : ''}${t.wrongAnswers.length ? ` {${t.wrongAnswers.join('|')}}` : ''}`;
      });
      console.log(`${c.name}/${i + 1}\t${row.join('\t')}`);
    });
  }
  process.exit(0);
}
fs.mkdirSync(path.join(assets, 'StreamingAssets'), { recursive: true });
languages.forEach((lang, k) => {
  // Indented by four spaces with a final newline: the same text the game's own writer gives.
  const text = `${JSON.stringify(contents[k], null, 4)}\n`;
  fs.writeFileSync(path.join(assets, 'StreamingAssets', `${lang}.json`), text);
});

// ---------------------------------------------------------------------------------------------
// Pictures
function svgBody(hex) {
  const svg = fs.readFileSync(svgPath(hex), 'utf8');
  const m = svg.match(/^<svg[^>]*viewBox="([^"]+)"[^>]*>([\s\S]*)<\/svg>\s*$/);
  if (!m) fail(`${svgPath(hex)}: unexpected SVG layout`);
  return { viewBox: m[1], body: m[2] };
}

// Renders `svg` text to a quantised PNG at `out`.
function rasterise(svg, out) {
  const png = execFileSync('rsvg-convert', ['-f', 'png'], { input: svg, maxBuffer: 64 << 20 });
  let small = png;
  try {
    small = execFileSync('pngquant', ['--quality=70-95', '--speed', '1', '--strip', '-'], { input: png, maxBuffer: 64 << 20 });
  } catch (e) {
    if (e.status !== 99) throw e;  // 99: quality not reachable; keep the full-colour file
  }
  fs.mkdirSync(path.dirname(out), { recursive: true });
  fs.writeFileSync(out, small);
}

// A task picture: the art centred with a margin on an opaque soft background, so pixelate and
// scratch modes never average transparent black into the outlines.
function taskPicture(hex, background, out, size = 512, art = 448) {
  const { viewBox, body } = svgBody(hex);
  const m = (size - art) / 2;
  rasterise(`<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${size} ${size}">` +
    `<rect width="${size}" height="${size}" fill="${background}"/>` +
    `<svg x="${m}" y="${m}" width="${art}" height="${art}" viewBox="${viewBox}">${body}</svg></svg>`, out);
}

// A badge: the art on a round disc, transparent outside the disc (flags, group icons).
function badge(hex, disc, out, size = 256, art = 176) {
  const { viewBox, body } = svgBody(hex);
  const m = (size - art) / 2;
  const r = size / 2;
  rasterise(`<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${size} ${size}">` +
    `<circle cx="${r}" cy="${r}" r="${r - 4}" fill="${disc}"/>` +
    `<svg x="${m}" y="${m}" width="${art}" height="${art}" viewBox="${viewBox}">${body}</svg></svg>`, out);
}

const res = path.join(assets, 'Resources');
let pictures = 0;
for (const c of categories) {
  const dir = path.join(res, c.name);
  fs.rmSync(dir, { recursive: true, force: true });
  c.levels.forEach((l, i) => {
    l.hexes.forEach((hex, j) => {
      taskPicture(hex, c.background, path.join(dir, `${i + 1}${j ? `_${j + 1}` : ''}.png`));
      ++pictures;
    });
  });
  taskPicture(c.icon, c.background, path.join(dir, 'icon.png'));
}
const palette = readJson(path.join(dataDir, 'palette.json'));
for (const [lang, hex] of Object.entries(config.flags)) badge(hex, '#FFFFFF', path.join(res, `${lang}.png`), 256, 200);
config.groups.forEach((g, i) => badge(g.icon, palette.levelColors[i % palette.levelColors.length], path.join(res, `${g.iconName}.png`)));

const levelCount = categories.reduce((n, c) => n + c.levels.length, 0);
console.log(`content: ${languages.length} languages, ${categories.length} categories, ${levelCount} levels, ${pictures} task pictures`);
