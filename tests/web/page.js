// What the browser build's test and benchmark share: the site served on loopback, Debian's chromium
// through playwright-core, the page's read-only driver queries, taps given through the browser, and
// a small PNG reader for the screenshots.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const assert = require('assert');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

// A static server of `site` on 127.0.0.1 (a free port); `gzip`: compressed answers, as a real host
// gives; `mounts`: more folders under URL prefixes ({'/content/': folder}); `requests`: every path
// asked for is pushed there.
function serveSite(site, { gzip = false, mounts = {}, requests = null } = {}) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (requests) requests.push(`${req.method} ${name}`);
    let root = site, rest = name;
    for (const [prefix, folder] of Object.entries(mounts))
      if (name.startsWith(prefix)) [root, rest] = [folder, name.slice(prefix.length - 1)];
    const file = path.join(root, rest.endsWith('/') ? rest + 'index.html' : rest);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' };
    if (gzip && /gzip/.test(req.headers['accept-encoding'] || '')) {
      body = zlib.gzipSync(body, { level: 9 });
      headers['content-encoding'] = 'gzip';
    }
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => server.close(),
  })));
}

function launchBrowser(chromium) {
  return chromium.launch({
    executablePath: process.env.LEXIPIC_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--enable-unsafe-swiftshader'],
  });
}

// One read-only driver command answered by the page (tree, find, findtag, prefs, time).
async function query(page, command) {
  return page.evaluate((c) => {
    if (!window.Module || !Module.calledRun) return { ok: false, error: 'the game has not started' };
    return JSON.parse(Module.ccall('lexipic_query', 'string', ['string'], [c]));
  }, command);
}

function settle(page, seconds) { return page.waitForTimeout(seconds * 1000); }

async function waitFor(page, p, seconds) {
  const deadline = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < deadline) {
    last = await query(page, `tree ${p}`);
    if (last.ok && last.node.active) return last.node;
    await settle(page, 0.1);
  }
  throw new Error(`${p} did not appear within ${seconds} s (${JSON.stringify(last).slice(0, 200)})`);
}

async function rectOf(page, p) {
  const node = await waitFor(page, p, 10);
  return node.rect;
}

// A tap at the middle of the object's rectangle, given to the page as a touch or a click.
async function tapPath(page, size, p, seconds) {
  const rect = (await waitFor(page, p, seconds)).rect;
  const { x, y } = await page.evaluate(([px, py]) => {
    const c = document.getElementById('canvas');
    const box = c.getBoundingClientRect();
    return { x: box.left + px * box.width / c.width, y: box.top + py * box.height / c.height };
  }, [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2]);
  if (size.touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

// 8-bit RGB or RGBA PNG, not interlaced (what Chromium's and the game's screenshots are).
function decodePng(bytes) {
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < bytes.length) {
    const len = bytes.readUInt32BE(at);
    const type = bytes.toString('ascii', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit, non-interlaced PNG is read here');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]} is not read here`);
    } else if (type === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + i] = v & 255;
    }
  }
  return { width, height, channels, pixels };
}

function pixelAt(image, x, y) {
  const px = Math.min(image.width - 1, Math.max(0, Math.round(x)));
  const py = Math.min(image.height - 1, Math.max(0, Math.round(y)));
  const i = (py * image.width + px) * image.channels;
  return [image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]];
}


// ---- The way through the game's first screens ----

const CONTENT = JSON.parse(fs.readFileSync(path.join(__dirname, '../../assets/StreamingAssets/english.json'), 'utf8'));

function firstAnswer(category) {
  const task = CONTENT.tasksData.find((t) => t.name === category);
  return task.Levels.find((l) => l.number === 1).rightAnswer.toUpperCase();
}

// Play, until the category list shows (the menu wires its buttons once the game data is ready).
async function openList(page, size) {
  const list = 'Canvas/Directories/Frame/Scroll/Viewport/List';
  await waitFor(page, 'Canvas/Buttons/Play', 20);
  await tapUntil(page, size, 'Canvas/Buttons/Play', () => isActive(page, list), 'the category list is not shown', 15);
}

// The category list shows groups first; the category is inside its group.
async function openCategory(page, size, category) {
  const group = CONTENT.subCategories.find((g) => g.subcategories.includes(category));
  const localized = CONTENT.tasksData.find((t) => t.name === category).localizedName;
  if (group) await tapPath(page, size, await waitForEntry(page, group.localizedTitle, 10), 5);
  await tapPath(page, size, await waitForEntry(page, localized, 10), 5);
}

async function isActive(page, p) {
  const a = await query(page, `tree ${p}`);
  return a.ok && a.node.active;
}

function textOf(node) {
  for (const c of node.components || []) if (c.type === 'Text') return c.text || '';
  for (const ch of node.children || []) if (ch.name === 'Text') return textOf(ch);
  return '';
}

// Taps `target` until `done()` holds: a popup still sliding in may not take the first tap.
async function tapUntil(page, size, target, done, what, seconds) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    if (await done()) return;
    await tapPath(page, size, target, seconds);
    await settle(page, 1);
  }
  throw new Error(`${what} after tapping ${target} for ${seconds} s`);
}

async function firstStart(page, size) {
  const gone = (p) => async () => !(await isActive(page, p));
  // The consent dialog comes first; the language chooser waits until it is closed.
  await waitFor(page, 'Canvas/GDPR_dialog/Panel/First/Choice/Yes', 20);
  await settle(page, 0.5);
  // Yes, then OK turns the dialog's page (the second one widens to the panel), whose OK closes it.
  const turned = async () => {
    const a = await query(page, 'tree Canvas/GDPR_dialog/Panel/Second');
    return a.ok && a.node.active && a.node.rect[2] > 100;
  };
  await tapPath(page, size, 'Canvas/GDPR_dialog/Panel/First/Choice/Yes', 10);
  await settle(page, 0.5);
  await tapUntil(page, size, 'Canvas/GDPR_dialog/Panel/Confirm', turned, 'the consent question is still shown', 10);
  await tapUntil(page, size, 'Canvas/GDPR_dialog/Panel/Confirm', gone('Canvas/GDPR_dialog'),
    'the consent dialog is still shown', 10);
  await waitFor(page, 'Canvas/LanguagePopup/Panel/Field/english', 10);
  await settle(page, 0.5);
  await tapUntil(page, size, 'Canvas/LanguagePopup/Panel/Field/english', gone('Canvas/LanguagePopup'),
    'the language popup is still shown', 10);
  await settle(page, 1);
}

// The button of the list entry showing `name` (in any case).
async function waitForEntry(page, name, seconds) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    const a = await query(page, 'tree');
    let found = null;
    const walk = (n, button) => {
      if (!n.active || found) return;
      const isButton = (n.components || []).some((c) => c.type === 'Button');
      const own = isButton ? n.path : button;
      if ((n.components || []).some((c) => c.type === 'Text' && String(c.text).toUpperCase() === name.toUpperCase()) && own) found = own;
      (n.children || []).forEach((c) => walk(c, own));
    };
    if (a.ok) a.roots.forEach((r) => walk(r, null));
    if (found) return found;
    await settle(page, 0.25);
  }
  throw new Error(`no list entry "${name}" within ${seconds} s`);
}

module.exports = {
  serveSite, launchBrowser, query, settle, waitFor, rectOf, tapPath, decodePng, pixelAt, isActive, textOf, tapUntil,
  firstStart, openList, openCategory, firstAnswer,
};
