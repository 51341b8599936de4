// Benchmark of river.html (not a test): converts generated pairs of about 10 and 100 MiB and the
// samples in the page, in headless Chromium from disk, and in the native river in the same run,
// and reports for each the times and their ratio, the peak memory of all the browser's
// processes during the conversions, the memory held with the result on the screen and after
// the page is cleared (against the same page fresh: at rest, and as it opens), and the longest
// pause of the page's main thread; then a whole collection at once (collection_bench.mjs: 50
// pairs of the samples' size, and ten heads of 100 MiB with one body). Results go to standard
// output as markdown tables.
//
//   node page_bench.mjs        (RUNS=n for another number of timed runs than 7; LARGE=1 adds a
//                               pair of about 500 MiB; the paths as for page_test.mjs,
//                               RIVER_NO_FSYNC for the benchmark's preload library that skips
//                               waiting for the disk; COLLECTION=0 leaves the collections out,
//                               EDIT=0 the rows of Change a picture (edit_bench.mjs))
//
// Memory is the sum of the proportional set sizes of anonymous and shared memory (Pss_Anon and
// Pss_Shmem in /proc/PID/smaps_rollup) of the browser's process and all its descendants, so
// that memory shared between them counts once; the mapped program and library files, the same
// for any page, are left out (memory.mjs). It is sampled every 10 ms from this process. The files are given
// to the inputs by path, as a person's chosen files are: the browser reads them from the disk.
// Native river's timed runs take turns with the page's.
import fs from 'node:fs';
import path from 'node:path';

import { collectionRows, printCollectionRows } from './collection_bench.mjs';
import { editRows, printEditRows } from './edit_bench.mjs';
import { browserRoot, restingMemory, sampler, settledMemory } from './memory.mjs';
import { launch, makeAvb, missing, nativeConvert, openPage, paths, settled,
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
const KiB = 1024, MiB = 1024 * 1024;

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// Generated pairs: [groups, image bytes, mask bytes, icon bytes] for the head, the same without
// the icon for the body. A build keeps at most 30 groups per table.
function generated(name, head, body) {
  const dir = path.join(work, name.replace(/\W+/g, '-'));
  fs.mkdirSync(dir);
  const files = { head: path.join(dir, 'head.avb'), body: path.join(dir, 'body.avb') };
  makeAvb(files.head, 'head', ...head);
  makeAvb(files.body, 'body', ...body);
  return files;
}
const pairs = {
  // 5.7 MiB and 4.4 MiB
  '10 MiB': generated('10', [12, 384 * KiB, 96 * KiB, 64 * KiB], [10, 384 * KiB, 64 * KiB]),
  // 50.1 MiB and 50 MiB
  '100 MiB': generated('100', [25, 1536 * KiB, 512 * KiB, 64 * KiB],
                       [20, 2048 * KiB, 512 * KiB]),
  samples: { head: path.join(paths.examples, 'head.avb'),
             body: path.join(paths.examples, 'body.avb') },
};
if (process.env.LARGE) {
  // 250.1 MiB and 250 MiB
  pairs['500 MiB'] = generated('500', [25, 8 * MiB, 2 * MiB, 64 * KiB], [25, 8 * MiB, 2 * MiB]);
}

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

// Long tasks of the page's main thread, recorded from its start.
const recordLongTasks = () => {
  window.benchLongTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.benchLongTasks.push({ start: entry.startTime, duration: entry.duration });
    }
  }).observe({ type: 'longtask', buffered: true });
};

// One conversion in the page: the whole way from the body's choice to the save button in view
// (reading the files, river's run in the worker, the inspection, the answer), and on to the
// pictures and the preview drawn, every picture loaded. Meanwhile the longest long task of the
// main thread, the longest gap between ticks of a 5 ms timer on it, and the peak memory.
async function pageRun(page, root, pair) {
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
        // Then the pictures before and after, and the preview, once they are drawn (the page
        // marks the outcome on its body then) and every picture loaded.
        const drawn = () => {
          const pictures = [...preview.querySelectorAll('img'),
                            ...document.querySelectorAll('#pictures img')];
          const busy = document.getElementById('result').getAttribute('aria-busy') === 'true' ||
                       !document.body.dataset.outcome;
          if (busy || !pictures.every((img) => img.complete)) {
            setTimeout(drawn, 1);
            return;
          }
          clearInterval(timer);
          const end = performance.now();
          // A task that began before the choice and ran into it counts too.
          const longest = Math.max(0, ...window.benchLongTasks
            .filter((task) => task.start + task.duration > start && task.start < end)
            .map((task) => task.duration));
          resolve({ total: total, preview: end - start, gap: gap, longTask: longest,
                    river: Number(document.getElementById('status').dataset.ms) });
        };
        drawn();
      }).observe(save, { attributes: true });
    });
  });
  const memory = sampler(root);
  await page.setInputFiles('#body-file', pair.body);
  const result = await page.evaluate(() => window.benchDone);
  result.peak = memory.stop().peak;
  return result;
}

const browser = await launch();
const root = browserRoot();
const rows = [];
for (const [name, pair] of Object.entries(pairs)) {
  const size = fs.statSync(pair.head).size + fs.statSync(pair.body).size;
  const nativeNoSync = fs.existsSync(noFsync) ? median(nativeTimes(pair, noFsync)) : NaN;
  const opened = await openPage(browser, { width: 1280, height: 900 });
  const page = opened.page;
  await page.evaluate(recordLongTasks);
  const loading = await settledMemory(root, 10);
  const fresh = await restingMemory(page, root, 10);
  await page.setInputFiles('#head-file', pair.head);
  await settled(page);
  const first = await pageRun(page, root, pair);
  const river = [], total = [], previews = [], gaps = [], longTasks = [first.longTask];
  const native = [];
  let peak = first.peak;
  for (let i = 0; i < runs; ++i) {
    // Native river and the page take turns, so that both meet the machine as it is then (the
    // files are in the cache from the runs before).
    native.push(nativeConvert(pair.head, pair.body, 'head.avb', 'body.avb').ms);
    const one = await pageRun(page, root, pair);
    river.push(one.river);
    total.push(one.total);
    previews.push(one.preview);
    gaps.push(one.gap);
    longTasks.push(one.longTask);
    peak = Math.max(peak, one.peak);
  }
  const held = await settledMemory(root, 5);
  await page.setInputFiles('#head-file', []);
  await page.setInputFiles('#body-file', []);
  await settled(page);
  const cleared = await settledMemory(root, 5);
  await opened.context.close();
  rows.push({ name, size, native: median(native), nativeNoSync, first: first.total,
              river: median(river), total: median(total), preview: median(previews),
              gap: Math.max(...gaps), longTask: Math.max(...longTasks), loading, fresh, peak, held,
              cleared });
}
// A whole collection at once (collection_bench.mjs); COLLECTION=0 leaves it out.
const collections = process.env.COLLECTION === '0' ? [] :
  await collectionRows({ browser, openPage, sampler, root, work, noFsync });
// Change a picture beside the console loop (edit_bench.mjs); EDIT=0 leaves it out.
const edits = process.env.EDIT === '0' ? [] : await editRows(browser, work, pairs, runs, root);
await browser.close();
fs.rmSync(work, { recursive: true, force: true });

const ms = (value) => (Number.isNaN(value) ? 'n/a' : value.toFixed(1));
const mib = (bytes) => (bytes / MiB).toFixed(0);
console.log(`river.html: ${fs.statSync(paths.page).size} bytes; ${runs} timed runs each after ` +
            'one untimed, medians in ms; memory in MiB');
console.log('');
console.log('| Pair | bytes | native river | native, fsync skipped | page: river in the worker ' +
            '| page: choice to save button | page / native (target 2) ' +
            '| page: choice to pictures drawn | first run in the page |');
console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|');
for (const r of rows) {
  console.log(`| ${r.name} | ${r.size} | ${ms(r.native)} | ${ms(r.nativeNoSync)} | ` +
              `${ms(r.river)} | ${ms(r.total)} | ${(r.total / r.native).toFixed(2)} | ` +
              `${ms(r.preview)} | ${ms(r.first)} |`);
}
console.log('');
console.log('| Pair | fresh page as it opens | fresh page at rest | peak during the runs ' +
            '| peak target (3 x pair + 300) | with the result shown | after clearing ' +
            '| cleared - fresh at rest (target 50) | cleared - fresh as it opens ' +
            '| longest long task (target 100) | longest 5 ms timer gap |');
console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
for (const r of rows) {
  console.log(`| ${r.name} | ${mib(r.loading)} | ${mib(r.fresh)} | ${mib(r.peak)} | ` +
              `${mib(3 * r.size + 300 * MiB)} | ${mib(r.held)} | ${mib(r.cleared)} | ` +
              `${mib(r.cleared - r.fresh)} | ${mib(r.cleared - r.loading)} | ` +
              `${r.longTask > 0 ? ms(r.longTask) : 'none'} | ${ms(r.gap)} |`);
}
if (collections.length > 0) printCollectionRows(collections);
if (edits.length > 0) {
  console.log('');
  printEditRows(edits);
}
