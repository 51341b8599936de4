// Browser test of the page's Replace and Download: opens the built page from disk in Chromium (or,
// with RIVER_BROWSER=firefox, in Firefox), converts the samples (or gives it a converted AVB alone)
// through its file inputs, replaces pictures through each picture's own Replace input, presses
// Undo, Download and Save, and checks what it saves against the console loop it stands for (native
// `avbinfo --extract`, a bitmap copied over its side file, `river 2`), byte for byte; the bitmaps
// that it writes from PNG pictures against the ones they replace; what it refuses, in words; and
// the PNG it downloads. RIVER_EDIT_SCREENSHOTS names a folder for pictures of the section at 1280
// and 375 pixels.
//
//   node edit_test.mjs [WORDS]   (only the cases whose names hold WORDS; RIVER_PAGE,
//                                RIVER_BINARY, RIVER_AVBINFO, RIVER_BENCH_AVB, CHROMIUM and
//                                FIREFOX name other places than the defaults)
// Exit status 0 when every case passes, 1 when one fails, 77 when the test cannot run here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { encodeBmp, pixelsOffset, strideOf } from './bmp_write.mjs';
import { encodeGif } from './gif_write.mjs';
import { encodeJpeg, rgbOf } from './jpeg_write.mjs';
import { decodeBmp, decodePng } from './pixels.mjs';
import { encodePng } from './png_write.mjs';
import { axeViolations, contrast, give, inFirefox, launch, loadModule, missing, nativeConvert,
         openPage, paths, runCases, saveDownload, settled, tempDir } from './support.mjs';

const why = await missing();
if (why) {
  console.log(`SKIP: the edit test cannot run: ${why}`);
  process.exit(77);
}

const work = tempDir('river-edit-test-');
const browser = await launch();
const cases = [];
const test = (name, run, only) => cases.push({ name, run, only });

// The samples converted by the native river: the two-table AVB that the cases edit.
const converted = nativeConvert(path.join(paths.examples, 'head.avb'),
                                path.join(paths.examples, 'body.avb'), 'head.avb', 'body.avb');
assert.equal(converted.status, 0, converted.lines.join('|'));
const avb = converted.output;

// The console loop: `avbinfo --extract edit NAME`, each replaced bitmap copied over its side
// file, `river 2 edit/BASE`. Returns the new AVB and the side files as extracted.
function nativeEdit(bytes, name, replaced) {
  const dir = tempDir('river-edit-native-');
  try {
    fs.writeFileSync(path.join(dir, name), bytes);
    const extract = spawnSync(paths.avbinfo, ['--extract', 'edit', name], { cwd: dir });
    assert.equal(extract.status, 0, extract.stderr.toString());
    const sides = {};
    for (const file of fs.readdirSync(path.join(dir, 'edit'))) {
      sides[file] = fs.readFileSync(path.join(dir, 'edit', file));
    }
    for (const [file, content] of Object.entries(replaced)) {
      fs.writeFileSync(path.join(dir, 'edit', file), content);
    }
    const base = name.replace(/\.avb$/i, '');
    const build = spawnSync(paths.river, ['2', 'edit/' + base], { cwd: dir, input: 'y' });
    assert.equal(build.status, 0, build.stdout.toString());
    return { output: fs.readFileSync(path.join(dir, 'edit', base + '.AVB')), sides };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// avbinfo's exit status and lines on `bytes`, saved as `name`.
function nativeInfo(bytes, name) {
  const file = path.join(work, name);
  fs.writeFileSync(file, bytes);
  const run = spawnSync(paths.avbinfo, [file]);
  return { status: run.status, text: run.stdout.toString() };
}

async function withPage(run, viewport = { width: 1280, height: 900 }, options = {}) {
  const opened = await openPage(browser, viewport, options);
  try {
    await run(opened.page);
    const foreign = opened.requests.filter((url) => !/^(file|blob):/.test(url));
    assert.deepEqual(foreign, [], 'the page made a request that leaves the machine');
    assert.deepEqual(opened.errors, [], 'the page threw');
    assert.deepEqual(opened.policy, [], 'the page broke its own policy');
  } finally {
    await opened.context.close();
  }
}

const sampleHead = path.join(paths.examples, 'head.avb');
const sampleBody = path.join(paths.examples, 'body.avb');

// The samples given to the page and converted; waits for the section of Replace.
async function convertSamples(page) {
  await give(page, 'head', sampleHead, 'head.avb');
  await settled(page);
  await give(page, 'body', sampleBody, 'body.avb');
  const shown = await settled(page);
  assert.ok(shown.canSave, 'no save button after the conversion');
  await openEdit(page);
}

// Opens the section of Replace by a click on its title.
async function openEdit(page) {
  await page.waitForSelector('#edit:not([hidden])');
  assert.equal(await page.$eval('#edit', (box) => box.open), false, 'the section starts open');
  await page.click('#edit-title');
  await page.waitForSelector('#edit[open]');
}

const answered = (page) => page.$eval('#edit', (box) => Number(box.dataset.done));

// Waits until the section has answered one more change than `before`.
async function changed(page, before) {
  await page.waitForFunction((n) => {
    const box = document.getElementById('edit');
    return Number(box.dataset.done) > n && box.getAttribute('aria-busy') === 'false';
  }, before);
}

const mimeOf = (name) => ({ png: 'image/png', jpg: 'image/jpeg', gif: 'image/gif' })[
  name.replace(/.*\./, '').toLowerCase()] || 'image/bmp';

// Gives `bytes` to the Replace input of picture `index` under `name`, and waits for the answer.
async function replace(page, index, bytes, name) {
  const before = await answered(page);
  await page.setInputFiles(`#replace-${index}`, typeof bytes === 'string' ? bytes : {
    name, mimeType: mimeOf(name), buffer: Buffer.from(bytes),
  });
  await changed(page, before);
}

async function undo(page, index) {
  const before = await answered(page);
  await page.click(`#undo-${index}`);
  await changed(page, before);
}

const saved = async (page) => (await saveDownload(page, () => page.click('#save'))).bytes;

// The native extraction's side file of `name` in `bytes`.
const sideOf = (bytes, name) => nativeEdit(bytes, 'head.avb', {}).sides[name];

// The side files of the converted samples, and the index of each picture on the page: the
// icon, then each head group's image, mask A and mask B, then each body group's image and mask.
const sideFiles = nativeEdit(avb, 'head.avb', {}).sides;
const pictureNames = ['head.bmp'];
for (let g = 0; g < 4; ++g) {
  pictureNames.push(...['HDGRP_', 'HDMSKA', 'HDMSKB'].map((p) => `${p}0${g}.BMP`));
}
for (let g = 0; g < 3; ++g) pictureNames.push(...['BDGRP_', 'BDMSK_'].map((p) => `${p}0${g}.BMP`));
const indexOf = (name) => pictureNames.indexOf(name);

// The bitmaps that a saved AVB holds and a decoder of its own reads, as the browser reads them
// on the page: every picture that the section shows after a change.
async function everyBitmapReads(page, bytes) {
  const sides = nativeEdit(bytes, 'head.avb', {}).sides;
  for (const name of pictureNames) {
    if (sides[name].length === 0) continue;  // mask A at mask B's offset
    const bitmap = decodeBmp(sides[name]);
    assert.ok(bitmap && bitmap.width > 0 && bitmap.height > 0, `${name} does not decode`);
  }
  await page.waitForFunction(() =>
    [...document.querySelectorAll('#edit img')].every((img) => img.complete));
  const undrawn = await page.$$eval('#edit img', (all) =>
    all.filter((img) => img.naturalWidth === 0).map((img) => img.alt));
  assert.deepEqual(undrawn, [], 'the browser cannot draw these pictures');
}

test('nothing replaced, or replaced and undone, or a BMP by the same BMP: the same bytes',
     () => withPage(async (page) => {
  await convertSamples(page);
  const cards = await page.$$eval('#edit .edit-card', (all) => all.length);
  assert.equal(cards, pictureNames.length, 'a card for every picture');
  assert.ok((await saved(page)).equals(avb), 'the converted AVB without a change');
  const i = indexOf('HDGRP_01.BMP');
  await replace(page, i, sideFiles['BDGRP_00.BMP'], 'other.bmp');
  assert.ok(!(await saved(page)).equals(avb));
  await undo(page, i);
  assert.equal(await page.$(`#undo-${i}`), null, 'Undo stays after the undo');
  assert.ok((await saved(page)).equals(avb), 'replaced and undone');
  await replace(page, i, sideFiles['HDGRP_01.BMP'], 'HDGRP_01.BMP');
  assert.ok((await saved(page)).equals(avb), 'a BMP replaced by the same BMP');
}));

test('a two-table AVB given alone: nothing to save until a picture is replaced',
     () => withPage(async (page) => {
  const file = path.join(work, 'converted.avb');
  fs.writeFileSync(file, avb);
  await give(page, 'head', file, 'Converted.avb');
  await settled(page);
  await openEdit(page);
  assert.equal(await page.isVisible('#save'), false);
  await replace(page, indexOf('head.bmp'), sideFiles['head.bmp'], 'icon.bmp');
  const bytes = await saveDownload(page, () => page.click('#save'));
  assert.equal(bytes.name, 'Converted.avb');
  assert.ok(bytes.bytes.equals(avb), 'the icon replaced by itself');
  await undo(page, indexOf('head.bmp'));
  assert.equal(await page.isVisible('#save'), false, 'nothing to save once undone');
}));

test('BMPs replaced through the page give what the console loop gives, byte for byte',
     () => withPage(async (page) => {
  await convertSamples(page);
  // The sad face in the place of the happy one, a body mask in that of mask A (stored then for
  // the first time), and the icon in that of a body mask: bitmaps of other sizes.
  const replaced = { 'HDGRP_00.BMP': sideFiles['HDGRP_01.BMP'],
                     'HDMSKA02.BMP': sideFiles['BDMSK_01.BMP'],
                     'BDMSK_02.BMP': sideFiles['head.bmp'] };
  // Two through their Replace inputs, one dropped on its picture.
  await replace(page, indexOf('HDGRP_00.BMP'), replaced['HDGRP_00.BMP'], 'sad.bmp');
  await replace(page, indexOf('HDMSKA02.BMP'), replaced['HDMSKA02.BMP'], 'mask.bmp');
  const before = await answered(page);
  await page.evaluate(({ index, bytes }) => {
    const list = new DataTransfer();
    list.items.add(new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], 'icon.bmp',
                            { type: 'image/bmp' }));
    const card = document.querySelector(`#edit .edit-card[data-index="${index}"]`);
    for (const type of ['dragenter', 'dragover', 'drop']) {
      card.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true,
                                               dataTransfer: list }));
    }
  }, { index: indexOf('BDMSK_02.BMP'), bytes: replaced['BDMSK_02.BMP'].toString('base64') });
  await changed(page, before);
  assert.equal(await page.textContent('#status'), 'Converted: head.avb is ready to save.',
               'the drop on a picture was taken for AVBs');
  const native = nativeEdit(avb, 'head.avb', replaced).output;
  const bytes = await saved(page);
  assert.ok(bytes.equals(native), `the page saves ${bytes.length} bytes, the console loop ` +
                                  `${native.length} other ones`);
  assert.match(await page.textContent('#edit-state'), /3 pictures replaced/);
  // The avatar after the conversion shows the new pictures, under its own title.
  assert.match(await page.textContent('#pictures'), /After: head\.avb, head and body in one file/);
  await everyBitmapReads(page, bytes);
  // Before and after, side by side, for each replaced picture (mask A's before is mask B's).
  const pairs = await page.$$eval('#edit .edit-card', (all) => all.filter((card) =>
    card.querySelectorAll('figure').length === 2).map((card) => Number(card.dataset.index)));
  assert.deepEqual(pairs, Object.keys(replaced).map(indexOf).sort((a, b) => a - b));
}));

// Records the Blob behind every picture address the page makes, and every address let go.
const watchAddresses = (page) => page.evaluate(() => {
  window.blobOf = new Map();
  window.letGo = new Set();
  const make = URL.createObjectURL, revoke = URL.revokeObjectURL;
  URL.createObjectURL = (blob) => {
    const address = make(blob);
    window.blobOf.set(address, blob);
    return address;
  };
  URL.revokeObjectURL = (address) => {
    window.letGo.add(address);
    return revoke(address);
  };
});

// Each picture of the section, as the bytes behind its address: { index: bytes } of the last
// picture of each card (the one after a change), and every address shown.
async function shownBitmaps(page) {
  const shown = await page.$$eval('#edit .edit-card', (cards) => Promise.all(cards.map(
    async (card) => {
      const all = card.querySelectorAll('img');
      if (all.length === 0) return null;
      const blob = window.blobOf.get(all[all.length - 1].src);
      const bytes = new Uint8Array(await blob.arrayBuffer());
      return [card.dataset.index, btoa(String.fromCharCode(...bytes))];
    })));
  const addresses = await page.$$eval('#edit img, #pictures img', (all) => all.map((img) =>
    img.src));
  return { bitmaps: Object.fromEntries(shown.filter(Boolean).map(([index, text]) =>
    [index, Buffer.from(text, 'base64')])), addresses };
}

// Every card shows the bitmap of its picture in `bytes`, the AVB saved.
async function showsSaved(page, bytes, why) {
  const sides = nativeEdit(bytes, 'head.avb', {}).sides;
  const { bitmaps } = await shownBitmaps(page);
  for (const [index, shown] of Object.entries(bitmaps)) {
    assert.ok(shown.equals(sides[pictureNames[index]]),
              `${why}: the card of ${pictureNames[index]} shows another bitmap`);
  }
}

test('changes and undos in any order give what the console loop gives, each picture shown is ' +
     'the one saved, and another AVB after has its own pictures', () => withPage(async (page) => {
  await watchAddresses(page);
  await convertSamples(page);
  const image = indexOf('HDGRP_00.BMP'), body = indexOf('BDGRP_01.BMP');
  await replace(page, image, sideFiles['HDGRP_01.BMP'], 'sad.bmp');
  await replace(page, body, sideFiles['head.bmp'], 'icon.bmp');
  await undo(page, image);
  let native = nativeEdit(avb, 'head.avb', { 'BDGRP_01.BMP': sideFiles['head.bmp'] }).output;
  let bytes = await saved(page);
  assert.ok(bytes.equals(native), 'a change undone while another stays');
  await showsSaved(page, bytes, 'a change undone');
  await replace(page, image, sideFiles['BDMSK_00.BMP'], 'mask.bmp');
  await replace(page, body, sideFiles['HDGRP_02.BMP'], 'happy.bmp');
  native = nativeEdit(avb, 'head.avb', { 'BDGRP_01.BMP': sideFiles['HDGRP_02.BMP'],
                                         'HDGRP_00.BMP': sideFiles['BDMSK_00.BMP'] }).output;
  bytes = await saved(page);
  assert.ok(bytes.equals(native), 'a picture replaced again, after an undo and after a change');
  await showsSaved(page, bytes, 'replaced again');
  // The addresses of the pictures go with the outcome.
  const { addresses } = await shownBitmaps(page);
  await page.click('#start-over');
  await settled(page);
  const kept = await page.evaluate((all) => all.filter((one) => !window.letGo.has(one)),
                                   addresses);
  assert.deepEqual(kept, [], 'picture addresses kept after Start over');
  // That AVB given alone: its pictures are its own, not those of the session before.
  const file = path.join(work, 'changed.avb');
  fs.writeFileSync(file, bytes);
  await give(page, 'head', file, 'changed.avb');
  await settled(page);
  await openEdit(page);
  await replace(page, image, sideFiles['HDGRP_03.BMP'], 'other.bmp');
  native = nativeEdit(bytes, 'changed.avb', { 'HDGRP_00.BMP': sideFiles['HDGRP_03.BMP'] }).output;
  const again = await saveDownload(page, () => page.click('#save'));
  assert.ok(again.bytes.equals(native), 'a change of the AVB given alone');
  await showsSaved(page, again.bytes, 'the AVB given alone');
}));

test('a picture of 4000 x 4000 pixels is saved whole and shown by a copy of 512 pixels, ' +
     'let go with its Undo', () => withPage(async (page) => {
  await watchAddresses(page);
  await convertSamples(page);
  const i = indexOf('HDGRP_00.BMP');
  const side = 4000;
  await replace(page, i, encodePng(side, side, (x, y) => [x & 255, y & 255, 7]), 'large.png');
  const written = decodeBmp(sideOf(await saved(page), 'HDGRP_00.BMP'));
  assert.deepEqual([written.width, written.height], [side, side]);
  assert.deepEqual(written.at(300, 5), [300 & 255, 5, 7]);
  const last = `#edit .edit-card[data-index="${i}"] figure:last-of-type img`;
  await page.waitForFunction((selector) => {
    const img = document.querySelector(selector);
    return img && img.src !== '' && img.complete;
  }, last);
  const shown = await page.$eval(last, (img) => ({
    address: img.src, width: img.naturalWidth, height: img.naturalHeight,
    type: window.blobOf.get(img.src).type }));
  assert.deepEqual([shown.width, shown.height, shown.type], [512, 512, 'image/png'],
                   'the picture of 4000 x 4000 pixels is shown as it is');
  await undo(page, i);
  await page.waitForFunction((address) => window.letGo.has(address), shown.address,
                             { timeout: 10000 });
  assert.ok((await saved(page)).equals(avb), 'undone');
}));

test("PNGs of the 24-bit images' own pixels give back the same AVB",
     () => withPage(async (page) => {
  await convertSamples(page);
  for (const name of ['HDGRP_02.BMP', 'BDGRP_01.BMP', 'head.bmp']) {
    const bitmap = decodeBmp(sideFiles[name]);
    assert.equal(sideFiles[name].readUInt16LE(28), 24);
    await replace(page, indexOf(name),
                  encodePng(bitmap.width, bitmap.height, (x, y) => bitmap.at(x, y)), 'own.png');
  }
  assert.ok((await saved(page)).equals(avb), 'the pixel rows, headers or layout differ');
}));

test('a PNG for a 1-bit mask gives its palette and the nearest colours',
     () => withPage(async (page) => {
  await convertSamples(page);
  const original = sideFiles['HDMSKB00.BMP'];
  assert.equal(original.readUInt16LE(28), 1);
  // Greys and colours of another size: dark ones become the palette's black, light ones white.
  const width = 37, height = 11;
  const colours = [[0, 0, 0], [255, 255, 255], [100, 100, 100], [200, 180, 220], [20, 200, 10],
                   [130, 126, 127], [250, 10, 10]];
  const pick = (x, y) => colours[(x + 3 * y) % colours.length];
  await replace(page, indexOf('HDMSKB00.BMP'), encodePng(width, height, pick), 'mask.png');
  const bytes = await saved(page);
  const made = sideOf(bytes, 'HDMSKB00.BMP');
  assert.equal(made.readUInt16LE(28), 1);
  assert.ok(made.subarray(14, 62).equals(Buffer.concat([original.subarray(14, 18),
    made.subarray(18, 26), original.subarray(26, 34), made.subarray(34, 38),
    original.subarray(38, 62)])), 'the header or the palette changed beyond the size fields');
  assert.equal(made.readInt32LE(18), width);
  assert.equal(made.readInt32LE(22), height, 'rows bottom-up as in the mask');
  const stride = 8;  // 37 bits, padded to four bytes
  assert.equal(made.length, original.readUInt32LE(10) + stride * height);
  assert.equal(made.readUInt32LE(2), made.length);
  const bitmap = decodeBmp(made);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = pick(x, y);
      const want = r * r + g * g + b * b <= (255 - r) ** 2 + (255 - g) ** 2 + (255 - b) ** 2
                     ? [0, 0, 0] : [255, 255, 255];
      assert.deepEqual(bitmap.at(x, y), want, `pixel ${x},${y} of ${pick(x, y)}`);
    }
    // The padding bits and bytes of every row are zero.
    const row = made.subarray(62 + y * stride, 62 + (y + 1) * stride);
    assert.equal(row[4] & 0x07, 0);
    assert.deepEqual([...row.subarray(5)], [0, 0, 0]);
  }
  await everyBitmapReads(page, bytes);
  // The mask is now of another size than its image: said beside the image.
  const note = await page.textContent(`#edit .edit-card[data-index="${indexOf('HDGRP_00.BMP')}"]`);
  assert.match(note, /This picture is 96 × 96 pixels, its mask B 37 × 11\./);
}));

// Pictures in every form of bitmap that the page writes, from PNG, JPEG and GIF files. Each
// case puts a bitmap of its form in one place of the samples' avatar (by the console loop), and
// replaces it on the page by a picture of another size whose decoded pixels the test knows:
// the PNG's own, the GIF's first frame, the JPEG's blocks (one colour each, so that a decoder
// rounds only the conversion to RGB: within 1 of it, exact for greys). The bitmap saved in its
// place must be the test's own bitmap of that form with the picture's pixels: the headers and
// the palette kept, the new size, each pixel the nearest colour of the palette (the first of
// equal ones) or its channels rounded to the masks' widths, a pixel that is not opaque laid on
// white unless the form has an alpha channel, the rows in the form's order and padded with
// zeros.
const png = (width, height, pixel) => ({
  name: 'picture.png', width, height, bytes: encodePng(width, height, pixel),
  colour: (x, y) => { const [r, g, b, a = 255] = pixel(x, y); return [r, g, b, a]; },
  translucent: Array.from({ length: width * height },
                          (_, i) => pixel(i % width, Math.floor(i / width))[3] ?? 255)
                 .some((a) => a !== 255),
});
const jpeg = (width, height, block) => {
  let grey = true;
  for (let by = 0; by < height / 8; ++by) {
    for (let bx = 0; bx < width / 8; ++bx) {
      const [, cb, cr] = block(bx, by);
      grey &&= cb === 128 && cr === 128;
    }
  }
  return { name: 'picture.jpg', width, height, bytes: encodeJpeg(width, height, block),
           colour: (x, y) => [...rgbOf(block(x >> 3, y >> 3)), 255], tolerance: grey ? 0 : 1 };
};
// A GIF of two frames: the page takes the first, the second is of other colours.
const gif = (width, height, palette, index, transparent) => ({
  name: 'picture.gif', width, height,
  bytes: encodeGif(width, height, palette, [{ index, transparent },
                                            { index: (x, y) => (index(x, y) + 1) & 255 }]),
  colour: (x, y) => (index(x, y) === transparent ? [0, 0, 0, 0] : [...palette[index(x, y)], 255]),
});

const greys = (n) => Array.from({ length: n },
                                (_, i) => Array(3).fill(Math.round((255 * i) / (n - 1))));
const cube = Array.from({ length: 216 }, (_, i) => [51 * Math.floor(i / 36),
                                                    51 * (Math.floor(i / 6) % 6), 51 * (i % 6)]);
const gifColours = Array.from({ length: 256 }, (_, i) =>
  [(i * 37) & 255, (i * 91 + 40) & 255, (255 - i * 13) & 255]);
const alphas = [0, 1, 2, 5, 10, 50, 128, 200, 254, 255];
const blocks = (bx, by) => [[30 + 40 * bx, 128, 128], [120, 60 + 20 * by, 200], [200, 100, 90],
                            [76, 85, 255], [0, 128, 128], [255, 128, 128],
                            [150, 200, 40]][(bx + 2 * by) % 7];

const formCases = [
  { slot: 'HDMSKB01.BMP', what: '1 bit, rows top-down, from the first frame of a GIF',
    form: { bits: 1, palette: [[20, 40, 160], [250, 160, 30]], topDown: true },
    picture: gif(37, 11, gifColours, (x, y) => (x * 3 + y * 5) % 16) },
  { slot: 'HDMSKB02.BMP', what: '2 bits, a colour halfway between two takes the first',
    form: { bits: 2, palette: [[0, 0, 0], [100, 0, 0], [255, 255, 255], [100, 0, 0]] },
    picture: png(19, 5, (x, y) => [[50, 0, 0], [100, 0, 0], [180, 180, 180], [0, 0, 0, 128],
                                   [99, 2, 1], [250, 240, 255], [120, 40, 40, 30]][(x + y) % 7]) },
  { slot: 'BDMSK_00.BMP', what: '4 bits, six of its 16 colours used, from a JPEG of grey blocks',
    form: { bits: 4, used: 6, palette: [[0, 0, 0], [60, 60, 60], [128, 128, 128], [190, 190, 190],
                                        [255, 255, 255], [255, 0, 0], ...greys(10)] },
    picture: jpeg(13, 20, (bx, by) => [(bx * 97 + by * 41 + 20) & 255, 128, 128]) },
  { slot: 'HDMSKA00.BMP', what: "4 bits: mask A at mask B's offset takes mask B's form",
    formOf: 'HDMSKB00.BMP', form: { bits: 4, palette: greys(16) },
    picture: png(10, 10, (x, y) => [x * 25, y * 25, 128]) },
  { slot: 'BDGRP_00.BMP', what: '8 bits, 256 colours, from a GIF with a transparent colour',
    form: { bits: 8, palette: [...cube, ...greys(40)] },
    picture: gif(29, 17, gifColours, (x, y) => (x * 7 + y * 13) & 255, 3) },
  { slot: 'BDMSK_01.BMP', what: '8 bits, 20 colours used, rows top-down, the pixels\' size given',
    form: { bits: 8, used: 20, palette: [...greys(10), ...cube.slice(100, 110)], topDown: true,
            sizeImage: true },
    picture: png(13, 9, (x, y) => [x * 20, 255 - y * 28, (x * y * 5) & 255]) },
  { slot: 'HDGRP_00.BMP', what: '16 bits of 5-5-5, a pixel not opaque laid on white',
    form: { bits: 16 },
    picture: png(7, 6, (x, y) => [x * 37, y * 45, (x * y * 11) & 255, (x + y) % 3 ? 255 : 90]) },
  { slot: 'HDGRP_01.BMP', what: '16 bits of 5-6-5 masks after a 40-byte header, from a GIF',
    form: { bits: 16, compression: 3, masks: [0xf800, 0x07e0, 0x001f, 0] },
    picture: gif(11, 7, gifColours, (x, y) => (x * 11 + y * 3) & 255) },
  { slot: 'BDMSK_02.BMP', what: '16 bits of 4-4-4-4 with an alpha channel, a 108-byte header',
    form: { bits: 16, header: 108, compression: 3, masks: [0x0f00, 0x00f0, 0x000f, 0xf000] },
    picture: png(6, 5, (x, y) => [x * 50, y * 60, 200, alphas[(x + 2 * y) % alphas.length]]) },
  { slot: 'HDGRP_02.BMP', what: '24 bits, rows top-down, from a JPEG of coloured blocks',
    form: { bits: 24, topDown: true },
    picture: jpeg(37, 19, blocks) },
  { slot: 'BDGRP_01.BMP', what: '24 bits, from a GIF with a transparent colour',
    form: { bits: 24 },
    picture: gif(5, 3, gifColours, (x, y) => x + 5 * y, 7) },
  { slot: 'HDGRP_03.BMP', what: '32 bits without masks: laid on white, the fourth byte zero',
    form: { bits: 32, sizeImage: true },
    picture: png(9, 4, (x, y) => [x * 30, y * 60, 255 - x * 20, alphas[(x + y) % alphas.length]]) },
  { slot: 'head.bmp', what: '32 bits with an alpha channel: colours and alpha as the PNG has them',
    form: { bits: 32, header: 124, compression: 3, masks: [0xff0000, 0xff00, 0xff, 0xff000000] },
    picture: png(10, 3, (x, y) => [200 - y * 90, 100 + y * 50, 51, alphas[x]]) },
  { slot: 'BDGRP_02.BMP', what: '32 bits of RGBA masks in a 108-byte header, from a JPEG',
    form: { bits: 32, header: 108, compression: 3,
            masks: [0xff000000, 0xff0000, 0xff00, 0xff] },
    picture: jpeg(16, 16, blocks) },
];

const hasAlpha = (form) => form.compression === 3 && (form.header || 40) > 40 && form.masks[3] !== 0;

// The number a pixel of colour [r, g, b, a] is stored as in a bitmap of `form`.
function storedAs(form, [r, g, b, a]) {
  const alpha = hasAlpha(form);
  if (!alpha && a !== 255) {
    [r, g, b] = [r, g, b].map((v) => Math.round((v * a + 255 * (255 - a)) / 255));
  }
  if (form.bits <= 8) {
    const colours = form.palette.slice(0, form.used || form.palette.length);
    const distances = colours.map(([pr, pg, pb]) => (pr - r) ** 2 + (pg - g) ** 2 + (pb - b) ** 2);
    return distances.indexOf(Math.min(...distances));
  }
  if (form.bits === 24) return (r << 16) | (g << 8) | b;
  const masks = form.compression === 3 ? form.masks
                : form.bits === 16 ? [0x7c00, 0x03e0, 0x001f, 0] : [0xff0000, 0xff00, 0xff, 0];
  let stored = 0;
  [r, g, b, alpha ? a : 0].forEach((v, k) => {
    const mask = masks[k];
    if (mask === 0) return;
    const shift = Math.log2(mask & -mask);  // of the mask's lowest bit
    stored += Math.round((v * (mask / 2 ** shift)) / 255) * 2 ** shift;
  });
  return stored;
}

// Where `made` differs from `want`, a bitmap of `form` and `width` pixels a row; in the pixels,
// each byte may be `tolerance` away. '' when they agree.
function bitmapDifference(made, want, form, width, tolerance) {
  if (made.length !== want.length) return `${made.length} bytes, not ${want.length}`;
  const pixels = pixelsOffset(form);
  const stride = strideOf(width, form.bits);
  for (let i = 0; i < want.length; ++i) {
    const inRow = (i - pixels) % stride;
    const slack = i >= pixels && inRow < (width * form.bits) / 8 ? tolerance : 0;
    if (Math.abs(made[i] - want[i]) <= slack) continue;
    if (i < pixels) return `header byte ${i} is ${made[i]}, not ${want[i]}`;
    const row = Math.floor((i - pixels) / stride);
    const y = form.topDown ? row : want.readInt32LE(22) - 1 - row;
    const [m, w] = [decodeBmp(made), decodeBmp(want)];
    // The first pixel of the byte that differs.
    let x = Math.floor((inRow * 8) / form.bits);
    const last = Math.min(width, ((inRow + 1) * 8) / form.bits) - 1;
    while (x < last && m.value(x, y) === w.value(x, y)) ++x;
    return `byte ${i} is ${made[i]}, not ${want[i]}: ` +
           (m.value(x, y) !== w.value(x, y) ? `pixel ${x},${y} stored as ${m.value(x, y)}, ` +
                                               `not ${w.value(x, y)}` : `padding of row ${y}`);
  }
  return '';
}

test('pictures from PNG, JPEG and GIF files in every form of bitmap the page writes',
     () => withPage(async (page) => {
  // Firefox's decoders give the colours of a pixel not opaque premultiplied by its alpha, though
  // asked not to, so the page takes them from a canvas, rounded: laid on white in a form of a
  // byte a channel they come within 1; the other rows of such pictures, and the 2-bit row
  // (Firefox draws no bitmap of 2 bits), hold in Chromium.
  const onWhiteInBytes = (one) => [24, 32].includes(one.form.bits) && !hasAlpha(one.form);
  const rows = formCases.filter((one) => !inFirefox || one.form.bits !== 2 &&
                                         (!one.picture.translucent || onWhiteInBytes(one)))
    .map((one) => (inFirefox && one.picture.translucent
      ? { ...one, picture: { ...one.picture, tolerance: 1 } } : one));
  // The avatar with a bitmap of each case's form in its place.
  const originals = {};
  for (const one of rows) {
    // A pixel's bytes may each be off by the tolerance only where each channel is a byte.
    const byteMask = (mask) => mask === 0 || [0, 8, 16, 24].some((s) => mask === 255 * 2 ** s);
    assert.ok(!one.picture.tolerance || one.form.bits === 24 ||
              (one.form.bits === 32 && (one.form.masks || []).every(byteMask)),
              `${one.what}: a tolerance needs a byte for each channel`);
    const values = one.form.bits <= 8 ? one.form.used || one.form.palette.length : 7;
    originals[one.formOf || one.slot] = encodeBmp(one.form, 6, 4, (x, y) => (x + y) % values);
  }
  const forms = nativeEdit(avb, 'head.avb', originals).output;
  const file = path.join(work, 'forms.avb');
  fs.writeFileSync(file, forms);
  await give(page, 'head', file, 'forms.avb');
  await settled(page);
  await openEdit(page);
  for (const one of rows) {
    await replace(page, indexOf(one.slot), one.picture.bytes, one.picture.name);
    const refused = await page.$$eval(
      `#edit .edit-card[data-index="${indexOf(one.slot)}"] .edit-note.failed`,
      (notes) => notes.map((note) => note.textContent));
    assert.deepEqual(refused, [], one.what);
  }
  const bytes = await saved(page);
  const sides = nativeEdit(bytes, 'head.avb', {}).sides;
  const wrong = [];
  const written = {};
  for (const one of rows) {
    const { width, height, colour, tolerance = 0 } = one.picture;
    const want = encodeBmp(one.form, width, height, (x, y) => storedAs(one.form, colour(x, y)));
    written[one.slot] = sides[one.slot];
    const difference = bitmapDifference(sides[one.slot], want, one.form, width, tolerance);
    if (difference) wrong.push(`${one.what} (${one.slot}): ${difference}`);
  }
  assert.deepEqual(wrong, [], 'bitmaps written other than the test expects');
  // Nothing else of the avatar changed: it is what the console loop gives with those bitmaps.
  assert.ok(bytes.equals(nativeEdit(forms, 'head.avb', written).output));
  await everyBitmapReads(page, bytes);
}));

test('Download gives every form of bitmap as a PNG of its pixels, alpha and all', async () => {
  // Firefox draws no bitmap of 2 bits, widens 5 or 6 bits of a colour to 8 with another
  // rounding (one off here and there) and premultiplies colours by alpha (losing those under a
  // transparent pixel): those rows hold in Chromium.
  const rows = formCases.filter((one) => !inFirefox ||
                                         ![2, 16].includes(one.form.bits) && !hasAlpha(one.form));
  // The avatar holding, in each case's place, the bitmap that the case expects there.
  const bitmaps = {};
  for (const one of rows) {
    const { width, height, colour } = one.picture;
    bitmaps[one.slot] = encodeBmp(one.form, width, height,
                                  (x, y) => storedAs(one.form, colour(x, y)));
  }
  const file = path.join(work, 'downloads.avb');
  fs.writeFileSync(file, nativeEdit(avb, 'head.avb', bitmaps).output);
  const wrong = [];
  // Chromium starts no more than ten downloads of a page in a second: seven a page.
  for (let first = 0; first < rows.length; first += 7) {
    await withPage(async (page) => {
      await give(page, 'head', file, 'downloads.avb');
      await settled(page);
      await openEdit(page);
      for (const one of rows.slice(first, first + 7)) {
        const bitmap = decodeBmp(bitmaps[one.slot]);
        const png = decodePng((await saveDownload(page, () =>
          page.click(`#download-${indexOf(one.slot)}`))).bytes);
        if (png.width !== bitmap.width || png.height !== bitmap.height) {
          wrong.push(`${one.what}: ${png.width} x ${png.height}`);
          continue;
        }
        search: for (let y = 0; y < bitmap.height; ++y) {
          for (let x = 0; x < bitmap.width; ++x) {
            const made = [...png.at(x, y), png.alpha(x, y)];
            const want = [...bitmap.at(x, y), bitmap.alpha(x, y)];
            if (made.join() !== want.join()) {
              wrong.push(`${one.what}: pixel ${x},${y} is ${made}, not ${want}`);
              break search;
            }
          }
        }
      }
    });
  }
  assert.deepEqual(wrong, [], 'PNGs other than their bitmaps');
});

test('an image of another size: no problem, new half sizes, extracted back as written',
     () => withPage(async (page) => {
  await convertSamples(page);
  const width = 71, height = 45;
  const png = encodePng(width, height, (x, y) => [x * 3, y * 5, (x * y) & 255]);
  await replace(page, indexOf('HDGRP_03.BMP'), png, 'bigger.png');
  const bytes = await saved(page);
  const info = nativeInfo(bytes, 'other-size.avb');
  assert.equal(info.status, 0, info.text);
  assert.match(info.text, /problems: none/);
  // Group 3 is the sixth mood, record 5: it carries half the new width and height.
  const l = bytes.indexOf(0, 8) - 8;
  assert.equal(bytes.readInt16LE(l + 50 + 43 * 5), Math.trunc(width / 2));
  assert.equal(bytes.readInt16LE(l + 52 + 43 * 5), Math.trunc(height / 2));
  assert.equal(bytes.readInt16LE(l + 50 + 43 * 4), 48, 'another group changed');
  const again = sideOf(bytes, 'HDGRP_03.BMP');
  const image = decodeBmp(again);
  assert.deepEqual([image.width, image.height], [width, height]);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      assert.deepEqual(image.at(x, y), [x * 3, y * 5, (x * y) & 255], `pixel ${x},${y}`);
    }
  }
  const card = `#edit .edit-card[data-index="${indexOf('HDGRP_03.BMP')}"]`;
  assert.match(await page.textContent(card),
               /This picture is 71 × 45 pixels, its mask B 96 × 96\./);
  // A second change of the same picture replaces the first; Undo goes back to the original.
  const again2 = encodePng(20, 30, () => [9, 8, 7]);
  await replace(page, indexOf('HDGRP_03.BMP'), again2, 'small.png');
  assert.equal(decodeBmp(sideOf(await saved(page), 'HDGRP_03.BMP')).width, 20);
  await undo(page, indexOf('HDGRP_03.BMP'));
  assert.ok((await saved(page)).equals(avb));
}));

test('a picture that cannot be used is refused in words, and the avatar stays',
     () => withPage(async (page) => {
  await convertSamples(page);
  const i = indexOf('BDGRP_02.BMP');
  await replace(page, i, sideFiles['HDGRP_01.BMP'], 'sad.bmp');
  const before = await saved(page);
  const card = `#edit .edit-card[data-index="${i}"]`;
  // A file of 2 GiB on disk, without its bytes: it is refused by its size, never read.
  const huge = path.join(work, 'huge.bmp');
  fs.writeFileSync(huge, 'BM');
  fs.truncateSync(huge, 2 ** 31);
  const cases = [
    ['notes.png', Buffer.from('these are my notes, not a picture\n'),
     /notes\.png is not a picture this page can read\. Choose a BMP, PNG, JPEG or GIF file\./],
    ['short.bmp', Buffer.from('BM' + 'x'.repeat(23)),
     /short\.bmp is too short for a bitmap: a BMP holds 26 bytes at least\./],
    [huge, null, /huge\.bmp the avatar would reach 2 GiB, more than an AVB can hold\./],
  ];
  for (const [name, bytes, words] of cases) {
    await replace(page, i, bytes || name, name);
    assert.match(await page.textContent(card), words);
    assert.ok((await saved(page)).equals(before), `${name} changed the avatar`);
  }
  fs.rmSync(huge);
  // A BMP of 26 bytes is taken byte for byte, as the console takes it: the avatar is then what
  // the console loop gives.
  const tiny = Buffer.concat([Buffer.from('BM'), Buffer.alloc(24)]);
  await replace(page, i, tiny, 'tiny.bmp');
  const native = nativeEdit(avb, 'head.avb', { 'BDGRP_02.BMP': tiny }).output;
  assert.ok((await saved(page)).equals(native));
}));

test('an AVB that a rebuild would not give back the same has nothing replaced',
     () => withPage(async (page) => {
  // A byte of the first head record that a build writes as zero.
  const other = Buffer.from(avb);
  const l = other.indexOf(0, 8) - 8;
  other[l + 27 + 20] = 7;
  const file = path.join(work, 'elsewhere.avb');
  fs.writeFileSync(file, other);
  await give(page, 'head', file, 'elsewhere.avb');
  await settled(page);
  await openEdit(page);
  await replace(page, indexOf('head.bmp'), sideFiles['head.bmp'], 'icon.bmp');
  assert.match(await page.textContent('#edit-state'),
               /The pictures of this AVB cannot be replaced/);
  assert.match(await page.textContent('#edit'),
               /not carried over: head record 0: bytes 19-22 are not zero, as a build writes them/);
  assert.equal(await page.isVisible('#save'), false, 'something to save');
  assert.equal(await page.$(`#undo-${indexOf('head.bmp')}`), null);
}));

test('the edge of 2 GiB, for a picture written in the form of a 24-bit bitmap',
     () => withPage(async (page) => {
  const original = sideFiles['HDGRP_00.BMP'];
  const png = encodePng(300, 200, () => [1, 2, 3]);
  // 300 pixels of 3 bytes are 900 bytes a row, no padding: the new bitmap has 54 + 180000.
  const edge = 2 ** 31 - (54 + 900 * 200) + original.length;
  await loadModule(page, 'bitmap_write.js', 'BitmapWrite');
  const tried = (size) => page.evaluate(async ({ png, original, size }) => {
    const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const made = await BitmapWrite.replacement(new Blob([bytes(png)]), bytes(original), size);
    return made.bytes ? made.bytes.length : made.refused;
  }, { png: png.toString('base64'), original: original.toString('base64'), size });
  assert.equal(await tried(edge), 'tooLarge');
  assert.equal(await tried(edge - 1), 54 + 900 * 200);
}));

test("Download gives each picture as a PNG of the bitmap's pixels", () => withPage(async (page) => {
  await convertSamples(page);
  for (const name of ['head.bmp', 'HDGRP_01.BMP', 'HDMSKB01.BMP', 'BDMSK_00.BMP']) {
    const bitmap = decodeBmp(sideFiles[name]);
    const file = await saveDownload(page, () => page.click(`#download-${indexOf(name)}`));
    assert.match(file.name, /^head .*\.png$/);
    const decoded = decodePng(file.bytes);
    assert.deepEqual([decoded.width, decoded.height], [bitmap.width, bitmap.height]);
    for (let y = 0; y < bitmap.height; ++y) {
      for (let x = 0; x < bitmap.width; ++x) {
        assert.deepEqual(decoded.at(x, y), bitmap.at(x, y), `${name}: pixel ${x},${y}`);
      }
    }
  }
  // Mask A at mask B's offset has no picture of its own to download.
  assert.equal(await page.$(`#download-${indexOf('HDMSKA00.BMP')}`), null);
}));

test("on a phone, the section's own Save is in view beside a picture replaced far down, and " +
     'saves the same bytes as the Save above', () => withPage(async (page) => {
  await convertSamples(page);
  assert.equal(await page.$('#edit-save'), null, 'a Save in the section with nothing replaced');
  const last = indexOf('BDMSK_02.BMP');
  await replace(page, last, sideFiles['BDMSK_01.BMP'], 'mask.bmp');
  await page.$eval(`#edit .edit-card[data-index="${last}"]`,
                   (card) => card.scrollIntoView({ block: 'center' }));
  const seen = await page.$eval('#edit-save', (button) => {
    const box = button.getBoundingClientRect();
    const there = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return { top: box.top, bottom: box.bottom, view: window.innerHeight,
             uncovered: there === button || button.contains(there) };
  });
  assert.ok(seen.top >= 0 && seen.bottom <= seen.view && seen.uncovered,
            `the section's Save is out of view: ${JSON.stringify(seen)}`);
  assert.equal(await page.textContent('#edit-save'), await page.textContent('#save'));
  const below = (await saveDownload(page, () => page.click('#edit-save'))).bytes;
  assert.ok(below.equals(await saved(page)), 'the two Saves give other bytes');
  await undo(page, last);
  assert.equal(await page.$('#edit-save'), null, 'a Save in the section with every change undone');
}, { width: 375, height: 740 }));

for (const locale of ['en-US', 'ja-JP']) {
  test(`axe finds nothing with every section open, a picture replaced (${locale})`,
       () => withPage(async (page) => {
    await convertSamples(page);
    await replace(page, indexOf('HDGRP_00.BMP'), sideFiles['HDGRP_02.BMP'], 'angry.bmp');
    await page.click('#details-summary');
    for (const fold of await page.$$('#preview .layout > summary')) await fold.click();
    await page.waitForFunction(() =>
      [...document.querySelectorAll('#preview .layout')].every((fold) => fold.children.length > 1));
    assert.equal(await page.$$eval('#edit .edit-card', (all) => all.length), pictureNames.length);
    assert.deepEqual(await axeViolations(page), [], `axe, every section open (${locale})`);
  }, { width: 1280, height: 900 }, { locale }));
}

test('the section speaks Japanese, and is seen at 1280 and 375 pixels', async () => {
  for (const width of [1280, 375]) {
    await withPage(async (page) => {
      await convertSamples(page);
      await replace(page, indexOf('HDGRP_00.BMP'), sideFiles['HDGRP_02.BMP'], 'angry.bmp');
      const overflow = await page.evaluate(() =>
        document.documentElement.scrollWidth - document.documentElement.clientWidth);
      assert.equal(overflow, 0, `the page scrolls sideways at ${width} px`);
      if (process.env.RIVER_EDIT_SCREENSHOTS) {
        const folder = process.env.RIVER_EDIT_SCREENSHOTS;
        fs.mkdirSync(folder, { recursive: true });
        await page.screenshot({ fullPage: true, path: path.join(folder, `page-${width}.png`) });
        await page.locator('#edit').screenshot({ path: path.join(folder, `edit-${width}.png`) });
      }
      await page.click('#language-ja');
      assert.equal(await page.textContent('#edit-title'), '画像を差し替える');
      const label = `label[for="replace-${indexOf('head.bmp')}"]`;
      assert.equal(await page.textContent(label), '差し替える…');
      assert.match(await page.textContent('#edit-state'), /1 枚の画像を差し替えました/);
      assert.equal(await page.textContent(`#undo-${indexOf('HDGRP_00.BMP')}`), '元に戻す');
      // Named after the picture without a space before the particle after Japanese words.
      assert.equal(await page.getAttribute(`#replace-${indexOf('head.bmp')}`, 'aria-label'),
                   'アイコンを差し替える');
      assert.equal(await page.getAttribute(`#download-${indexOf('head.bmp')}`, 'aria-label'),
                   'アイコンの PNG をダウンロード');
      assert.equal(await page.getAttribute(`#undo-${indexOf('HDGRP_00.BMP')}`, 'aria-label'),
                   '頭・表情 1〜2・画像を元に戻す');
    }, { width, height: 900 });
  }
});

// The ring of the focused control, on the control or, for a Replace input, on its label, and
// the colour behind it.
const focusRing = (page) => page.evaluate(() => {
  const focused = document.activeElement;
  if (!focused || !focused.closest('#edit')) return null;
  const shown = focused.classList.contains('edit-file')
                  ? document.querySelector(`label[for="${focused.id}"]`) : focused;
  const style = getComputedStyle(shown);
  let behind = 'rgb(255, 255, 255)';
  for (let node = shown.parentElement; node; node = node.parentElement) {
    const color = getComputedStyle(node).backgroundColor;
    if (!/rgba\(.*, 0\)$|transparent/.test(color)) {
      behind = color;
      break;
    }
  }
  return { id: focused.id || focused.tagName, color: style.outlineColor,
           width: style.outlineStyle === 'none' ? 0 : parseFloat(style.outlineWidth), behind };
});

for (const colorScheme of ['light', 'dark']) {
  test(`${colorScheme}: the keyboard reaches every control, each with its ring; axe-clean`,
       () => withPage(async (page) => {
    await give(page, 'head', sampleHead, 'head.avb');
    await settled(page);
    await give(page, 'body', sampleBody, 'body.avb');
    await settled(page);
    await page.focus('#edit-title');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#edit[open]');
    // Tab to the second picture's Replace and give it a BMP there. (Its file chooser is the
    // browser's own, which headless Chromium opens for a key only now and then.)
    const rings = [];
    for (let i = 0; i < 5; ++i) {
      await page.keyboard.press('Tab');
      rings.push(await focusRing(page));
      if (rings[rings.length - 1].id === 'replace-1') break;
    }
    assert.equal(rings[rings.length - 1].id, 'replace-1', JSON.stringify(rings));
    // The section's status stays one element on the page, so that a screen reader tells each
    // change in it: a status put on the page with its words already in is not read out.
    const live = await page.$('#edit-state');
    const tells = async (words) => {
      assert.ok(await live.evaluate((node) => node.isConnected && node.matches('#edit-state')),
                'the section\'s status was put anew');
      assert.match(await live.textContent(), words);
    };
    await tells(/^$/);
    await replace(page, 1, sideFiles['HDGRP_01.BMP'], 'sad.bmp');
    await tells(/^One picture replaced/);
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.equal(await focused(), 'replace-1', 'the focus after Replace');
    // Every control of the section, Undo among them, then its ring against what is behind it.
    await page.focus('#edit-title');
    for (;;) {
      await page.keyboard.press('Tab');
      const ring = await focusRing(page);
      if (!ring) break;
      rings.push(ring);
    }
    const ids = new Set(rings.map((ring) => ring.id));
    for (const id of ['replace-0', 'download-0', 'replace-1', 'download-1', 'undo-1',
                      `replace-${pictureNames.length - 1}`]) {
      assert.ok(ids.has(id), `the keyboard does not reach ${id}`);
    }
    for (const ring of rings) {
      assert.ok(ring.width >= 2, `${ring.id}: no focus ring`);
      const ratio = contrast(ring.color, ring.behind);
      assert.ok(ratio >= 3, `${ring.id}: ring ${ring.color} on ${ring.behind} is ${ratio}:1`);
    }
    await page.focus('#undo-1');
    const undone = await answered(page);
    await page.keyboard.press('Enter');
    await changed(page, undone);
    assert.equal(await focused(), 'replace-1', 'the focus after Undo');
    await tells(/^All changes undone: the avatar is as it was\.$/);
    assert.ok((await saved(page)).equals(avb));
    await replace(page, indexOf('BDGRP_00.BMP'), Buffer.from('no picture'), 'notes.png');
    // A picture refused is told as under its card.
    await tells(/^notes\.png is not a picture this page can read\./);
    assert.deepEqual(await axeViolations(page, '#edit'), [],
                     'axe in the section, open, with a refusal shown');
  }, { width: 1280, height: 900 }, { colorScheme }));
}

// `node edit_test.mjs WORDS` runs only the cases whose names hold WORDS.
await runCases(cases, browser, work, process.argv[2]);
