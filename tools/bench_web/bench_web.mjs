// Figures of the web page in Chromium (headless): sizes of what the page loads, page load to
// the first frame, and for each dialog (main screen, file selector, file-name editor, Hangul
// editor, symbol picker, yes/no question, the main screen while a macro records, a message
// box), as bench_window measures the window:
//
//   idle CPU      the share of one core over --seconds while the dialog waits for a key: all of
//                 Chromium's processes, and the page's own main thread; the program's wake-ups
//                 a second; beside an idle blank page and a page that keeps a core busy;
//   key->frame    from the key event in the page to the frame the page draws for it (the first
//                 drawing after the program took the key) and to the browser's next animation
//                 frame after that drawing (when it is shown), over --keys keys that change what
//                 the dialog shows: the medians, and the slowest shown; and to the first frame
//                 drawn that shows the key's whole effect (the headless driver's picture of the
//                 same keys, taken where the program next waits): its median and slowest;
//   burst         100 keys queued while the program is held at its wait for a key (the page's
//                 side of the driver hands it no key and does not wake it, as SIGSTOP holds the
//                 window), to the frame that shows the last key's effect; the frames drawn and
//                 the tones played meanwhile; and whether the final picture is the one the
//                 headless driver draws for the same keys (no key lost).
//
// Every dialog is measured in a page of its own (a new origin: empty browser storage) with a
// library of three Korean entries typed first, as bench_window's; the file selector lists the
// fonts served with the page. Each figure is the range over --runs runs.
//
//   node tools/bench_web/bench_web.mjs [--web build/web] [--bin build/bin] [--home build/vekhome]
//        [--runs 3] [--loads 10] [--seconds 10] [--keys 20] [--only DIALOG]
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { execSync } from 'node:child_process';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { Browser, findChromium } from '../../tests/web/chromium.mjs';
import { HeadlessHome } from '../../tests/web/headless.mjs';
import { scriptSteps } from '../../tests/web/key_events.mjs';
import { canvasPicture, differingPixels, readCanvas, readPng } from '../../tests/web/pictures.mjs';
import { serve } from '../../tests/web/static_server.mjs';

const { values: options } = parseArgs({
  options: {
    web: { type: 'string' }, bin: { type: 'string' }, home: { type: 'string' }, runs: { type: 'string' },
    loads: { type: 'string' }, seconds: { type: 'string' }, keys: { type: 'string' }, only: { type: 'string' },
  },
});

// A number given on the command line, read whole ("1e5" and "10x" are refused).
function wholeNumber(name, fallback, lo, hi) {
  const text = options[name];
  if (text === undefined) return fallback;
  if (!/^[0-9]+$/.test(text) || Number(text) < lo || Number(text) > hi) {
    console.error(`bench_web: --${name} takes a whole number from ${lo} to ${hi}, not '${text}'`);
    process.exit(2);
  }
  return Number(text);
}

const WEB = path.resolve(options.web || 'build/web');
const BIN = path.resolve(options.bin || 'build/bin');
const HOME = path.resolve(options.home || 'build/vekhome');
const RUNS = wholeNumber('runs', 3, 1, 100);
const LOADS = wholeNumber('loads', 10, 1, 1000);
const SECONDS = wholeNumber('seconds', 10, 1, 3600);
const KEYS = wholeNumber('keys', 20, 2, 1000);
const TICKS_PER_SECOND = Number(execSync('getconf CLK_TCK').toString().trim());

const chromium = findChromium();
if (!chromium) {
  console.error('bench_web: no Chromium');
  process.exit(1);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function kb(bytes) {
  return (bytes / 1024).toFixed(1) + ' KiB';
}

function repeat(keys, count) {
  return Array.from({ length: count }, (_, i) => keys[i % keys.length]);
}

// The library of three Korean entries every dialog starts from.
const LIBRARY = 'Ins Enter Enter a b Enter Ins Enter Enter c d Enter Ins Enter Enter e f Enter';

// How each dialog is reached from the main screen, the pair of keys that change what it shows
// (alternating, so that the dialog ends where it began), and the 100 keys of the burst: the
// keys bench_window types.
const DIALOGS = [
  { name: 'main screen', open: [], pair: ['Down', 'Up'], burst: repeat(['Down'], 100) },
  { name: 'file selector', open: ['Ins', 'Enter'], pair: ['Down', 'Up'], burst: repeat(['Down'], 100) },
  { name: 'file-name editor', open: ['Ins'], pair: ['a', 'Backspace'], burst: repeat(['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'], 100) },
  { name: 'Hangul editor', open: ['Ins', 'Enter', 'Enter'], pair: ['k', 'Backspace'], burst: repeat(['k', 'f', 'j', 'd', 's'], 100) },
  { name: 'symbol picker', open: ['Ins', 'Enter', 'Enter', 'F4'], pair: ['Right', 'Left'], burst: repeat(['Right', 'Space'], 100) },
  { name: 'yes/no question', open: ['Alt-X'], pair: ['Space', 'Space'], burst: [...repeat(['Space'], 99), 'n'] },
  // The main screen while a macro records, and a message box (F10 on the free row; its first
  // key closes it).
  { name: 'recording a macro', open: ['Shift-Ctrl-A'], pair: ['Down', 'Up'], burst: repeat(['Down'], 100) },
  { name: 'message box', open: ['End', 'F10'], pair: ['Down', 'Up'], burst: repeat(['Down'], 100) },
];

// Processor time (s) of every process in Chromium's process group.
function groupCpuSeconds(group) {
  let ticks = 0;
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    let stat;
    try {
      stat = readFileSync('/proc/' + pid + '/stat', 'latin1');
    } catch (e) {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) !== group) continue;  // pgrp
    ticks += Number(fields[11]) + Number(fields[12]);  // utime + stime
  }
  return ticks / TICKS_PER_SECOND;
}

async function metric(page, name) {
  const { metrics } = await page.send('Performance.getMetrics');
  return metrics.find((m) => m.name === name).value;
}

// The share of one core used over SECONDS: Chromium's processes, and the page's main thread.
async function idleShare(browser, page) {
  await page.send('Performance.enable');
  await sleep(2000);
  const cpu0 = groupCpuSeconds(browser.child.pid), task0 = await metric(page, 'TaskDuration');
  const wake0 = await page.evaluate('window.vekfont ? vekfont.wakeups : 0');
  const t0 = Date.now();
  await sleep(SECONDS * 1000);
  const wall = (Date.now() - t0) / 1000;
  const cpu = groupCpuSeconds(browser.child.pid) - cpu0, task = (await metric(page, 'TaskDuration')) - task0;
  const wakeups = (await page.evaluate('window.vekfont ? vekfont.wakeups : 0')) - wake0;
  return { all: (100 * cpu) / wall, page: (100 * task) / wall, wakeups: wakeups / wall };
}

function show(what, s) {
  console.log(`  ${what.padEnd(44)} ${s.all.toFixed(1).padStart(5)} % all processes, ${s.page.toFixed(2).padStart(6)} % page thread` +
              (s.wakeups ? `, ${s.wakeups.toFixed(1)} wake-ups/s` : ''));
}

// Watches the page's side of the driver: when each key went down in the page, when the program
// took each event, when each frame was drawn; and can hold the program at its wait for a key.
const HOOKS = `(() => {
  const b = (window.__bench = { downs: window.__benchDowns, taken: [], frames: [], hold: null, released: 0 });
  const p = Module.vekPage;
  const take = p.takeEvent, present = p.present, wait = p.wait;
  p.takeEvent = () => {
    if (b.hold) return null;
    const e = take();
    if (e) b.taken.push({ at: performance.now(), down: (e.bits & 1) !== 0 && !/^(Shift|Control|Alt)/.test(e.code) });
    return e;
  };
  // A frame drawn on the canvas reaches the screen at the browser's next animation frame.
  b.painted = [];
  // The canvas of the first few frames drawn while an effect is looked for, read once the
  // frame is shown (reading it at once would hold up the showing), unless another came first.
  b.effect = null;
  p.present = (...args) => {
    present(...args);
    const at = performance.now();
    const i = b.frames.push(at) - 1;
    const effect = b.effect && b.effect.length < 4 ? b.effect : null;
    requestAnimationFrame(() => {
      b.painted[i] = performance.now();
      if (effect && b.frames.length === i + 1) effect.push({ at, picture: ${readCanvas(640, 400)} });
    });
  };
  p.wait = (ms) => (b.hold ? b.hold.promise : wait(ms));
  return true;
})()`;

// Added before the page's own scripts run, so that it hears a key before the page does (the
// program takes a key as soon as the page's listener has queued it).
const KEY_TIMES = `window.__benchDowns = [];
  window.addEventListener('keydown', (e) => {
    if (!/^(Shift|Control|Alt)/.test(e.code)) window.__benchDowns.push(performance.now());
  }, true);`;

// The first frame drawn after the program took the first key that went down at or after t:
// when it was drawn on the canvas and when the browser's next animation frame came.
const FRAME_AFTER = `((t) => {
  const b = window.__bench;
  const taken = b.taken.find((e) => e.down && e.at >= t);
  if (!taken) return null;
  const i = b.frames.findIndex((f) => f >= taken.at);
  return i < 0 || b.painted[i] === undefined ? null : { drawn: b.frames[i], painted: b.painted[i] };
})`;

class DialogPage {
  static async open(browser) {
    const server = await serve(WEB);
    const page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1400, height: 1000, deviceScaleFactor: 1, mobile: false });
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: KEY_TIMES });
    await page.navigate(server.url);
    await page.until('window.vekfont && vekfont.frames > 0 && vekfont.waiting');
    await page.evaluate(HOOKS);
    return new DialogPage(browser, server, page);
  }

  constructor(browser, server, page) {
    this.browser = browser;
    this.server = server;
    this.page = page;
  }

  async idle() {
    await this.page.until('vekfont.waiting && vekfont.queued === 0', { timeoutMs: 60000, what: 'the program to wait for a key' });
  }

  async type(tokens) {
    for (const step of scriptSteps(tokens.join(' '))) for (const e of step.events) await this.page.send('Input.dispatchKeyEvent', e);
  }

  // Pixels of the canvas that differ from the headless picture, after waiting a while for a
  // match (a blinking cursor shows half of the time).
  async differsFrom(expected) {
    await this.idle();
    let wrong = Infinity;
    const end = Date.now() + 8000;
    while (Date.now() < end) {
      wrong = differingPixels(canvasPicture(await this.page.evaluate(readCanvas(expected.width, expected.height))), expected);
      if (wrong === 0) return 0;
      await sleep(40);
    }
    return wrong;
  }

  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.page.targetId });
    await this.server.close();
  }
}

// The headless driver's picture at the first wait for a key after the keys.
function expected(headless, tokens) {
  const r = headless.run(tokens.join(' ') + ' ', { VEK_SCREEN: headless.file('expected.png') });
  if (r.status !== 3) throw new Error('the headless run ended with ' + r.status + ': ' + r.err);
  return readPng(headless.file('expected.png'));
}

async function measure(browser, headless, dialog) {
  const setup = LIBRARY.split(' ');
  const opened = expected(headless, [...setup, ...dialog.open]);
  const pairs = repeat(dialog.pair, KEYS);
  const final = expected(headless, [...setup, ...dialog.open, ...pairs, ...dialog.burst]);

  const p = await DialogPage.open(browser);
  try {
    await p.type(setup);
    await p.type(dialog.open);
    if ((await p.differsFrom(opened)) !== 0) throw new Error(dialog.name + ': the dialog did not open as the headless driver shows it');
    const idle = await idleShare(browser, p.page);

    // Key to frame, one key at a time.
    const drawn = [], painted = [], effect = [];
    for (const [k, token] of pairs.entries()) {
      const want = expected(headless, [...setup, ...dialog.open, ...pairs.slice(0, k + 1)]);
      // At any moment of a blinking cursor's six-tick period (where the cursor is the dialog's
      // only change, as in the symbol picker, the key shows with the cursor's next blink).
      await sleep(100 + Math.random() * 330);
      const t = await p.page.evaluate('__bench.effect = []; performance.now()');
      await p.type([token]);
      const frame = await p.page.until(`${FRAME_AFTER}(${t})`, { what: 'the frame of ' + token });
      const down = await p.page.evaluate(`__bench.downs.find((d) => d >= ${t})`);
      drawn.push(frame.drawn - down);
      painted.push(frame.painted - down);
      // The first frame that is the key's whole effect (a blinking cursor's next phases come
      // within 330 ms).
      const shown = await p.page.until(`(() => { const e = __bench.effect;
        return e.length >= 4 || (e.length && performance.now() - e[e.length - 1].at > 400) ? e : null; })()`,
                                       { what: 'the frames after ' + token });
      await p.page.evaluate('__bench.effect = null');
      const match = shown.find((f) => f.at >= down && differingPixels(canvasPicture(f.picture), want) === 0);
      effect.push(match ? match.at - down : Infinity);
      await p.idle();
    }
    effect.sort((a, b) => a - b);
    drawn.sort((a, b) => a - b);
    painted.sort((a, b) => a - b);

    // The burst: every event queued while the program is held, then let go.
    await p.idle();
    await sleep(200);
    await p.page.evaluate(`(() => { let release; const promise = new Promise((r) => (release = r));
      __bench.hold = { promise, release }; return true; })()`);
    const events = scriptSteps(dialog.burst.join(' ')).flatMap((s) => s.events);
    for (const e of events) await p.page.send('Input.dispatchKeyEvent', e);
    await p.page.until(`vekfont.queued === ${events.length}`, { what: 'the burst to be queued' });
    const tones0 = await p.page.evaluate('vekfont.tones.length');
    const released = await p.page.evaluate(`(() => { const h = __bench.hold; __bench.hold = null;
      __bench.released = performance.now(); h.release(); return __bench.released; })()`);
    await p.page.until(`vekfont.queued === 0 && vekfont.waiting && __bench.taken.length && __bench.taken[__bench.taken.length - 1].at > ${released}`,
                       { timeoutMs: 60000, what: 'the burst to be taken' });
    // Tones take their time: the program waits for each.
    await p.idle();
    const lost = (await p.differsFrom(final)) !== 0;
    const burst = await p.page.evaluate(`(() => {
      const b = __bench, downs = b.taken.filter((e) => e.down && e.at >= ${released});
      const last = downs[downs.length - 1];
      const frame = b.frames.find((f) => f >= last.at);
      return { ms: frame - ${released}, frames: b.frames.filter((f) => f >= ${released} && f <= frame).length, keys: downs.length };
    })()`);
    const tones = (await p.page.evaluate('vekfont.tones.length')) - tones0;
    return {
      idle, drawn: drawn[Math.floor(drawn.length / 2)], painted: painted[Math.floor(painted.length / 2)],
      slowest: painted[painted.length - 1],
      effect: effect[Math.floor(effect.length / 2)], slowestEffect: effect[effect.length - 1],
      burst: burst.ms, frames: burst.frames, keys: burst.keys, tones, lost,
    };
  } finally {
    await p.close();
  }
}

class Range {
  constructor() {
    this.lo = Infinity;
    this.hi = -Infinity;
  }
  add(v) {
    this.lo = Math.min(this.lo, v);
    this.hi = Math.max(this.hi, v);
  }
  text(digits) {
    const a = this.lo.toFixed(digits), b = this.hi.toFixed(digits);
    return a === b ? a : a + '-' + b;
  }
}

const files = readdirSync(path.join(WEB, 'files'));
const served = files.reduce((n, f) => n + statSync(path.join(WEB, 'files', f)).size, 0);
console.log('Sizes:');
for (const f of ['vekfont.wasm', 'vekfont.js', 'vekfont-page.js', 'index.html', 'style.css'])
  console.log(`  ${f.padEnd(16)} ${statSync(path.join(WEB, f)).size.toString().padStart(8)} bytes (${kb(statSync(path.join(WEB, f)).size)})`);
console.log(`  files/           ${served.toString().padStart(8)} bytes in ${files.length} files (fonts, system files)`);

const server = await serve(WEB);
const browser = await Browser.launch(chromium);
const headless = new HeadlessHome(BIN, HOME);
try {
  // Page load to the first frame, each load a new page.
  const first = [];
  for (let i = 0; i < LOADS; ++i) {
    const page = await browser.newPage();
    await page.navigate(server.url);
    await page.until('window.vekfont && vekfont.frames > 0 && vekfont.waiting');
    first.push(await page.evaluate('vekfont.firstFrameMs'));
    await browser.send('Target.closeTarget', { targetId: page.targetId });
  }
  first.sort((a, b) => a - b);
  console.log(`Page load to first frame over ${LOADS} loads (from the start of navigation, localhost):`);
  console.log(`  median ${first[Math.floor(LOADS / 2)].toFixed(0)} ms, fastest ${first[0].toFixed(0)} ms, slowest ${first[LOADS - 1].toFixed(0)} ms`);

  console.log(`Processor time over ${SECONDS} s (100 % = one core):`);
  const blank = await browser.newPage();
  await blank.navigate('about:blank');
  show('a blank page (Chromium alone)', await idleShare(browser, blank));
  await browser.send('Target.closeTarget', { targetId: blank.targetId });
  const busy = await browser.newPage();
  await busy.navigate('about:blank');
  await busy.evaluate(`setInterval(() => { const end = performance.now() + 9; while (performance.now() < end); }, 10); 1`);
  show('a page polling in a busy loop', await idleShare(browser, busy));
  await browser.send('Target.closeTarget', { targetId: busy.targetId });

  console.log(`Per dialog, ${RUNS} run${RUNS === 1 ? '' : 's'} (ranges); idle over ${SECONDS} s; key->frame over ${KEYS} keys; ` +
              'burst: 100 keys queued while the program is held, to the frame of the last:');
  console.log(`  ${'dialog'.padEnd(18)} ${'idle % all'.padEnd(11)} ${'% page'.padEnd(11)} ${'wake-ups/s'.padEnd(11)} ` +
              `${'key->frame ms: drawn/shown/slowest'.padEnd(36)} ${'whole effect ms'.padEnd(18)} ${'burst ms'.padEnd(12)} ${'frames'.padEnd(8)} ${'tones'.padEnd(7)} lost`);
  for (const dialog of DIALOGS) {
    if (options.only && dialog.name !== options.only) continue;
    const all = new Range(), own = new Range(), wake = new Range(), drawn = new Range(), painted = new Range();
    const slowest = new Range(), effect = new Range(), slowestEffect = new Range();
    const burst = new Range(), frames = new Range(), tones = new Range();
    let lost = 0;
    for (let run = 0; run < RUNS; ++run) {
      const f = await measure(browser, headless, dialog);
      all.add(f.idle.all);
      own.add(f.idle.page);
      wake.add(f.idle.wakeups);
      drawn.add(f.drawn);
      painted.add(f.painted);
      slowest.add(f.slowest);
      effect.add(f.effect);
      slowestEffect.add(f.slowestEffect);
      burst.add(f.burst);
      frames.add(f.frames);
      tones.add(f.tones);
      if (f.lost || f.keys !== dialog.burst.length) ++lost;
    }
    console.log(`  ${dialog.name.padEnd(18)} ${all.text(1).padEnd(11)} ${own.text(2).padEnd(11)} ${wake.text(0).padEnd(11)} ` +
                `${(drawn.text(1) + ' / ' + painted.text(1) + ' / ' + slowest.text(1)).padEnd(36)} ` +
                `${(effect.text(1) + ' / ' + slowestEffect.text(1)).padEnd(18)} ${burst.text(0).padEnd(12)} ${frames.text(0).padEnd(8)} ` +
                `${tones.text(0).padEnd(7)} ${lost ? lost + '/' + RUNS : 'none'}`);
  }
} finally {
  headless.remove();
  await browser.close();
  await server.close();
}
