// Test of the worker's file system (worker_files.js) without a browser: the WebAssembly build
// that river.html carries with the worker's modules, run here in Node.js, its files written and
// read as river writes and reads them.
// Memory of a piece taken from other files holds their bytes until it is written, so what a
// file skips over, or loses to a truncation, must still read as zeros; a side file whose
// pieces went to other files must give an error, never their bytes; and the quick lookup of
// bare names must find what the file system's own lookup finds.
//
//   node files_test.mjs [WORDS]   (only the cases whose names hold WORDS; RIVER_PAGE as for
//                                 page_test.mjs)
// Exit status 0 when every case passes, 1 when one fails, 77 when the test cannot run here.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';

import { CHUNK, SMALL, createMemory } from '../worker_memory.js';
import { KEPT } from '../worker_files.js';
import { createProgram, loadRuntime } from '../worker_program.js';
import { paths, runCases } from './support.mjs';

if (!fs.existsSync(paths.page)) {
  console.log(`SKIP: the file system test cannot run: page not found at ${paths.page}`);
  process.exit(77);
}
const html = fs.readFileSync(paths.page, 'utf8');
const engine = html.match(/<script type="text\/plain" id="engine">([\s\S]*?)<\/script>/)[1];
// The engine runs as a worker's script would: `self` is all it needs of a worker. It defines
// RiverModule, which the worker's modules start.
globalThis.self = { postMessage() {}, location: { href: 'file:///' } };
vm.runInThisContext(engine);
const memory = createMemory();
const { FS } = await loadRuntime(createProgram(), memory, { written: 0, total: 0, report: null });

const filled = (length, value) => new Uint8Array(length).fill(value);
const errno = (run) => {
  try {
    run();
  } catch (error) {
    return error.errno;
  }
  return 0;
};
const EIO = 29, ENOENT = 44;

// A side file of `size` bytes of `value`, read to its end and closed while a conversion runs:
// its pieces go to the next pieces written.
function readPast(name, size, value) {
  FS.writeFile(name, filled(size, value));
  const stream = FS.open(name, 'r');
  FS.read(stream, new Uint8Array(size), 0, size, 0);
  FS.close(stream);
}

const cases = [];
const test = (name, run) => cases.push({ name, run });

test('what a file skips over in reused memory reads as zeros', () => {
  readPast('side', 3 * CHUNK, 0xaa);
  assert.ok(memory.readPast.length >= 3, 'the side file gave its pieces');
  const out = FS.open('out', 'w');
  FS.write(out, filled(100, 1), 0, 100, 0);
  const far = CHUNK + CHUNK / 2;  // into a second piece, past its start
  FS.write(out, filled(100, 2), 0, 100, far);
  FS.close(out);
  const bytes = FS.readFile('out');
  assert.equal(bytes.length, far + 100);
  assert.deepEqual(bytes.subarray(0, 100), filled(100, 1));
  assert.ok(bytes.subarray(100, far).every((b) => b === 0), 'the skipped bytes are zeros');
  assert.deepEqual(bytes.subarray(far), filled(100, 2));
});

test('what a truncation cut off reads as zeros when the file grows again', () => {
  readPast('side', 2 * CHUNK, 0xbb);
  const out = FS.open('cut', 'w');
  FS.write(out, filled(2 * SMALL, 3), 0, 2 * SMALL, 0);  // past SMALL: in reused memory
  FS.ftruncate(out.fd, 10);
  FS.write(out, filled(10, 4), 0, 10, SMALL);
  FS.close(out);
  const bytes = FS.readFile('cut');
  assert.equal(bytes.length, SMALL + 10);
  assert.deepEqual(bytes.subarray(0, 10), filled(10, 3));
  assert.ok(bytes.subarray(10, SMALL).every((b) => b === 0), 'the bytes cut off are zeros');
  assert.deepEqual(bytes.subarray(SMALL), filled(10, 4));
});

test('a side file whose pieces went to other files gives an error, never their bytes', () => {
  readPast('gone', 2 * CHUNK, 0xcc);
  FS.writeFile('next', filled(2 * CHUNK, 5));  // takes its pieces
  const again = FS.open('gone', 'r');
  const start = new Uint8Array(KEPT);
  assert.equal(FS.read(again, start, 0, KEPT, 0), KEPT);
  assert.deepEqual(start, filled(KEPT, 0xcc), 'its first bytes, kept');
  assert.equal(errno(() => FS.read(again, new Uint8Array(10), 0, 10, KEPT)), EIO);
  FS.close(again);
  assert.equal(errno(() => FS.writeFile('gone', filled(1, 0))), EIO);
  assert.deepEqual(FS.readFile('next'), filled(2 * CHUNK, 5));
});

test('a bare name and "." are found as the file system finds them', () => {
  FS.writeFile('plain', filled(123, 6));
  FS.symlink('plain', 'link');
  assert.equal(FS.stat('.').ino, FS.stat(FS.cwd()).ino);
  assert.equal(FS.stat('plain').size, 123);
  assert.equal(FS.stat('link').size, 123, 'a link is followed');
  assert.ok(FS.isLink(FS.lstat('link').mode), 'unless asked not to');
  assert.equal(errno(() => FS.stat('missing')), ENOENT);
  FS.mkdir('inner');
  FS.chdir('inner');
  assert.equal(errno(() => FS.stat('plain')), ENOENT, 'looked up in the new current directory');
  assert.equal(FS.stat('../plain').size, 123);
  FS.chdir('..');
  FS.rmdir('inner');
  assert.equal(errno(() => FS.stat('inner')), ENOENT, 'a directory removed is gone');
});

// Each case in a directory of its own, with the pieces of files read to their end reused.
for (const one of cases) {
  const run = one.run;
  one.run = () => {
    FS.mkdir('/case');
    FS.chdir('/case');
    memory.recycling = true;
    try {
      run();
    } finally {
      memory.recycling = false;
      FS.chdir('/');
      for (const name of FS.readdir('/case')) {
        if (name !== '.' && name !== '..') FS.unlink('/case/' + name);
      }
      FS.rmdir('/case');
      memory.readPast.length = 0;
    }
  };
}
await runCases(cases, null, null, process.argv[2]);
