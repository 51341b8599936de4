// Benchmark of river.html (not a test): converts a generated pair of about 10 MiB and the
// samples in the page, in headless Chromium from disk, and in the native river, and reports the
// times, their ratio, the longest pause of the page's main thread during a conversion, and the
// page's size. Results go to standard output as a markdown table.
//
//   node page_bench.mjs        (RUNS=n for another number of timed runs than 7; the paths as
//                               for page_test.mjs, RIVER_NO_FSYNC for the benchmark's preload
//                               library that skips waiting for the disk)
import fs from 'node:fs';
import path from 'node:path';

import { give, launch, makeAvb, missing, nativeConvert, openPage, paths, settled,
         tempDir } from './support.mjs';

const why = await missing();
if (why) {
  console.log(`SKIP: the page benchmark cannot run: ${why}`);
  process.exit(77);
}
const runs = Number(process.env.RUNS || 7);
const noFsync = process.env.RIVER_NO_FSYNC ||
                path.join(path.dirname(paths.makeAvb), 'libriver_bench_no_fsync.so');
const work = tempDir('river-page-bench-');

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// The pair: a head of 12 groups of a 384 KiB image and a 96 KiB mask with a 64 KiB icon
// (5.7 MiB), and a body of 10 groups of 384 + 64 KiB (4.4 MiB).
const pairs = {
  'generated pair of 10 MiB': (() => {
    const head = path.join(work, 'head.avb');
    const body = path.join(work, 'body.avb');
    makeAvb(head, 'head', 12, 384 << 10, 96 << 10, 64 << 10);
    makeAvb(body, 'body', 10, 384 << 10, 64 << 10);
    return { head, body };
  })(),
  samples: { head: path.join(paths.examples, 'head.avb'),
             body: path.join(paths.examples, 'body.avb') },
};

function nativeTimes(pair, preload) {
  const saved = process.env.LD_PRELOAD;
  if (preload) process.env.LD_PRELOAD = preload;
  try {
    nativeConvert(pair.head, pair.body, 'head.avb', 'body.avb');  // warms the cache
    const times = [];
    for (let i = 0; i < runs; ++i) {
      times.push(nativeConvert(pair.head, pair.body, 'head.avb', 'body.avb').ms);
    }
    return times;
  } finally {
    if (saved === undefined) delete process.env.LD_PRELOAD; else process.env.LD_PRELOAD = saved;
  }
}

// One conversion in the page: river's own run in the worker, the whole way from the body's
// choice to the save button in view (reading the files, copying them into the worker's memory
// and back, the inspection), and on to the preview laid out with every picture decoded, with
// the longest gap between ticks of a 5 ms timer on the main thread meanwhile.
async function pageRun(page, pair) {
  await page.setInputFiles('#body-file', []);  // the head alone: its preview
  await settled(page);
  await page.evaluate(() => {
    const input = document.getElementById('body-file');
    const save = document.getElementById('save');
    window.benchDone = new Promise((resolve) => {
      let last = 0, gap = 0, start = 0;
      const timer = setInterval(() => {
        const now = performance.now();
        if (last) gap = Math.max(gap, now - last);
        last = now;
      }, 5);
      input.addEventListener('change', () => { start = performance.now(); last = start; },
                             { once: true, capture: true });
      const preview = document.getElementById('preview');
      new MutationObserver((changes, observer) => {
        if (save.hidden) return;
        observer.disconnect();
        const total = performance.now() - start;
        // Then the preview, once it is laid out and every picture decoded.
        const drawn = () => {
          const pictures = [...preview.querySelectorAll('img')];
          const busy = document.getElementById('result').getAttribute('aria-busy') === 'true';
          if (busy || !pictures.every((img) => img.complete)) {
            setTimeout(drawn, 1);
            return;
          }
          clearInterval(timer);
          resolve({ total: total, preview: performance.now() - start, gap: gap,
                    river: Number(document.getElementById('status').dataset.ms) });
        };
        drawn();
      }).observe(save, { attributes: true });
    });
  });
  await give(page, 'body', pair.body, 'body.avb');
  return page.evaluate(() => window.benchDone);
}

const browser = await launch();
const rows = [];
for (const [name, pair] of Object.entries(pairs)) {
  const size = fs.statSync(pair.head).size + fs.statSync(pair.body).size;
  const native = median(nativeTimes(pair));
  const nativeNoSync = fs.existsSync(noFsync) ? median(nativeTimes(pair, noFsync)) : NaN;
  const opened = await openPage(browser, { width: 1280, height: 900 });
  await give(opened.page, 'head', pair.head, 'head.avb');
  const first = await pageRun(opened.page, pair);
  const river = [], total = [], previews = [], gaps = [];
  for (let i = 0; i < runs; ++i) {
    const one = await pageRun(opened.page, pair);
    river.push(one.river);
    total.push(one.total);
    previews.push(one.preview);
    gaps.push(one.gap);
  }
  await opened.context.close();
  rows.push({ name, size, native, nativeNoSync, first: first.total, river: median(river),
              total: median(total), preview: median(previews), gap: Math.max(...gaps) });
}
await browser.close();
fs.rmSync(work, { recursive: true, force: true });

const ms = (value) => (Number.isNaN(value) ? 'n/a' : value.toFixed(1));
console.log(`river.html: ${fs.statSync(paths.page).size} bytes; ${runs} timed runs each, ` +
            'medians in ms');
console.log('');
console.log('| Pair | bytes | native river | native, fsync skipped | page: river in the worker ' +
            '| page: choice to save button | page / native | page: choice to preview drawn ' +
            '| first run in the page | longest main-thread pause |');
console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
for (const r of rows) {
  console.log(`| ${r.name} | ${r.size} | ${ms(r.native)} | ${ms(r.nativeNoSync)} | ` +
              `${ms(r.river)} | ${ms(r.total)} | ${(r.total / r.native).toFixed(2)} | ` +
              `${ms(r.preview)} | ${ms(r.first)} | ${ms(r.gap)} |`);
}
