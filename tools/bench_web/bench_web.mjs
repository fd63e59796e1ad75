// Figures of the web page in Chromium (headless): sizes of what the page loads, page load to
// the first frame, and the processor time of the idle page (all of Chromium's processes, and
// the page's own main thread) beside an idle blank page and a page that keeps a core busy.
//
//   node tools/bench_web/bench_web.mjs [--web build/web] [--loads 10] [--seconds 10]
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { execSync } from 'node:child_process';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { Browser, findChromium } from '../../tests/web/chromium.mjs';
import { serve } from '../../tests/web/static_server.mjs';
import { scriptSteps } from '../../tests/web/key_events.mjs';

const { values: options } = parseArgs({
  options: { web: { type: 'string' }, loads: { type: 'string' }, seconds: { type: 'string' } },
});
const WEB = path.resolve(options.web || 'build/web');
const LOADS = Number(options.loads || 10);
const SECONDS = Number(options.seconds || 10);
const TICKS_PER_SECOND = Number(execSync('getconf CLK_TCK').toString().trim());

const chromium = findChromium();
if (!chromium) {
  console.error('bench_web: no Chromium');
  process.exit(1);
}

function kb(bytes) {
  return (bytes / 1024).toFixed(1) + ' KiB';
}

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
  await new Promise((r) => setTimeout(r, 2000));
  const cpu0 = groupCpuSeconds(browser.child.pid), task0 = await metric(page, 'TaskDuration');
  const wake0 = await page.evaluate('window.vekfont ? vekfont.wakeups : 0');
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  const wall = (Date.now() - t0) / 1000;
  const cpu = groupCpuSeconds(browser.child.pid) - cpu0, task = (await metric(page, 'TaskDuration')) - task0;
  const wakeups = (await page.evaluate('window.vekfont ? vekfont.wakeups : 0')) - wake0;
  return { all: (100 * cpu) / wall, page: (100 * task) / wall, wakeups: wakeups / wall };
}

function show(what, s) {
  console.log(`  ${what.padEnd(44)} ${s.all.toFixed(1).padStart(5)} % all processes, ${s.page.toFixed(2).padStart(6)} % page thread` +
              (s.wakeups ? `, ${s.wakeups.toFixed(1)} wake-ups/s` : ''));
}

const files = readdirSync(path.join(WEB, 'files'));
const served = files.reduce((n, f) => n + statSync(path.join(WEB, 'files', f)).size, 0);
console.log('Sizes:');
for (const f of ['vekfont.wasm', 'vekfont.js', 'vekfont-page.js', 'index.html', 'style.css'])
  console.log(`  ${f.padEnd(16)} ${statSync(path.join(WEB, f)).size.toString().padStart(8)} bytes (${kb(statSync(path.join(WEB, f)).size)})`);
console.log(`  files/           ${served.toString().padStart(8)} bytes in ${files.length} files (fonts, system files)`);

const server = await serve(WEB);
const browser = await Browser.launch(chromium);
try {
  // Page load to the first frame, each load a new page.
  const first = [], ready = [];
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

  const page = await browser.newPage();
  await page.navigate(server.url);
  await page.until('window.vekfont && vekfont.frames > 0 && vekfont.waiting');
  show('the manager at its main screen', await idleShare(browser, page));
  // A dialog with a blinking cursor: the display-name editor.
  for (const step of scriptSteps('Ins Enter Enter')) for (const e of step.events) await page.send('Input.dispatchKeyEvent', e);
  show('the manager in an editor (cursor blinking)', await idleShare(browser, page));
  await browser.send('Target.closeTarget', { targetId: page.targetId });

  const busy = await browser.newPage();
  await busy.navigate('about:blank');
  await busy.evaluate(`setInterval(() => { const end = performance.now() + 9; while (performance.now() < end); }, 10); 1`);
  show('a page polling in a busy loop', await idleShare(browser, busy));
} finally {
  await browser.close();
  await server.close();
}
