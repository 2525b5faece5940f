// The browser build's figures, beside the native build's where there is one:
//   - download size of lexipic.wasm, lexipic.js and lexipic.data, raw and gzip -9 (what a host that
//     compresses sends);
//   - time from navigation to the interactive start menu in headless Chromium on loopback: until
//     the game data reports ready (the log line the start menu waits for before it wires its
//     buttons, the same point bench_cold_start times natively), for a first visit and a return
//     (the page's storage already holds the progress); also the first frame with the Play button;
//   - frames per second on the board of Animals (the board standing, letters in), over a few
//     seconds, and the time the game's own frame code takes per frame (the main loop callback; the
//     browser draws the WebGL frame after it).
// Usage (tools/web/bench.sh runs it):
//   node tests/web/bench.js --site build-web/site [--runs 5] [--seconds 5] [--size 390x844] [--scale 3]
// (--size in CSS pixels, --scale device pixels per CSS pixel: a phone's 3 by default)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { serveSite, launchBrowser, waitFor, settle, firstStart, openList, openCategory } = require('./page');

const args = Object.fromEntries(process.argv.slice(2).reduce((out, a, i, all) => {
  if (a.startsWith('--')) out.push([a.slice(2), all[i + 1]]);
  return out;
}, []));
const site = path.resolve(args.site || 'build-web/site');
const runs = parseInt(args.runs || '5', 10);
const seconds = parseFloat(args.seconds || '5');
const [width, height] = (args.size || '390x844').split('x').map(Number);
const scale = parseFloat(args.scale || '3');
const size = { width, height, touch: false };

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

function sizes() {
  let raw = 0, packed = 0;
  for (const name of ['lexipic.wasm', 'lexipic.js', 'lexipic.data']) {
    const bytes = fs.readFileSync(path.join(site, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    packed += gz;
    console.log(`  ${name.padEnd(13)} ${kb(bytes.length).padStart(9)} raw ${kb(gz).padStart(9)} gzip`);
  }
  console.log(`  ${'together'.padEnd(13)} ${kb(raw).padStart(9)} raw ${kb(packed).padStart(9)} gzip`);
}

// Marks, in the page's own clock (0 = navigation start): the "Game data ready" log line, and the
// first frame after which the Play button is shown.
const MARKS = `
  window.lexipicMarks = {};
  const log = console.log.bind(console);
  console.log = (...a) => {
    if (String(a[0]).includes('Game data ready') && !lexipicMarks.ready) lexipicMarks.ready = performance.now();
    log(...a);
  };
  (function watch() {
    if (window.Module && Module.calledRun && !lexipicMarks.play) {
      const a = JSON.parse(Module.ccall('lexipic_query', 'string', ['string'], ['tree Canvas/Buttons/Play']));
      if (a.ok && a.node.active) lexipicMarks.play = performance.now();
    }
    if (!lexipicMarks.play || !lexipicMarks.ready) requestAnimationFrame(watch);
  })();
`;

async function startTimes(browser, server) {
  const first = [], back = [], play = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale });
    await context.addInitScript(MARKS);
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => lexipicMarks.ready && lexipicMarks.play, null, { timeout: 30000 });
    const m1 = await page.evaluate(() => lexipicMarks);
    first.push(m1.ready);
    play.push(m1.play);
    await firstStart(page, size);
    await page.waitForFunction(() => !Module.lexipicFlushPending(), null, { timeout: 10000 });
    await page.reload();
    await page.waitForFunction(() => lexipicMarks.ready && lexipicMarks.play, null, { timeout: 30000 });
    back.push((await page.evaluate(() => lexipicMarks)).ready);
    await context.close();
  }
  console.log(`  first visit: ${median(first).toFixed(0)} ms to the interactive start menu (Play drawn at ${median(play).toFixed(0)} ms)`);
  console.log(`  return:      ${median(back).toFixed(0)} ms to the interactive start menu`);
  console.log(`  (medians of ${runs}; each run downloads everything again: the server forbids caching)`);
}

async function boardRate(browser, server) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale });
  const page = await context.newPage();
  await page.goto(server.url);
  await firstStart(page, size);
  await openList(page, size);
  await openCategory(page, size, 'Animals');
  await waitFor(page, 'Canvas/Board/LettersPanel/LettersBoard', 15);
  await settle(page, 3);
  const r = await page.evaluate((s) => new Promise((done) => {
    const work = [];
    let t0 = 0;
    Module.preMainLoop = () => { t0 = performance.now(); };
    Module.postMainLoop = () => { work.push(performance.now() - t0); };
    let frames = 0;
    const start = performance.now();
    (function count() {
      ++frames;
      if (performance.now() - start < s * 1000) requestAnimationFrame(count);
      else done({ fps: frames / ((performance.now() - start) / 1000), work });
    })();
  }), seconds);
  const sorted = [...r.work].sort((a, b) => a - b);
  const mean = r.work.reduce((a, b) => a + b, 0) / r.work.length;
  console.log(`  ${r.fps.toFixed(1)} frames per second over ${seconds} s (the browser's frame pace)`);
  console.log(`  the game's frame code: mean ${mean.toFixed(2)} ms, 90th percentile ${sorted[Math.floor(sorted.length * 0.9)].toFixed(2)} ms, worst ${sorted[sorted.length - 1].toFixed(2)} ms`);
  await context.close();
}

(async () => {
  console.log('Download size');
  sizes();
  const server = await serveSite(site);
  const browser = await launchBrowser(chromium);
  try {
    console.log(`Start in headless Chromium at ${width}x${height}, ${scale} device pixels each (software WebGL)`);
    await startTimes(browser, server);
    console.log('Board of Animals, standing');
    await boardRate(browser, server);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
