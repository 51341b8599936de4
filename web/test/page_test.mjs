// Browser test of river.html: opens the built page from disk in Chromium (or, with
// RIVER_BROWSER=firefox, in Firefox), gives it files through its real file inputs and drops,
// presses its real buttons, and compares what it saves with what the native river writes from the
// same files; checks the words of every outcome in English and Japanese, asks axe-core about each,
// measures the focus ring's contrast in light and dark, lays the page out at phone size, looks at a
// screenshot of the pictures and at every request the page made.
//
//   node page_test.mjs [WORDS]   (only the cases whose names hold WORDS)
// RIVER_PAGE, RIVER_BINARY, RIVER_AVBINFO, RIVER_BENCH_AVB, CHROMIUM and FIREFOX name other
// places than the defaults; RIVER_SCREENSHOT is where the converted samples' picture goes,
// RIVER_SCREENSHOTS a folder for the page at 1280 and 375 px.
// Exit status 0 when every case passes, 1 when one fails, 77 when the test cannot run here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { decodeBmp, decodePng } from './pixels.mjs';
import { TEXTS, axeViolations, contrast, give, launch, makeAvb, missing, nativeConvert,
         nativeSummary, openPage, pageSize, pageText, paths, runCases, saveDownload, settled,
         tempDir } from './support.mjs';

const why = await missing();
if (why) {
  console.log(`SKIP: the page test cannot run: ${why}`);
  process.exit(77);
}

const work = tempDir('river-page-test-');
const sampleHead = path.join(paths.examples, 'head.avb');
const sampleBody = path.join(paths.examples, 'body.avb');
const browser = await launch();
const cases = [];
const test = (name, run, only) => cases.push({ name, run, only });

// A page of its own for every case; afterwards, it must have asked for nothing but itself and
// the blobs it made, bar what its policy stopped, thrown nothing and, unless the case breaks it
// on purpose (`breaksPolicy`), kept to its own policy.
async function withPage(run, viewport = { width: 1280, height: 900 }, options = {}) {
  const { breaksPolicy = false, ...settings } = options;
  const opened = await openPage(browser, viewport, settings);
  try {
    await run(opened.page, opened);
    const foreign = opened.requests.filter((url) => !/^(file|blob):/.test(url) &&
                                                    !opened.blocked.includes(url));
    assert.deepEqual(foreign, [], 'the page made a request that leaves the machine');
    assert.deepEqual(opened.errors, [], 'the page threw');
    if (!breaksPolicy) assert.deepEqual(opened.policy, [], 'the page broke its own policy');
  } finally {
    await opened.context.close();
  }
}

// The page's own text `key` in the language it speaks, with `args`.
function words(page, key, ...args) {
  return pageText(page, key, args);
}

// axe-core's violations on the page as it is, and again with Details open.
async function axeClean(page, what) {
  for (const open of [false, true]) {
    await page.evaluate(async (open) => {
      const all = [...document.querySelectorAll('details')];
      for (const details of all) details.open = open;
      // A layout is drawn when its fold first opens.
      while (open && all.some((details) => details.classList.contains('layout') &&
                                           details.children.length === 1)) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
    }, open);
    const violations = await axeViolations(page);
    await page.evaluate(() => {
      for (const details of document.querySelectorAll('details')) details.open = false;
    });
    assert.deepEqual(violations, [], `axe, ${what}${open ? ', Details open' : ''}`);
  }
}

// Counts what the live status region says from now on.
function listen(page) {
  return page.evaluate(() => {
    window.announced = [];
    if (window.listening) return;
    window.listening = new MutationObserver(() => {
      const text = document.getElementById('status').textContent;
      if (text) window.announced.push(text);
    });
    window.listening.observe(document.getElementById('status'),
                             { childList: true, characterData: true, subtree: true });
  });
}

// Gives the pair to the page and checks what it shows and saves against the native run; `look`
// looks at the page as the conversion left it, before Save is pressed.
async function convertsLikeNative(page, head, body, headName, bodyName, look = async () => {}) {
  const native = nativeConvert(head, body, headName, bodyName);
  assert.equal(native.status, 0, 'the native river fails on the pair: ' + native.lines.join('|'));
  await give(page, 'head', head, headName);
  await settled(page);
  await give(page, 'body', body, bodyName);
  const shown = await settled(page);
  assert.deepEqual(shown.lines, native.lines, "the page shows other lines than river's");
  assert.equal(shown.failed, false);
  assert.ok(shown.canSave, 'no save button');
  assert.equal(shown.outcome, 'converted');
  assert.equal(await page.textContent('#save'),
               await words(page, 'save', headName, await pageSize(page, native.output.length)));
  assert.equal(await page.$eval('#details', (d) => d.open), false, 'Details are open');
  await look();
  const saved = await saveDownload(page, () => page.click('#save'));
  assert.equal(saved.name, headName);
  assert.ok(saved.bytes.equals(native.output),
            `the saved AVB (${saved.bytes.length} bytes) differs from river's ` +
            `(${native.output.length} bytes)`);
  const out = path.join(work, 'native-' + headName);
  fs.writeFileSync(out, native.output);
  assert.equal(await page.textContent('#summary'), nativeSummary(out, headName),
               "the preview's summary differs from avbinfo's");
  return native;
}

test('the samples convert to the bytes native river writes, saved by mouse and by keyboard',
     () => withPage(async (page) => {
  const native = await convertsLikeNative(page, sampleHead, sampleBody, 'head.avb', 'body.avb');
  // From the top of the page, Tab goes to the head's input, the body's, then the button.
  await page.click('h1');
  const order = [];
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(order.slice(2), ['head-file', 'body-file', 'save']);
  assert.deepEqual(order.slice(0, 2), ['language-en', 'language-ja']);
  const saved = await saveDownload(page, () => page.keyboard.press('Enter'));
  assert.ok(saved.bytes.equals(native.output));
}));

test("the preview draws every picture of the converted samples, pixel for pixel",
     () => withPage(async (page) => {
  const native = await convertsLikeNative(page, sampleHead, sampleBody, 'head.avb', 'body.avb');
  // The converted avatar's layout, the first under Details.
  await page.click('#details-summary');
  await page.click('#layout-0');
  await page.waitForSelector('#layout-0 ~ h3');  // drawn when first opened
  await page.waitForFunction(() =>
    [...document.querySelectorAll('#preview img')].every((img) => img.complete));
  const figures = await page.evaluate(() =>
    [...document.querySelectorAll('#preview .layout:first-child figure')].map((figure) => {
      const img = figure.querySelector('img');
      const box = img ? img.getBoundingClientRect() : null;
      return {
        caption: figure.querySelector('figcaption').textContent,
        decoded: img ? img.naturalWidth : 0,
        box: box ? { x: box.x + window.scrollX, y: box.y + window.scrollY,
                     width: box.width, height: box.height } : null,
      };
    }));
  // Native avbinfo lists the icon and every image and mask of the groups.
  const listed = nativeSummary(path.join(work, 'native-head.avb'), 'head.avb')
                   .split('\n').filter((line) => /^(icon|    [a-zA-Z ]+):/.test(line));
  assert.equal(figures.length, listed.length, 'a bitmap of the summary has no figure');
  const shot = decodePng(await page.screenshot({ fullPage: true }));
  if (process.env.RIVER_SCREENSHOT) {
    fs.writeFileSync(process.env.RIVER_SCREENSHOT, await page.screenshot({ fullPage: true }));
  }
  let drawn = 0;
  for (const figure of figures) {
    if (/shares mask B's offset/.test(figure.caption)) {
      assert.equal(figure.box, null, 'a mask A without bytes of its own has a picture');
      continue;
    }
    const [, start, end] = figure.caption.match(/: (\d+)\.\.(\d+),/);
    const bitmap = decodeBmp(native.output.subarray(Number(start), Number(end)));
    assert.equal(figure.decoded, bitmap.width, `the browser did not decode ${figure.caption}`);
    assert.equal(figure.box.width, bitmap.width);
    assert.equal(figure.box.height, bitmap.height);
    // Every fourth pixel of every fourth row, on the screen and in the bitmap.
    for (let y = 0; y < bitmap.height; y += 4) {
      for (let x = 0; x < bitmap.width; x += 4) {
        const want = bitmap.at(x, y);
        const got = shot.at(Math.round(figure.box.x) + x, Math.round(figure.box.y) + y);
        const off = Math.max(...want.map((v, i) => Math.abs(v - got[i])));
        assert.ok(off <= 8, `${figure.caption}: pixel ${x},${y} is ${got}, not ${want}`);
      }
    }
    ++drawn;
  }
  assert.equal(drawn, 15, 'the samples have an icon, 7 images and 7 masks to draw');
  assert.match(await page.textContent('#preview .layout'), /problems: none/);
}));

test("the page's policy stops a request to anywhere else",
     () => withPage(async (page, opened) => {
  const blocked = await page.evaluate(async () => {
    const seen = [];
    document.addEventListener('securitypolicyviolation', (e) => seen.push(e.violatedDirective));
    const fetched = await fetch('http://192.0.2.1/avatar').then(() => 'fetched', () => 'refused');
    const img = document.createElement('img');
    img.src = 'http://192.0.2.1/picture.bmp';
    document.body.appendChild(img);
    // Each refusal is told by an event of its own some time later: wait for both (a busy machine
    // may take long), then a moment more for any other.
    for (const end = Date.now() + 60000; seen.length < 2 && Date.now() < end;) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
    return { fetched, seen };
  });
  assert.equal(blocked.fetched, 'refused');
  assert.deepEqual([...blocked.seen].sort(), ['connect-src', 'img-src']);
  // The browser tells this test of the stopped request on its own time, too.
  const picture = 'http://192.0.2.1/picture.bmp';
  for (const end = Date.now() + 60000; !opened.blocked.includes(picture) && Date.now() < end;) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.ok(opened.blocked.includes(picture), opened.blocked.join('|'));
}, { width: 1280, height: 900 }, { breaksPolicy: true }));

// Generated pairs of other shapes: [groups, image bytes, mask bytes, icon bytes] per AVB. A head
// with an empty icon looks like a body: the page warns and converts it when told to.
const shapes = [
  { name: 'one group', head: [1, 5000, 700, 3126], body: [1, 4000, 600] },
  { name: 'many groups', head: [30, 1500, 300, 1000], body: [30, 1200, 250] },
  { name: 'an empty icon', head: [3, 5000, 700], body: [2, 4000, 600], warned: 'bodyAsHead' },
  // Files of some MiB, whose bitmaps are larger than the pieces the worker keeps a file in.
  { name: 'bitmaps of several hundred KiB', head: [3, 700 << 10, 300 << 10, 3000],
    body: [3, 900 << 10, 200 << 10] },
];
for (const shape of shapes) {
  test(`a generated pair with ${shape.name} converts to the native bytes`,
       () => withPage(async (page) => {
    const head = path.join(work, 'gen-head.avb');
    const body = path.join(work, 'gen-body.avb');
    makeAvb(head, 'head', ...shape.head);
    makeAvb(body, 'body', ...shape.body);
    if (shape.warned) {
      await give(page, 'head', head, 'Head.avb');
      await give(page, 'body', body, 'Body.avb');
      const shown = await settled(page);
      assert.equal(shown.outcome, shape.warned);
      assert.equal(shown.canSave, false);
      await page.click('#anyway');
      const native = nativeConvert(head, body, 'Head.avb', 'Body.avb');
      const done = await settled(page);
      assert.equal(done.outcome, 'converted');
      assert.deepEqual(done.lines, native.lines);
      const saved = await saveDownload(page, () => page.click('#save'));
      assert.ok(saved.bytes.equals(native.output));
    } else {
      await convertsLikeNative(page, head, body, 'Head.avb', 'Body.avb');
    }
    await page.click('#details-summary');
    await page.click('#layout-0');
    await page.waitForSelector('#layout-0 ~ h3');  // drawn when first opened
    const groups = await page.$$eval('#preview .layout:first-child h3.group', (all) => all.length);
    assert.equal(groups, shape.head[0] + shape.body[0], 'every group under Details');
    const moods = await page.$$eval('#pictures .avatar:last-child figcaption',
                                    (all) => all.length);
    assert.equal(moods, (shape.head[3] ? 1 : 0) + shape.head[0] + shape.body[0],
                 'the icon and every group in the picture after');
  }));
}

// Every outcome, in both languages: the files, what the page must say (the key of its words
// and, in English, a piece of them as written here), whether river runs on them.
const english = { 'en-US': true, 'ja-JP': false };
const pngBytes = Buffer.concat([Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'),
                                Buffer.alloc(3000, 7)]);
const outcomes = [
  { key: 'converted', head: () => sampleHead, body: () => sampleBody, river: true,
    says: /^Converted: head\.avb is ready to save\.$/ },
  { key: 'alreadyConverted', head: () => converted(), body: () => sampleBody, river: true,
    says: /^head\.avb is already converted\.$/, advice: /nothing to do/, pictures: 1 },
  { key: 'notAvb', head: () => written('photo.png', pngBytes), headName: 'photo.png',
    body: () => sampleBody, river: true, says: /^photo\.png is not an AVB avatar\.$/ },
  { key: 'empty', head: () => written('empty.avb', Buffer.alloc(0)), body: () => sampleBody,
    river: true, says: /^head\.avb is empty\.$/ },
  { key: 'damaged', head: () => written('cut.avb', fs.readFileSync(sampleHead).subarray(0, 60000)),
    headName: 'HEAD.AVB', body: () => sampleBody, river: true, says: /^HEAD\.AVB is damaged\.$/,
    advice: /cut short/, adviceKey: 'cutShort' },
  { key: 'damaged', head: () => damaged('count.avb', (bytes, l) => bytes.writeInt16LE(-1, l + 25)),
    body: () => sampleBody, river: true, says: /^head\.avb is damaged\.$/, advice: /list of moods/,
    adviceKey: 'badTable' },
  { key: 'damaged', head: () => damaged('none.avb', (bytes, l) => bytes.writeInt16LE(0, l + 25)),
    body: () => sampleBody, river: true, says: /^head\.avb is damaged\.$/, advice: /no moods/,
    adviceKey: 'noRecords' },
  // The first record's image placed at the end: its masks, earlier in the file, end it.
  { key: 'damaged', head: () => damaged('order.avb', (bytes, l) =>
      bytes.writeUInt32LE(bytes.length - 100, l + 27)),
    body: () => sampleBody, river: true, says: /^head\.avb is damaged\.$/, advice: /out of order/,
    adviceKey: 'outOfOrder' },
  { key: 'bodyAsHead', head: () => sampleBody, body: () => otherBody(), river: false,
    says: /^head\.avb looks like a body, not a head\.$/, pictures: 2 },
  { key: 'headAsBody', head: () => sampleHead, body: () => otherHead(), river: false,
    says: /^body\.avb looks like a head, not a body\.$/, pictures: 2 },
  { key: 'swapped', head: () => sampleBody, body: () => sampleHead, river: false,
    says: /^The head and the body seem to be the other way round\.$/, pictures: 2 },
  { key: 'same', head: () => sampleHead, body: () => sampleHead, river: false,
    says: /^The same file is given twice\.$/ },
  // Sound to the inspection, but under the 4,096 bytes that river reads at first.
  { key: 'riverFailed', head: () => shortHead(), body: () => sampleBody, river: true,
    says: /^Nothing was converted\.$/, advice: /^head\.avb is shorter than 4,096 bytes/ },
  { key: 'riverFailed', head: () => manyMoods(), body: () => sampleBody, river: true,
    says: /^Nothing was converted\.$/,
    advice: /^head\.avb has 40 moods, more than the 30 that river converts\./ },
  // Sound to the inspection, refused by river for the names of the files it would make: the
  // head's icon file would be its first picture's, or its header file the body's.
  { key: 'riverFailed', head: () => sampleHead, headName: 'HDGRP_00.avb', body: () => sampleBody,
    river: true, says: /^Nothing was converted\.$/, advice: /^river cannot work under the name/,
    adviceKey: 'riverNameClashAdvice', adviceArgs: ['HDGRP_00.avb', 'body.avb'] },
  { key: 'riverFailed', head: () => sampleHead, headName: 'BODY.avb', body: () => sampleBody,
    bodyName: 'avatar.avb', river: true, says: /^Nothing was converted\.$/,
    advice: /^river cannot work under the name BODY\.avb/, adviceKey: 'riverNameClashAdvice',
    adviceArgs: ['BODY.avb', 'avatar.avb'] },
  // Sound to the inspection, refused by river itself: a name string so long that the records run
  // past the first 4,096 bytes of the header file that the build reads, and a first picture of
  // 10 bytes, too short to hold its width and height.
  { key: 'riverFailed', head: () => longName('long-name.avb', 3900), body: () => sampleBody,
    river: true, says: /^Nothing was converted\.$/,
    advice: /^river found a damaged record in head\.avb or body\.avb/,
    adviceKey: 'riverDamagedAdvice', adviceArgs: ['head.avb', 'body.avb'] },
  { key: 'riverFailed', head: () => damaged('short-picture.avb', (bytes, l) =>
      bytes.writeUInt32LE(bytes.readUInt32LE(l + 27) + 10, l + 35)),
    body: () => sampleBody, river: true, says: /^Nothing was converted\.$/,
    advice: /^river could not read the size of a picture in head\.avb or body\.avb\./,
    adviceKey: 'riverBadBitmapAdvice', adviceArgs: ['head.avb', 'body.avb'] },
];

function written(name, bytes) {
  const file = path.join(work, name);
  fs.writeFileSync(file, bytes);
  return file;
}
// The sample head with `damage(bytes, l)` done to its bytes (l: the length of its name string).
function damaged(name, damage) {
  const bytes = Buffer.from(fs.readFileSync(sampleHead));
  damage(bytes, bytes.indexOf(0, 8) - 8);
  return written(name, bytes);
}
// The sample head with a name string of `length` bytes: everything after it moves along, and its
// offsets with it.
function longName(name, length) {
  const bytes = fs.readFileSync(sampleHead);
  const l = bytes.indexOf(0, 8) - 8;
  const moved = Buffer.concat([bytes.subarray(0, 8), Buffer.alloc(length, 'N'),
                               bytes.subarray(8 + l)]);
  const by = length - l;
  moved.writeUInt32LE(moved.readUInt32LE(length + 19) + by, length + 19);  // the block's size
  for (let record = 0; record < moved.readInt16LE(length + 25); ++record) {
    for (const field of [0, 8]) {  // the image's and the mask's offsets
      const at = length + 27 + 35 * record + field;
      moved.writeUInt32LE(moved.readUInt32LE(at) + by, at);
    }
  }
  return written(name, moved);
}
function converted() {
  return written('converted.avb',
                 nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb').output);
}
function otherBody() {
  const file = path.join(work, 'other-body.avb');
  makeAvb(file, 'body', 2, 3000, 500);
  return file;
}
function shortHead() {
  const file = path.join(work, 'short-head.avb');
  makeAvb(file, 'head', 1, 200, 100, 100);
  fs.truncateSync(file, 4000);
  return file;
}
function manyMoods() {
  const file = path.join(work, 'many-moods.avb');
  makeAvb(file, 'head', 40, 300, 100, 100);
  return file;
}
function otherHead() {
  const file = path.join(work, 'other-head.avb');
  makeAvb(file, 'head', 2, 3000, 500, 900);
  return file;
}

const japanese = /[\u3040-\u30ff\u4e00-\u9fff]/;
for (const [locale, inEnglish] of Object.entries(english)) {
  test(`every outcome in words, announced once, axe-clean (${locale})`,
       () => withPage(async (page) => {
    assert.equal(await page.getAttribute('html', 'lang'), locale.slice(0, 2));
    for (const one of outcomes) {
      const what = `${one.key}${one.adviceKey ? ', ' + one.adviceKey : ''} (${locale})`;
      const headName = one.headName || 'head.avb';
      const head = one.head(), body = one.body();
      if (await page.isVisible('#start-over')) await page.click('#start-over');
      await settled(page);
      await listen(page);
      await give(page, 'head', head, headName);
      await settled(page);
      await listen(page);
      const bodyName = one.bodyName || 'body.avb';
      await give(page, 'body', body, bodyName);
      const shown = await settled(page);
      assert.equal(shown.outcome, one.key, what);
      assert.equal(await page.evaluate(() => window.announced.length), 1,
                   `${what}: announced ${await page.evaluate(() => window.announced.join('|'))}`);
      assert.equal(await page.$eval('#details', (d) => d.open), false, `${what}: Details open`);
      if (inEnglish) {
        assert.match(shown.status, one.says, what);
        if (one.advice) assert.match(shown.advice, one.advice, what);
      } else {
        assert.match(shown.status, japanese, what);
        assert.match(shown.advice, japanese, what);
        assert.doesNotMatch(shown.status + shown.advice, /undefined|[a-z]{4,} [a-z]{4,}|。 /, what);
      }
      if (one.adviceKey) {
        assert.ok(shown.advice.includes(await words(page, one.adviceKey, ...(one.adviceArgs || []))), what);
      }
      assert.ok(shown.advice.length > 0, `${what}: nothing to do is said`);
      // river's own lines, word for word, where it ran; none where the page stopped before.
      const native = nativeConvert(head, body, headName, bodyName);
      if (one.river) {
        assert.deepEqual(shown.lines, native.lines, `${what}: river's lines`);
      } else {
        assert.deepEqual(shown.lines, [], `${what}: river ran`);
      }
      assert.equal(shown.canSave, one.key === 'converted', `${what}: save offered`);
      if (one.key === 'converted') {
        const saved = await saveDownload(page, () => page.click('#save'));
        assert.ok(saved.bytes.equals(native.output), what);
        assert.match(await page.textContent('#unchanged'), inEnglish ? /unchanged/ : japanese);
        assert.equal(await page.$$eval('#pictures .avatar', (all) => all.length), 3,
                     'the head and the body before and the avatar after');
      }
      if (one.pictures) {
        assert.equal(await page.$$eval('#pictures .avatar', (all) => all.length), one.pictures);
      }
      await axeClean(page, what);
    }
  }, { width: 1280, height: 900 }, { locale }));
}

// Every Japanese text, with sample arguments where it takes some: written as Japanese is, and
// without the slips a Japanese reader found.
test('the Japanese texts read as Japanese is written', async () => {
  const sample = (n) => ['頭.avb', 'body.avb', 3][n] ?? 2;
  const texts = Object.entries(TEXTS.ja).map(([key, text]) => {
    if (typeof text !== 'function') return [key, text];
    const args = Array.from({ length: text.length }, (_, n) => sample(n));
    if (key === 'sizeDiffers') args[2] = [['マスク B', 4, 4]];
    if (key === 'bodiesGiven') args[0] = ['body.avb', 'からだ.avb'];
    return [key, text(...args)];
  });
  // A picture's controls are named after it, in words of either script.
  for (const key of ['replaceOf', 'downloadOf', 'undoOf']) {
    for (const name of ['アイコン', '頭・表情 1〜2・画像', '頭・表情 1〜2・マスク A']) {
      texts.push([`${key}(${name})`, TEXTS.ja[key](name)]);
    }
  }
  const slips = [[/。 /, 'a space after a full stop'], [/\d %/, 'a space before %'],
                 [/[A-Za-z0-9]は/, 'は straight after a letter'], [/しまって/, 'しまって'],
                 [/示します/, '示します'], [/ふつう/, 'ふつう'], [/KB/, 'KB for kB'],
                 [/, /, 'a comma of English']];
  for (const [key, text] of texts) {
    for (const [slip, what] of slips) assert.doesNotMatch(text, slip, `${key}: ${what}: ${text}`);
    // A name of the reader's file keeps its spaces, whatever script it is in.
    assert.doesNotMatch(text.replaceAll('頭.avb', 'head.avb'),
                        /[\u3040-\u30ff\u4e00-\u9fff] [\u3040-\u30ff\u4e00-\u9fff]/,
                        `${key}: a space between Japanese words: ${text}`);
  }
  // 「保存」 names the one button that saves the avatar; a picture's PNG is downloaded.
  for (const key of ['download', 'downloadOf', 'editIntro', 'noDownload']) {
    assert.doesNotMatch(texts.find(([k]) => k === key)[1], /保存/, key);
  }
  assert.equal(TEXTS.en.kilobytes('1'), '1 kB');
  assert.equal(TEXTS.ja.kilobytes('1'), '1 kB');
});

test('both language tables have the same texts, and the switch changes every word',
     () => withPage(async (page) => {
  const keys = Object.fromEntries(Object.entries(TEXTS).map(([code, table]) =>
    [code, Object.keys(table).sort().map((k) => k + '/' + (typeof table[k] === 'function'
                                                           ? table[k].length : 's'))]));
  assert.deepEqual(keys.ja, keys.en);
  await give(page, 'head', sampleHead, 'head.avb');
  await give(page, 'body', sampleBody, 'body.avb');
  await settled(page);
  const before = await page.textContent('main');
  await page.click('#language-ja');
  assert.equal(await page.getAttribute('html', 'lang'), 'ja');
  const shown = await settled(page);
  assert.equal(shown.outcome, 'converted');
  assert.match(shown.status, japanese);
  assert.match(await page.textContent('#save'), /head\.avb を保存/);
  assert.match(await page.textContent('label[for="head-file"]'), japanese);
  // River's lines stay as river prints them.
  const native = nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb');
  assert.deepEqual(shown.lines, native.lines);
  await page.click('#language-en');
  assert.equal(await page.textContent('main'), before);
}));

test('sizes are in the reader\'s number format', () => withPage(async (page) => {
  await give(page, 'head', sampleHead, 'head.avb');
  await give(page, 'body', sampleBody, 'body.avb');
  await settled(page);
  const size = fs.statSync(sampleBody).size;
  const expect = new Intl.NumberFormat('de-DE', { maximumFractionDigits: 1 }).format(size / 1000);
  assert.ok(expect.includes(','), expect);
  assert.equal(await page.textContent('#body-name'), `body.avb, ${expect} kB`);
  assert.match(await page.textContent('#save'), /^Save head\.avb \(\d+,\d kB\)$/);
}, { width: 1280, height: 900 }, { locale: 'de-DE' }));

test('a swapped pair is warned of and converts once swapped', () => withPage(async (page) => {
  await give(page, 'head', sampleBody, 'body.avb');
  await give(page, 'body', sampleHead, 'head.avb');
  const shown = await settled(page);
  assert.equal(shown.outcome, 'swapped');
  assert.match(shown.advice, /head\.avb has an icon, so it is the head; body\.avb has none/);
  assert.equal(shown.canSave, false);
  await page.focus('#swap');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#head-file', (input) => input.files[0].name), 'head.avb');
  assert.equal(await page.$eval('#body-file', (input) => input.files[0].name), 'body.avb');
  const native = nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb');
  const done = await settled(page);
  assert.equal(done.outcome, 'converted');
  // The focus, on Swap them, which is gone, is on the answer, not fallen to the page's start.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'status');
  assert.deepEqual(done.lines, native.lines);
  const saved = await saveDownload(page, () => page.click('#save'));
  assert.equal(saved.name, 'head.avb');
  assert.ok(saved.bytes.equals(native.output));
}));

test('a swapped pair is offered only the swap, as river refuses it given so',
     () => withPage(async (page) => {
  await give(page, 'head', sampleBody, 'figure.avb');
  await give(page, 'body', sampleHead, 'face.avb');
  assert.equal((await settled(page)).outcome, 'swapped');
  assert.equal(await page.isVisible('#swap'), true);
  assert.equal(await page.isVisible('#anyway'), false, 'a button to convert it as given');
  const native = nativeConvert(sampleBody, sampleHead, 'figure.avb', 'face.avb');
  assert.notEqual(native.status, 0, 'river converts a head without an icon beside a body with one');
}));

test('advice that fits: a text file named .avb, two copies under two names, a head given as ' +
     'the body', () => withPage(async (page) => {
  await give(page, 'head', written('notes.avb', Buffer.from('shopping list\n'.repeat(400))),
             'notes.avb');
  const notes = await settled(page);
  assert.equal(notes.outcome, 'notAvb');
  assert.doesNotMatch(notes.advice, /whose name ends in \.avb/);
  assert.equal(notes.advice, await words(page, 'notAvbNamedAvbAdvice'));
  await page.click('#start-over');
  await give(page, 'head', sampleHead, 'head.avb');
  await give(page, 'body', sampleHead, 'copy.avb');
  const copies = await settled(page);
  assert.equal(copies.outcome, 'same');
  assert.match(copies.advice, /^head\.avb and copy\.avb hold the same bytes/);
  await page.click('#start-over');
  await give(page, 'body', sampleHead, 'face.avb');
  const misplaced = await settled(page);
  assert.equal(misplaced.outcome, 'headInBodyPlace');
  assert.equal(misplaced.status, 'face.avb is a head, given as the body.');
  assert.equal(await page.textContent('#swap'), await words(page, 'moveToHead'));
  await page.click('#swap');
  assert.equal((await settled(page)).outcome, 'aloneHead');
  assert.equal(await page.$eval('#head-file', (input) => input.files[0].name), 'face.avb');
  assert.equal(await page.$eval('#body-file', (input) => input.files.length), 0);
  await axeClean(page, 'a head made the head');
}));

test('the same file twice, under two names, is not converted', () => withPage(async (page) => {
  await give(page, 'head', sampleHead, 'head.avb');
  await give(page, 'body', sampleHead, 'copy of head.avb');
  const shown = await settled(page);
  assert.equal(shown.outcome, 'same');
  assert.match(shown.advice, /^head\.avb and copy of head\.avb hold the same bytes/);
  assert.deepEqual(shown.lines, []);
  assert.equal(shown.canSave, false);
  assert.equal(await page.isVisible('#anyway'), false);
}));

test('files dropped on the two places convert like files chosen', () => withPage(async (page) => {
  const native = nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb');
  for (const [which, file, name] of [['head', sampleHead, 'head.avb'],
                                     ['body', sampleBody, 'body.avb']]) {
    await drop(page, `#${which}-slot`, [[file, name]]);
    assert.equal(await page.$eval(`#${which}-file`, (input) => input.files[0]?.name), name,
                 'the file input does not show the dropped file');
  }
  const shown = await settled(page);
  assert.deepEqual(shown.lines, native.lines);
  const saved = await saveDownload(page, () => page.click('#save'));
  assert.ok(saved.bytes.equals(native.output));
}));

// Drops `files` ([path, name] pairs) on the element `selector` of the page.
async function drop(page, selector, files) {
  const list = files.map(([file, name]) => [[...fs.readFileSync(file)], name]);
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const [bytes, name] of list) data.items.add(new File([new Uint8Array(bytes)], name));
    return data;
  }, list);
  await page.dispatchEvent(selector, 'drop', { dataTransfer: transfer });
}

test('files dropped anywhere are sorted into head and body', () => withPage(async (page) => {
  const native = nativeConvert(sampleHead, sampleBody, 'face.avb', 'figure.avb');
  // Both at once, the body first, on the page's text.
  await drop(page, '.lead', [[sampleBody, 'figure.avb'], [sampleHead, 'face.avb']]);
  const shown = await settled(page);
  assert.equal(shown.outcome, 'converted');
  assert.equal(await page.$eval('#head-file', (input) => input.files[0].name), 'face.avb');
  assert.equal(await page.$eval('#body-file', (input) => input.files[0].name), 'figure.avb');
  assert.deepEqual(shown.lines, native.lines);
  const saved = await saveDownload(page, () => page.click('#save'));
  assert.equal(saved.name, 'face.avb');
  assert.ok(saved.bytes.equals(native.output));
  // One at a time, on the heading: the body, then the head, each to its place.
  await page.click('#start-over');
  await settled(page);
  await drop(page, 'h1', [[sampleBody, 'figure.avb']]);
  assert.equal((await settled(page)).outcome, 'aloneBody');
  assert.equal(await page.$eval('#body-file', (input) => input.files[0].name), 'figure.avb');
  assert.equal(await page.$eval('#head-file', (input) => input.files.length), 0);
  await drop(page, 'h1', [[sampleHead, 'face.avb']]);
  assert.equal((await settled(page)).outcome, 'converted');
  const again = await saveDownload(page, () => page.click('#save'));
  assert.ok(again.bytes.equals(native.output));
}));

for (const locale of ['en-US', 'ja-JP']) {
  test(`a fresh page says what to do first, and offers Start over only once a file is given ` +
       `(${locale})`, () => withPage(async (page) => {
    const fresh = await settled(page);
    assert.equal(fresh.outcome, 'waiting');
    assert.equal(fresh.status, await words(page, 'waiting'));
    if (locale === 'en-US') assert.match(fresh.status, /or drop them here\.$/);
    assert.equal(await page.isVisible('#start-over'), false, 'Start over with nothing given');
    await give(page, 'head', sampleHead, 'head.avb');
    assert.equal((await settled(page)).outcome, 'aloneHead');
    assert.equal(await page.isVisible('#start-over'), true);
    await page.click('#start-over');
    assert.equal((await settled(page)).status, await words(page, 'waiting'));
    assert.equal(await page.isVisible('#start-over'), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'head-file');
    await axeClean(page, `fresh page (${locale})`);
  }, { width: 1280, height: 900 }, { locale }));
}

test('Start over clears the files and the answer', () => withPage(async (page) => {
  await give(page, 'head', sampleHead, 'head.avb');
  await give(page, 'body', sampleBody, 'body.avb');
  assert.equal((await settled(page)).outcome, 'converted');
  // The address of Save's download holds the converted AVB's memory: let go with Start over,
  // not a minute later.
  await page.evaluate(() => {
    window.letGo = [];
    const plain = URL.revokeObjectURL;
    URL.revokeObjectURL = (address) => {
      window.letGo.push(address);
      return plain(address);
    };
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function clicked() {
      window.downloadAddress = this.href;
      return click.call(this);
    };
  });
  await saveDownload(page, () => page.click('#save'));
  assert.equal(await page.evaluate(() => window.letGo.includes(window.downloadAddress)), false);
  await page.click('#start-over');
  assert.ok(await page.evaluate(() => window.letGo.includes(window.downloadAddress)),
            "Save's download address is kept after Start over");
  const shown = await settled(page);
  assert.equal(shown.outcome, 'waiting');
  await axeClean(page, 'start over');
  assert.equal(shown.canSave, false);
  assert.deepEqual(shown.lines, []);
  assert.equal(await page.$eval('#head-file', (input) => input.files.length), 0);
  assert.equal(await page.$eval('#body-file', (input) => input.files.length), 0);
  assert.equal(await page.textContent('#pictures'), '');
  assert.equal(await page.isVisible('#details'), false);
  assert.equal(await page.textContent('#head-name'), await words(page, 'noFile'));
  // The page converts as well afterwards.
  await convertsLikeNative(page, sampleHead, sampleBody, 'head.avb', 'body.avb');
}));

// Chromium only: Firefox's WebDriver BiDi runs no script in a worker.
test('a worker that fails is ended, its conversion told in words, and the next converts',
     () => withPage(async (page) => {
  await give(page, 'head', sampleHead, 'head.avb');
  await settled(page);
  // The worker that holds the head throws at its next task, the conversion.
  const [broken] = page.workers();
  const ended = broken.waitForEvent('close');
  ended.catch(() => {});  // awaited below
  await broken.evaluate(() => {
    self.onmessage = () => {
      throw new Error('broken on purpose');
    };
  });
  await give(page, 'body', sampleBody, 'body.avb');
  const shown = await settled(page);
  assert.equal(shown.outcome, 'pageFailed');
  assert.equal(shown.status, await words(page, 'pageFailed'));
  assert.equal(shown.canSave, false);
  assert.match(shown.lines.join('\n'), /^The page failed: .*broken on purpose/);
  await ended;  // not left running beside the next one
  await axeClean(page, 'page failed');
  await page.click('#start-over');
  await settled(page);
  await convertsLikeNative(page, sampleHead, sampleBody, 'head.avb', 'body.avb');
}), 'chromium');

// A single AVB given alone in either place is inspected and shown.
const alone = [
  { name: 'a two-table AVB', which: 'head', outcome: 'alreadyConverted',
    titles: ['head table: 6 records, 4 groups', 'body table: 4 records, 3 groups'],
    make: (file) => fs.writeFileSync(
      file, nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb').output) },
  { name: 'a single-table body AVB', which: 'body', outcome: 'aloneBody',
    titles: ['table: 4 records, 3 groups'], make: (file) => fs.copyFileSync(sampleBody, file) },
  // The sample head's name, 12 bytes, replaced by as many that JSON and HTML must escape.
  { name: 'an AVB named with quotes, a backslash, markup and a byte beyond ASCII', which: 'head',
    outcome: 'aloneHead', titles: ['table: 6 records, 4 groups', 'R"i\\ve<b>&\\xE9\\x01'],
    make: (file) => {
      const bytes = fs.readFileSync(sampleHead);
      Buffer.from('R"i\\ve<b>&\xe9\x01', 'latin1').copy(bytes, 8);
      fs.writeFileSync(file, bytes);
    } },
  // The sample head's name replaced by テストの見本 as the old editor stored it on a Japanese
  // system, in Shift_JIS (code page 932): 12 bytes too, shown decoded.
  { name: 'an AVB named in Shift_JIS', which: 'head', outcome: 'aloneHead',
    titles: ['table: 6 records, 4 groups', 'テストの見本'],
    make: (file) => {
      const bytes = fs.readFileSync(sampleHead);
      Buffer.from('83658358836782cc8ca9967b', 'hex').copy(bytes, 8);
      fs.writeFileSync(file, bytes);
    } },
  // The converted samples with the image offset of head group 0 (3569) moved far outside.
  { name: 'a two-table AVB with layout problems', which: 'head', outcome: 'alreadyConverted',
    titles: ['head table: 6 records, 5 groups'],
    make: (file) => {
      const bytes = nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb').output;
      const at = bytes.subarray(0, 443).indexOf(Buffer.from([0xf1, 0x0d, 0, 0]));
      assert.ok(at > 0);
      bytes.writeUInt32LE(0x7ffffff0, at);
      fs.writeFileSync(file, bytes);
    } },
];
for (const one of alone) {
  test(`${one.name} given alone is shown`, () => withPage(async (page) => {
    const file = path.join(work, 'alone.avb');
    one.make(file);
    await give(page, one.which, file, 'avatar.avb');
    const shown = await settled(page);
    assert.equal(shown.outcome, one.outcome);
    assert.equal(shown.failed, false, shown.lines.join('|'));
    assert.equal(shown.canSave, false, 'an AVB only shown can be saved');
    assert.match(shown.status, /^avatar\.avb is (shown|already converted)\.$/);
    await page.click('#details-summary');
    await page.click('#layout-0');
    await page.waitForSelector('#layout-0 ~ h3');  // drawn when first opened
    const titles = await page.$$eval('#preview h3', (all) => all.map((h) => h.textContent));
    for (const title of one.titles) assert.ok(titles.includes(title), titles.join('|'));
    // The verdict and each problem as native avbinfo words them.
    const summary = nativeSummary(file, 'avatar.avb');
    const verdict = summary.slice(summary.indexOf('\nproblems: ') + 1).trimEnd().split('\n');
    assert.equal(await page.textContent('#preview .verdict'), verdict[0]);
    assert.deepEqual(await page.$$eval('#preview .problems li', (all) =>
      all.map((li) => li.textContent)), verdict.slice(1).map((line) => line.trim()));
    assert.equal(await page.textContent('#summaries pre'), summary);
    const pictures = await page.$$eval('#pictures img', (all) =>
      all.filter((img) => img.complete && img.naturalWidth > 0).length);
    assert.ok(pictures > 0, 'no picture was decoded');
    await axeClean(page, one.name);
  }));
}

test('a file that is no AVB, given alone, gets the reason and no pictures',
     () => withPage(async (page) => {
  const file = path.join(work, 'notes.avb');
  fs.writeFileSync(file, 'not an avatar');
  const native = spawnSync(paths.avbinfo, ['notes.avb'], { cwd: work });
  assert.equal(native.status, 2);
  await give(page, 'body', file, 'notes.avb');
  const shown = await settled(page);
  assert.ok(shown.failed);
  assert.equal(shown.outcome, 'notAvb');
  assert.equal(await page.textContent('#findings pre'),
               native.stderr.toString().trim().replace(/^avbinfo: /, ''));
  assert.equal(shown.canSave, false);
  assert.equal(await page.textContent('#pictures'), '');
}));

test('names beyond ASCII reach river and the saved file as given', () => withPage(async (page) => {
  await convertsLikeNative(page, sampleHead, sampleBody, 'アバター頭.avb', 'からだ.AVB');
}));

test('a body of the same name as the head is converted under another name',
     () => withPage(async (page) => {
  const native = nativeConvert(sampleHead, sampleBody, 'Avatar.avb', 'body-AVATAR.AVB');
  await give(page, 'head', sampleHead, 'Avatar.avb');
  await give(page, 'body', sampleBody, 'AVATAR.AVB');
  const shown = await settled(page);
  assert.deepEqual(shown.lines, native.lines);
  const saved = await saveDownload(page, () => page.click('#save'));
  assert.equal(saved.name, 'Avatar.avb');
  assert.ok(saved.bytes.equals(native.output));
}));

// At 375 x 740 in both languages: the save button is in view right after the conversion, with
// nothing scrolled, the page no wider than the screen, and the pictures kept short.
for (const locale of ['en-US', 'ja-JP']) {
  test(`at 375 x 740 the save button is in view after a conversion (${locale})`,
       () => withPage(async (page) => {
    // As the conversion left it (pressing Save may scroll: Firefox's driver centres what it
    // clicks).
    await convertsLikeNative(page, sampleHead, sampleBody, 'head.avb', 'body.avb', async () => {
      const layout = await page.evaluate(() => ({
        width: document.documentElement.scrollWidth,
        height: document.documentElement.scrollHeight,
        scrolled: window.scrollY,
        save: document.getElementById('save').getBoundingClientRect().toJSON(),
        unchanged: document.getElementById('unchanged').getBoundingClientRect().toJSON(),
      }));
      assert.ok(layout.width <= 375, `the page is ${layout.width} px wide`);
      assert.ok(layout.save.top >= 0 && layout.save.bottom <= 740 && layout.save.right <= 375,
                `the save button is at ${JSON.stringify(layout.save)}`);
      assert.ok(layout.unchanged.bottom <= 740, 'the note on the originals is out of view');
      assert.equal(layout.scrolled, 0);
      assert.ok(layout.height < 2000, `the page is ${layout.height} px long with Details closed`);
    });
    await axeClean(page, `375 px, ${locale}`);
    const shot = process.env.RIVER_SCREENSHOTS;
    if (shot) await page.screenshot({ path: path.join(shot, `page-375-${locale}.png`) });
  }, { width: 375, height: 740 }, { locale }));
}

test('at phone width a 60-character name breaks no layout', () => withPage(async (page) => {
  // One with spaces to break at, one without.
  for (const words of ['my very first avatar from the old days, head of it all',
                       'MyVeryFirstAvatarFromTheOldDays_HeadOfItAll_0123456789ABCDEF']) {
    const longName = words.padEnd(56, '_').slice(0, 56) + '.avb';
    assert.equal(longName.length, 60);
    await convertsLikeNative(page, sampleHead, sampleBody, longName, 'body.avb');
    await checkWidth(page);
  }
}, { width: 360, height: 740 }));

async function checkWidth(page) {
  const layout = await page.evaluate(() => ({
    page: document.documentElement.scrollWidth,
    view: window.innerWidth,
    save: document.getElementById('save').getBoundingClientRect().right,
  }));
  assert.ok(layout.page <= layout.view, `the page is ${layout.page} px wide in ${layout.view}`);
  assert.ok(layout.save <= layout.view, 'the save button runs off the screen');
}

// Light and dark from the system: each control the keyboard reaches gets a ring of at least
// 3:1 against the background around it, and axe finds nothing after a conversion.
for (const colorScheme of ['light', 'dark']) {
  test(`${colorScheme}: the focus ring stands out on every background it meets`,
       () => withPage(async (page) => {
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const dark = contrast(background, 'rgb(0, 0, 0)') < contrast(background, 'rgb(255, 255, 255)');
    assert.equal(dark, colorScheme === 'dark', `the page's background is ${background}`);
    // Warnings, so that their buttons are there too (Convert anyway for a body given as the
    // head), then a conversion.
    const lone = path.join(work, `${colorScheme}-body.avb`);
    makeAvb(lone, 'body', 2, 3000, 500);
    await give(page, 'head', lone, 'lone.avb');
    await give(page, 'body', sampleBody, 'body.avb');
    assert.equal((await settled(page)).outcome, 'bodyAsHead');
    const rings = await tabRings(page);
    await give(page, 'head', sampleBody, 'body.avb');
    await give(page, 'body', sampleHead, 'head.avb');
    assert.equal((await settled(page)).outcome, 'swapped');
    rings.push(...await tabRings(page));
    await page.click('#swap');
    assert.equal((await settled(page)).outcome, 'converted');
    rings.push(...await tabRings(page));
    await page.click('#details-summary');  // and the layouts inside
    rings.push(...await tabRings(page));
    const seen = new Set(rings.map((ring) => ring.id));
    for (const id of ['language-en', 'language-ja', 'head-file', 'body-file', 'swap', 'anyway',
                      'save', 'start-over', 'details-summary', 'layout-0', 'layout-2']) {
      assert.ok(seen.has(id), `the keyboard does not reach ${id}: ${[...seen].join(' ')}`);
    }
    for (const ring of rings) {
      assert.ok(ring.width >= 2, `${ring.id}: no focus ring (${ring.style})`);
      const ratio = contrast(ring.color, ring.behind);
      assert.ok(ratio >= 3,
                `${ring.id}: ring ${ring.color} on ${ring.behind} is ${ratio.toFixed(2)}:1`);
    }
    await axeClean(page, colorScheme);
    const shot = process.env.RIVER_SCREENSHOTS;
    if (shot) await page.screenshot({ path: path.join(shot, `page-1280-${colorScheme}.png`) });
  }, { width: 1280, height: 900 }, { colorScheme }));
}

// Tabs through the whole page once: each focused control's ring and the background behind it.
// The Tabs start from a place of the test's own at the top, and stop at one after the last
// control, which keeps the focus in the page (a driven Firefox does not give it back once a Tab
// has taken it to the browser's own controls).
async function tabRings(page) {
  await page.evaluate(() => {
    for (const [id, index] of [['tab-start', -1], ['tab-end', 0]]) {
      const place = document.createElement('span');
      place.id = id;
      place.tabIndex = index;
      if (index < 0) document.body.prepend(place);
      else document.body.append(place);
    }
    document.getElementById('tab-start').focus();
  });
  const rings = [];
  for (let i = 0; i < 30; ++i) {
    await page.keyboard.press('Tab');
    const ring = await page.evaluate(() => {
      const focused = document.activeElement;
      if (!focused || focused === document.body || focused.id === 'tab-end') return null;
      const style = getComputedStyle(focused);
      let behind = 'rgba(0, 0, 0, 0)';
      for (let node = focused.parentElement; node; node = node.parentElement) {
        const color = getComputedStyle(node).backgroundColor;
        if (!/rgba\(.*, 0\)$|transparent/.test(color)) {
          behind = color;
          break;
        }
      }
      return { id: focused.id || focused.tagName,
               color: style.outlineColor, width: parseFloat(style.outlineWidth),
               style: style.outlineStyle, behind };
    });
    if (!ring) break;
    if (rings.some((seen) => seen.id === ring.id)) break;
    rings.push(ring);
  }
  await page.evaluate(() => {
    for (const id of ['tab-start', 'tab-end']) document.getElementById(id).remove();
  });
  return rings;
}

test('a browser that refuses WebAssembly gets the words at once', () => {
  // The page with a policy that lacks 'wasm-unsafe-eval', as an older browser treats it.
  const refusing = path.join(work, 'refusing.html');
  const html = fs.readFileSync(paths.page, 'utf8');
  assert.ok(html.includes(" 'wasm-unsafe-eval'"));
  fs.writeFileSync(refusing, html.replace(" 'wasm-unsafe-eval'", ''));
  return withPage(async (page) => {
    const shown = await settled(page);
    assert.equal(shown.outcome, 'noWasm');
    assert.match(shown.status, /does not let the page run its converter/);
    assert.match(shown.advice, /WebAssembly/);
    await give(page, 'head', sampleHead, 'head.avb');
    await give(page, 'body', sampleBody, 'body.avb');
    const still = await settled(page);
    assert.equal(still.outcome, 'noWasm');
    assert.doesNotMatch(await page.textContent('main'), /CompileError|ASSERTIONS/);
    await axeClean(page, 'no WebAssembly');
  }, { width: 1280, height: 900 }, { file: refusing, breaksPolicy: true });
});

// `node page_test.mjs WORDS` runs only the cases whose names hold WORDS.
await runCases(cases, browser, work, process.argv[2]);
