// Shared by the collection's test and benchmark: collections of generated heads and bodies (each
// of its own shape, so that a head paired with the wrong body gives other bytes), a damaged
// head, and the zip the page saves checked against native river: Info-ZIP's test of it, its
// list, and each entry equal to native `river 5 HEAD BODY` on the same pair, byte for byte.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { makeAvb, nativeConvert } from './support.mjs';

const KiB = 1024;

// A head or body of about the samples' size (100 to 200 KiB), its shape from `seed`: 3 to 9
// groups of images of 8 to 24 KiB; a head has an icon of 1 to 4 KiB.
export function makeSmall(file, kind, seed) {
  const groups = 3 + (seed % 7);
  const image = (8 + ((seed * 5) % 17)) * KiB + seed;
  const mask = (2 + (seed % 5)) * KiB;
  makeAvb(file, kind, groups, image, mask, kind === 'head' ? (1 + (seed % 4)) * KiB : undefined);
  return file;
}

// A head cut short, to half its size: the bitmaps of its last groups lie past its end.
export function makeCutShort(file, seed) {
  makeSmall(file, 'head', seed);
  const size = fs.statSync(file).size;
  fs.truncateSync(file, Math.floor(size / 2));
  return file;
}

// The entries of a zip file as Info-ZIP's unzip gives them: its test's exit status and output,
// the names listed, and each entry's bytes.
export function unzipped(zipFile) {
  const env = { ...process.env, LC_ALL: 'C.UTF-8' };
  const tested = spawnSync('unzip', ['-t', zipFile], { encoding: 'utf8', env });
  const listed = spawnSync('unzip', ['-Z1', zipFile], { encoding: 'utf8', env });
  const names = listed.status === 0 ? listed.stdout.split('\n').filter((l) => l !== '') : [];
  const bytes = (name) =>
    spawnSync('unzip', ['-p', zipFile, name], { env, maxBuffer: 4 << 30 }).stdout;
  return { tested, names, bytes };
}

// Checks the zip saved (`zipBytes`) against native river: `pairs` is [{ head, body, headName,
// bodyName, entry }] of every pair that should be in it, in any order; each entry is named as
// its head (or `entry`, a path in the zip) and holds what native river writes from the pair.
export function zipLikeNative(zipBytes, pairs, dir) {
  const file = path.join(dir, 'saved.zip');
  fs.writeFileSync(file, zipBytes);
  const zip = unzipped(file);
  assert.equal(zip.tested.status, 0, 'unzip -t: ' + zip.tested.stdout + zip.tested.stderr);
  assert.match(zip.tested.stdout, /No errors detected/);
  const entry = (pair) => pair.entry || pair.headName;
  assert.deepEqual([...zip.names].sort(), pairs.map(entry).sort(),
                   'the zip lists other AVBs than the converted heads');
  for (const pair of pairs) {
    const native = nativeConvert(pair.head, pair.body, pair.headName, pair.bodyName);
    assert.equal(native.status, 0, `native river fails on ${pair.headName}`);
    assert.ok(zip.bytes(entry(pair)).equals(native.output),
              `${entry(pair)} in the zip differs from native river's conversion with ` +
              pair.bodyName);
  }
  fs.rmSync(file);
}
