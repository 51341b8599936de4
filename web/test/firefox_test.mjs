// The page in Firefox (Debian's firefox-esr, driven by puppeteer-core over WebDriver BiDi): it
// opens from disk without a policy error in its console, converts the samples through its file
// inputs and Save to native river's bytes, and changes a picture through its Replace input to
// what the console loop gives; in English and in Japanese; and converts a collection to one zip
// (Save all) whose every entry is native river's.
//
//   node firefox_test.mjs [WORDS]   (only the cases whose names hold WORDS)
// FIREFOX names another Firefox than firefox-esr; RIVER_PAGE and the rest as for page_test.mjs.
// Exit status 0 when every case passes, 1 when one fails, 77 when the test cannot run here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import url from 'node:url';

import puppeteer from 'puppeteer-core';

import { makeSmall, zipLikeNative } from './collection_support.mjs';
import { missing, nativeConvert, pageText, paths, runCases, tempDir } from './support.mjs';

const firefox = process.env.FIREFOX ||
  spawnSync('sh', ['-c', 'command -v firefox-esr || command -v firefox']).stdout.toString().trim();
const why = (await missing()) || (firefox ? null : 'no firefox-esr');
if (why) {
  console.log(`SKIP: the Firefox test cannot run: ${why}`);
  process.exit(77);
}

const work = tempDir('river-firefox-test-');
const browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefox,
                                         headless: true, protocolTimeout: 120000 });
const cases = [];
const test = (name, run) => cases.push({ name, run });

// The files under the names that the page is to see (an input takes a file by its path).
function copyAs(file, name) {
  const folder = fs.mkdtempSync(path.join(work, 'file-'));
  const copy = path.join(folder, name);
  fs.copyFileSync(file, copy);
  return copy;
}
const sampleHead = path.join(paths.examples, 'head.avb');
const sampleBody = path.join(paths.examples, 'body.avb');

// A page of its own for every case, in `locale`: the messages of its console are kept, what it
// gives to download (the link that Save and Download click) is kept instead of downloaded, and
// each fetch() of a data: URL in its workers is counted (a worker's console does not reach the
// test: its workers' script is given a first line that tells the page of each).
async function withPage(locale, run) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    const logged = [];
    page.on('console', (message) => logged.push(`${message.type()}: ${message.text()}`));
    await page.evaluateOnNewDocument((locale) => {
      Object.defineProperty(navigator, 'languages', { get: () => [locale] });
      const made = new Map();
      const plain = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        const address = plain(blob);
        made.set(address, blob);
        return address;
      };
      HTMLAnchorElement.prototype.click = function keep() {
        window.downloaded = { name: this.download, blob: made.get(this.href) };
      };
      window.dataFetches = 0;
      const PlainWorker = window.Worker;
      window.Worker = function counted(...args) {
        const worker = new PlainWorker(...args);
        worker.addEventListener('message', (event) => {
          if (event.data && event.data.kind === 'dataFetch') ++window.dataFetches;
        });
        return worker;
      };
      const first = 'self.fetch = ((plain) => (address, ...rest) => {' +
        " if (String(address).startsWith('data:')) self.postMessage({ kind: 'dataFetch' });" +
        ' return plain.call(self, address, ...rest); })(self.fetch);\n';
      const PlainBlob = window.Blob;
      window.Blob = function script(parts, options) {
        const javascript = options && options.type === 'text/javascript';
        return new PlainBlob(javascript ? [first, ...parts] : parts, options);
      };
      window.Blob.prototype = PlainBlob.prototype;
    }, locale);
    await page.goto(url.pathToFileURL(paths.page).href);
    await run(page, logged);
    assert.equal(await page.evaluate(() => window.dataFetches), 0,
                 'a worker fetched a data: URL, which the page\'s policy blocks');
    const policy = logged.filter((line) => /Content-Security-Policy|Content Security Policy/i
      .test(line));
    assert.deepEqual(policy, [], 'the page met its own policy');
  } finally {
    await context.close();
  }
}

// Waits until the page has answered in full; its outcome.
async function settled(page) {
  await page.waitForFunction(() =>
    document.getElementById('result').getAttribute('aria-busy') === 'false' &&
    document.body.dataset.outcome, { timeout: 120000 });
  return page.evaluate(() => document.body.dataset.outcome);
}

async function give(page, which, file, name) {
  const input = await page.$(`#${which}-file`);
  await input.uploadFile(copyAs(file, name));
}

// Presses `selector` and returns the name and the bytes that it gave to download.
async function pressed(page, selector) {
  await page.evaluate(() => { window.downloaded = null; });
  await page.click(selector);
  await page.waitForFunction(() => window.downloaded);
  const { name, bytes } = await page.evaluate(async () => {
    const { name, blob } = window.downloaded;
    const all = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < all.length; i += 0x8000) {
      text += String.fromCharCode(...all.subarray(i, i + 0x8000));
    }
    return { name, bytes: btoa(text) };
  });
  return { name, bytes: Buffer.from(bytes, 'base64') };
}

// The native console loop: avbinfo --extract, one side file replaced, river 2.
function nativeEdit(avb, side, bytes) {
  const folder = fs.mkdtempSync(path.join(work, 'edit-'));
  fs.writeFileSync(path.join(folder, 'head.avb'), avb);
  const extract = spawnSync(paths.avbinfo, ['--extract', 'sides', 'head.avb'], { cwd: folder });
  assert.equal(extract.status, 0, String(extract.stderr));
  fs.writeFileSync(path.join(folder, 'sides', side), bytes);
  const build = spawnSync(paths.river, ['2', 'sides/head'], { cwd: folder, input: 'y' });
  assert.equal(build.status, 0, String(build.stdout));
  return fs.readFileSync(path.join(folder, 'sides', 'head.AVB'));
}

for (const [locale, language] of [['en-US', 'en'], ['ja-JP', 'ja']]) {
  test(`${language}: in Firefox the page converts the samples and changes a picture to ` +
       "river's bytes, with no policy error", () => withPage(locale, async (page) => {
    assert.equal(await page.evaluate(() => document.documentElement.lang), language);
    await give(page, 'head', sampleHead, 'head.avb');
    await settled(page);
    await give(page, 'body', sampleBody, 'body.avb');
    assert.equal(await settled(page), 'converted');
    const native = nativeConvert(sampleHead, sampleBody, 'head.avb', 'body.avb');
    const saved = await pressed(page, '#save');
    assert.equal(saved.name, 'head.avb');
    assert.ok(saved.bytes.equals(native.output), 'the saved AVB is not river\'s');
    assert.equal(await page.evaluate(() => document.getElementById('status').textContent),
                 await pageText(page, 'converted', ['head.avb'], language));
    // The second group's image in the first's place, through its Replace input.
    await page.click('#edit-title');
    await page.waitForSelector('#replace-1');
    const sides = fs.mkdtempSync(path.join(work, 'sides-'));
    fs.writeFileSync(path.join(sides, 'head.avb'), native.output);
    spawnSync(paths.avbinfo, ['--extract', 'x', 'head.avb'], { cwd: sides });
    const sad = fs.readFileSync(path.join(sides, 'x', 'HDGRP_01.BMP'));
    const done = await page.$eval('#edit', (box) => Number(box.dataset.done));
    const input = await page.$('#replace-1');
    await input.uploadFile(copyAs(path.join(sides, 'x', 'HDGRP_01.BMP'), 'sad.bmp'));
    await page.waitForFunction((n) => Number(document.getElementById('edit').dataset.done) > n &&
                               document.getElementById('edit').getAttribute('aria-busy') ===
                               'false', {}, done);
    const edited = await pressed(page, '#save');
    assert.ok(edited.bytes.equals(nativeEdit(native.output, 'HDGRP_00.BMP', sad)),
              'the changed AVB is not what the console loop gives');
  }));
}

test('in Firefox a collection converts to one zip of river\'s bytes',
     () => withPage('en-US', async (page) => {
  const folder = fs.mkdtempSync(path.join(work, 'collection-'));
  const files = ['body.avb', 'ann.avb', 'ben.avb', 'cat.avb'].map((name, i) =>
    makeSmall(path.join(folder, name), i === 0 ? 'body' : 'head', 100 + i));
  const input = await page.$('#many-files');
  await input.uploadFile(...files);
  await page.waitForFunction(() => document.body.dataset.collection === 'ready',
                             { timeout: 120000 });
  await page.click('#convert-all');
  await page.waitForFunction(() => document.body.dataset.collection === 'done',
                             { timeout: 120000 });
  const saved = await pressed(page, '#save-all');
  assert.equal(saved.name, 'avatars.zip');
  zipLikeNative(saved.bytes, files.slice(1).map((head) => ({
    head, headName: path.basename(head), body: files[0], bodyName: 'body.avb' })), work);
}));

await runCases(cases, browser, work, process.argv[2]);
