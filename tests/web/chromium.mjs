// Chromium driven through the DevTools protocol over a pipe (--remote-debugging-pipe): no
// package beyond Node's own, no port to find or to clash with.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// The Chromium to use: VEK_CHROMIUM, else the first of the usual names on PATH.
export function findChromium() {
  const given = process.env.VEK_CHROMIUM;
  if (given) return existsSync(given) ? given : null;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  return null;
}

function groupAlive(group) {
  try {
    process.kill(group, 0);
    return true;
  } catch (e) {
    return e.code !== 'ESRCH';
  }
}

export class Browser {
  // profile: a user data directory to use and keep (a new one, removed at close, by default).
  static async launch(executable, { extraArgs = [], profile = null } = {}) {
    // A directory of this browser's own, removed at close: the profile (unless one is given)
    // and Chromium's temporary files, among them the singleton socket directory it makes in
    // TMPDIR and leaves there after every run.
    const scratch = mkdtempSync(path.join(tmpdir(), 'vek-chromium-'));
    const temporary = path.join(scratch, 'tmp');
    mkdirSync(temporary);
    if (profile === null) profile = path.join(scratch, 'profile');
    const args = [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-extensions',
      // A page in the background must not be slowed down while a test looks at it.
      '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows',
      '--autoplay-policy=no-user-gesture-required',
      '--user-data-dir=' + profile,
      '--remote-debugging-pipe',
      ...extraArgs,
    ];
    // Chromium refuses to start as root with its sandbox; users are never root.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    args.push('about:blank');
    // A process group of its own: closing waits for every helper process Chromium started.
    const child = spawn(executable, args, {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
      detached: true,
      env: { ...process.env, TMPDIR: temporary },
    });
    const browser = new Browser(child, scratch);
    await browser.send('Target.setDiscoverTargets', { discover: true });
    return browser;
  }

  constructor(child, scratch) {
    this.child = child;
    this.scratch = scratch;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = false;
    let buffered = '';
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
    child.stderr.on('data', (chunk) => {
      this.stderr = (this.stderr + chunk.toString('utf8')).slice(-20000);
    });
    child.on('exit', () => {
      this.exited = true;
      for (const { reject } of this.pending.values()) reject(new Error('Chromium ended: ' + this.stderr.slice(-2000)));
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(waiting.method + ': ' + message.error.message));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners.slice()) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.exited) return Promise.reject(new Error('Chromium has ended'));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // The next event of that name (and session) for which accept says yes.
  waitFor(method, { sessionId, accept = () => true, timeoutMs = 30000 } = {}) {
    return new Promise((resolve, reject) => {
      const listener = (message) => {
        if (message.method !== method) return;
        if (sessionId && message.sessionId !== sessionId) return;
        if (!accept(message.params)) return;
        clear();
        resolve(message.params);
      };
      const timer = setTimeout(() => {
        clear();
        reject(new Error('no ' + method + ' within ' + timeoutMs + ' ms'));
      }, timeoutMs);
      const clear = () => {
        clearTimeout(timer);
        this.listeners = this.listeners.filter((l) => l !== listener);
      };
      this.listeners.push(listener);
    });
  }

  on(listener) {
    this.listeners.push(listener);
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    if (!this.exited) {
      try {
        await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
      } catch (e) {
        // already gone
      }
    }
    if (!this.exited) this.child.kill('SIGKILL');
    await new Promise((resolve) => (this.exited ? resolve() : this.child.once('exit', resolve)));
    const group = -this.child.pid;
    for (let waited = 0; groupAlive(group); waited += 50) {
      if (waited === 5000) process.kill(group, 'SIGKILL');
      await new Promise((r) => setTimeout(r, 50));
    }
    // Helper processes may still be writing into the profile for a moment.
    rmSync(this.scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  waitFor(method, options = {}) {
    return this.browser.waitFor(method, { ...options, sessionId: this.sessionId });
  }

  // Loads url and returns when its load event has fired.
  async navigate(url) {
    const loaded = this.waitFor('Page.loadEventFired');
    const result = await this.send('Page.navigate', { url });
    if (result.errorText) throw new Error('navigating to ' + url + ': ' + result.errorText);
    await loaded;
  }

  async reload() {
    const loaded = this.waitFor('Page.loadEventFired');
    await this.send('Page.reload', { ignoreCache: true });
    await loaded;
  }

  // The value of a JavaScript expression in the page (promises are awaited).
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) {
      const d = result.exceptionDetails;
      throw new Error('in the page: ' + ((d.exception && d.exception.description) || d.text));
    }
    return result.result.value;
  }

  // Polls the expression until it is truthy.
  async until(expression, { timeoutMs = 20000, what = expression } = {}) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > end) throw new Error('timed out waiting for ' + what);
      await new Promise((r) => setTimeout(r, 25));
    }
  }
}
