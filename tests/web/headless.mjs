// The real vekfont with the headless driver, in a directory of its own, for the pictures the
// page must match.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export class HeadlessHome {
  // A copy of the fonts of home (build/vekhome) with a headless driver.
  constructor(binDir, home) {
    this.binDir = binDir;
    this.dir = mkdtempSync(path.join(tmpdir(), 'vek-headless-'));
    for (const name of readdirSync(home)) {
      const from = path.join(home, name);
      if (statSync(from).isFile() && name.toLowerCase() !== 'vekvideo.drv' && name.toLowerCase() !== 'vekfont.lib')
        copyFileSync(from, path.join(this.dir, name));
    }
    const made = spawnSync(path.join(binDir, 'divovevo'), ['--backend', 'headless'], { cwd: this.dir, encoding: 'utf8' });
    if (made.status !== 0) throw new Error('divovevo: ' + made.stderr);
  }

  file(name) {
    return path.join(this.dir, name);
  }

  // Runs the key script; its snap: files land in this directory.
  run(script, env = {}) {
    const r = spawnSync(path.join(this.binDir, 'vekfont'), [], {
      cwd: this.dir,
      env: { ...process.env, VEK_KEYS: script, ...env },
      encoding: 'utf8',
      timeout: 60000,
    });
    return { status: r.status, out: r.stdout, err: r.stderr };
  }

  remove() {
    rmSync(this.dir, { recursive: true, force: true });
  }
}
