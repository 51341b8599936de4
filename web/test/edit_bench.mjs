// Benchmark of Change a picture (not a test), beside the console loop it runs: for each pair,
// converted in the page, its first group's image is replaced by a BMP (that image itself, as the
// native extraction writes it) through its Replace input, given by path, until the section has
// answered; and natively `avbinfo --extract`, the BMP copied over its side file and `river 2`
// on the same converted avatar. The two take turns, RUNS times each after one untimed round
// (the first replace, 300 ms after the section opened, shown on its own) and before two more;
// medians. Also the
// longest task of the page's main thread (the browser's long-task timing, tasks over 50 ms)
// while the section opens, during the replacements, at Undo and at Save; the peak memory of the
// browser during the replacements (memory.mjs), beside 3 x the pair + 300 MiB; and, once saved
// and cleared by Start over, the browser's memory 1, 5 and 10 s later above the same page fresh
// at rest.
//
//   node edit_bench.mjs         (RUNS=n, LARGE=1 as for page_bench.mjs; imported by it too)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import url from 'node:url';

import { browserRoot, pause, processTree, pss, restingMemory, sampler,
         settledMemory } from './memory.mjs';
import { launch, makeAvb, missing, nativeConvert, openPage, paths, saveDownload, settled,
         tempDir } from './support.mjs';

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const KiB = 1024, MiB = 1024 * 1024;

// Times `avbinfo --extract`, the copy and `river 2` on `avb` natively: milliseconds.
function nativeLoop(folder, avb, side, bmp) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'head.avb'), avb);
  const start = performance.now();
  spawnSync(paths.avbinfo, ['--extract', 'x', 'head.avb'], { cwd: folder });
  fs.copyFileSync(bmp, path.join(folder, 'x', side));
  const build = spawnSync(paths.river, ['2', 'x/head'], { cwd: folder, input: 'y' });
  const ms = performance.now() - start;
  if (build.status !== 0) throw new Error('river 2 failed: ' + build.stdout);
  return ms;
}

const watchLongTasks = () => {
  window.benchLongTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.benchLongTasks.push(entry.duration);
  }).observe({ type: 'longtask' });
};
const longest = (page) => page.evaluate(() => Math.max(0, ...window.benchLongTasks.splice(0)));

// Waits until the section has answered one more change than `done`.
const answered = (page, done) => page.waitForFunction((n) => {
  const box = document.getElementById('edit');
  return Number(box.dataset.done) > n && box.getAttribute('aria-busy') === 'false';
}, done, { timeout: 300000 });
const doneOf = (page) => page.$eval('#edit', (box) => Number(box.dataset.done));

// The browser's memory above `fresh` 1, 5 and 10 s after Start over.
async function afterStartOver(page, root, fresh) {
  await page.click('#start-over');
  const start = Date.now(), seen = [];
  for (const at of [1, 5, 10]) {
    await pause(start + at * 1000 - Date.now());
    seen.push(pss(processTree(root)) - fresh);
  }
  return seen;
}

// The rows of Change a picture for `pairs` ({ name: { head, body } }), `runs` timed runs each;
// `root` the browser's process.
export async function editRows(browser, work, pairs, runs, root = browserRoot()) {
  const rows = [];
  for (const [name, pair] of Object.entries(pairs)) {
    const native = nativeConvert(pair.head, pair.body, 'head.avb', 'body.avb');
    const folder = path.join(work, 'edit-' + name.replace(/\W+/g, '-'));
    fs.mkdirSync(folder, { recursive: true });
    const sides = path.join(folder, 'sides');
    fs.writeFileSync(path.join(folder, 'head.avb'), native.output);
    spawnSync(paths.avbinfo, ['--extract', 'sides', 'head.avb'], { cwd: folder });
    const bmp = path.join(folder, 'image.bmp');
    fs.copyFileSync(path.join(sides, 'HDGRP_00.BMP'), bmp);
    const { context, page } = await openPage(browser, { width: 1280, height: 900 });
    await page.evaluate(watchLongTasks);
    const fresh = await restingMemory(page, root, 10);
    // By path, as a person's chosen files are given.
    await page.setInputFiles('#head-file', pair.head);
    await settled(page);
    await page.setInputFiles('#body-file', pair.body);
    await settled(page);
    // The conversion's memory given back first: the peak is the replacements' own.
    await settledMemory(root, 10);
    await longest(page);
    await page.click('#edit-title');
    // A truthy value, not the element: the handle that Playwright would keep of it holds the
    // section's controls, and through them the AVB, after Start over.
    await page.waitForFunction(() =>
      document.getElementById('edit').getAttribute('aria-busy') === 'false' &&
      document.getElementById('replace-1') !== null);
    await new Promise((resolve) => setTimeout(resolve, 300));
    const opening = await longest(page);
    // The memory is sampled in the untimed rounds only, the first and two more after the timed
    // ones: reading the browser's memory every 10 ms slowed it down.
    const pageTimes = [], nativeTimes = [], tasks = [];
    let first = 0, peak = 0;
    for (let run = 0; run <= runs + 2; ++run) {
      const timed = run > 0 && run <= runs;
      const nativeMs = nativeLoop(path.join(folder, 'native'), native.output, 'HDGRP_00.BMP', bmp);
      const done = await doneOf(page);
      const memory = timed ? null : sampler(root);
      const start = performance.now();
      await page.setInputFiles('#replace-1', bmp);
      await answered(page, done);
      const pageMs = performance.now() - start;
      if (memory) peak = Math.max(peak, memory.stop().peak);
      tasks.push(await longest(page));
      if (run === 0) first = pageMs;
      if (!timed) continue;
      pageTimes.push(pageMs);
      nativeTimes.push(nativeMs);
    }
    const undone = await doneOf(page);
    await page.click('#undo-1');
    await answered(page, undone);
    await pause(300);
    const undoing = await longest(page);
    await saveDownload(page, () => page.click('#save'));
    await pause(300);
    const saving = await longest(page);
    const cleared = await afterStartOver(page, root, fresh);
    rows.push({ name, bytes: native.output.length, native: median(nativeTimes),
                page: median(pageTimes), first, opening, longest: Math.max(...tasks), undoing,
                saving, peak, pair: fs.statSync(pair.head).size + fs.statSync(pair.body).size,
                cleared });
    await context.close();
  }
  return rows;
}

export function printEditRows(rows) {
  const mib = (bytes) => (bytes / MiB).toFixed(0);
  console.log('| Converted pair | bytes | native extract + copy + river 2 | page: Replace to ' +
              'answered | page / native (target 2) | first replace, 300 ms after opening ' +
              '| longest task opening | replacing | undoing | saving (target 100) ' +
              '| peak memory replacing, MiB | target (3 x pair + 300) ' +
              '| after Save and Start over: 1 / 5 / 10 s, MiB above a fresh page (target 50) |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|');
  for (const r of rows) {
    console.log(`| ${r.name} | ${r.bytes} | ${r.native.toFixed(1)} | ${r.page.toFixed(1)} | ` +
                `${(r.page / r.native).toFixed(2)} | ${r.first.toFixed(1)} | ` +
                `${r.opening.toFixed(0)} | ${r.longest.toFixed(0)} | ${r.undoing.toFixed(0)} | ` +
                `${r.saving.toFixed(0)} | ${mib(r.peak)} | ${mib(3 * r.pair + 300 * MiB)} | ` +
                `${r.cleared.map(mib).join(' / ')} |`);
  }
}

if (process.argv[1] && import.meta.url === url.pathToFileURL(process.argv[1]).href) {
  const why = await missing();
  if (why) {
    console.log(`SKIP: the edit benchmark cannot run: ${why}`);
    process.exit(77);
  }
  const work = tempDir('river-edit-bench-');
  const generated = (name, head, body) => {
    const files = { head: path.join(work, name + '-head.avb'),
                    body: path.join(work, name + '-body.avb') };
    makeAvb(files.head, 'head', ...head);
    makeAvb(files.body, 'body', ...body);
    return files;
  };
  const pairs = {
    samples: { head: path.join(paths.examples, 'head.avb'),
               body: path.join(paths.examples, 'body.avb') },
    '10 MiB': generated('10', [12, 384 * KiB, 96 * KiB, 64 * KiB], [10, 384 * KiB, 64 * KiB]),
    '100 MiB': generated('100', [25, 1536 * KiB, 512 * KiB, 64 * KiB],
                         [20, 2048 * KiB, 512 * KiB]),
  };
  if (process.env.LARGE) {
    pairs['500 MiB'] = generated('500', [25, 8192 * KiB, 2048 * KiB, 64 * KiB],
                                 [25, 8192 * KiB, 2048 * KiB]);
  }
  const browser = await launch();
  try {
    printEditRows(await editRows(browser, work, pairs, Number(process.env.RUNS || 7)));
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}
