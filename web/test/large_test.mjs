// Browser test of river.html on a large pair (about 500 MiB): while it converts, the page shows
// the time taken and how far it is, and Cancel ends the run at once, its answer clean for axe,
// in English and Japanese; converted again, the pair saves to the bytes the native river
// writes. Converted, its pictures all load, with Change a picture open too, and with two of
// them replaced it saves what the console loop gives, the browser then keeping 1 GiB more of
// the page's Blobs (it keeps no more than 2 GiB of them in a private window: pictures that
// each took a copy of their bytes went past that). A collection of 830 MiB converted into the
// zip kept leaves 1 GiB of the browser's Blobs free too, and its zip holds native river's
// conversions. The files are given to the inputs by path, as a person's chosen files are,
// so the browser reads them from the disk.
//
//   node large_test.mjs     (the paths as for page_test.mjs)
// Exit status 0 when every case passes, 1 when one fails, 77 when the test cannot run here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { encodeBmp } from './bmp_write.mjs';
import { zipLikeNative } from './collection_support.mjs';
import { axeViolations, inFirefox, launch, makeAvb, missing, nativeConvert, openPage, pageText,
         paths, runCases, saveDownload, settled, tempDir } from './support.mjs';

const why = await missing();
if (why) {
  console.log(`SKIP: the large-pair test cannot run: ${why}`);
  process.exit(77);
}

const MiB = 1024 * 1024;
const work = tempDir('river-large-test-');
// 250 MiB each: long enough a run that it is still going when its progress first shows, half a
// second in (a pair of 300 MiB came to converting in less on a fast machine).
const head = path.join(work, 'head.avb');
const body = path.join(work, 'body.avb');
makeAvb(head, 'head', 25, 8 * MiB, 2 * MiB, 64 * 1024);
makeAvb(body, 'body', 25, 8 * MiB, 2 * MiB);
// A collection of 16 heads of 30 MiB (30 groups of images under 1 MiB, which the browser keeps
// in items of 10 MiB) and one body of 20 MiB: 16 AVBs of 52 MiB.
const heap = path.join(work, 'collection');
fs.mkdirSync(heap);
const many = Array.from({ length: 16 }, (_, i) => {
  const file = path.join(heap, `head${String(i).padStart(2, '0')}.avb`);
  makeAvb(file, 'head', 30, 768 * 1024 + i * 1024, 250 * 1024, 64 * 1024);
  return file;
});
const manyBody = path.join(heap, 'body.avb');
makeAvb(manyBody, 'body', 10, 1536 * 1024, 512 * 1024);
const browser = await launch();
const cases = [];
const test = (name, run) => cases.push({ name, run });

async function withPage(locale, run) {
  const opened = await openPage(browser, { width: 1280, height: 900 }, { locale });
  try {
    await run(opened.page);
    assert.deepEqual(opened.errors, [], 'the page threw');
  } finally {
    await opened.context.close();
  }
}

// Waits until every worker that the page has now has ended; bounded only against a hang.
function closing(page) {
  const workers = page.workers();
  assert.ok(workers.length > 0, 'the page has no worker');
  const closed = Promise.all(workers.map((worker) =>
    new Promise((resolve) => worker.once('close', resolve))));
  let timer;
  const hang = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error('a worker did not end')), 120000);
  });
  return Promise.race([closed, hang]).finally(() => clearTimeout(timer));
}

// The page's own text `key` in `language`, with its arguments.
const text = (page, language, key, ...args) => pageText(page, key, args, language);

for (const [locale, language, elapsed] of [['en-US', 'en', /^\d+\.\d s, about \d+ % done$/],
                                           ['ja-JP', 'ja', /^\d+\.\d 秒経過、約 \d+% 完了$/]]) {
  test(`${language}: a large run shows its progress, Cancel ends it at once, and converted ` +
       "again it saves river's bytes", () => withPage(locale, async (page) => {
    await page.setInputFiles('#head-file', head);
    await settled(page);
    // Cancel is pressed in the page's own task that shows the progress, so the run cannot end
    // between the two: a press from here could come after a fast run's answer. What shows then
    // is kept for the checks below, and whether the button is the element at its own centre,
    // in view and not covered, as a person's press needs.
    await page.evaluate(() => {
      const progress = document.getElementById('progress');
      const cancel = document.getElementById('cancel');
      new MutationObserver((changes, observer) => {
        if (progress.hidden) return;
        observer.disconnect();
        const box = cancel.getBoundingClientRect();
        window.pressed = {
          elapsed: document.getElementById('elapsed').textContent,
          label: cancel.textContent,
          busy: document.getElementById('result').getAttribute('aria-busy'),
          reachable: box.width > 0 && box.height > 0 &&
            document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2) === cancel,
        };
        cancel.click();
      }).observe(progress, { attributes: true, attributeFilter: ['hidden'] });
    });
    // The run's worker, the one that holds the head, ends with the press, long before the run
    // would have.
    let ended = closing(page);
    await page.setInputFiles('#body-file', body);
    await page.waitForFunction(() => window.pressed ||
      document.body.dataset.outcome === 'converted', null, { timeout: 60000 });
    const pressed = await page.evaluate(() => window.pressed);
    assert.ok(pressed, 'the run ended before its progress showed: a larger pair is needed');
    // Half a second into the run: the time taken, how far it is, and Cancel.
    assert.match(pressed.elapsed, elapsed);
    assert.equal(pressed.label, await text(page, language, 'cancel'));
    assert.equal(pressed.busy, 'true');
    assert.ok(pressed.reachable, 'Cancel is not in view, or covered');
    await ended;
    const cancelled = await settled(page);
    assert.equal(cancelled.outcome, 'cancelled');
    assert.equal(cancelled.status, await text(page, language, 'cancelled'));
    assert.equal(cancelled.canSave, false, 'a cancelled run offers something to save');
    assert.equal(await page.isVisible('#progress'), false, 'the progress stays after Cancel');
    assert.equal(await page.textContent('#anyway'), await text(page, language, 'again'));
    assert.deepEqual(await axeViolations(page), [], 'axe, after Cancel');
    // Converted again in a fresh worker: the bytes of the native river.
    const native = nativeConvert(head, body, 'head.avb', 'body.avb');
    assert.equal(native.status, 0, native.lines.join('|'));
    ended = closing(page);
    await page.click('#anyway');
    const shown = await settled(page);
    assert.equal(shown.outcome, 'converted', shown.status);
    // And so does the worker of a finished run, the memory it took given back at once.
    await ended;
    assert.deepEqual(shown.lines, native.lines);
    assert.equal(await page.isVisible('#progress'), false, 'the progress stays after the answer');
    const saved = await saveDownload(page, () => page.click('#save'));
    assert.equal(saved.name, 'head.avb');
    assert.ok(saved.bytes.equals(native.output),
              `the saved AVB (${saved.bytes.length} bytes) differs from river's ` +
              `(${native.output.length} bytes)`);
  }));
}

// The console loop on the converted `bytes`: `avbinfo --extract edit head.avb`, each of
// `replaced` ({ side file: bytes }) copied over its side file, `river 2 edit/head`.
function nativeEdit(bytes, replaced) {
  const dir = tempDir('river-large-edit-');
  try {
    fs.writeFileSync(path.join(dir, 'head.avb'), bytes);
    const extract = spawnSync(paths.avbinfo, ['--extract', 'edit', 'head.avb'], { cwd: dir });
    assert.equal(extract.status, 0, extract.stderr.toString());
    for (const [file, content] of Object.entries(replaced)) {
      fs.writeFileSync(path.join(dir, 'edit', file), content);
    }
    const build = spawnSync(paths.river, ['2', 'edit/head'], { cwd: dir, input: 'y' });
    assert.equal(build.status, 0, build.stdout.toString());
    return fs.readFileSync(path.join(dir, 'edit', 'head.AVB'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Waits until the page has drawn all it shows and every picture on it has loaded or failed.
async function drawn(page) {
  await page.waitForFunction(() => {
    const edit = document.getElementById('edit');
    return document.body.dataset.outcome && edit.getAttribute('aria-busy') === 'false' &&
      [...document.images].every((img) => img.complete);
  }, null, { timeout: 120000 });
}

test("en: the large pair's pictures load, Change a picture too, and two pictures replaced " +
     "save the console loop's bytes", () => withPage('en-US', async (page) => {
  // The pictures of these generated bitmaps do not decode; a picture whose bytes the page
  // could not read says so in the console, as a resource that failed to load.
  const unread = [];
  page.on('console', (message) => {
    if (message.type() === 'error') unread.push(message.text());
  });
  const native = nativeConvert(head, body, 'head.avb', 'body.avb');
  assert.equal(native.status, 0, native.lines.join('|'));
  const image = encodeBmp({ bits: 24 }, 40, 30, (x, y) => (x * 6) << 16 | (y * 8) << 8 | 0x80);
  const mask = encodeBmp({ bits: 1, palette: [[0, 0, 0], [255, 255, 255]] }, 40, 30,
                         (x, y) => (x + y) % 2);
  const expected = nativeEdit(native.output, { 'HDGRP_00.BMP': image, 'BDMSK_24.BMP': mask });
  await page.setInputFiles('#head-file', head);
  await settled(page);
  await page.setInputFiles('#body-file', body);
  const shown = await settled(page);
  assert.equal(shown.outcome, 'converted', shown.status);
  await drawn(page);
  assert.deepEqual(unread, [], 'pictures of the converted avatar could not be read');
  await page.click('#edit-title');
  await page.waitForSelector('#edit[open]');
  await drawn(page);
  assert.deepEqual(unread, [], 'pictures of Change a picture could not be read');
  // The icon, 25 head groups of three pictures, then 25 body groups of two: the first head
  // group's image and the last body group's mask.
  for (const [index, bytes, name] of [[1, image, 'image.bmp'], [1 + 75 + 49, mask, 'mask.bmp']]) {
    const before = await page.$eval('#edit', (box) => Number(box.dataset.done));
    await page.setInputFiles(`#replace-${index}`, { name, mimeType: 'image/bmp', buffer: bytes });
    await page.waitForFunction((n) => Number(document.getElementById('edit').dataset.done) > n,
                               before, { timeout: 120000 });
    await drawn(page);
    assert.equal(await page.getAttribute('#edit-state', 'class'), 'edit-state',
                 await page.textContent('#edit-state'));
  }
  assert.deepEqual(unread, [], 'pictures after a replacement could not be read');
  const saved = await saveDownload(page, () => page.click('#save'));
  assert.ok(saved.bytes.equals(expected),
            `the saved AVB (${saved.bytes.length} bytes) differs from the console loop's ` +
            `(${expected.length} bytes)`);
  // With all that shown, the browser keeps 1 GiB more of the page's Blobs: the pictures and
  // the AVB built again share the bytes of the AVBs instead of holding copies (1,472 MiB more
  // then; with the copies, none).
  assert.equal(await page.evaluate(roomFor, 1024), 1024, 'the page\'s Blobs fill the browser');
}));

test('en: a collection of 830 MiB converted into a zip kept: every AVB in it as river writes ' +
     'it, the browser then keeping 1 GiB more of the page\'s Blobs', () =>
  withPage('en-US', async (page) => {
    await blobLimitsKnown();
    await page.setInputFiles('#many-files', [manyBody, ...many]);
    await page.waitForSelector('body[data-collection="ready"]', { state: 'attached' });
    await page.click('#convert-all');
    await page.waitForSelector('body[data-collection="done"]', { state: 'attached' });
    const outcomes = await page.$$eval('#pairs-body tr .outcome', (cells) =>
      cells.map((cell) => cell.className.replace('outcome ', '')));
    assert.deepEqual(outcomes, many.map(() => 'converted'));
    // The zip is made of the AVBs' own Blobs: a stretch cut from one for its checksum was a
    // copy of its bytes (here, of nearly all of them), which the browser kept too (608 MiB
    // more then).
    assert.equal(await page.evaluate(roomFor, 1024), 1024, 'the page\'s Blobs fill the browser');
    const saved = await saveDownload(page, () => page.click('#save-all'));
    assert.equal(saved.name, 'avatars.zip');
    zipLikeNative(saved.bytes, many.map((file) => ({
      head: file, headName: path.basename(file), body: manyBody, bodyName: 'body.avb' })), work);
  }));

// Until Chromium has worked out how much of a page's Blobs it keeps (a second or two after it
// starts), it keeps no more than 500 MiB of them: waits until a Blob of 576 MiB is kept, in a
// context of its own, closed after (its Blobs let go with it). Firefox has no such limit.
async function blobLimitsKnown() {
  if (inFirefox) return;
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.evaluate(async () => {
      const part = new Uint8Array(64 << 20);
      for (let tries = 0; tries < 600; ++tries) {
        try {
          await new Blob(Array.from({ length: 9 }, () => part)).slice(-1).arrayBuffer();
          return;
        } catch (error) {
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      }
      throw new Error('the browser keeps no Blob of 576 MiB');
    });
  } finally {
    await context.close();
  }
}

// How many MiB more of Blobs (up to `most`) the browser keeps for the page, 64 MiB at a time,
// each read at its end: a Blob past what it keeps cannot be read.
async function roomFor(most) {
  const kept = [];
  for (let made = 0; made < most; made += 64) {
    const blob = new Blob(Array.from({ length: 64 }, () => new Uint8Array(1 << 20)));
    kept.push(blob);
    try {
      await blob.slice(-1).arrayBuffer();
    } catch (error) {
      return made;
    }
  }
  return most;
}

await runCases(cases, browser, work, process.argv[2]);
