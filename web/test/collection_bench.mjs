// The collection's rows of the page's benchmark (page_bench.mjs calls collectionRows): a
// collection converted at once in the page against native river converting the same pairs one
// after another, in the same run.
//   - 50 pairs of the samples' size (50 heads and 50 bodies of 100 to 200 KiB, pairing by name):
//     from the choice of the files to the table, from Convert all to the Save all button, and
//     the two together, against native river's 50 runs added up; the longest task of the page's
//     main thread; the peak memory against the zip's size + 3 x the largest pair + 300 MiB.
//   - ten heads of about 100 MiB with one body of about 20 MiB, the zip kept (1.2 GiB of the
//     2 GiB of Blobs that Chromium keeps in a private window), then written into a file as it
//     goes (Convert all into a zip file): the same, and then Cancel once three are converted:
//     how long until the page says so and the workers have ended (their memory given back), and
//     how often the progress line moved.
import fs from 'node:fs';
import path from 'node:path';

import { makeSmall } from './collection_support.mjs';
import { makeAvb, nativeConvert } from './support.mjs';

const MiB = 1024 * 1024;

// Long tasks of the page's main thread and the progress line's changes, recorded from now on.
function watch() {
  window.benchTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.benchTasks.push(entry.duration);
  }).observe({ type: 'longtask', buffered: false });
  window.benchMoves = 0;
  new MutationObserver(() => ++window.benchMoves)
    .observe(document.getElementById('collection-count'),
             { childList: true, characterData: true, subtree: true });
}

async function phase(page, name) {
  await page.waitForSelector(`body[data-collection="${name}"]`, { state: 'attached',
                                                                   timeout: 600000 });
}

// One collection in a fresh page: the times from the choice to the table and from Convert all
// to Save all (measured in the page), the peak memory, the zip's size; with `cancelAfter`, a
// second run cancelled once that many are converted.
async function pageRun(browser, openPage, sampler, root, files, cancelAfter, toFile) {
  const opened = await openPage(browser, { width: 1280, height: 900 });
  const page = opened.page;
  await page.waitForTimeout(1000);  // the page's own worker has started
  await page.evaluate(watch);
  const memory = sampler(root);
  await page.evaluate(() => {
    const input = document.getElementById('many-files');
    window.benchTimes = {};
    input.addEventListener('change', () => { window.benchTimes.chosen = performance.now(); },
                           { once: true, capture: true });
    new MutationObserver((changes, observer) => {
      const phase = document.body.dataset.collection;
      if (phase === 'ready' && !window.benchTimes.table) {
        window.benchTimes.table = performance.now();
      }
      if (phase === 'done') {
        window.benchTimes.saveShown = performance.now();
        observer.disconnect();
      }
    }).observe(document.body, { attributes: true, attributeFilter: ['data-collection'] });
    document.getElementById('convert-all').addEventListener('click', () => {
      window.benchTimes.pressed ??= performance.now();
    }, { capture: true });
  });
  if (toFile) {
    // The zip written into a file as it goes: a file of the page's own making stands for the
    // one a person would pick, and counts the bytes written without keeping them.
    await page.evaluate(() => {
      window.benchZipBytes = 0;
      window.showSaveFilePicker = async () => ({
        name: 'avatars.zip',
        createWritable: async () => ({
          write: async (bytes) => { window.benchZipBytes += bytes.byteLength; },
          close: async () => {}, abort: async () => {},
        }),
      });
      document.getElementById('convert-to-file').addEventListener('click', () => {
        window.benchTimes.pressed ??= performance.now();
      }, { capture: true });
    });
  }
  const convert = toFile ? '#convert-to-file' : '#convert-all';
  await page.setInputFiles('#many-files', files);
  await phase(page, 'ready');
  await page.click(convert);
  await phase(page, 'done');
  const times = await page.evaluate(() => window.benchTimes);
  const zipSize = await page.evaluate((toFile) => (toFile ? window.benchZipBytes
    : Number(document.getElementById('save-all').dataset.size)), toFile);
  const tasks = await page.evaluate(() => window.benchTasks);
  const moves = await page.evaluate(() => window.benchMoves);
  const peak = memory.stop().peak;
  // The AVBs that went into the zip (one that the browser could not keep is left out).
  const inZip = (await page.$$eval('#pairs-body tr .outcome', (cells) =>
    cells.filter((cell) => cell.classList.contains('converted')))).length;
  const row = { table: times.table - times.chosen, convert: times.saveShown - times.pressed,
                peak, zipSize, inZip, longTask: Math.max(0, ...tasks), moves };
  if (cancelAfter) {
    await page.evaluate((after) => {
      const count = document.getElementById('collection-count');
      window.benchCancel = new Promise((resolve) => {
        new MutationObserver((changes, observer) => {
          if (!(Number(count.dataset.done) >= after)) return;
          observer.disconnect();
          const pressed = performance.now();
          document.getElementById('collection-cancel').click();
          // The words first ('cancelling'), then Save all of what was converted ('cancelled').
          let said = 0;
          const shown = () => {
            const phase = document.body.dataset.collection;
            if (!said && /^cancel/.test(phase)) said = performance.now() - pressed;
            if (phase === 'cancelled') resolve({ said, saved: performance.now() - pressed });
            else setTimeout(shown, 1);
          };
          shown();
        }).observe(count, { attributes: true, attributeFilter: ['data-done'] });
      });
    }, cancelAfter);
    await page.click(convert);
    const cancelled = await page.evaluate(() => window.benchCancel);
    row.cancelSaid = cancelled.said;
    row.cancelShown = cancelled.saved;
    const before = Date.now();
    while (page.workers().length > 0 && Date.now() - before < 10000) {
      await page.waitForTimeout(10);
    }
    row.workersEnded = Date.now() - before;
    row.workersLeft = page.workers().length;
  }
  await opened.context.close();
  return row;
}

// Native river on every pair, one after another: the sum of its times; with `preload`, under that
// library (the benchmark's, which skips waiting for the disk).
function nativeAll(list, preload) {
  const saved = process.env.LD_PRELOAD;
  if (preload) process.env.LD_PRELOAD = preload;
  try {
    return list.reduce((sum, p) =>
      sum + nativeConvert(p.head, p.body, path.basename(p.head), path.basename(p.body)).ms, 0);
  } finally {
    if (saved === undefined) delete process.env.LD_PRELOAD; else process.env.LD_PRELOAD = saved;
  }
}

export async function collectionRows({ browser, openPage, sampler, root, work, noFsync }) {
  const rows = [];
  // 50 pairs of the samples' size.
  const small = path.join(work, 'collection-50');
  fs.mkdirSync(small);
  const pairs = [];
  for (let i = 0; i < 50; ++i) {
    const n = String(i).padStart(2, '0');
    const head = makeSmall(path.join(small, `avatar${n}_head.avb`), 'head', i);
    const body = makeSmall(path.join(small, `avatar${n}_body.avb`), 'body', i + 50);
    pairs.push({ head, body });
  }
  // Ten heads of about 100 MiB (25 groups of a 3 MiB image and a 1 MiB mask), one body of about
  // 20 MiB.
  const large = path.join(work, 'collection-large');
  fs.mkdirSync(large);
  const body = path.join(large, 'body.avb');
  makeAvb(body, 'body', 10, 1536 * 1024, 512 * 1024);
  const largePairs = [];
  for (let i = 0; i < 10; ++i) {
    const head = path.join(large, `head${i}.avb`);
    makeAvb(head, 'head', 25, 3 * MiB + i * 1024, MiB, 64 * 1024);
    largePairs.push({ head, body });
  }
  for (const [name, list, cancelAfter, toFile] of [
    ['50 pairs of the samples\' size, zip kept', pairs, 0, false],
    ['10 heads of 100 MiB, one body of 20 MiB, zip kept', largePairs, 0, false],
    ['10 heads of 100 MiB, one body of 20 MiB, zip written into a file', largePairs, 3, true]]) {
    nativeAll(list.slice(0, 2));  // the files in the cache
    const native = nativeAll(list);
    const nativeNoSync = noFsync && fs.existsSync(noFsync) ? nativeAll(list, noFsync) : NaN;
    const files = [...new Set(list.flatMap((p) => [p.head, p.body]))];
    const largest = Math.max(...list.map((p) => fs.statSync(p.head).size +
                                                fs.statSync(p.body).size));
    const run = await pageRun(browser, openPage, sampler, root, files, cancelAfter, toFile);
    rows.push({ name, native, nativeNoSync, largest, ...run });
  }
  return rows;
}

// The rows as markdown tables.
export function printCollectionRows(rows) {
  const ms = (value) => (value === undefined || Number.isNaN(value) ? 'n/a' : value.toFixed(1));
  const mib = (bytes) => (bytes / MiB).toFixed(0);
  console.log('');
  console.log('| Collection | native river, one pair after another | native, fsync skipped ' +
              '| page: choice to table | page: Convert all to Save all | page, both ' +
              '| page / native (target 2) | page / native, fsync skipped ' +
              '| longest long task (target 100) | progress line moves |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
  for (const r of rows) {
    const page = r.table + r.convert;
    console.log(`| ${r.name} | ${ms(r.native)} | ${ms(r.nativeNoSync)} | ${ms(r.table)} | ` +
                `${ms(r.convert)} | ${ms(page)} | ${(page / r.native).toFixed(2)} | ` +
                `${(page / r.nativeNoSync).toFixed(2)} | ` +
                `${r.longTask > 0 ? ms(r.longTask) : 'none'} | ${r.moves} |`);
  }
  console.log('');
  console.log('| Collection | zip | AVBs in it | largest pair | peak memory ' +
              '| target (zip + 3 x pair + 300) | Cancel to its words | Cancel to Save all ' +
              '| workers ended after (ms) | workers left |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
  for (const r of rows) {
    console.log(`| ${r.name} | ${mib(r.zipSize || 0)} | ${r.inZip} | ` +
                `${(r.largest / MiB).toFixed(1)} | ${mib(r.peak)} | ` +
                `${mib(r.zipSize + 3 * r.largest + 300 * MiB)} | ${ms(r.cancelSaid)} | ` +
                `${ms(r.cancelShown)} | ` +
                `${r.workersEnded ?? 'n/a'} | ${r.workersLeft ?? 'n/a'} |`);
  }
}
