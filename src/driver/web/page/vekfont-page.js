// The page around the manager: it gives the web back end (src/driver/web) its key events,
// canvas, speaker and drive C:, and keeps drive C: in browser storage (IndexedDB).
//
// Drive C: is the folder /vek of the program's in-memory file system. It holds the fonts and
// system files served with the page (files/index.json lists them), then what browser storage
// kept from earlier visits: the fonts the user added and VEKFONT.LIB. Only files that differ
// from the served ones are stored.
'use strict';

(function () {
  const DRIVE = '/vek';
  const DB_NAME = 'vekfont';
  const DB_STORE = 'drive-c';
  const LIBRARY_NAME = 'VEKFONT.LIB';
  const LIBRARY_SIZE = 24604;
  const LIST_SLOTS = 60;
  const FONT_SIZES = { KOR: [12800, 11520, 15584, 29184], ENG: [2048, 4096] };
  // The amplitude of the window's square waves (6000 of 32768).
  const TONE_AMPLITUDE = 6000 / 32768;

  // The program's file system, once its runtime is there.
  let FS = null;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const consoleText = $('console');
  const statusLine = $('status');
  const stage = $('stage');
  // Desynchronized: the browser shows what is drawn without a commit of the page's layers for
  // each frame, which for a blinking cursor cost more than all the rest of the idle page.
  const view = canvas.getContext('2d', { alpha: false, desynchronized: true });
  // The program's picture, one pixel (red, green, blue, alpha in memory order) a screen pixel;
  // the visible canvas shows it scaled.
  const picture = { width: 640, height: 400, pixels: new Uint32Array(640 * 400) };

  // What tests, benchmarks and curious users can read from outside.
  const state = (window.vekfont = {
    running: false,
    screenOpen: false,
    waiting: false,
    queued: 0,
    exitStatus: null,
    firstFrameMs: null,
    frames: 0,
    // The program's waits begun, and whether the one running now waits for an event alone
    // (no cursor blinks, no timer).
    wakeups: 0,
    waitingForEventOnly: false,
    // The tones queued to sound, as "frequency/ms"; those left out for starting too late are
    // counted in tonesDropped.
    tones: [],
    tonesDropped: 0,
    // The audio context's changes of state, for a look from outside: each with the page's time,
    // the context's clock and where the queued tones end on it (s).
    audioChanges: [],
    audioState: () => (audio ? audio.state : 'none'),
    storage: { available: null, error: null, commits: 0 },
    squareWave: null,
  });

  function say(text, isError) {
    statusLine.textContent = text;
    statusLine.className = isError ? 'error' : '';
    if (isError) console.warn('vekfont: ' + text);
  }

  // ---- the text console: what the program prints before and after the graphics screen

  let consoleStarted = false;
  function print(text) {
    if (!consoleStarted) {
      consoleText.textContent = '';
      consoleStarted = true;
    }
    // The program clears the text screen with the ANSI sequence a terminal understands.
    const clear = '\x1b[H\x1b[2J';
    const at = text.lastIndexOf(clear);
    if (at >= 0) {
      consoleText.textContent = '';
      text = text.slice(at + clear.length);
    }
    consoleText.textContent += text + '\n';
  }

  // ---- the screen, scaled by the largest whole number that fits, in device pixels
  //
  // The visible canvas has one pixel of its own for each device pixel it covers, and the
  // picture is drawn into it scaled by a whole number without smoothing: where the display's
  // scale is not a whole number (125 %, 150 %) no CSS size is exactly a whole number of device
  // pixels, and a canvas stretched by the browser would lose a row or blur an edge.

  let scale = 1;

  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = picture.width, h = picture.height;
    const availableW = stage.clientWidth, availableH = stage.clientHeight;
    scale = Math.max(1, Math.floor(Math.min((availableW * dpr) / w, (availableH * dpr) / h)));
    const cssW = (w * scale) / dpr, cssH = (h * scale) / dpr;
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    // Centred, starting on a whole device pixel.
    const box = stage.getBoundingClientRect();
    const left = Math.round((box.left + Math.max(0, box.width - cssW) / 2) * dpr) / dpr - box.left;
    const top = Math.round((box.top + Math.max(0, box.height - cssH) / 2) * dpr) / dpr - box.top;
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    if (!canvasObserved) sizeCanvas(Math.round(cssW * dpr), Math.round(cssH * dpr));
  }

  // The canvas gets the device pixels the browser gives it.
  function sizeCanvas(deviceW, deviceH) {
    if (canvas.width !== deviceW || canvas.height !== deviceH) {
      canvas.width = deviceW;
      canvas.height = deviceH;
    }
    drawPicture(0, 0, picture.width, picture.height);
  }

  // A rectangle of the picture onto the visible canvas, each pixel a square of scale x scale.
  // The pixels are scaled here and put, not drawn from a canvas of the picture: drawing from
  // another canvas copies all of it for each frame.
  function drawPicture(x, y, w, h) {
    const k = scale;
    const left = Math.floor((canvas.width - picture.width * k) / 2), top = Math.floor((canvas.height - picture.height * k) / 2);
    const image = view.createImageData(w * k, h * k);
    const out = new Uint32Array(image.data.buffer);
    const outW = w * k;
    for (let row = 0; row < h; ++row) {
      const from = (y + row) * picture.width + x, first = row * k * outW;
      if (k === 1) {
        out.set(picture.pixels.subarray(from, from + w), first);
        continue;
      }
      for (let col = 0, at = first; col < w; ++col) {
        const v = picture.pixels[from + col];
        for (let i = 0; i < k; ++i) out[at++] = v;
      }
      for (let i = 1; i < k; ++i) out.copyWithin(first + i * outW, first, first + outW);
    }
    view.putImageData(image, left + x * k, top + y * k);
  }

  let canvasObserved = false;
  if (window.ResizeObserver) {
    try {
      new ResizeObserver((entries) => {
        const size = entries[entries.length - 1].devicePixelContentBoxSize;
        if (size && size[0]) sizeCanvas(size[0].inlineSize, size[0].blockSize);
      }).observe(canvas, { box: 'device-pixel-content-box' });
      canvasObserved = true;
    } catch (e) {
      canvasObserved = false;  // a browser without device-pixel boxes: rounded CSS sizes
    }
    new ResizeObserver(fit).observe(stage);
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', () => {
    fit();
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  });

  // ---- keys: queued as they come, taken by the back end one at a time

  const events = [];
  let wake = null;
  let typedSinceSave = false;
  const KEYPAD_DIGITS = new Set([
    'Numpad0', 'Numpad1', 'Numpad2', 'Numpad3', 'Numpad4', 'Numpad5', 'Numpad6', 'Numpad7', 'Numpad8', 'Numpad9',
    'NumpadDecimal',
  ]);
  // Keys the PC gives nothing for, left to the browser: full screen, the developer tools, the
  // system's own keys.
  const LEFT_TO_BROWSER = new Set(['F11', 'F12', 'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight', 'ContextMenu']);

  // A held key repeats into the queue no further than a PC's type-ahead of 15 keys, so that the
  // program does not go on acting on repeats long after the key is let go.
  const REPEATS_QUEUED = 15;

  // The bits web_page.cpp reads.
  const EVENT = {
    DOWN: 1, REPEAT: 2, HANGUL: 4, SHIFT: 8, CTRL: 16, ALT: 32, CAPS: 64, SCROLL: 128,
    KEYPAD_TELLS: 256, KEYPAD_DIGIT: 512, FOCUS_LOST: 1024,
  };

  function queue(event) {
    events.push(event);
    state.queued = events.length;
    if (wake) wake();
  }

  function onKey(e, down) {
    if (!state.running || !state.screenOpen) return;
    if (LEFT_TO_BROWSER.has(e.code)) return;
    // The page keeps every other key, so that the browser does not act on it too (F5, Ctrl-R,
    // Backspace, Alt with letters, ...). Ctrl-N, Ctrl-T and Ctrl-W the browser keeps for itself
    // unless the keyboard is locked in full screen.
    e.preventDefault();
    e.stopPropagation();
    if (down && !e.repeat && e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      toggleFullScreen();
      return;
    }
    if (down) typedSinceSave = true;
    if (e.repeat && events.length >= REPEATS_QUEUED) return;
    let bits = 0;
    if (down) bits |= EVENT.DOWN;
    if (e.repeat) bits |= EVENT.REPEAT;
    if (e.code === 'Lang1' || e.key === 'HangulMode') bits |= EVENT.HANGUL;
    if (e.shiftKey) bits |= EVENT.SHIFT;
    if (e.ctrlKey) bits |= EVENT.CTRL;
    if (e.altKey) bits |= EVENT.ALT;
    if (e.getModifierState && e.getModifierState('CapsLock')) bits |= EVENT.CAPS;
    if (e.getModifierState && e.getModifierState('ScrollLock')) bits |= EVENT.SCROLL;
    if (KEYPAD_DIGITS.has(e.code)) {
      bits |= EVENT.KEYPAD_TELLS;
      if (/^[0-9.,]$/.test(e.key)) bits |= EVENT.KEYPAD_DIGIT;
    }
    queue({ code: e.code, bits: bits });
  }
  window.addEventListener('keydown', (e) => onKey(e, true), true);
  window.addEventListener('keyup', (e) => onKey(e, false), true);
  window.addEventListener('blur', () => {
    if (state.running) queue({ code: '', bits: EVENT.FOCUS_LOST });
  });
  canvas.addEventListener('mousedown', () => canvas.focus());

  // ---- sound: square waves through Web Audio, built the same way for any audio context
  //
  // A tone is queued behind the others at the audio clock and the program goes on at once; a
  // tone that would start more than TONE_BACKLOG_MS from now (a long burst of refused keys) is
  // left out, so the beeping ends soon after the keys.

  const TONE_BACKLOG_MS = 200;
  // The audio context is made at the first tone (tones answer keys, so the page may sound
  // by then) and suspended as soon as the last queued tone has been played out, its output's
  // latency and a little more: a running one keeps the browser's audio service busy even in
  // silence, and taking it up again costs the next tone only that it starts once the context
  // runs (measured in headless Chromium: resume to running in a few milliseconds).
  const AUDIO_TAIL_MS = 20;
  let audio = null;
  let audioIdleTimer = null;
  let audioSuspending = false;
  // When the queued tones end: on the page's clock (ms), which decides what is left out, and
  // on the audio clock (s), where the next one starts.
  let tonesUntilMs = 0;
  let audioUntil = 0;
  // Tones scheduled while the context was not running, with the page's time they end: the
  // context's clock stands still meanwhile, and a tone whose time has passed before it runs
  // again is not played late.
  let waitingTones = [];
  // One buffer per tone the program uses (it has three).
  const toneBuffers = new Map();

  // Making the context takes the browser tens of milliseconds (it opens the audio device), so
  // it is made once the program has let the browser have its turn: the tones asked for
  // meanwhile wait for it.
  let audioAsked = false;
  let tonesBeforeAudio = [];

  function openAudio() {
    const tones = tonesBeforeAudio;
    tonesBeforeAudio = [];
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context();
    } catch (e) {
      return;
    }
    audio.addEventListener('statechange', () => {
      state.audioChanges.push({ state: audio.state, at: performance.now(), time: audio.currentTime, until: audioUntil });
      if (audio.state !== 'running') return;
      waitingTones = [];
      suspendAfterTones(audio);
    });
    for (const t of tones) sound(t.frequency, t.ms);
  }

  function queueTone(frequency, ms) {
    const now = performance.now();
    const startsMs = Math.max(now, tonesUntilMs);
    if (startsMs - now > TONE_BACKLOG_MS) {
      state.tonesDropped++;
      return;
    }
    tonesUntilMs = startsMs + ms;
    state.tones.push(frequency + '/' + ms);
    if (audio) {
      sound(frequency, ms);
    } else if (!audioAsked || tonesBeforeAudio.length) {
      tonesBeforeAudio.push({ frequency, ms });
      if (!audioAsked) setTimeout(openAudio, 0);
      audioAsked = true;
    }
  }

  // Suspends the running context once its clock has passed the end of the queued tones and
  // their way out to the speakers; a context that is not running has its clock standing
  // still, and is looked at again when it runs.
  function suspendAfterTones(ctx) {
    clearTimeout(audioIdleTimer);
    if (ctx.state !== 'running') return;
    const latency = (ctx.baseLatency || 0) + (ctx.outputLatency || 0);
    const left = audioUntil + latency - ctx.currentTime;
    if (left > 0) {
      audioIdleTimer = setTimeout(() => suspendAfterTones(ctx), left * 1000 + AUDIO_TAIL_MS);
      return;
    }
    audioSuspending = true;
    ctx.suspend().catch(() => {}).finally(() => { audioSuspending = false; });
  }

  // Schedules the tone behind those already queued on the page's audio context.
  function sound(frequency, ms) {
    const ctx = audio;
    const now = performance.now();
    // A context being suspended still says it runs, but its clock is about to stop: it is
    // taken up again all the same (the browser does the two in the order asked).
    const stopped = ctx.state !== 'running' || audioSuspending;
    if (stopped) {
      waitingTones = waitingTones.filter((t) => {
        if (t.endsMs > now) return true;
        t.source.stop();
        return false;
      });
      if (waitingTones.length === 0) audioUntil = 0;
      ctx.resume().catch(() => {});
    }
    try {
      const key = ctx.sampleRate + '/' + frequency + '/' + ms;
      let buffer = toneBuffers.get(key);
      if (buffer === undefined) toneBuffers.set(key, (buffer = toneBuffer(ctx, frequency, ms)));
      if (!buffer) return;
      const when = Math.max(ctx.currentTime, audioUntil);
      const source = playBuffer(ctx, when, buffer);
      audioUntil = when + ms / 1000;
      if (stopped) waitingTones.push({ source, endsMs: now + (when - ctx.currentTime) * 1000 + ms });
    } catch (e) {
      // no sound
    }
    suspendAfterTones(ctx);
  }

  // The samples of a square wave: sample i lies in half period floor(i * 2f / rate), even half
  // periods are high, as the window's speaker makes them; 0 Hz is silence.
  function squareWave(rate, frequency, ms) {
    const count = Math.floor((rate * ms) / 1000);
    const samples = new Float32Array(count);
    if (frequency <= 0) return samples;
    for (let i = 0; i < count; ++i) {
      const half = Math.floor((i * 2 * frequency) / rate);
      samples[i] = half % 2 === 0 ? TONE_AMPLITUDE : -TONE_AMPLITUDE;
    }
    return samples;
  }

  function toneBuffer(ctx, frequency, ms) {
    const samples = squareWave(ctx.sampleRate, frequency, ms);
    if (samples.length === 0) return null;
    const buffer = ctx.createBuffer(1, samples.length, ctx.sampleRate);
    buffer.copyToChannel(samples, 0);
    return buffer;
  }

  function playBuffer(ctx, when, buffer) {
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(ctx.destination);
    source.start(when);
    return source;
  }

  // Schedules the tone on an audio context (the page's, or an offline one in a test).
  function scheduleTone(ctx, when, frequency, ms) {
    const buffer = toneBuffer(ctx, frequency, ms);
    return buffer ? playBuffer(ctx, when, buffer) : null;
  }
  state.squareWave = squareWave;
  state.scheduleTone = scheduleTone;

  // ---- drive C: and browser storage

  const drive = {
    served: new Map(), // DOS name -> bytes served with the page
    stored: new Map(), // DOS name -> signature of the bytes browser storage holds
    seen: new Map(), // DOS name -> "size:mtime" when last compared
    retryAll: false,
    db: null,
    refusal: null, // why browser storage cannot be used, when it cannot
    chain: Promise.resolve(),
    // Calls that change the file system, counted (countChanges), and the count at the last look.
    changes: 0,
    changesLooked: -1,
  };

  function dosNameOf(hostName) {
    const upper = hostName.toUpperCase();
    return /^[A-Z0-9!#$%&'()\-@^_`{}~]{1,8}(\.[A-Z0-9!#$%&'()\-@^_`{}~]{0,3})?$/.test(upper) ? upper : null;
  }

  function signature(bytes) {
    let hash = 0x811c9dc5;
    for (let i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
    return bytes.length + ':' + hash.toString(16);
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // The regular files on drive C: by their DOS names, with their host names.
  function driveFiles() {
    const files = new Map();
    for (const host of FS.readdir(DRIVE)) {
      if (host === '.' || host === '..') continue;
      const name = dosNameOf(host);
      if (!name) continue;
      const stat = FS.stat(DRIVE + '/' + host);
      if (!FS.isFile(stat.mode)) continue;
      files.set(name, { host: host, look: stat.size + ':' + stat.mtime.getTime() });
    }
    return files;
  }

  function storageReason(error) {
    if (!error) return 'unknown error';
    if (error.name === 'QuotaExceededError') return 'browser storage is full';
    return 'browser storage refused it (' + (error.name || 'Error') + (error.message ? ': ' + error.message : '') + ')';
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) {
        reject(new Error('this browser has no IndexedDB'));
        return;
      }
      let request;
      try {
        request = indexedDB.open(DB_NAME, 1);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore(DB_STORE);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('the storage is held by another tab of this page'));
    });
  }

  function readStored(db) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction(DB_STORE, 'readonly');
      const store = tx.objectStore(DB_STORE);
      const keys = store.getAllKeys();
      const values = store.getAll();
      tx.oncomplete = () => resolve(keys.result.map((k, i) => [k, values.result[i]]));
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error);
    });
  }

  function writeStored(puts, deletes) {
    return new Promise((resolve, reject) => {
      let tx;
      try {
        tx = drive.db.transaction(DB_STORE, 'readwrite');
        const store = tx.objectStore(DB_STORE);
        for (const [name, bytes] of puts) store.put(bytes, name);
        for (const name of deletes) store.delete(name);
      } catch (e) {
        reject(e);
        return;
      }
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error);
    });
  }

  async function loadDrive() {
    FS.mkdir(DRIVE);
    const response = await fetch('files/index.json', { cache: 'no-store' });
    if (!response.ok) throw new Error('files/index.json: ' + response.status + ' ' + response.statusText);
    const index = await response.json();
    await Promise.all(
      index.files.map(async (file) => {
        if (!dosNameOf(file.name)) throw new Error('files/index.json names ' + JSON.stringify(file.name) + ', no DOS file name');
        const r = await fetch('files/' + encodeURIComponent(file.name), { cache: 'no-store' });
        if (!r.ok) throw new Error('files/' + file.name + ': ' + r.status + ' ' + r.statusText);
        const bytes = new Uint8Array(await r.arrayBuffer());
        if (bytes.length !== file.size) throw new Error('files/' + file.name + ': ' + bytes.length + ' bytes, not ' + file.size);
        drive.served.set(file.name, bytes);
        FS.writeFile(DRIVE + '/' + file.name, bytes);
      })
    );
    try {
      drive.db = await openDatabase();
      for (const [name, bytes] of await readStored(drive.db)) {
        if (typeof name !== 'string' || !dosNameOf(name) || !(bytes instanceof Uint8Array)) continue;
        FS.writeFile(DRIVE + '/' + name, bytes);
        drive.stored.set(name, signature(bytes));
      }
      state.storage.available = true;
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    } catch (e) {
      drive.db = null;
      drive.refusal = storageReason(e);
      state.storage.available = false;
      say('Browser storage cannot be used (' + drive.refusal + '): F2 reports a full disk. ' +
          'Download VEKFONT.LIB to keep the lists.', true);
    }
    drive.seen = new Map([...driveFiles()].map(([name, f]) => [name, f.look]));
  }

  // Compares drive C: with what browser storage holds and stores the difference in one
  // transaction. full compares every file, not only those that changed since the last look.
  async function syncDrive(full) {
    const files = driveFiles();
    const puts = [];
    const deletes = [];
    const wanted = new Map(drive.stored);
    for (const [name, file] of files) {
      if (!full && !drive.retryAll && drive.seen.get(name) === file.look) continue;
      const bytes = FS.readFile(DRIVE + '/' + file.host);
      const served = drive.served.get(name);
      if (served && sameBytes(served, bytes)) {
        if (drive.stored.has(name)) deletes.push(name), wanted.delete(name);
        continue;
      }
      const sig = signature(bytes);
      if (drive.stored.get(name) !== sig) puts.push([name, bytes]), wanted.set(name, sig);
    }
    for (const name of drive.stored.keys()) if (!files.has(name)) deletes.push(name), wanted.delete(name);
    drive.seen = new Map([...files].map(([name, f]) => [name, f.look]));
    if (puts.length === 0 && deletes.length === 0) {
      drive.retryAll = false;
      return;
    }
    try {
      if (!drive.db) throw Object.assign(new Error(drive.refusal || 'no browser storage'), { name: 'Unavailable' });
      await writeStored(puts, deletes);
    } catch (e) {
      drive.retryAll = true;
      state.storage.error = storageReason(e);
      throw e;
    }
    drive.stored = wanted;
    drive.retryAll = false;
    state.storage.error = null;
  }

  // One store at a time, in the order asked for.
  function queued(work) {
    const run = drive.chain.then(work);
    drive.chain = run.catch(() => {});
    return run;
  }

  // fsync: the program's commit of a file; a failure is its full disk.
  function storageCommit() {
    return queued(() => syncDrive(true)).then(
      () => {
        state.storage.commits++;
        typedSinceSave = false;
        say('Drive C: is kept in this browser.');
      },
      (e) => {
        say('F2 could not keep the lists: ' + storageReason(e) + '. Download VEKFONT.LIB to keep them.', true);
        throw e;
      }
    );
  }

  // While the program waits: what it renamed or deleted since.
  function storageSettle() {
    return queued(() => syncDrive(false)).catch((e) => {
      say('A change on drive C: could not be kept in this browser: ' + storageReason(e) + '.', true);
    });
  }

  // Asked after every key the program reads: when no call has changed the file system since
  // the last look, nothing can be behind, and the drive is not listed again.
  function storageBehind() {
    if (drive.retryAll) return false; // tried and failed: the next commit tries again
    if (drive.changes === drive.changesLooked) return false;
    drive.changesLooked = drive.changes;
    const files = driveFiles();
    if (files.size !== drive.seen.size) return true;
    for (const [name, f] of files) if (drive.seen.get(name) !== f.look) return true;
    return false;
  }

  // Every call of the file system that changes a file or a directory counts in drive.changes
  // (the program's writes, renames and deletions reach the file system through these, and so
  // do the page's own).
  const FS_CHANGES = ['write', 'truncate', 'ftruncate', 'rename', 'unlink', 'rmdir', 'mknod', 'mkdir', 'symlink',
    'utime', 'msync', 'chmod', 'fchmod', 'lchmod'];
  function countChanges() {
    for (const name of FS_CHANGES) {
      const call = FS[name];
      if (typeof call !== 'function') continue;
      FS[name] = function () {
        drive.changes++;
        return call.apply(this, arguments);
      };
    }
  }

  function findOnDrive(name) {
    const f = driveFiles().get(name);
    return f ? DRIVE + '/' + f.host : null;
  }

  // ---- the user's own files

  async function addFonts(fileList) {
    const added = [];
    const refused = [];
    for (const file of Array.from(fileList)) {
      const name = dosNameOf(file.name);
      const extension = name ? name.slice(name.lastIndexOf('.') + 1) : '';
      if (!name || !FONT_SIZES[extension]) {
        refused.push(file.name + ' is not a DOS font name (up to 8 letters or digits, then .KOR or .ENG)');
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (!FONT_SIZES[extension].includes(bytes.length)) {
        const sizes = FONT_SIZES[extension].map((n) => n.toLocaleString('en'));
        refused.push(name + ' has ' + bytes.length.toLocaleString('en') + ' bytes; a .' + extension + ' font has ' +
          sizes.slice(0, -1).join(', ') + ' or ' + sizes[sizes.length - 1]);
        continue;
      }
      const existing = findOnDrive(name);
      if (existing) {
        if (sameBytes(FS.readFile(existing), bytes)) {
          refused.push(name + ' is on drive C: already');
          continue;
        }
        if (!window.confirm('C:\\' + name + ' is on drive C: already. Replace it with the file you chose?')) {
          refused.push(name + ' was kept as it was');
          continue;
        }
        FS.writeFile(existing, bytes);
      } else {
        FS.writeFile(DRIVE + '/' + name, bytes);
      }
      added.push(name);
    }
    let text = added.length ? 'On drive C: now: ' + added.join(', ') + '.' : '';
    let isError = refused.length > 0;
    if (added.length) {
      try {
        await queued(() => syncDrive(false));
      } catch (e) {
        text += ' Not kept in this browser (' + storageReason(e) + '): add them again on the next visit.';
        isError = true;
      }
    }
    if (refused.length) text += (text ? ' ' : '') + 'Not added: ' + refused.join('; ') + '.';
    say(text, isError);
    canvas.focus();
  }

  function downloadLibrary() {
    const path = findOnDrive(LIBRARY_NAME);
    if (!path) {
      say('There is no VEKFONT.LIB on drive C: yet: F2 saves the lists into it.', true);
      return;
    }
    const url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = LIBRARY_NAME;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    say('VEKFONT.LIB as F2 last saved it is downloaded.');
    canvas.focus();
  }

  let leaving = false;

  async function loadLibrary(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length !== LIBRARY_SIZE) {
      say(file.name + ' was not loaded: a font library has exactly 24,604 bytes, this file ' +
          bytes.length.toLocaleString('en') + '.', true);
      return;
    }
    const korean = bytes[0] | (bytes[1] << 8), english = bytes[2] | (bytes[3] << 8);
    if (korean > LIST_SLOTS || english > LIST_SLOTS) {
      say(file.name + ' was not loaded: it is damaged (its lists count ' + korean + ' and ' + english +
          ' entries; a list holds at most 60).', true);
      return;
    }
    if (!window.confirm('Load ' + file.name + ' as VEKFONT.LIB? The manager starts again with its lists; ' +
                        'changes not saved with F2 are lost.')) {
      return;
    }
    const path = findOnDrive(LIBRARY_NAME) || DRIVE + '/' + LIBRARY_NAME;
    const before = findOnDrive(LIBRARY_NAME) ? FS.readFile(path) : null;
    FS.writeFile(path, bytes);
    try {
      await queued(() => syncDrive(true));
    } catch (e) {
      if (before) FS.writeFile(path, before);
      else FS.unlink(path);
      say(file.name + ' was not loaded: ' + storageReason(e) + ', and the manager cannot start again with it.', true);
      return;
    }
    leaving = true;
    location.reload();
  }

  function pick(input, handle) {
    input.addEventListener('change', () => {
      const files = input.files;
      if (files && files.length) handle(files).catch((e) => say(String(e), true));
      input.value = '';
    });
  }
  pick($('add-fonts-input'), (files) => addFonts(files));
  pick($('load-library-input'), (files) => loadLibrary(files[0]));
  $('add-fonts').addEventListener('click', () => $('add-fonts-input').click());
  $('load-library').addEventListener('click', () => $('load-library-input').click());
  $('download-library').addEventListener('click', downloadLibrary);
  $('full-screen').addEventListener('click', toggleFullScreen);

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    if (!stage.requestFullscreen) return;
    stage.requestFullscreen().then(() => {
      // In full screen Chromium lets the page have Ctrl-N, Ctrl-T and Ctrl-W too.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
      canvas.focus();
    }, () => {});
  }

  // Dropping fonts anywhere on the page.
  let dragDepth = 0;
  const dropHint = $('drop-hint');
  document.addEventListener('dragenter', (e) => {
    e.preventDefault();
    if (++dragDepth === 1) dropHint.hidden = false;
  });
  document.addEventListener('dragleave', () => {
    if (--dragDepth <= 0) (dragDepth = 0), (dropHint.hidden = true);
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    dragDepth = 0;
    dropHint.hidden = true;
    if (!state.running) return;
    if (e.dataTransfer && e.dataTransfer.files.length) addFonts(e.dataTransfer.files).catch((err) => say(String(err), true));
  });

  window.addEventListener('beforeunload', (e) => {
    // Closing the page is leaving without the question Alt-X asks: keys typed since the last
    // F2 may hold changes to the lists.
    if (state.running && typedSinceSave && !leaving) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  // ---- what the back end calls (web_page.cpp)

  const page = {
    takeEvent() {
      const event = events.shift();
      state.queued = events.length;
      return event || null;
    },
    wait(ms) {
      if (events.length) return Promise.resolve();
      state.waiting = true;
      state.wakeups++;
      state.waitingForEventOnly = ms < 0;
      return new Promise((resolve) => {
        // Below 0: no timer, only an event (the program wants no tick).
        const timer = ms >= 0 ? setTimeout(done, ms) : null;
        function done() {
          clearTimeout(timer);
          wake = null;
          state.waiting = false;
          state.waitingForEventOnly = false;
          resolve();
        }
        wake = done;
      });
    },
    showScreen(open, width, height) {
      state.screenOpen = open;
      if (open) {
        if (picture.width !== width || picture.height !== height)
          Object.assign(picture, { width, height, pixels: new Uint32Array(width * height) });
        canvas.hidden = false;
        consoleText.hidden = true;
        fit();
        canvas.focus();
      } else {
        canvas.hidden = true;
        consoleText.hidden = false;
      }
    },
    // One frame: the rectangles of the picture that changed. rects holds x, y, width and
    // height of each, pixels their pixels (four bytes each) one rectangle after the other.
    present(pixels, rects) {
      const data = new Uint32Array(pixels.buffer, pixels.byteOffset, pixels.length >> 2);
      let at = 0;
      for (let i = 0; i + 3 < rects.length; i += 4) {
        const x = rects[i], y = rects[i + 1], w = rects[i + 2], h = rects[i + 3];
        for (let row = 0; row < h; ++row, at += w) picture.pixels.set(data.subarray(at, at + w), (y + row) * picture.width + x);
        drawPicture(x, y, w, h);
      }
      state.frames++;
      if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
    },
    // Resolves once the browser has had the chance to show what was drawn: after its next
    // animation frame (a hidden page has none).
    showFrame() {
      return new Promise((resolve) => {
        const fallback = setTimeout(resolve, document.hidden ? 0 : 200);
        if (document.hidden) return;
        requestAnimationFrame(() => setTimeout(() => {
          clearTimeout(fallback);
          resolve();
        }, 0));
      });
    },
    tone: queueTone,
    storageBehind: storageBehind,
    storageSettle: storageSettle,
    storageCommit: storageCommit,
  };

  window.Module = {
    vekPage: page,
    print: print,
    printErr: (text) => {
      print(text);
      console.warn(text);
    },
    // main runs through ccall, whose promise tells when it has returned: with Asyncify the
    // runtime's own start cannot see the end of a main that waited.
    noInitialRun: true,
    onRuntimeInitialized: () => {
      Module.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true }).then(ended, (e) => {
        state.running = false;
        say('The manager stopped: ' + e, true);
      });
    },
    preRun: [
      () => {
        FS = Module.FS;
        countChanges();
        Module.addRunDependency('vek-drive');
        loadDrive().then(
          () => {
            FS.chdir(DRIVE);
            state.running = true;
            Module.removeRunDependency('vek-drive');
          },
          (e) => {
            print('The page could not load its files: ' + e.message);
            say('The page could not load its files: ' + e.message, true);
          }
        );
      },
    ],
    onAbort: (what) => {
      state.running = false;
      say('The manager stopped: ' + what, true);
    },
  };

  // main has returned: the text screen is back with the banner the program printed.
  function ended(status) {
    queued(() => syncDrive(false)).catch((e) => say('A change on drive C: could not be kept in this browser: ' + storageReason(e) + '.', true));
    state.running = false;
    state.exitStatus = status;
    page.showScreen(false, picture.width, picture.height);
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Start the manager again';
    again.addEventListener('click', () => location.reload());
    say('The manager has ended (exit status ' + status + ').');
    statusLine.appendChild(document.createTextNode(' '));
    statusLine.appendChild(again);
  }
})();
