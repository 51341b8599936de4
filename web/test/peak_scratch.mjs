// scratch: per-process memory timeline of conversions of the 100 MiB pair
import fs from 'node:fs';
import path from 'node:path';
import { launch, makeAvb, settled, tempDir } from './support.mjs';
const KiB = 1024, MiB = 1 << 20;
const work = tempDir('river-peak-');
const files = { head: path.join(work, 'head.avb'), body: path.join(work, 'body.avb') };
makeAvb(files.head, 'head', 25, 1536 * KiB, 512 * KiB, 64 * KiB);
makeAvb(files.body, 'body', 20, 2048 * KiB, 512 * KiB);
function tree(root) {
  const kids = new Map();
  for (const e of fs.readdirSync('/proc')) { if (!/^\d+$/.test(e)) continue;
    try { const st = fs.readFileSync(`/proc/${e}/stat`, 'utf8'); const pp = Number(st.slice(st.lastIndexOf(')') + 2).split(' ')[1]);
      if (!kids.has(pp)) kids.set(pp, []); kids.get(pp).push(Number(e)); } catch {} }
  const out = []; for (const todo = [root]; todo.length;) { const p = todo.pop(); out.push(p); todo.push(...(kids.get(p) || [])); } return out;
}
function pss(pid) { try { const r = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'); let t = 0;
  for (const k of ['Pss_Anon', 'Pss_Shmem']) { const m = r.match(new RegExp(`^${k}:\\s+(\\d+) kB`, 'm')); if (m) t += Number(m[1]) * KiB; } return t; } catch { return 0; } }
function kind(pid) { try { const c = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); const m = c.match(/--type=([a-z-]+)/); return m ? m[1] + (c.includes('--extension-process') ? '-ext' : '') : 'browser'; } catch { return '?'; } }
const browser = await launch();
const root = tree(process.pid).find((p) => p !== process.pid && fs.readFileSync(`/proc/${p}/comm`, 'utf8').trim() === 'chromium');
for (const pg of process.argv.slice(2)) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage(); await page.goto('file://' + path.resolve(pg));
  await page.setInputFiles('#head-file', files.head); await settled(page);
  const peaks = [];
  for (let r = 0; r < 6; r++) {
    await page.setInputFiles('#body-file', []); await settled(page);
    const pids = tree(root); const kinds = Object.fromEntries(pids.map((p) => [p, kind(p)]));
    let best = { total: 0 }; const t0 = Date.now();
    const timer = setInterval(() => { const per = {}; let total = 0; for (const p of pids) { const v = pss(p); total += v; per[kinds[p]] = (per[kinds[p]] || 0) + v; }
      if (total > best.total) best = { total, per, at: Date.now() - t0 }; }, 10);
    await page.setInputFiles('#body-file', files.body); await settled(page);
    await new Promise((r) => setTimeout(r, 300));
    clearInterval(timer);
    peaks.push(`${(best.total / MiB).toFixed(0)} @${best.at}ms ` + Object.entries(best.per).map(([k, v]) => `${k}=${(v / MiB).toFixed(0)}`).join(' '));
  }
  console.log('==', pg); for (const p of peaks) console.log(p);
  await context.close();
}
await browser.close(); fs.rmSync(work, { recursive: true, force: true });
