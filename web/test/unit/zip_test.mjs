// Unit test of the collection's zip (web/collection/zip.js): written with fflate, read back by
// the system's own unzip (Info-ZIP), which tests it, lists it and gives each entry's bytes.
//   node --test web/test/unit/
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';

import { Zip, ZipPassThrough } from 'fflate';

import { checksum, zipOfBlobs } from '../../collection/zip.js';

const haveUnzip = spawnSync('unzip', ['-v']).status === 0;

// Bytes that differ from one place to the next, so that a stretch out of place shows.
function pattern(size, seed) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; ++i) bytes[i] = (seed + i * 7 + (i >> 8)) & 255;
  return bytes;
}

// The zip written to a temporary file; unzip's test, its list and each entry's bytes.
async function readBack(zipBlob) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'river-zip-'));
  try {
    const file = path.join(dir, 'all.zip');
    fs.writeFileSync(file, new Uint8Array(await zipBlob.arrayBuffer()));
    const env = { ...process.env, LC_ALL: 'C.UTF-8' };
    const tested = spawnSync('unzip', ['-t', file], { encoding: 'utf8', env });
    const listed = spawnSync('unzip', ['-Z1', file], { encoding: 'utf8', env });
    const names = listed.status === 0 ? listed.stdout.split('\n').filter((l) => l !== '') : [];
    const bytes = (name) => spawnSync('unzip', ['-p', file, name], { maxBuffer: 1 << 30 }).stdout;
    return { tested, names, bytes };
  } finally {
    // unzip has read what it needs by the time each call returns
    process.nextTick(() => fs.rmSync(dir, { recursive: true, force: true }));
  }
}

// A Blob that counts the slices cut from it and the reads of its stream.
function watched(parts) {
  const blob = new Blob(parts);
  blob.seen = { slices: 0, streams: 0 };
  const { slice, stream } = blob;
  blob.slice = (...args) => (++blob.seen.slices, slice.apply(blob, args));
  blob.stream = () => (++blob.seen.streams, stream.call(blob));
  return blob;
}

test('entries of many sizes read back as written, each read once and never sliced',
     { skip: !haveUnzip && 'no unzip here' }, async () => {
  const zip = zipOfBlobs();
  const given = [['head.avb', pattern(2500, 1)], ['empty.avb', pattern(0, 2)],
                 ['exactly.avb', pattern(3000, 3)], ['はな_頭.avb', pattern(999, 4)],
                 ['one.avb', pattern(1, 5)]];
  // A Blob made of several items, as the worker's are. A slice cut into an item would be a copy
  // of its bytes in the browser's storage of Blobs: the zip holds the AVBs' Blobs themselves.
  const blobs = given.map(([, bytes]) => watched([bytes.subarray(0, 700), bytes.subarray(700)]));
  const names = await Promise.all(given.map(([name], i) => zip.add(name, blobs[i])));
  assert.deepEqual(names, given.map(([name]) => name));
  assert.deepEqual(blobs.map((b) => b.seen), given.map(() => ({ slices: 0, streams: 1 })));
  const { blob, entries } = await zip.finish();
  assert.deepEqual(entries.map((e) => e.name), names);
  const back = await readBack(blob);
  assert.equal(back.tested.status, 0, back.tested.stdout + back.tested.stderr);
  assert.match(back.tested.stdout, /No errors detected/);
  assert.deepEqual(back.names, names);
  for (const [name, bytes] of given) {
    assert.ok(back.bytes(name).equals(Buffer.from(bytes)), `${name} differs`);
  }
});

test('an AVB whose checksum comes with it is not read back, but for its last byte; the same zip',
     async () => {
  const given = [['a.avb', pattern(2500, 1)], ['empty.avb', pattern(0, 2)],
                 ['b.avb', pattern(999, 3)]];
  const read = zipOfBlobs({ mtime: Date.UTC(2020, 0, 2) });
  for (const [name, bytes] of given) await read.add(name, new Blob([bytes]));
  const expected = Buffer.from(await (await read.finish()).blob.arrayBuffer());
  const zip = zipOfBlobs({ mtime: Date.UTC(2020, 0, 2) });
  const blobs = given.map(([, bytes]) => watched([bytes.subarray(0, 700), bytes.subarray(700)]));
  for (const [i, [name, bytes]] of given.entries()) {
    const sum = checksum();
    sum.push(bytes.subarray(0, 10));  // in pieces, as the worker gives its bytes
    sum.push(bytes.subarray(10));
    await zip.add(name, blobs[i], sum.value());
  }
  const bytes = Buffer.from(await (await zip.finish()).blob.arrayBuffer());
  assert.ok(bytes.equals(expected), 'the zip differs from the one whose AVBs were read');
  assert.deepEqual(blobs.map((b) => b.seen), [{ slices: 1, streams: 0 }, { slices: 0, streams: 0 },
                                              { slices: 1, streams: 0 }]);
  // One the browser did not keep is left out all the same.
  const lost = { size: 250, slice: () => ({ arrayBuffer: () =>
    Promise.reject(Object.assign(new Error('could not be read'), { name: 'NotReadableError' })) }) };
  await assert.rejects(zipOfBlobs().add('c.avb', lost, 1234), /could not be read/);
});

test('a name given twice, letter case aside, gets a number before its ending',
     { skip: !haveUnzip && 'no unzip here' }, async () => {
  const zip = zipOfBlobs();
  const names = [];
  for (const name of ['a.avb', 'A.AVB', 'a.avb', 'a (2).avb', 'noending']) {
    names.push(await zip.add(name, new Blob([pattern(10, names.length)])));
  }
  names.push(await zip.add('noending', new Blob([])));
  assert.deepEqual(names, ['a.avb', 'A (2).AVB', 'a (3).avb', 'a (2) (2).avb', 'noending',
                           'noending (2)']);
  const back = await readBack((await zip.finish()).blob);
  assert.equal(back.tested.status, 0);
  assert.deepEqual(back.names, names);
  assert.ok(back.bytes('a (3).avb').equals(Buffer.from(pattern(10, 2))));
});

test('fflate passes a stored entry\'s chunks on as the objects given', () => {
  // The zip's parts are the AVBs' Blobs, for which stand-ins are given to fflate, only while
  // this holds; were fflate to copy what it is given, the zip would not be made.
  const seen = [];
  const zip = new Zip((error, chunk) => seen.push(chunk));
  const entry = new ZipPassThrough('a.avb');
  zip.add(entry);
  const stretches = [pattern(100, 1), pattern(50, 2)];
  entry.push(stretches[0], false);
  entry.push(stretches[1], true);
  const standIn = { length: 10 };
  const given = { filename: 'b.avb', size: 10, crc: 0, compression: 0 };
  zip.add(given);
  given.ondata(null, standIn, true);
  zip.end();
  assert.equal(seen.length, 8,
               'a header, two stretches, a descriptor; a header, the stand-in, a descriptor; ' +
               'the directory');
  assert.equal(seen[1], stretches[0]);
  assert.equal(seen[2], stretches[1]);
  assert.equal(seen[5], standIn);
});

test('no entry after finish; an empty zip is a zip', { skip: !haveUnzip && 'no unzip here' },
     async () => {
  const zip = zipOfBlobs();
  const { blob, entries } = await zip.finish();
  assert.deepEqual(entries, []);
  await assert.rejects(zip.add('late.avb', new Blob([])), /finished/);
  const back = await readBack(blob);
  assert.match(back.tested.stdout + back.tested.stderr, /zipfile is empty/);
  assert.deepEqual(back.names, []);
});

test('an AVB that cannot be read is left out and the zip stays whole',
     { skip: !haveUnzip && 'no unzip here' }, async () => {
  const zip = zipOfBlobs();
  // A Blob of the worker's that the browser had no room to keep: its stream fails after a
  // first chunk.
  const lost = {
    size: 250,
    stream: () => new ReadableStream({
      start(controller) {
        controller.enqueue(new Uint8Array(100));
        controller.error(Object.assign(new Error('could not be read'),
                                       { name: 'NotReadableError' }));
      },
    }),
  };
  await zip.add('a.avb', new Blob([pattern(150, 1)]));
  await assert.rejects(zip.add('b.avb', lost), /could not be read/);
  assert.equal(await zip.add('b.avb', new Blob([pattern(120, 2)])), 'b.avb', 'its name is free');
  const { blob, entries } = await zip.finish();
  assert.deepEqual(entries.map((e) => e.name), ['a.avb', 'b.avb']);
  const back = await readBack(blob);
  assert.equal(back.tested.status, 0, back.tested.stdout);
  assert.ok(back.bytes('b.avb').equals(Buffer.from(pattern(120, 2))));
});

test('a zip written out as it goes: the same bytes, each AVB written before the next is read',
     { skip: !haveUnzip && 'no unzip here' }, async () => {
  const given = [['a.avb', pattern(2500, 1)], ['b.avb', pattern(10, 2)]];
  const kept = zipOfBlobs({ mtime: Date.UTC(2020, 0, 2) });
  for (const [name, bytes] of given) await kept.add(name, new Blob([bytes]));
  const whole = new Uint8Array(await (await kept.finish()).blob.arrayBuffer());
  const out = [];
  const blobs = given.map(([, bytes]) => watched([bytes.subarray(0, 1000), bytes.subarray(1000)]));
  const reads = () => blobs.reduce((n, b) => n + b.seen.streams, 0);
  const streamed = zipOfBlobs({ mtime: Date.UTC(2020, 0, 2), write: async (chunk) => {
    await new Promise((resolve) => setTimeout(resolve, 1));  // a disk that takes its time
    out.push({ bytes: chunk.slice(), readsBefore: reads() });
  } });
  for (const [i, [name]] of given.entries()) await streamed.add(name, blobs[i]);
  const { blob, entries } = await streamed.finish();
  assert.equal(blob, null);
  assert.deepEqual(entries.map((e) => [e.name, e.blob]), [['a.avb', null], ['b.avb', null]]);
  const bytes = Buffer.concat(out.map((o) => o.bytes));
  assert.ok(bytes.equals(Buffer.from(whole)), 'the zip written out differs from the one kept');
  // The second AVB is read only once the first is written: its header, its bytes, its
  // descriptor.
  assert.ok(out.filter((o) => o.readsBefore === 1).length >= 3,
            'the first AVB was not all written before the second was read');
  assert.deepEqual(blobs.map((b) => b.seen.slices), [0, 0]);
});
