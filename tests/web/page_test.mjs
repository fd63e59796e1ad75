// The manager's web page in a real browser (Chromium, headless), driven through the DevTools
// protocol: real key events, the canvas read back, browser storage, downloads and file choosers,
// compared with the headless driver's pictures of the same key scripts and with the files the
// native program writes.
//
//   node tests/web/page_test.mjs --web build/web --bin build/bin --home build/vekhome
//
// Exits with 77 (skipped) only when there is no Chromium.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { Browser, findChromium } from './chromium.mjs';
import { HeadlessHome } from './headless.mjs';
import { scriptSteps } from './key_events.mjs';
import { readCanvas, canvasPicture, crop, differingPixels, readPng, scaleUp, writePgm } from './pictures.mjs';
import { serve } from './static_server.mjs';

const { values: options } = parseArgs({
  strict: false,
  options: { web: { type: 'string' }, bin: { type: 'string' }, home: { type: 'string' }, failures: { type: 'string' } },
});
const WEB = path.resolve(options.web || 'build/web');
const BIN = path.resolve(options.bin || 'build/bin');
const HOME = path.resolve(options.home || 'build/vekhome');
const FAILURES = path.resolve(options.failures || path.join(tmpdir(), 'vek-web-failures'));

const chromium = findChromium();
if (!chromium) {
  console.log('SKIPPED: no Chromium (install Debian\'s chromium package, as scripts/install-deps.sh does, or set VEK_CHROMIUM)');
  process.exit(77);
}
if (!existsSync(path.join(WEB, 'vekfont.wasm'))) {
  console.error(WEB + ' has no built page: run scripts/web/build.sh first');
  process.exit(1);
}

const LIBRARY_SIZE = 24604;
let browser;

before(async () => {
  browser = await Browser.launch(chromium);
});
after(async () => {
  if (browser) await browser.close();
});

// One page of the manager on a server of its own: a new origin, so browser storage starts empty.
class ManagerPage {
  // A server of its own unless one is given (the same server is the same origin, and so the
  // same browser storage).
  // emulate: a window of width x height at the display scale (false: the browser's own window).
  static async open({ width = 1400, height = 1000, scale = 1, beforeLoad = null, server = null, inBrowser = browser,
                      beforeNavigate = null, emulate = true } = {}) {
    const ownServer = !server;
    if (ownServer) server = await serve(WEB);
    const page = await inBrowser.newPage();
    const p = new ManagerPage(server, page, inBrowser, ownServer);
    if (emulate) await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: false });
    await page.send('DOM.enable');
    if (beforeLoad) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: beforeLoad });
    if (beforeNavigate) await beforeNavigate(p);
    await page.navigate(server.url);
    await p.started();
    return p;
  }

  constructor(server, page, inBrowser, ownServer) {
    this.server = server;
    this.page = page;
    this.browser = inBrowser;
    this.ownServer = ownServer;
    this.origin = server.url.replace(/\/$/, '');
  }

  async started() {
    await this.page.until('window.vekfont && vekfont.frames > 0 && vekfont.waiting', { what: 'the first frame' });
  }

  evaluate(expression) {
    return this.page.evaluate(expression);
  }

  // The program has taken every key and waits for the next.
  async idle() {
    await this.page.until('vekfont.waiting && vekfont.queued === 0', { what: 'the program to wait for a key' });
  }

  async key(events) {
    for (const e of events) await this.page.send('Input.dispatchKeyEvent', e);
  }

  async canvas(width = 640, height = 400) {
    return canvasPicture(await this.evaluate(readCanvas(width, height)));
  }

  // The canvas against a headless picture. A blinking cursor shows half of the time, and the
  // headless driver takes its pictures before the first blink: wait for a match a while.
  async expectPicture(expectedFile, what) {
    const expected = readPng(expectedFile);
    await this.idle();
    let got = null, wrong = Infinity;
    const end = Date.now() + 8000;
    while (Date.now() < end) {
      got = await this.canvas(expected.width, expected.height);
      wrong = differingPixels(got, expected);
      if (wrong === 0) return;
      await new Promise((r) => setTimeout(r, 40));
    }
    mkdirSync(FAILURES, { recursive: true });
    const base = path.join(FAILURES, path.basename(expectedFile, '.png'));
    if (got) writePgm(got, base + '-page.pgm');
    writePgm(expected, base + '-headless.pgm');
    assert.fail(what + ': ' + wrong + ' pixels of the canvas differ from the headless picture (' + base + '-*.pgm)');
  }

  // Types a key script; at each snap:NAME compares the canvas with dir/NAME.
  async type(script, dir) {
    for (const step of scriptSteps(script)) {
      if (step.snap) await this.expectPicture(path.join(dir, step.snap), step.snap);
      else await this.key(step.events);
    }
  }

  async chooseFiles(inputId, files) {
    const { result } = await this.page.send('Runtime.evaluate', { expression: `document.getElementById('${inputId}')` });
    await this.page.send('DOM.setFileInputFiles', { files, objectId: result.objectId });
  }

  // Drops files on the middle of the page, as a person drags them from a file manager.
  async drop(files) {
    const data = { items: [], files, dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop'])
      await this.page.send('Input.dispatchDragEvent', { type, x: 600, y: 400, data });
  }

  async status() {
    return this.evaluate(`document.getElementById('status').textContent`);
  }

  async click(id) {
    await this.evaluate(`document.getElementById('${id}').click()`);
  }

  // What browser storage holds for the page, read through IndexedDB itself.
  async stored() {
    const value = await this.evaluate(`new Promise((resolve, reject) => {
      const open = indexedDB.open('vekfont');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains('drive-c')) { db.close(); resolve({}); return; }
        const tx = db.transaction('drive-c', 'readonly'), store = tx.objectStore('drive-c');
        const keys = store.getAllKeys(), values = store.getAll();
        tx.oncomplete = () => {
          const out = {};
          keys.result.forEach((k, i) => { out[k] = Array.from(values.result[i]).map((b) => String.fromCharCode(b)).join(''); });
          db.close();
          resolve(out);
        };
      };
    })`);
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = Buffer.from(v, 'latin1');
    return out;
  }

  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.page.targetId });
    if (this.ownServer) await this.server.close();
  }
}

// Runs a headless script that must end with the user leaving (status 10).
function headlessRun(home, script, env) {
  const r = home.run(script, env);
  assert.equal(r.status, 10, 'the headless run ended with ' + r.status + ': ' + r.err);
  return r;
}

function tempDir(prefix) {
  return mkdtempSync(path.join(tmpdir(), prefix));
}

// The user's own font: Baekmuk Batang under a name the page does not serve.
const USER_FONT = 'MINE.KOR';

// Adds fonts with the file selector, types Hangul names on the three-set and the two-set
// layout, inserts a symbol from the picker, saves with F2.
const FIRST_SESSION = `
  snap:main.png
  Ins Enter m snap:selector.png Enter snap:name-editor.png
  j f s k g w snap:three-set.png Enter snap:first-entry.png
  Ctrl-K Down Ins Enter g Enter g k s r m f snap:two-set.png
  F4 PgDn Right Space Space snap:picker.png Enter snap:symbol-inserted.png Enter snap:second-entry.png
  Right Ins Enter f Enter snap:english-name.png Enter snap:english-entry.png
  F2 snap:saved.png`;
const LEAVE = 'Alt-X snap:leave-question.png y';
// The next visit: the lists again, and the user's font loads from browser storage.
const NEXT_VISIT = 'snap:next-visit.png Enter snap:user-font-loaded.png Alt-X y';

test('fonts added through the file selector, Hangul names on both layouts, a symbol, F2; the lists again after a reload', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  const chosen = tempDir('vek-chosen-');
  const p = await ManagerPage.open();
  try {
    copyFileSync(path.join(HOME, 'BATANG.KOR'), headless.file(USER_FONT));
    copyFileSync(path.join(HOME, 'BATANG.KOR'), path.join(chosen, USER_FONT));
    headlessRun(headless, FIRST_SESSION + ' ' + LEAVE);
    const library = readFileSync(headless.file('VEKFONT.LIB'));
    assert.equal(library.length, LIBRARY_SIZE);

    // The user's font comes in through the page's file chooser and lands on drive C:.
    await p.chooseFiles('add-fonts-input', [path.join(chosen, USER_FONT)]);
    await p.page.until(`document.getElementById('status').textContent.includes('${USER_FONT}')`, { what: 'the font added' });
    assert.match(await p.status(), /On drive C: now: MINE\.KOR\./);

    await p.type(FIRST_SESSION, headless.dir);
    // F2's commit waited for browser storage: the library and the user's font are there, the
    // fonts served with the page are not.
    const stored = await p.stored();
    assert.deepEqual(Object.keys(stored).sort(), [USER_FONT, 'VEKFONT.LIB']);
    assert.ok(stored['VEKFONT.LIB'].equals(library), 'the stored library is the one the native program writes');
    assert.ok(stored[USER_FONT].equals(readFileSync(path.join(HOME, 'BATANG.KOR'))));

    // The download button gives the same bytes.
    const downloads = tempDir('vek-downloads-');
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
    const done = browser.waitFor('Browser.downloadProgress', { accept: (e) => e.state === 'completed' });
    await p.click('download-library');
    await done;
    assert.ok(readFileSync(path.join(downloads, 'VEKFONT.LIB')).equals(library), 'the downloaded library');
    rmSync(downloads, { recursive: true, force: true });

    await p.type(LEAVE, headless.dir);
    await p.page.until('vekfont.exitStatus === 10', { what: 'the manager to end with status 10' });
    assert.match(await p.evaluate(`document.getElementById('console').textContent`), /VEK Doza Rivuruder Version 1\.2/);

    // The next visit finds the lists, and the user's font, in browser storage.
    headlessRun(headless, NEXT_VISIT);
    await p.page.reload();
    await p.started();
    await p.type(NEXT_VISIT, headless.dir);
    await p.page.until('vekfont.exitStatus === 10', { what: 'the manager to end again' });
  } finally {
    await p.close();
    headless.remove();
    rmSync(chosen, { recursive: true, force: true });
  }
});

test('a library loaded with the button replaces the lists after asking, and a wrong file is refused', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  const files = tempDir('vek-library-');
  const p = await ManagerPage.open();
  try {
    // A library made by the native program: two English entries.
    headlessRun(headless, 'Right Ins Enter t Enter Enter Ins Enter v Enter Enter F2 Alt-X y');
    copyFileSync(headless.file('VEKFONT.LIB'), path.join(files, 'MY.LIB'));
    writeFileSync(path.join(files, 'SHORT.LIB'), Buffer.alloc(1000));
    const damaged = Buffer.alloc(LIBRARY_SIZE);
    damaged.writeUInt16LE(61, 0);
    writeFileSync(path.join(files, 'DAMAGED.LIB'), damaged);

    await p.chooseFiles('load-library-input', [path.join(files, 'SHORT.LIB')]);
    await p.page.until(`document.getElementById('status').textContent.includes('SHORT.LIB')`);
    assert.match(await p.status(), /SHORT\.LIB was not loaded: a font library has exactly 24,604 bytes, this file 1,000\./);
    await p.chooseFiles('load-library-input', [path.join(files, 'DAMAGED.LIB')]);
    await p.page.until(`document.getElementById('status').textContent.includes('DAMAGED.LIB')`);
    assert.match(await p.status(), /damaged \(its lists count 61 and 0 entries; a list holds at most 60\)/);
    assert.deepEqual(Object.keys(await p.stored()), []);

    // Declining the question changes nothing; accepting starts the manager again with it.
    let dialog = p.page.waitFor('Page.javascriptDialogOpening');
    await p.chooseFiles('load-library-input', [path.join(files, 'MY.LIB')]);
    assert.match((await dialog).message, /Load MY\.LIB as VEKFONT\.LIB\?/);
    await p.page.send('Page.handleJavaScriptDialog', { accept: false });
    await p.idle();
    assert.deepEqual(Object.keys(await p.stored()), []);

    dialog = p.page.waitFor('Page.javascriptDialogOpening');
    const reloaded = p.page.waitFor('Page.loadEventFired');
    await p.chooseFiles('load-library-input', [path.join(files, 'MY.LIB')]);
    await dialog;
    await p.page.send('Page.handleJavaScriptDialog', { accept: true });
    await reloaded;
    await p.started();
    headlessRun(headless, 'snap:loaded.png Alt-X y');
    await p.type('snap:loaded.png', headless.dir);
    assert.ok((await p.stored())['VEKFONT.LIB'].equals(readFileSync(path.join(files, 'MY.LIB'))));
  } finally {
    await p.close();
    headless.remove();
    rmSync(files, { recursive: true, force: true });
  }
});

// The headless driver's picture of F2 on a real full disk: a small tmpfs of a mount namespace
// of our own, filled up, with the system files and the library of the headless directory. Null
// where this machine gives no such namespace.
function fullDiskPicture(headless, script, name) {
  const mount = tempDir('vek-full-');
  const files = ['vekvideo.drv', 'VEK.LIN', 'VEK.GRF', 'VEK.ENG', 'VEK.KOR', 'TERMINUS.ENG'];
  const shell = `set -e
    mount -t tmpfs -o size=128k tmpfs "$1"
    for f in ${files.join(' ')}; do cp "$2/$f" "$1/$f"; done
    if [ -f "$2/VEKFONT.LIB" ]; then cp "$2/VEKFONT.LIB" "$1/"; fi
    dd if=/dev/zero of="$1/FILLER" bs=4k 2>/dev/null || true
    cd "$1"
    VEK_KEYS="$3" "$4" >/dev/null 2>&1 || true`;
  const r = spawnSync('unshare', ['--user', '--map-root-user', '--mount', 'sh', '-c', shell, 'sh', mount, headless.dir,
    script.replace('snap:' + name, 'snap:' + headless.file(name)), path.join(BIN, 'vekfont')], { encoding: 'utf8' });
  rmSync(mount, { recursive: true, force: true });
  if (r.status !== 0 || !existsSync(headless.file(name))) {
    console.log('# no mount namespace here (' + (r.stderr || r.error || '').toString().trim() + '): ' +
                'the full-disk picture is not compared');
    return null;
  }
  return headless.file(name);
}

test('full browser storage is a full disk: F2 says so, the stored library stays, and F2 works again later', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  const server = await serve(WEB);
  const profile = tempDir('vek-profile-');
  let visit = null;
  try {
    headlessRun(headless, 'Right Ins Enter t Enter Enter F2 Alt-X y');
    const firstLibrary = readFileSync(headless.file('VEKFONT.LIB'));
    const full = fullDiskPicture(headless, 'Right Del y F2 snap:full.png', 'full.png');

    // A first visit keeps a library with one English entry.
    let first = await Browser.launch(chromium, { profile });
    try {
      const p = await ManagerPage.open({ server, inBrowser: first });
      await p.type('Right Ins Enter t Enter Enter F2');
      await p.idle();
      assert.ok((await p.stored())['VEKFONT.LIB'].equals(firstLibrary));
    } finally {
      await first.close();
    }

    // On the next visit browser storage is full (Chromium counts its quota afresh in a new
    // session: within one it may go by a figure up to 30 s old).
    visit = await Browser.launch(chromium, { profile });
    const origin = server.url.replace(/\/$/, '');
    const p = await ManagerPage.open({
      server,
      inBrowser: visit,
      beforeNavigate: (page) => page.page.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1000 }),
    });
    await p.type('Right Del y F2');
    await p.idle();
    if (full) await p.expectPicture(full, 'the full-disk message');
    assert.match(await p.status(), /F2 could not keep the lists: browser storage is full\./);
    assert.deepEqual(Object.keys(await p.stored()), ['VEKFONT.LIB']);
    assert.ok((await p.stored())['VEKFONT.LIB'].equals(firstLibrary), 'the stored library stays as it was');

    // With room again, F2 keeps the lists.
    await p.page.send('Storage.overrideQuotaForOrigin', { origin });
    await p.type('Enter F2');
    await p.idle();
    await p.page.until('vekfont.storage.error === null', { what: 'the storage error to clear' });
    const stored = await p.stored();
    assert.deepEqual(Object.keys(stored), ['VEKFONT.LIB']);
    assert.equal(stored['VEKFONT.LIB'].readUInt16LE(2), 0, 'the English list is empty now');
  } finally {
    if (visit) await visit.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    headless.remove();
  }
});

test('keys typed ahead of F2 do not outrun the save: leaving at once keeps the new library', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  const p = await ManagerPage.open();
  try {
    const script = 'Right Ins Enter t Enter Enter F2 Alt-X y';
    headlessRun(headless, script);
    // All keys at once, none waiting for the one before: Alt-X and y are in the queue while F2
    // stores the library.
    const events = scriptSteps(script).flatMap((step) => step.events);
    await Promise.all(events.map((e) => p.page.send('Input.dispatchKeyEvent', e)));
    await p.page.until('vekfont.exitStatus === 10', { what: 'the manager to end' });
    // A save flushes the new library, then the directory after the rename: two commits.
    await p.page.until('vekfont.storage.commits === 2');
    const stored = await p.stored();
    assert.deepEqual(Object.keys(stored), ['VEKFONT.LIB'], 'the library under its own name, no temporary file');
    assert.ok(stored['VEKFONT.LIB'].equals(readFileSync(headless.file('VEKFONT.LIB'))));
  } finally {
    await p.close();
    headless.remove();
  }
});

test('refused browser storage is a full disk too, and the page says why', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  // As a browser that blocks site data answers: opening the database fails.
  const refuse = `Object.defineProperty(window, 'indexedDB', { get() { return { open() {
    throw new DOMException('The user denied permission to access the database.', 'SecurityError'); } }; } });`;
  const p = await ManagerPage.open({ beforeLoad: refuse });
  try {
    assert.match(await p.status(), /Browser storage cannot be used \(browser storage refused it \(SecurityError/);
    const full = fullDiskPicture(headless, 'F2 snap:refused.png', 'refused.png');
    await p.type('F2');
    await p.idle();
    if (full) await p.expectPicture(full, 'the full-disk message');
    assert.match(await p.status(), /F2 could not keep the lists/);
  } finally {
    await p.close();
    headless.remove();
  }
});

test('the keypad, Alt with keypad digits, the Hangul key and Shift-Space type what they type on a PC', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  const p = await ManagerPage.open();
  try {
    // The file-name editor shows what the keys typed; the display-name editor the Hangul
    // switch (three-set layout) with the Hangul key and with Shift-Space.
    const script = `Ins Ctrl-Y KP1 KP2 KP. KP/ KP* KP- KP+ Alt-KP65 Alt-KP97 1 Shift-1 snap:keypad.png Esc
      Ins Enter m Enter d k Hangul d k Shift-Space d k snap:switch.png Esc Alt-X y`;
    copyFileSync(path.join(HOME, 'BATANG.KOR'), headless.file(USER_FONT));
    headlessRun(headless, script);
    const dropped = tempDir('vek-dropped-');
    copyFileSync(path.join(HOME, 'BATANG.KOR'), path.join(dropped, USER_FONT));
    await p.drop([path.join(dropped, USER_FONT)]);
    await p.page.until(`document.getElementById('status').textContent.includes('${USER_FONT}')`);
    rmSync(dropped, { recursive: true, force: true });
    await p.type(script, headless.dir);
    await p.page.until('vekfont.exitStatus === 10');
  } finally {
    await p.close();
    headless.remove();
  }
});

test('dropped files: a font of a wrong size or name is refused, one with the name of a font on C: replaces it only when asked', async () => {
  const p = await ManagerPage.open();
  const dropped = tempDir('vek-dropped-');
  try {
    const file = (name, bytes) => {
      writeFileSync(path.join(dropped, name), bytes);
      return path.join(dropped, name);
    };
    await p.drop([file('BIG.KOR', Buffer.alloc(30000)), file('My Font.eng', Buffer.alloc(4096)),
                  file('notes.txt', Buffer.alloc(10))]);
    await p.page.until(`document.getElementById('status').textContent.includes('Not added')`);
    const refused = await p.status();
    assert.match(refused, /BIG\.KOR has 30,000 bytes; a \.KOR font has 12,800, 11,520, 15,584 or 29,184/);
    assert.match(refused, /My Font\.eng is not a DOS font name/);
    assert.match(refused, /notes\.txt is not a DOS font name/);
    assert.deepEqual(Object.keys(await p.stored()), []);

    // VEK.ENG is served with the page: a different one replaces it only after the question.
    const other = readFileSync(path.join(HOME, 'TERMINUS.ENG'));
    let dialog = p.page.waitFor('Page.javascriptDialogOpening');
    await p.drop([file('vek.eng', other)]);
    assert.match((await dialog).message, /C:\\VEK\.ENG is on drive C: already\. Replace it/);
    await p.page.send('Page.handleJavaScriptDialog', { accept: false });
    await p.page.until(`document.getElementById('status').textContent.includes('kept as it was')`);
    assert.deepEqual(Object.keys(await p.stored()), []);
    dialog = p.page.waitFor('Page.javascriptDialogOpening');
    await p.drop([file('vek.eng', other)]);
    await dialog;
    await p.page.send('Page.handleJavaScriptDialog', { accept: true });
    await p.page.until(`document.getElementById('status').textContent.includes('On drive C: now: VEK.ENG')`);
    assert.ok((await p.stored())['VEK.ENG'].equals(other));
    // The same bytes again change nothing.
    await p.drop([file('VEK.ENG', other)]);
    await p.page.until(`document.getElementById('status').textContent.includes('on drive C: already')`);
    // Deleted in the file selector, it leaves browser storage too.
    await p.type('Ins Ctrl-Y "*.ENG" Enter v Del y Esc');
    await p.idle();
    assert.deepEqual(Object.keys(await p.stored()), []);
  } finally {
    await p.close();
    rmSync(dropped, { recursive: true, force: true });
  }
});

test('keys the browser would act on stay with the page', async () => {
  const p = await ManagerPage.open();
  try {
    await p.evaluate(`window.kept = []; window.addEventListener('keydown', (e) => kept.push(e.code + ':' + e.defaultPrevented));`);
    // F5 and Ctrl-R would reload, Backspace go back, Alt-F open the browser's menu, Ctrl-S save
    // the page, Ctrl-F find, Ctrl-L go to the address bar.
    for (const token of ['F5', 'Ctrl-r', 'Backspace', 'Alt-f', 'Ctrl-s', 'Ctrl-f', 'Ctrl-l', 'Ctrl-d', 'Tab'])
      await p.key(scriptSteps(token)[0].events);
    await p.idle();
    const kept = await p.evaluate('kept');
    for (const entry of kept) assert.match(entry, /:true$/, 'the page keeps ' + entry);
    assert.equal(await p.evaluate('vekfont.exitStatus'), null, 'the page was not reloaded or left');
    // F11 and F12 give nothing on a PC: the browser keeps them (full screen, developer tools).
    await p.evaluate('kept.length = 0');
    await p.key(scriptSteps('F12')[0].events);
    assert.deepEqual(await p.evaluate('kept'), ['F12:false']);
  } finally {
    await p.close();
  }
});

test('a dialog without a blinking cursor sleeps until a key; a blinking cursor wakes the program only to blink', async () => {
  const p = await ManagerPage.open();
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const counts = async () => ({ wakeups: await p.evaluate('vekfont.wakeups'), frames: await p.evaluate('vekfont.frames') });
  // After the tick that follows its last key, the program waits for a key alone: nothing wakes
  // it, nothing is drawn.
  const asleep = async (what) => {
    await p.idle();
    await p.page.until('vekfont.waiting && vekfont.waitingForEventOnly', { what: what + ': a wait for a key alone' });
    const before = await counts();
    await pause(1000);
    assert.deepEqual(await counts(), before, what + ': woken or drawn without a key');
    assert.ok(await p.evaluate('vekfont.waitingForEventOnly'), what + ': still waiting for a key alone');
  };
  // A blinking cursor wakes it at each change of its phase (every three ticks), which draws.
  const blinks = async (what) => {
    await p.idle();
    const before = await counts();
    await pause(1200);
    const after = await counts();
    const wakeups = after.wakeups - before.wakeups, frames = after.frames - before.frames;
    assert.ok(frames >= 2, `${what}: the cursor blinked ${frames} times`);
    assert.ok(wakeups <= 2 * frames + 2, `${what}: ${wakeups} wake-ups for ${frames} blinks`);
  };
  try {
    await asleep('main screen');
    await p.type('Shift-Ctrl-A');
    await asleep('main screen, recording a macro');
    await p.type('Shift-Ctrl-A Ins');
    await blinks('file-name editor');
    await p.type('Enter');
    await asleep('file selector');
    await p.type('Esc Alt-X');
    await asleep('leave question');
    await p.type('n');
    await asleep('main screen again');
  } finally {
    await p.close();
  }
});

// The first frame the page draws after the program took each key, read from the canvas as it
// is drawn.
const FIRST_FRAME_AFTER_KEY = `(() => {
  const p = Module.vekPage, take = p.takeEvent, present = p.present;
  window.__firstFrame = null;
  let armed = false;
  p.takeEvent = () => {
    const e = take();
    if (e && (e.bits & 1) !== 0 && !/^(Shift|Control|Alt)/.test(e.code)) { armed = true; window.__firstFrame = null; }
    return e;
  };
  p.present = (...args) => {
    present(...args);
    if (armed) { armed = false; window.__firstFrame = ${readCanvas(640, 400)}; }
  };
  return true;
})()`;

test('a key that only moves a blinking cursor shows in the very next frame, in every dialog with a cursor, at any moment of the blink', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  const p = await ManagerPage.open();
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  // The headless driver's picture at the program's first wait after the keys.
  const picture = (script, name) => {
    const r = headless.run(script, { VEK_SCREEN: headless.file(name) });
    assert.equal(r.status, 3, 'the headless run ended with ' + r.status + ': ' + r.err);
    return readPng(headless.file(name));
  };
  try {
    await p.evaluate(FIRST_FRAME_AFTER_KEY);
    let typed = '';
    for (const { dialog, open, moves } of [
      { dialog: 'symbol picker', open: 'Ins Enter Enter F4', moves: ['Right', 'Down', 'Left', 'Up', 'Right', 'Right', 'Left', 'Left'] },
      { dialog: 'Hangul editor', open: 'Esc a b c Home', moves: ['Right', 'Right', 'Left', 'End', 'Home', 'Right'] },
    ]) {
      await p.type(open);
      typed += ' ' + open;
      await p.idle();
      let before = picture(typed, 'before.png');
      for (const [i, move] of moves.entries()) {
        // Anywhere in the cursor's six-tick period (330 ms).
        await pause(Math.random() * 330);
        await p.evaluate('window.__firstFrame = null');
        await p.key(scriptSteps(move)[0].events);
        typed += ' ' + move;
        const want = picture(typed, 'after.png');
        assert.ok(differingPixels(want, before) > 0, `${dialog}, key ${i + 1} (${move}): the move shows in the headless picture`);
        await p.page.until('window.__firstFrame !== null', { what: `${dialog}: the frame of key ${i + 1}` });
        const first = canvasPicture(await p.evaluate('window.__firstFrame'));
        assert.equal(differingPixels(first, want), 0, `${dialog}, key ${i + 1} (${move}): the first frame after it is the picture of its effect`);
        before = want;
        await p.idle();
      }
    }
  } finally {
    await p.close();
    headless.remove();
  }
});

test('tones: the program\'s beeps, of the same lengths, as square waves through Web Audio', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  const p = await ManagerPage.open();
  try {
    // Up at the top of an empty list and Ins Esc Del are refused with the beep.
    const script = 'Up Up Alt-X y';
    const r = headlessRun(headless, script, { VEK_TONES: '1' });
    const headlessTones = [...r.err.matchAll(/tone (\d+) Hz (\d+) ms/g)].map((m) => m[1] + '/' + m[2]);
    assert.ok(headlessTones.length >= 2, 'the headless run beeped: ' + r.err);
    // The audio context runs while the tones sound and is suspended as soon as they have
    // played out (its clock past their end when it stops), also after a tone that took it up
    // again.
    const suspendedAfter = async (tones, seen, what) => {
      await p.page.until(`vekfont.tones.length === ${tones} && vekfont.audioChanges.slice(${seen}).some((c) => c.state === 'suspended')`, { what });
      const changes = await p.evaluate('vekfont.audioChanges');
      const at = changes.findIndex((c, i) => i >= seen && c.state === 'suspended');
      const stop = changes[at], run = changes.slice(0, at).filter((c) => c.state === 'running').pop();
      assert.ok(run && run.time < stop.until, `${what}: the context ran before the tone's end`);
      assert.ok(stop.time >= stop.until, `${what}: stopped at ${stop.time} s, the tones end at ${stop.until} s`);
      // Soon after: the tone's 50 ms and the output's latency, not seconds.
      assert.ok(stop.at - run.at < 2000, `${what}: suspended ${Math.round(stop.at - run.at)} ms after it ran`);
      return at + 1;
    };
    await p.type('Up');
    const seen = await suspendedAfter(1, 0, 'after the first beep');
    await p.type('Up');
    await suspendedAfter(2, seen, 'after the second beep, which took the context up again');
    await p.type('Alt-X y');
    await p.page.until('vekfont.exitStatus === 10');
    assert.deepEqual(await p.evaluate('vekfont.tones'), headlessTones);

    // The page's tone rendered offline: a 5000 Hz square wave for exactly 50 ms, then silence.
    const rendered = await p.evaluate(`(async () => {
      const rate = 48000, ctx = new OfflineAudioContext(1, rate / 10, rate);
      vekfont.scheduleTone(ctx, 0, 5000, 50);
      const samples = (await ctx.startRendering()).getChannelData(0);
      let last = -1, flips = 0, levels = new Set();
      for (let i = 0; i < samples.length; ++i) {
        if (samples[i] !== 0) { last = i; levels.add(Math.abs(samples[i]).toFixed(4)); }
        if (i > 0 && Math.sign(samples[i]) !== Math.sign(samples[i - 1]) && samples[i] !== 0 && samples[i - 1] !== 0) ++flips;
      }
      return { sounding: last + 1, flips, levels: [...levels] };
    })()`);
    assert.equal(rendered.sounding, 2400, '50 ms at 48 kHz');
    assert.equal(rendered.flips, 499, '500 half periods of 5000 Hz');
    assert.deepEqual(rendered.levels, [(6000 / 32768).toFixed(4)], 'a square wave of one level');
  } finally {
    await p.close();
    headless.remove();
  }
});

test('the picture is scaled by the largest whole number of device pixels that fits, with sharp pixels', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  headlessRun(headless, 'snap:main.png Alt-X y');
  const expected = readPng(headless.file('main.png'));
  try {
    // Displays of whole and of fractional scales, as the browser itself is told it has them.
    for (const [width, height, dsf] of [[1000, 800, 1], [1400, 1000, 1], [1000, 800, 1.25], [1000, 800, 1.5], [1000, 800, 2]]) {
      const what = `a ${width} x ${height} window at ${dsf * 100} %`;
      const own = await Browser.launch(chromium, { extraArgs: ['--force-device-scale-factor=' + dsf, `--window-size=${width},${height}`] });
      try {
        const p = await ManagerPage.open({ inBrowser: own, emulate: false });
        const box = await p.evaluate(`(() => { const r = document.getElementById('screen').getBoundingClientRect();
          const s = document.getElementById('stage');
          return { x: r.x, y: r.y, w: r.width, h: r.height, stageW: s.clientWidth, stageH: s.clientHeight, dpr: devicePixelRatio }; })()`);
        assert.equal(box.dpr, dsf);
        const k = Math.round((box.w * dsf) / 640);
        assert.ok(k >= 1 && Math.abs(box.w * dsf - 640 * k) < 0.5 && Math.abs(box.h * dsf - 400 * k) < 0.5, what + ': a whole number');
        assert.ok(640 * (k + 1) > box.stageW * dsf || 400 * (k + 1) > box.stageH * dsf, what + ': the largest that fits');
        // What the browser really shows, in device pixels: every pixel a sharp k x k square.
        const shot = await p.page.send('Page.captureScreenshot', { format: 'png' });
        const shown = crop(readPng(Buffer.from(shot.data, 'base64')), Math.round(box.x * dsf), Math.round(box.y * dsf), 640 * k, 400 * k);
        assert.equal(differingPixels(shown, scaleUp(expected, k)), 0, what + ': the screen as shown, ' + k + ' device pixels a pixel');
        await p.close();
      } finally {
        await own.close();
      }
    }
  } finally {
    headless.remove();
  }
});

// Holds the program at its wait for a key while keys are queued, as a program busy elsewhere
// would find them: the page's side of the driver hands out no event and does not wake it. Each
// frame drawn is noted with the number of events still queued then and the browser's animation
// frames so far. slowMs makes the program take that long over each event, as a slow machine.
const holdProgram = (slowMs) => `(() => {
  const p = Module.vekPage, take = p.takeEvent, wait = p.wait, present = p.present;
  let release;
  const h = (window.__hold = { held: true, frames: [], animationFrames: 0, released: new Promise((r) => (release = r)) });
  (function count() {
    h.animationFrames++;
    requestAnimationFrame(count);
  })();
  p.takeEvent = () => {
    if (h.held) return null;
    const e = take();
    for (const end = performance.now() + ${slowMs}; e && performance.now() < end; );
    if (e) (h.lastTakenAt = performance.now()), (h.animationFramesAtLastTaken = h.animationFrames);
    return e;
  };
  p.wait = (ms) => (h.held ? h.released : wait(ms));
  p.present = (...args) => {
    present(...args);
    h.frames.push({ at: performance.now(), queued: vekfont.queued, animationFrames: h.animationFrames });
  };
  h.release = () => {
    h.held = false;
    h.at = performance.now();
    release();
    return true;
  };
  return true;
})()`;

function repeated(tokens, count) {
  return Array.from({ length: count }, (_, i) => tokens[i % tokens.length]).join(' ');
}

// A library of three Korean entries, and then the dialog; 100 keys typed ahead there.
const THREE_ENTRIES = 'Ins Enter Enter a b Enter Ins Enter Enter c d Enter Ins Enter Enter e f Enter';
const BURSTS = [
  // 97 of the Downs are refused, each with a beep.
  { dialog: 'the main screen', open: '', burst: repeated(['Down'], 100) },
  { dialog: 'the file selector', open: 'Ins Enter', burst: repeated(['Down'], 100) },
  { dialog: 'the Hangul editor', open: 'Ins Enter Enter', burst: repeated(['k', 'f', 'j', 'd', 's'], 100) },
  { dialog: 'the symbol picker', open: 'Ins Enter Enter F4', burst: repeated(['Right', 'Space'], 100) },
  // 5 ms for each of the 200 events: the keys take a second, and frames come meanwhile.
  { dialog: 'the Hangul editor of a slow program', open: 'Ins Enter Enter', burst: repeated(['k', 'f', 'j', 'd', 's'], 100), slowMs: 5 },
];

// The tones the headless driver sounds for a key script, as the page lists them.
function headlessTones(home, script) {
  const r = home.run(script, { VEK_TONES: '1' });
  assert.equal(r.status, 3, 'the headless run ended with ' + r.status + ': ' + r.err);
  return [...r.err.matchAll(/tone (\d+) Hz (\d+) ms/g)].map((m) => m[1] + '/' + m[2]);
}

test('keys typed ahead are all taken and show one frame, the headless picture of the same keys; their tones do not hold them up', async () => {
  const headless = new HeadlessHome(BIN, HOME);
  try {
    for (const { dialog, open, burst, slowMs = 0 } of BURSTS) {
      const before = THREE_ENTRIES + ' ' + open;
      const r = headless.run(before + ' ' + burst, { VEK_SCREEN: headless.file('burst.png') });
      assert.equal(r.status, 3, dialog + ': the headless run ended with ' + r.status + ': ' + r.err);
      const tonesBefore = headlessTones(headless, before).length;
      const burstTones = headlessTones(headless, before + ' ' + burst).slice(tonesBefore);

      const p = await ManagerPage.open();
      try {
        await p.type(before);
        await p.idle();
        const tones0 = await p.evaluate('vekfont.tones.length'), dropped0 = await p.evaluate('vekfont.tonesDropped');
        await p.evaluate(holdProgram(slowMs));
        const events = scriptSteps(burst).flatMap((step) => step.events);
        await p.key(events);
        await p.page.until(`vekfont.queued === ${events.length}`, { what: dialog + ': the keys to be queued' });
        await p.evaluate('__hold.release()');
        await p.idle();
        await p.expectPicture(headless.file('burst.png'), dialog + ': the picture after the keys typed ahead');

        // No frame while keys were waiting, unless the keys took longer than a frame may wait.
        const hold = await p.evaluate('__hold');
        const shown = hold.frames.filter((f) => f.at >= hold.at);
        const waiting = shown.filter((f) => f.queued > 0);
        const taking = hold.lastTakenAt - hold.at;
        assert.ok(shown.length >= 1, dialog + ': a frame for the keys');
        assert.ok(waiting.length <= Math.floor(taking / 100),
                  `${dialog}: ${waiting.length} frames drawn while keys waited, over ${taking.toFixed(0)} ms`);
        if (slowMs) {
          // Keys that keep the program busy still let a frame through now and then, and the
          // browser gets to show each before the program goes on.
          assert.ok(waiting.length >= 2, `${dialog}: ${waiting.length} frames drawn over ${taking.toFixed(0)} ms`);
          waiting.forEach((f, i) => {
            const next = i + 1 < shown.length ? shown[i + 1].animationFrames : hold.animationFramesAtLastTaken;
            assert.ok(next > f.animationFrames, dialog + ': frame ' + i + ' of the keys was not shown before the next');
          });
        }

        // Every beep is either queued or, behind more than 0.2 s of others, left out; the
        // queued ones end soon after the keys.
        const played = (await p.evaluate('vekfont.tones')).slice(tones0);
        const dropped = (await p.evaluate('vekfont.tonesDropped')) - dropped0;
        assert.equal(played.length + dropped, burstTones.length, dialog + ': the beeps of the refused keys');
        assert.deepEqual(played, burstTones.slice(0, played.length), dialog + ': the beeps queued');
        if (burstTones.length) {
          assert.ok(played.length >= 1, dialog + ': the first beep sounds');
          const ms = played.reduce((sum, t) => sum + Number(t.split('/')[1]), 0);
          assert.ok(ms <= taking + 250, `${dialog}: ${ms} ms of beeps queued for a burst of ${taking.toFixed(0)} ms`);
        }
      } finally {
        await p.close();
      }
    }
  } finally {
    headless.remove();
  }
});
