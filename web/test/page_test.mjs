// Browser test of river.html: opens the built page from disk in Chromium, gives it files through
// its real file inputs, presses its real button, and compares what it saves with what the native
// river writes from the same files; looks at a screenshot of the preview and at every request
// the page made.
//
//   node page_test.mjs      (RIVER_PAGE, RIVER_BINARY, RIVER_AVBINFO, RIVER_BENCH_AVB, CHROMIUM
//                            and RIVER_SCREENSHOT name other places than the defaults)
// Exit status 0 when every case passes, 1 when one fails, 77 when the test cannot run here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { decodeBmp, decodePng } from './pixels.mjs';
import { give, launch, makeAvb, missing, nativeConvert, nativeSummary, openPage, paths,
         saveDownload, settled, tempDir } from './support.mjs';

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
const test = (name, run) => cases.push({ name, run });

// A page of its own for every case; afterwards, it must have asked for nothing but itself and
// the blobs it made, bar what its policy stopped, and thrown nothing.
async function withPage(run, viewport = { width: 1280, height: 900 }) {
  const opened = await openPage(browser, viewport);
  try {
    await run(opened.page, opened);
    const foreign = opened.requests.filter((url) => !/^(file|blob):/.test(url) &&
                                                    !opened.blocked.includes(url));
    assert.deepEqual(foreign, [], 'the page made a request that leaves the machine');
    assert.deepEqual(opened.errors, [], 'the page threw');
  } finally {
    await opened.context.close();
  }
}

// Gives the pair to the page and checks what it shows and saves against the native run.
async function convertsLikeNative(page, head, body, headName, bodyName) {
  const native = nativeConvert(head, body, headName, bodyName);
  assert.equal(native.status, 0, 'the native river fails on the pair: ' + native.lines.join('|'));
  await give(page, 'head', head, headName);
  await settled(page);
  await give(page, 'body', body, bodyName);
  const shown = await settled(page);
  assert.deepEqual(shown.lines, native.lines, "the page shows other lines than river's");
  assert.equal(shown.failed, false);
  assert.ok(shown.canSave, 'no save button');
  assert.equal(await page.textContent('#save'), 'Save ' + headName);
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
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(order, ['head-file', 'body-file', 'save']);
  const saved = await saveDownload(page, () => page.keyboard.press('Enter'));
  assert.ok(saved.bytes.equals(native.output));
}));

test("the preview draws every picture of the converted samples, pixel for pixel",
     () => withPage(async (page) => {
  const native = await convertsLikeNative(page, sampleHead, sampleBody, 'head.avb', 'body.avb');
  await page.waitForFunction(() =>
    [...document.querySelectorAll('#preview img')].every((img) => img.complete));
  const figures = await page.evaluate(() =>
    [...document.querySelectorAll('#preview figure')].map((figure) => {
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
  assert.match(await page.textContent('#preview'), /problems: none/);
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
}));

// Generated pairs of other shapes: [groups, image bytes, mask bytes, icon bytes] per AVB.
const shapes = [
  { name: 'one group', head: [1, 5000, 700, 3126], body: [1, 4000, 600] },
  { name: 'many groups', head: [30, 1500, 300, 1000], body: [30, 1200, 250] },
  { name: 'an empty icon', head: [3, 5000, 700], body: [2, 4000, 600] },
];
for (const shape of shapes) {
  test(`a generated pair with ${shape.name} converts to the native bytes`,
       () => withPage(async (page) => {
    const head = path.join(work, 'gen-head.avb');
    const body = path.join(work, 'gen-body.avb');
    makeAvb(head, 'head', ...shape.head);
    makeAvb(body, 'body', ...shape.body);
    await convertsLikeNative(page, head, body, 'Head.avb', 'Body.avb');
    const groups = await page.$$eval('#preview h3', (all) => all.length);
    assert.equal(groups, 1 + shape.head[0] + shape.body[0], 'the icon and every group');
  }));
}

// Files that river refuses: the page shows its own message and offers nothing to save.
const refused = [
  { name: 'a damaged head', headName: 'HEAD.AVB', message: /^HEAD\.AVB is broken: /,
    make: (file) => fs.writeFileSync(file, fs.readFileSync(sampleHead).subarray(0, 60000)) },
  { name: 'a file that is no AVB', headName: 'notes.avb', message: /^notes\.AVB is broken: /,
    make: (file) => fs.writeFileSync(file, 'these are my notes, not an avatar\n'.repeat(200)) },
];
for (const one of refused) {
  test(`${one.name} gets river's own message and nothing to save`,
       () => withPage(async (page) => {
    const head = path.join(work, 'refused.avb');
    one.make(head);
    const native = nativeConvert(head, sampleBody, one.headName, 'body.avb');
    assert.equal(native.status, 255);
    await give(page, 'head', head, one.headName);
    await give(page, 'body', sampleBody, 'body.avb');
    const shown = await settled(page);
    assert.deepEqual(shown.lines, native.lines);
    assert.ok(shown.lines.some((line) => one.message.test(line)), shown.lines.join('|'));
    assert.ok(shown.failed, 'the failure is not marked');
    assert.equal(shown.canSave, false, 'a refused pair can be saved');
    assert.equal(await page.textContent('#preview'), '');
    assert.ok(await page.isVisible('#output'), "river's message is not in view");
  }));
}

// A single AVB of either form, given alone in either place, is inspected and shown.
const alone = [
  { name: 'a two-table AVB', which: 'head', titles: ['head table: 6 records, 4 groups',
                                                     'body table: 4 records, 3 groups'],
    make: (file) => fs.writeFileSync(
      file, nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb').output) },
  { name: 'a single-table body AVB', which: 'body', titles: ['table: 4 records, 3 groups'],
    make: (file) => fs.copyFileSync(sampleBody, file) },
  // The sample head's name, 12 bytes, replaced by as many that JSON and HTML must escape.
  { name: 'an AVB named with quotes, a backslash, markup and a byte beyond ASCII', which: 'head',
    titles: ['table: 6 records, 4 groups', 'R"i\\ve<b>&\\xE9\\x01'],
    make: (file) => {
      const bytes = fs.readFileSync(sampleHead);
      Buffer.from('R"i\\ve<b>&\xe9\x01', 'latin1').copy(bytes, 8);
      fs.writeFileSync(file, bytes);
    } },
  // The converted samples with the image offset of head group 0 (3569) moved far outside.
  { name: 'a two-table AVB with layout problems', which: 'head',
    titles: ['head table: 6 records, 5 groups', 'problems: 2'],
    make: (file) => {
      const bytes = nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb').output;
      const at = bytes.subarray(0, 443).indexOf(Buffer.from([0xf1, 0x0d, 0, 0]));
      assert.ok(at > 0);
      bytes.writeUInt32LE(0x7ffffff0, at);
      fs.writeFileSync(file, bytes);
    } },
];
for (const one of alone) {
  test(`${one.name} given alone is previewed`, () => withPage(async (page) => {
    const file = path.join(work, 'alone.avb');
    one.make(file);
    await give(page, one.which, file, 'avatar.avb');
    const shown = await settled(page);
    assert.equal(shown.failed, false, shown.lines.join('|'));
    assert.equal(shown.canSave, false, 'an AVB only shown can be saved');
    assert.match(shown.status, /^avatar\.avb is shown as it is/);
    const titles = await page.$$eval('#preview h2', (all) => all.map((h) => h.textContent));
    for (const title of one.titles) assert.ok(titles.includes(title), titles.join('|'));
    // The verdict and each problem as native avbinfo words them.
    const summary = nativeSummary(file, 'avatar.avb');
    const verdict = summary.slice(summary.indexOf('\nproblems: ') + 1).trimEnd().split('\n');
    assert.equal(await page.textContent('#preview h2.verdict'), verdict[0]);
    assert.deepEqual(await page.$$eval('#preview .problems li', (all) =>
      all.map((li) => li.textContent)), verdict.slice(1).map((line) => line.trim()));
    assert.equal(await page.textContent('#summary'), summary);
    const pictures = await page.$$eval('#preview img', (all) =>
      all.filter((img) => img.complete && img.naturalWidth > 0).length);
    assert.ok(pictures > 0, 'no picture was decoded');
  }));
}

test('a file that is no AVB, given alone, gets the reason and no preview',
     () => withPage(async (page) => {
  const file = path.join(work, 'notes.avb');
  fs.writeFileSync(file, 'not an avatar');
  const native = spawnSync(paths.avbinfo, ['notes.avb'], { cwd: work });
  assert.equal(native.status, 2);
  await give(page, 'body', file, 'notes.avb');
  const shown = await settled(page);
  assert.ok(shown.failed);
  assert.match(shown.status, /cannot be shown/);
  assert.deepEqual(shown.lines, [native.stderr.toString().trim().replace(/^avbinfo: /, '')]);
  assert.equal(shown.canSave, false);
  assert.equal(await page.textContent('#preview'), '');
}));

test('files dropped on the two places convert like files chosen', () => withPage(async (page) => {
  const native = nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb');
  for (const [which, file, name] of [['head', sampleHead, 'head.avb'],
                                     ['body', sampleBody, 'body.avb']]) {
    const bytes = [...fs.readFileSync(file)];
    const transfer = await page.evaluateHandle(([bytes, name]) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], name));
      return data;
    }, [bytes, name]);
    await page.dispatchEvent(`#${which}-slot`, 'drop', { dataTransfer: transfer });
    assert.equal(await page.$eval(`#${which}-file`, (input) => input.files[0]?.name), name,
                 'the file input does not show the dropped file');
  }
  const shown = await settled(page);
  assert.deepEqual(shown.lines, native.lines);
  const saved = await saveDownload(page, () => page.click('#save'));
  assert.ok(saved.bytes.equals(native.output));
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

let failed = 0;
for (const one of cases) {
  try {
    await one.run();
    console.log(`ok: ${one.name}`);
  } catch (error) {
    ++failed;
    console.log(`FAIL: ${one.name}\n  ${String(error.stack || error).split('\n').join('\n  ')}`);
  }
}
await browser.close();
fs.rmSync(work, { recursive: true, force: true });
console.log(failed === 0 ? `all ${cases.length} cases passed`
                         : `${failed} of ${cases.length} cases failed`);
process.exit(failed === 0 ? 0 : 1);
