// Test of the codes for why river refused a pair, without a browser: the WebAssembly build that
// river.html carries, run here in Node.js as the page's worker runs it (`why WHY 5 HEAD BODY`,
// answered "y"), on pairs that the page's own inspection would stop before river runs, or that
// the page's folder cannot hold: each refusal must come with its code, and each code with the
// page's advice in words, in every language. (The refusals that a pair given through the page
// can meet are tested there, in page_test.mjs.)
//
//   node refusal_test.mjs [WORDS]   (only the cases whose names hold WORDS; RIVER_PAGE as for
//                                   page_test.mjs)
// Exit status 0 when every case passes, 1 when one fails, 77 when the test cannot run here.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

import { TEXTS } from '../texts.js';
import { whyRefused } from '../verdict.js';
import { placeReadThrough, removeTree } from '../worker_files.js';
import { createMemory } from '../worker_memory.js';
import { createProgram, loadRuntime, run } from '../worker_program.js';
import { paths, runCases } from './support.mjs';

if (!fs.existsSync(paths.page)) {
  console.log(`SKIP: the refusal test cannot run: page not found at ${paths.page}`);
  process.exit(77);
}
const html = fs.readFileSync(paths.page, 'utf8');
const engine = html.match(/<script type="text\/plain" id="engine">([\s\S]*?)<\/script>/)[1];
globalThis.self = { postMessage() {}, location: { href: 'file:///' } };
vm.runInThisContext(engine);
// A file read where it lies, as the page reads the files chosen, that can no longer be read:
// the browser's reader fails so for a file changed or removed since it was chosen.
globalThis.FileReaderSync = class {
  readAsArrayBuffer() {
    throw new Error('NotReadableError');
  }
};
const memory = createMemory();
const program = createProgram();
const module = await loadRuntime(program, memory, { written: 0, total: 0, report: null });
const FS = module.FS;

const sampleHead = fs.readFileSync(path.join(paths.examples, 'head.avb'));
const sampleBody = fs.readFileSync(path.join(paths.examples, 'body.avb'));
// The sample head with its table type (the byte after the information block's size) `type`,
// or with no moods.
const nameEnd = sampleHead.indexOf(0, 8);
const typed = (type) => {
  const bytes = Buffer.from(sampleHead);
  bytes.writeUInt16LE(type, nameEnd + 15);
  return bytes;
};
const noMoods = Buffer.from(sampleHead);
noMoods.writeInt16LE(0, nameEnd + 17);
// A file of `size` bytes of which only its first bytes `kept` can be read (the rest fails as a
// file changed since it was chosen), put in the folder as the page's worker puts a file chosen.
const readThrough = (name, kept, size) => placeReadThrough(
  FS, memory, name, { size, slice: () => null }, [{ start: 0, bytes: kept }], true);

// Each case: the folder's files (bytes, a read-through file, or a folder), the pair given to
// river, the code its refusal must give, and a piece of its first refusal line.
const cases = [
  { name: 'a head of a type that river does not convert', files: { 'head.avb': typed(7),
    'body.avb': sampleBody }, pair: ['head', 'body'], code: 'notSupported',
    line: /^head\.AVB is Not supported type/ },
  { name: 'a head of no moods', files: { 'head.avb': noMoods, 'body.avb': sampleBody },
    pair: ['head', 'body'], code: 'damaged', line: /is broken: it holds no emotion records\.$/ },
  { name: 'the body given first', files: { 'one.avb': sampleBody, 'two.avb': sampleHead },
    pair: ['one', 'two'], code: 'swapped', line: /: give the head first\.$/ },
  { name: 'a body that is not there', files: { 'head.avb': sampleHead }, pair: ['head', 'body'],
    code: 'unreadable', line: /^Can't open body\.AVB file\.$/ },
  { name: 'a head whose first bytes can no longer be read',
    files: { 'head.avb': () => readThrough('head.avb', new Uint8Array(0), sampleHead.length),
             'body.avb': sampleBody },
    pair: ['head', 'body'], code: 'unreadable', line: /^Not enough memory\.$/ },
  { name: 'a head whose pictures can no longer be read',
    files: { 'head.avb': () => readThrough('head.avb', sampleHead.subarray(0, 8192),
                                           sampleHead.length),
             'body.avb': sampleBody },
    pair: ['head', 'body'], code: 'unreadable', line: /^-\d+ HDGRP_00\.BMP Write Error\.$/ },
  { name: 'a head of 2 GiB', files: {
    'head.avb': () => readThrough('head.avb', new Uint8Array(sampleHead), 2 ** 31), 'body.avb': sampleBody },
    pair: ['head', 'body'], code: 'reach2GiB', line: /is broken: the file is 2 GiB or larger\.$/ },
  { name: 'a folder where a picture of the head belongs',
    files: { 'head.avb': sampleHead, 'body.avb': sampleBody, 'HDGRP_00.BMP': 'folder' },
    pair: ['head', 'body'], code: 'writeFailed', line: /is a folder, where a file belongs\.$/ },
  { name: 'the samples, converted', files: { 'head.avb': sampleHead, 'body.avb': sampleBody },
    pair: ['head', 'body'], code: '' },
].map((one) => ({ name: one.name, run: () => refuses(one) }));

function refuses(one) {
  for (const [name, content] of Object.entries(one.files)) {
    if (content === 'folder') FS.mkdir(name);
    else if (typeof content === 'function') content();
    else FS.writeFile(name, content);
  }
  const river = run(program, module, ['why', '.why', '5', ...one.pair], 'y');
  const code = FS.readFile('.why', { encoding: 'utf8' });
  assert.equal(code, one.code, river.lines.join('\n'));
  if (!one.code) return assert.equal(river.status, 0);
  assert.notEqual(river.status, 0);
  const said = river.lines.filter((line) => !/^(Type|Information block|Emotions|Icon BMP) :/
    .test(line));
  assert.match(said[0], one.line, river.lines.join('\n'));
  // The page's words for the code, in every language: none falls back to the plain "river
  // stopped".
  const seen = { report: { tables: [], remarks: [] } };
  const why = whyRefused({ file: { name: 'head.avb', size: 1 }, seen },
                         { file: { name: 'body.avb', size: 1 }, seen }, code);
  assert.ok(why.adviceKey, `no words for ${code}`);
  for (const [language, texts] of Object.entries(TEXTS)) {
    const text = texts[why.adviceKey];
    const words = typeof text === 'function' ? text(...(why.adviceArgs || [])) : text;
    assert.ok(words && !words.includes('undefined'), `${language}: ${why.adviceKey}`);
  }
}

// Each case in a directory of its own.
for (const one of cases) {
  const test = one.run;
  one.run = () => {
    FS.mkdir('/case');
    FS.chdir('/case');
    try {
      test();
    } finally {
      FS.chdir('/');
      removeTree(FS, '/case');
    }
  };
}
await runCases(cases, null, null, process.argv[2]);
