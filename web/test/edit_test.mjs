// Browser test of the page's Replace and Download: opens the built page from disk in Chromium and
// checks what it writes against the console loop it stands for (native `avbinfo --extract`, a
// bitmap copied over its side file, `river 2`), byte for byte; the bitmaps that it writes from
// PNG pictures against the ones they replace; what it refuses; and the PNG it downloads.
//
//   node edit_test.mjs      (RIVER_PAGE, RIVER_BINARY, RIVER_AVBINFO, RIVER_BENCH_AVB and
//                            CHROMIUM name other places than the defaults)
// Exit status 0 when every case passes, 1 when one fails, 77 when the test cannot run here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { decodeBmp, decodePng } from './pixels.mjs';
import { encodePng } from './png_write.mjs';
import { launch, missing, nativeConvert, openPage, paths, tempDir } from './support.mjs';

const why = await missing();
if (why) {
  console.log(`SKIP: the edit test cannot run: ${why}`);
  process.exit(77);
}

const work = tempDir('river-edit-test-');
const browser = await launch();
const cases = [];
const test = (name, run) => cases.push({ name, run });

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

async function withPage(run) {
  const opened = await openPage(browser, { width: 1280, height: 900 });
  try {
    await run(opened.page);
    assert.deepEqual(opened.errors, [], 'the page threw');
  } finally {
    await opened.context.close();
  }
}

// The worker's edit of `bytes` (named `name`) with `replaced` ({index: bytes}), through a worker
// started from the page's own engine, as the page starts it.
async function workerEdit(page, bytes, name, replaced) {
  const answer = await page.evaluate(async ({ avb, name, replaced }) => {
    const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const source = document.getElementById('engine').textContent;
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    const answer = await new Promise((resolve) => {
      worker.onmessage = (event) => resolve(event.data);
      worker.postMessage({ id: 1, kind: 'edit', avb: new Blob([decode(avb)]), name,
                           replaced: replaced.map(([index, bytes]) =>
                             ({ index: Number(index), bytes: decode(bytes) })) });
    });
    worker.terminate();
    // The AVB comes as the parts of a Blob.
    const output = answer.output ? new Uint8Array(await new Blob(answer.output).arrayBuffer())
                                 : null;
    let text = '';
    for (const b of output || []) text += String.fromCharCode(b);
    return { status: answer.status, lines: answer.lines, stage: answer.stage || null,
             sides: answer.sides || null, report: answer.report, output: output && btoa(text) };
  }, { avb: bytes.toString('base64'), name,
       replaced: Object.entries(replaced).map(([i, b]) => [i, Buffer.from(b).toString('base64')]) });
  return Object.assign(answer, { output: answer.output && Buffer.from(answer.output, 'base64') });
}

// The bitmap that the page's own writer makes of `picture` for the place of `original`.
async function written(page, picture, original, avbSize) {
  const result = await page.evaluate(async ({ picture, original, avbSize }) => {
    const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const made = await BitmapWrite.replacement(new Blob([decode(picture)]), decode(original),
                                               avbSize);
    if (!made.bytes) return made;
    let text = '';
    for (const b of made.bytes) text += String.fromCharCode(b);
    // The browser's own decoder must read it too.
    const shown = await createImageBitmap(new Blob([made.bytes], { type: 'image/bmp' }))
      .then((b) => [b.width, b.height], () => null);
    return { bytes: btoa(text), shown };
  }, { picture: Buffer.from(picture).toString('base64'),
       original: Buffer.from(original).toString('base64'), avbSize: avbSize || avb.length });
  if (result.bytes) result.bytes = Buffer.from(result.bytes, 'base64');
  return result;
}

// The side files of the converted samples, by the extraction's list: name -> index.
let sideIndex = null;
let sideFiles = null;
function indexOf(name) {
  const index = sideIndex.findIndex((side) => side.name === name);
  assert.ok(index >= 0, `no side file ${name}`);
  return index;
}

test('nothing replaced: the rebuild in the page gives the AVB given, byte for byte',
     () => withPage(async (page) => {
  const answer = await workerEdit(page, avb, 'head.avb', {});
  assert.equal(answer.status, 0, answer.lines.join('|'));
  assert.ok(answer.output.equals(avb), 'the rebuilt AVB differs from the one given');
  sideIndex = answer.sides;
  sideFiles = nativeEdit(avb, 'head.avb', {}).sides;
  // The list names every bitmap that the native extraction writes, each with its range.
  const bitmaps = Object.keys(sideFiles).filter((name) => /\.bmp$/i.test(name)).sort();
  assert.deepEqual(sideIndex.map((side) => side.name).sort(), bitmaps);
  for (const side of sideIndex) {
    assert.ok(avb.subarray(side.start, side.end).equals(sideFiles[side.name]), side.name);
  }
  assert.equal(sideIndex[0].name, 'head.bmp', 'the icon comes first');
}));

test('a BMP replaced by the same BMP gives the same bytes; another BMP what the console gives',
     () => withPage(async (page) => {
  const same = await workerEdit(page, avb, 'head.avb',
                                { [indexOf('HDGRP_01.BMP')]: sideFiles['HDGRP_01.BMP'] });
  assert.ok(same.output.equals(avb));
  // Sad face in the place of the happy one, and the icon in that of a body mask: other sizes.
  const replaced = { 'HDGRP_00.BMP': sideFiles['HDGRP_01.BMP'], 'BDMSK_02.BMP': sideFiles['head.bmp'] };
  const native = nativeEdit(avb, 'head.avb', replaced).output;
  assert.ok(!native.equals(avb));
  const answer = await workerEdit(page, avb, 'head.avb',
                                  Object.fromEntries(Object.entries(replaced)
                                    .map(([name, bytes]) => [indexOf(name), bytes])));
  assert.equal(answer.status, 0, answer.lines.join('|'));
  assert.ok(answer.output.equals(native), 'the page and the console loop give other bytes');
}));

test("a PNG of a 24-bit image's own pixels gives the same pixel rows", () => withPage(async (page) => {
  for (const name of ['HDGRP_02.BMP', 'BDGRP_01.BMP', 'head.bmp']) {
    const original = sideFiles[name];
    const bitmap = decodeBmp(original);
    assert.equal(original.readUInt16LE(28), 24);
    const png = encodePng(bitmap.width, bitmap.height, (x, y) => bitmap.at(x, y));
    const made = await written(page, png, original);
    assert.ok(made.bytes, JSON.stringify(made));
    const offset = original.readUInt32LE(10);
    assert.ok(made.bytes.subarray(0, offset).equals(original.subarray(0, offset)),
              `${name}: the headers differ`);
    assert.ok(made.bytes.subarray(offset).equals(original.subarray(offset)),
              `${name}: the pixel rows differ`);
    assert.deepEqual(made.shown, [bitmap.width, bitmap.height]);
  }
}));

test('a PNG for a 1-bit mask gives its palette and the nearest colours', () => withPage(async (page) => {
  const original = sideFiles['HDMSKB00.BMP'];
  assert.equal(original.readUInt16LE(28), 1);
  const palette = original.subarray(54, 62);
  // Greys and colours of another size: dark ones become the palette's black, light ones white.
  const width = 37, height = 11;
  const colours = [[0, 0, 0], [255, 255, 255], [100, 100, 100], [200, 180, 220], [20, 200, 10],
                   [130, 126, 127], [250, 10, 10]];
  const pick = (x, y) => colours[(x + 3 * y) % colours.length];
  const made = await written(page, encodePng(width, height, pick), original);
  assert.ok(made.bytes, JSON.stringify(made));
  assert.equal(made.bytes.readUInt16LE(28), 1);
  assert.ok(made.bytes.subarray(54, 62).equals(palette), 'the palette changed');
  assert.equal(made.bytes.readInt32LE(18), width);
  assert.equal(made.bytes.readInt32LE(22), height, 'rows bottom-up as in the mask');
  const stride = 8;  // 37 bits, padded to four bytes
  assert.equal(made.bytes.length, original.readUInt32LE(10) + stride * height);
  assert.equal(made.bytes.readUInt32LE(2), made.bytes.length);
  const bitmap = decodeBmp(made.bytes);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = pick(x, y);
      const want = r * r + g * g + b * b <= (255 - r) ** 2 + (255 - g) ** 2 + (255 - b) ** 2
                     ? [0, 0, 0] : [255, 255, 255];
      assert.deepEqual(bitmap.at(x, y), want, `pixel ${x},${y} of ${pick(x, y)}`);
    }
  }
  // The padding bits and bytes of every row are zero.
  for (let y = 0; y < height; ++y) {
    const row = made.bytes.subarray(62 + y * stride, 62 + (y + 1) * stride);
    assert.equal(row[4] & 0x07, 0);
    assert.deepEqual([...row.subarray(5)], [0, 0, 0]);
  }
  assert.deepEqual(made.shown, [width, height]);
}));

test('an image of another size: no problem, new half sizes, extracted back as written',
     () => withPage(async (page) => {
  const original = sideFiles['HDGRP_03.BMP'];
  const width = 71, height = 45;
  const made = await written(page, encodePng(width, height,
                                             (x, y) => [x * 3, y * 5, (x * y) & 255]), original);
  const answer = await workerEdit(page, avb, 'head.avb', { [indexOf('HDGRP_03.BMP')]: made.bytes });
  assert.equal(answer.status, 0, answer.lines.join('|'));
  const info = nativeInfo(answer.output, 'other-size.avb');
  assert.equal(info.status, 0, info.text);
  assert.match(info.text, /problems: none/);
  // Every record of group 3 (emotions 5) carries half the new width and height.
  const l = answer.output.indexOf(0, 8) - 8;
  const groupOf = answer.report.tables[0].groups[3].summary.match(/^records? (\d+)(?:-(\d+))?/);
  const first = Number(groupOf[1]), last = Number(groupOf[2] || groupOf[1]);
  for (let i = first; i <= last; ++i) {
    assert.equal(answer.output.readInt16LE(l + 50 + 43 * i), Math.trunc(width / 2), `record ${i}`);
    assert.equal(answer.output.readInt16LE(l + 52 + 43 * i), Math.trunc(height / 2), `record ${i}`);
  }
  const again = nativeEdit(answer.output, 'head.avb', {}).sides;
  assert.ok(again['HDGRP_03.BMP'].equals(made.bytes), 'a second extraction differs');
  const image = decodeBmp(again['HDGRP_03.BMP']);
  assert.deepEqual(image.at(70, 44), [210, 220, (70 * 44) & 255]);
}));

test('a picture that cannot be used is refused in words', () => withPage(async (page) => {
  const original = sideFiles['HDGRP_00.BMP'];
  const short = Buffer.from('BM' + 'x'.repeat(23));
  const cases = [
    [Buffer.from('these are my notes, not a picture\n'), { refused: 'notPicture' }],
    [short, { refused: 'shortBmp' }],
    // One byte more: taken byte for byte, as the console would take it.
    [Buffer.concat([short, Buffer.from('x')]), null],
  ];
  for (const [picture, want] of cases) {
    const made = await written(page, picture, original);
    if (want) {
      assert.deepEqual(made, want);
    } else {
      assert.ok(made.bytes.equals(picture));
    }
  }
  // A picture that would make the AVB reach 2 GiB, of a 24-bit and of a 1-bit bitmap.
  const png = encodePng(300, 200, () => [1, 2, 3]);
  const big = 2 ** 31 - (54 + 900 * 200) + original.length;
  assert.deepEqual(await written(page, png, original, big), { refused: 'tooLarge' });
  assert.ok((await written(page, png, original, big - 1)).bytes);
}));

test("a picture's PNG download decodes to the bitmap's pixels", () => withPage(async (page) => {
  for (const name of ['head.bmp', 'HDGRP_01.BMP', 'HDMSKB01.BMP', 'BDMSK_00.BMP']) {
    const bitmap = decodeBmp(sideFiles[name]);
    const png = await page.evaluate(async (bytes) => {
      const blob = await BitmapWrite.png(Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)));
      let text = '';
      for (const b of new Uint8Array(await blob.arrayBuffer())) text += String.fromCharCode(b);
      return btoa(text);
    }, sideFiles[name].toString('base64'));
    const decoded = decodePng(Buffer.from(png, 'base64'));
    assert.deepEqual([decoded.width, decoded.height], [bitmap.width, bitmap.height]);
    for (let y = 0; y < bitmap.height; ++y) {
      for (let x = 0; x < bitmap.width; ++x) {
        assert.deepEqual(decoded.at(x, y), bitmap.at(x, y), `${name}: pixel ${x},${y}`);
      }
    }
  }
}));

let failures = 0;
for (const one of cases) {
  try {
    await one.run();
    console.log(`ok   ${one.name}`);
  } catch (error) {
    ++failures;
    console.log(`FAIL ${one.name}\n${error.stack}`);
  }
}
await browser.close();
fs.rmSync(work, { recursive: true, force: true });
console.log(`${cases.length - failures} of ${cases.length} edit cases passed`);
process.exit(failures ? 1 : 0);
