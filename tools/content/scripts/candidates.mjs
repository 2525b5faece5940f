// Lists candidate answers (for curation, not part of the build): hexcode, subgroup, labels en/de/es/fr.
import fs from 'node:fs';
const load = (l) => JSON.parse(fs.readFileSync(`node_modules/emojibase-data/${l}/data.json`, 'utf8'));
const langs = ['en', 'de', 'es', 'fr'];
const data = Object.fromEntries(langs.map((l) => [l, new Map(load(l).map((e) => [e.hexcode, e]))]));
const msgs = JSON.parse(fs.readFileSync('node_modules/emojibase-data/en/messages.json', 'utf8'));
const sub = Object.fromEntries(msgs.subgroups.map((s) => [s.order, s.key]));
const svgDir = 'node_modules/@twemoji/svg';
const svgName = (hex) => { let h = hex.toLowerCase(); if (!h.includes('200d')) h = h.split('-').filter((p) => p !== 'fe0f').join('-'); return h.split('-').map((p) => p.replace(/^0+/, '')).join('-'); };
for (const e of data.en.values()) {
  if (![3, 4, 5, 6, 7].includes(e.group)) continue;
  if (!fs.existsSync(`${svgDir}/${svgName(e.hexcode)}.svg`)) continue;
  const row = [e.hexcode, sub[e.subgroup]];
  for (const l of langs) row.push(data[l].get(e.hexcode)?.label ?? '-');
  row.push(e.tags.join(','));
  console.log(row.join('\t'));
}
