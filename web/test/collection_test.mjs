// Browser test of a whole collection converted at once in river.html: many heads and bodies
// given through the page's real inputs (several files, a folder) and by a drop, the pairs table
// read and changed through its real controls, Convert all, Cancel, Save all; the zip saved is
// tested by Info-ZIP's unzip and every entry compared with native `river 5 HEAD BODY` on the
// same pair, byte for byte. In English and Japanese, at 1280 and 375 px, with axe; in Chromium or,
// with RIVER_BROWSER=firefox, in Firefox.
//
//   node collection_test.mjs [WORDS]   (only the cases whose names hold WORDS)
// The paths as for page_test.mjs; RIVER_COLLECTION_SCREENSHOTS=DIR keeps pictures of the page.
// Exit status 0 when every case passes, 1 when one fails, 77 when the test cannot run here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { makeCutShort, makeSmall, zipLikeNative } from './collection_support.mjs';
import { axeViolations, launch, makeAvb, missing, nativeConvert, openPage, pageText, paths,
         runCases, saveDownload, settled, tempDir } from './support.mjs';

const why = (await missing()) ||
            (spawnSync('unzip', ['-v']).status !== 0 ? 'unzip is not installed' : null);
if (why) {
  console.log(`SKIP: the collection test cannot run: ${why}`);
  process.exit(77);
}

const work = tempDir('river-collection-test-');
const browser = await launch();
const cases = [];
const test = (name, run, only) => cases.push({ name, run, only });
const shots = process.env.RIVER_COLLECTION_SCREENSHOTS;
const KiB = 1024;

// A page of its own for every case; afterwards it must have asked for nothing but itself and
// its blobs, thrown nothing and kept to its own policy.
async function withPage(run, viewport = { width: 1280, height: 900 }, options = {}) {
  const opened = await openPage(browser, viewport, options);
  try {
    await run(opened.page, opened);
    const foreign = opened.requests.filter((url) => !/^(file|blob):/.test(url));
    assert.deepEqual(foreign, [], 'the page made a request that leaves the machine');
    assert.deepEqual(opened.errors, [], 'the page threw');
    assert.deepEqual(opened.policy, [], 'the page broke its own policy');
  } finally {
    await opened.context.close();
  }
}

// Files of a collection in a folder of their own: `given` is [[name, kind, seed]], kind 'head',
// 'body', 'cut' (a head cut short), 'many' (a head of 31 groups, which river refuses), 'picture'
// (a head whose first picture is 10 bytes, too short to hold its size: river refuses it, the
// inspection does not), 'sample' (the samples' head, whose icon is a real picture) or 'text'.
let folders = 0;
function collection(given) {
  const dir = path.join(work, 'c' + ++folders);
  fs.mkdirSync(dir);
  const files = {};
  for (const [name, kind, seed] of given) {
    const file = path.join(dir, name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    if (kind === 'cut') makeCutShort(file, seed);
    else if (kind === 'many') makeAvb(file, 'head', 31, 4 * KiB, KiB, KiB);
    else if (kind === 'text') fs.writeFileSync(file, 'notes about my avatars\n');
    else if (kind === 'sample') fs.copyFileSync(path.join(paths.examples, 'head.avb'), file);
    else if (kind === 'picture') shortPicture(makeSmall(file, 'head', seed));
    else makeSmall(file, kind, seed);
    files[name] = file;
  }
  return { dir, files };
}

// Has the first record's image end 10 bytes after it starts, its mask taking the rest.
function shortPicture(file) {
  const bytes = fs.readFileSync(file);
  const record = bytes.indexOf(0, 8) + 19;
  bytes.writeUInt32LE(bytes.readUInt32LE(record) + 10, record + 8);
  fs.writeFileSync(file, bytes);
}

// Gives `names` of the collection to the input for several files.
async function giveMany(page, col, names) {
  await page.setInputFiles('#many-files', names.map((name) => col.files[name]));
}

// Waits for the collection to reach `phase` ('ready', 'done', 'cancelled').
async function reached(page, phase) {
  await page.waitForSelector(`body[data-collection="${phase}"]`, { state: 'attached' });
}

// The table as a person reads it: per row the head's name, the body chosen (or the cell's
// text), the outcome, and whether an icon is drawn.
function table(page) {
  return page.$$eval('#pairs-body tr', (rows) => rows.map((row) => {
    const select = row.querySelector('select');
    const img = row.querySelector('td.icon img');
    return {
      head: row.querySelector('th').textContent,
      body: select ? select.selectedOptions[0].textContent : row.querySelector('.body').textContent,
      outcome: row.querySelector('.outcome').firstChild?.textContent ?? '',
      state: row.querySelector('.outcome').className.replace('outcome ', ''),
      icon: Boolean(img && img.complete && img.naturalWidth > 0),
    };
  }));
}

async function saveZip(page, press = () => page.click('#save-all')) {
  return saveDownload(page, press);
}

test('one body and five heads: every head with the body, one zip equal to native river',
     () => withPage(async (page) => {
  const col = collection([['body.avb', 'body', 1], ['alice.avb', 'sample', 0],
                          ['bob.avb', 'head', 3], ['carol.avb', 'head', 4],
                          ['dave.avb', 'head', 5], ['eve.avb', 'head', 6]]);
  await giveMany(page, col, Object.keys(col.files));
  await reached(page, 'ready');
  const heads = ['alice.avb', 'bob.avb', 'carol.avb', 'dave.avb', 'eve.avb'];
  // Each icon drawn, or said to be none where the browser cannot draw it (the generated heads'
  // icons are no real pictures).
  await page.waitForFunction(() => [...document.querySelectorAll('#pairs-body td.icon')]
    .every((cell) => cell.querySelector('.none') || cell.querySelector('img').complete));
  const rows = await table(page);
  assert.deepEqual(rows.map((r) => r.head), heads);
  assert.deepEqual(rows.map((r) => r.body), heads.map(() => 'body.avb'));
  assert.ok(rows[0].icon, "the samples' icon is not drawn");
  assert.deepEqual(await page.$$eval('#pairs-body td.icon .none', (all) =>
    all.map((one) => one.textContent)), Array(4).fill(await pageText(page, 'noPicture')));
  assert.equal(await page.textContent('#collection-status'),
               await pageText(page, 'pairsReady', [5, 5]));
  assert.equal(await page.isVisible('#result'), false, 'the single pair\'s answer shows');
  await page.click('#convert-all');
  await reached(page, 'done');
  assert.equal(await page.textContent('#collection-status'),
               await pageText(page, 'allConverted', [5, 5]));
  assert.ok((await table(page)).every((r) => r.state === 'converted'));
  if (shots) await page.screenshot({ path: path.join(shots, 'samples-icon.png'), fullPage: true });
  const saved = await saveZip(page);
  assert.equal(saved.name, 'avatars.zip');
  zipLikeNative(saved.bytes, heads.map((name) => ({ head: col.files[name], headName: name,
                                                    body: col.files['body.avb'],
                                                    bodyName: 'body.avb' })), work);
  assert.deepEqual(await axeViolations(page), []);
}));

test('three bodies and six heads pair by their names; one changed by hand, one left out',
     () => withPage(async (page) => {
  const col = collection([
    ['maid_body.avb', 'body', 11], ['knight_body.avb', 'body', 12], ['witch body.avb', 'body', 13],
    ['knight_head.avb', 'head', 21], ['maid_head.avb', 'head', 22], ['Witch head.avb', 'head', 23],
    ['knight_smile.avb', 'head', 24], ['maid_night.avb', 'head', 25], ['zzz.avb', 'head', 26]]);
  await giveMany(page, col, Object.keys(col.files));
  await reached(page, 'ready');
  const rows = await table(page);
  assert.deepEqual(rows.map((r) => [r.head, r.body]), [
    ['knight_head.avb', 'knight_body.avb'], ['knight_smile.avb', 'knight_body.avb'],
    ['maid_head.avb', 'maid_body.avb'], ['maid_night.avb', 'maid_body.avb'],
    ['Witch head.avb', 'witch body.avb'],
    // nothing shared: the first body in name order
    ['zzz.avb', 'knight_body.avb']]);
  // By hand: maid_night gets the witch's body, zzz is left out.
  await page.selectOption('#body-for-3', { label: 'witch body.avb' });
  await page.selectOption('#body-for-5', { label: await pageText(page, 'leaveOut') });
  const changed = await table(page);
  assert.equal(changed[3].body, 'witch body.avb');
  assert.equal(changed[5].outcome, await pageText(page, 'pair_left'));
  assert.equal(await page.textContent('#convert-all'), await pageText(page, 'convertAll', [5]));
  await page.click('#convert-all');
  await reached(page, 'done');
  const saved = await saveZip(page);
  const pair = (head, body) => ({ head: col.files[head], headName: head, body: col.files[body],
                                  bodyName: body });
  zipLikeNative(saved.bytes, [pair('knight_head.avb', 'knight_body.avb'),
                              pair('knight_smile.avb', 'knight_body.avb'),
                              pair('maid_head.avb', 'maid_body.avb'),
                              pair('maid_night.avb', 'witch body.avb'),
                              pair('Witch head.avb', 'witch body.avb')], work);
  const done = await table(page);
  assert.equal(done[5].outcome, await pageText(page, 'pair_left'));
}));

test('a damaged head, heads river refuses and files that are no heads: each in words, the ' +
     'rest converted', () => withPage(async (page) => {
  const col = collection([['body.avb', 'body', 31], ['good.avb', 'head', 32],
                          ['cut.avb', 'cut', 33], ['moods.avb', 'many', 0],
                          ['later.avb', 'head', 34], ['notes.avb', 'text', 0],
                          ['HDGRP_00.avb', 'head', 35], ['picture.avb', 'picture', 36]]);
  await giveMany(page, col, Object.keys(col.files));
  await reached(page, 'ready');
  const rows = await table(page);
  const heads = ['cut.avb', 'good.avb', 'HDGRP_00.avb', 'later.avb', 'moods.avb', 'picture.avb'];
  assert.deepEqual(rows.map((r) => r.head), heads);
  assert.equal(rows[0].state, 'damaged');
  assert.equal(rows[0].outcome, await pageText(page, 'twoSentences', [
    await pageText(page, 'cutShort'), await pageText(page, 'damagedAdvice')]));
  assert.equal(await page.$('#body-for-0'), null, 'a damaged head has a body to choose');
  const others = await page.$$eval('#collection-others li', (items) =>
    items.map((item) => item.textContent));
  assert.deepEqual(others, [await pageText(page, 'bodiesGiven', [['body.avb']]),
                            await pageText(page, 'notAvb', ['notes.avb'])]);
  await page.click('#convert-all');
  await reached(page, 'done');
  const done = await table(page);
  assert.deepEqual(done.map((r) => r.state),
                   ['damaged', 'converted', 'refused', 'converted', 'refused', 'refused']);
  // Why, in words, as a single pair says it: more moods than river converts, which the
  // inspection tells; a name whose files would clash and a picture whose size cannot be read,
  // which river's refusal tells.
  const why = async (key, args) => pageText(page, 'twoSentences', [
    await pageText(page, 'pairNotConverted'), await pageText(page, key, args)]);
  const saysWhy = async (rows) => {
    assert.equal(rows[4].outcome, await why('tooManyMoodsAdvice', ['moods.avb', 31, 30]));
    assert.equal(rows[2].outcome, await why('riverNameClashAdvice', ['HDGRP_00.avb', 'body.avb']));
    assert.equal(rows[5].outcome, await why('riverBadBitmapAdvice', ['picture.avb', 'body.avb']));
  };
  await saysWhy(done);
  // river's own lines of each refusal, under its row, as native river says them.
  for (const [row, name] of [[3, 'HDGRP_00.avb'], [5, 'moods.avb'], [6, 'picture.avb']]) {
    const lines = await page.textContent(`#pairs-body tr:nth-child(${row}) details pre`);
    const native = nativeConvert(col.files[name], col.files['body.avb'], name, 'body.avb');
    assert.deepEqual(lines.split('\n'), native.lines, name);
  }
  assert.equal(await page.textContent('#collection-status'),
               await pageText(page, 'allConverted', [2, 5]));
  const saved = await saveZip(page);
  zipLikeNative(saved.bytes, ['good.avb', 'later.avb'].map((name) => ({
    head: col.files[name], headName: name, body: col.files['body.avb'], bodyName: 'body.avb' })),
    work);
  assert.deepEqual(await axeViolations(page), []);
  // The same reasons in Japanese, once the page speaks it.
  await page.click('#language-ja');
  await page.waitForSelector('html[lang="ja"]', { state: 'attached' });
  await saysWhy(await table(page));
}));

test('Cancel half way: the workers end at once, the zip holds exactly the pairs converted',
     () => withPage(async (page) => {
  // Pairs of a few MiB each, so that the first are done well before the last.
  const dir = path.join(work, 'cancel');
  fs.mkdirSync(dir);
  const files = {};
  files['body.avb'] = path.join(dir, 'body.avb');
  makeAvb(files['body.avb'], 'body', 10, 256 * KiB, 64 * KiB);
  for (let i = 0; i < 24; ++i) {
    const name = `head${String(i).padStart(2, '0')}.avb`;
    files[name] = path.join(dir, name);
    makeAvb(files[name], 'head', 12, (256 + i) * KiB, 64 * KiB, 4 * KiB);
  }
  await page.setInputFiles('#many-files', Object.values(files));
  await reached(page, 'ready');
  // Cancel is pressed within the page's own task that shows the first pair converted.
  await page.evaluate(() => {
    const count = document.getElementById('collection-count');
    new MutationObserver((changes, observer) => {
      if (!(Number(count.dataset.done) >= 1)) return;
      observer.disconnect();
      document.getElementById('collection-cancel').click();
    }).observe(count, { attributes: true, attributeFilter: ['data-done'] });
  });
  await page.click('#convert-all');
  await reached(page, 'cancelled');
  const rows = await table(page);
  const converted = rows.filter((r) => r.state === 'converted').map((r) => r.head);
  const cancelled = rows.filter((r) => r.state === 'cancelled');
  assert.ok(converted.length >= 1 && cancelled.length >= 1,
            `${converted.length} converted and ${cancelled.length} cancelled`);
  assert.equal(converted.length + cancelled.length, 24);
  assert.equal(cancelled[0].outcome, await pageText(page, 'pair_cancelled'));
  assert.equal(await page.textContent('#collection-status'),
               await pageText(page, 'allCancelled', [converted.length, 24]));
  assert.equal(await page.isVisible('#collection-cancel'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'save-all',
               'the focus is not on Save all once the cancelled collection is saved');
  const saved = await saveZip(page);
  zipLikeNative(saved.bytes, converted.map((name) => ({
    head: files[name], headName: name, body: files['body.avb'], bodyName: 'body.avb' })), work);
  // Convert all once more converts every pair.
  await page.click('#convert-all');
  await reached(page, 'done');
  assert.ok((await table(page)).every((r) => r.state === 'converted'));
}));

// Chromium only: Firefox's WebDriver BiDi gives a folder input no folder.
test('a folder given whole: each folder\'s head with its own body, the zip in its folders',
     () => withPage(async (page) => {
  const col = collection([['avatars/alice/head.avb', 'head', 51],
                          ['avatars/alice/body.avb', 'body', 52],
                          ['avatars/bob/head.avb', 'head', 53],
                          ['avatars/bob/body.avb', 'body', 54],
                          ['avatars/readme.txt', 'text', 0]]);
  await page.setInputFiles('#many-folder', path.join(col.dir, 'avatars'));
  await reached(page, 'ready');
  const rows = await table(page);
  assert.deepEqual(rows.map((r) => [r.head, r.body]), [
    ['avatars/alice/head.avb', 'avatars/alice/body.avb'],
    ['avatars/bob/head.avb', 'avatars/bob/body.avb']]);
  assert.equal(await page.$$eval('#collection-others li', (items) => items.length), 1,
               'the folder\'s text file is taken');
  await page.click('#convert-all');
  await reached(page, 'done');
  const saved = await saveZip(page);
  zipLikeNative(saved.bytes, ['alice', 'bob'].map((who) => ({
    head: col.files[`avatars/${who}/head.avb`], headName: 'head.avb',
    entry: `avatars/${who}/head.avb`, body: col.files[`avatars/${who}/body.avb`],
    bodyName: 'body.avb' })), work);
}), 'chromium');

test('many files dropped on the page make a collection; two stay a single pair; every worker ' +
     'of the page starts from one script', () => withPage(async (page, opened) => {
  // The addresses that the page makes for scripts, each a Blob kept as long as the page.
  await opened.context.addInitScript(() => {
    const plain = URL.createObjectURL;
    window.scripts = 0;
    URL.createObjectURL = (blob) => {
      if (blob.type === 'text/javascript') window.scripts++;
      return plain(blob);
    };
  });
  await page.reload();
  const col = collection([['b.avb', 'body', 61], ['h1.avb', 'head', 62], ['h2.avb', 'head', 63]]);
  const drop = async (names) => {
    const list = names.map((name) => [[...fs.readFileSync(col.files[name])], name]);
    const transfer = await page.evaluateHandle((list) => {
      const data = new DataTransfer();
      for (const [bytes, name] of list) data.items.add(new File([new Uint8Array(bytes)], name));
      return data;
    }, list);
    await page.dispatchEvent('.lead', 'drop', { dataTransfer: transfer });
  };
  await drop(['h1.avb', 'b.avb', 'h2.avb']);
  await reached(page, 'ready');
  assert.deepEqual((await table(page)).map((r) => [r.head, r.body]),
                   [['h1.avb', 'b.avb'], ['h2.avb', 'b.avb']]);
  await page.click('#convert-all');
  await reached(page, 'done');
  await page.click('#collection-clear');
  assert.equal(await page.isVisible('#collection'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'many-files');
  // Two files chosen together are the single pair of today, converted at once.
  await giveMany(page, col, ['b.avb', 'h1.avb']);
  const shown = await settled(page);
  assert.equal(shown.outcome, 'converted');
  assert.equal(await page.isVisible('#collection'), false);
  const single = await saveDownload(page, () => page.click('#save'));
  assert.equal(single.name, 'h1.avb');
  // The page's worker, the collection's inspecting and its converting ones: one script.
  assert.equal(await page.evaluate(() => window.scripts), 1);
}));

test('the keyboard alone changes a body, converts all and saves the zip',
     () => withPage(async (page) => {
  const col = collection([['a_body.avb', 'body', 71], ['b_body.avb', 'body', 72],
                          ['a_head.avb', 'head', 73], ['b_head.avb', 'head', 74]]);
  await giveMany(page, col, Object.keys(col.files));
  await reached(page, 'ready');
  await page.focus('#many-folder');
  const order = [];
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  // Convert all into a zip file, where the browser can write a file chosen (Firefox cannot).
  const intoFile = await page.evaluate(() => Boolean(window.showSaveFilePicker));
  assert.deepEqual(order, ['body-for-0', 'body-for-1', 'convert-all',
                           intoFile ? 'convert-to-file' : 'collection-clear']);
  // The first head takes the second body, by the arrow key.
  await page.focus('#body-for-0');
  await page.keyboard.press('ArrowDown');
  assert.equal((await table(page))[0].body, 'b_body.avb');
  await page.focus('#convert-all');
  await page.keyboard.press('Enter');
  await reached(page, 'done');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'save-all');
  const saved = await saveZip(page, () => page.keyboard.press('Enter'));
  zipLikeNative(saved.bytes, [
    { head: col.files['a_head.avb'], headName: 'a_head.avb', body: col.files['b_body.avb'],
      bodyName: 'b_body.avb' },
    { head: col.files['b_head.avb'], headName: 'b_head.avb', body: col.files['b_body.avb'],
      bodyName: 'b_body.avb' }], work);
}));

for (const [locale, colorScheme] of [['en-US', 'light'], ['ja-JP', 'dark']]) {
  for (const width of [1280, 375]) {
    test(`${locale}, ${colorScheme}, ${width} px: the table reads in its language, fits the ` +
         'width and has no axe violation', () => withPage(async (page) => {
      const col = collection([['body.avb', 'body', 81], ['はな_頭.avb', 'head', 82],
                              ['a-very-long-name-of-an-avatar-head-from-many-years-ago.avb',
                               'head', 83], ['broken.avb', 'cut', 84], ['からだ.avb', 'body', 85]]);
      await giveMany(page, col, Object.keys(col.files));
      await reached(page, 'ready');
      const lang = locale.slice(0, 2);
      // Lists and labels as the language writes them.
      assert.equal(await page.textContent('#collection-others li.bodies'),
                   { en: 'Bodies: body.avb, からだ.avb.', ja: '体：body.avb、からだ.avb' }[lang]);
      assert.equal(await page.textContent('#collection-status'),
                   await pageText(page, 'pairsReady', [2, 3], lang));
      assert.equal(await page.textContent('#convert-all'),
                   await pageText(page, 'convertAll', [2], lang));
      const fits = () => page.evaluate(() =>
        document.documentElement.scrollWidth <= window.innerWidth);
      assert.ok(await fits(), 'the table widens the page');
      assert.deepEqual(await axeViolations(page), [], 'axe, ready');
      if (width === 375) {
        // A list of cards: each row's cells one under the other.
        const display = await page.$eval('#pairs-body tr', (row) => getComputedStyle(row).display);
        assert.equal(display, 'grid');
        const label = await page.$eval('#pairs-body td.body', (cell) =>
          getComputedStyle(cell, '::before').content);
        assert.match(label, { en: /: "$/, ja: /："$/ }[lang], 'the label of a row\'s body');
      }
      if (shots) {
        await page.screenshot({ path: path.join(shots, `ready-${locale}-${width}.png`),
                                fullPage: true });
      }
      await page.click('#convert-all');
      await reached(page, 'done');
      assert.ok(await fits());
      assert.deepEqual(await axeViolations(page), [], 'axe, done');
      assert.match(await page.textContent('#save-all'),
                   new RegExp('^' + (await pageText(page, 'saveAll', [2, 'X'], lang))
                     .split('X')[0].replace(/[()]/g, '\\$&')));
      if (shots) {
        await page.screenshot({ path: path.join(shots, `done-${locale}-${width}.png`),
                                fullPage: true });
      }
    }, { width, height: width === 375 ? 740 : 900 }, { locale, colorScheme }));
  }
}

test('Save into a folder writes each converted AVB there, where the browser offers it',
     () => withPage(async (page) => {
  const col = collection([['body.avb', 'body', 91], ['x.avb', 'head', 92], ['y.avb', 'head', 93]]);
  // A folder of the page's own making stands for the one a person would pick.
  await page.evaluate(() => {
    window.written = {};
    const folder = (prefix) => ({
      name: prefix || 'picked',
      getDirectoryHandle: async (name) => folder(prefix + name + '/'),
      getFileHandle: async (name) => ({
        createWritable: async () => {
          const parts = [];
          return { write: async (blob) => parts.push(blob),
                   close: async () => {
                     window.written[prefix + name] = [...new Uint8Array(
                       await new Blob(parts).arrayBuffer())];
                   } };
        },
      }),
    });
    window.showDirectoryPicker = async () => folder('');
  });
  await giveMany(page, col, Object.keys(col.files));
  await reached(page, 'ready');
  await page.click('#convert-all');
  await reached(page, 'done');
  await page.click('#save-folder');
  await page.waitForFunction(() => Object.keys(window.written).length === 2);
  const written = await page.evaluate(() => window.written);
  const saved = await saveZip(page);
  const dir = path.join(work, 'folder-check');
  fs.mkdirSync(dir);
  fs.writeFileSync(path.join(dir, 'z.zip'), saved.bytes);
  for (const name of ['x.avb', 'y.avb']) {
    const fromZip = spawnSync('unzip', ['-p', path.join(dir, 'z.zip'), name]).stdout;
    assert.ok(Buffer.from(written[name]).equals(fromZip), `${name} in the folder differs`);
  }
  await page.waitForFunction(() => document.getElementById('collection-status').textContent);
  assert.equal(await page.textContent('#collection-status'),
               await pageText(page, 'folderSaved', [2, 'picked']));
}));

test('Convert all into a zip file writes the zip there as the pairs convert, keeping none',
     () => withPage(async (page) => {
  const col = collection([['body.avb', 'body', 95], ['p.avb', 'head', 96], ['q.avb', 'head', 97],
                          ['r.avb', 'head', 98]]);
  // A file of the page's own making stands for the one a person would pick; it records every
  // write, and how many AVBs the page held when each came.
  await page.evaluate(() => {
    window.zipWrites = [];
    window.zipClosed = false;
    window.showSaveFilePicker = async (options) => ({
      name: options.suggestedName,
      createWritable: async () => ({
        write: async (bytes) => window.zipWrites.push([...new Uint8Array(bytes)]),
        close: async () => { window.zipClosed = true; },
        abort: async () => {},
      }),
    });
  });
  await giveMany(page, col, Object.keys(col.files));
  await reached(page, 'ready');
  assert.equal(await page.textContent('#convert-to-file'),
               await pageText(page, 'convertAllToFile'));
  await page.click('#convert-to-file');
  await reached(page, 'done');
  assert.ok(await page.evaluate(() => window.zipClosed), 'the file was not closed');
  assert.equal(await page.isVisible('#save-all'), false, 'a zip is kept to save as well');
  assert.equal(await page.textContent('#collection-advice'),
               await pageText(page, 'zipWritten', [3, 'avatars.zip']));
  const bytes = Buffer.concat((await page.evaluate(() => window.zipWrites)).map((w) =>
    Buffer.from(w)));
  zipLikeNative(bytes, ['p.avb', 'q.avb', 'r.avb'].map((name) => ({
    head: col.files[name], headName: name, body: col.files['body.avb'], bodyName: 'body.avb' })),
    work);
}));

await runCases(cases, browser, work, process.argv[2]);
