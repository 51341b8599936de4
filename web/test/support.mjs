// Shared by the page's tests and benchmark: where the page, the native programs and Chromium
// are, the native river run on copies in a temporary directory, the page driven through its
// real file inputs and button, axe-core's findings and the contrast of two colours, and a
// test's cases run one after another.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import url from 'node:url';

import { TEXTS } from '../texts.js';
import { readableSize } from '../words.js';

const here = path.dirname(url.fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');

// Paths from the environment, with the places the presets build them as defaults.
const given = (name, fallback) => path.resolve(process.env[name] || fallback);
export const paths = {
  page: given('RIVER_PAGE', path.join(repo, 'build/wasm/web/river.html')),
  river: given('RIVER_BINARY', path.join(repo, 'build/ci/river')),
  avbinfo: given('RIVER_AVBINFO', path.join(repo, 'build/ci/src/avbinfo/avbinfo')),
  makeAvb: given('RIVER_BENCH_AVB', path.join(repo, 'build/ci/bench/river_bench_avb')),
  examples: path.join(repo, 'examples'),
};

// The browser that the tests drive: Chromium (CHROMIUM), or with RIVER_BROWSER=firefox the
// system's Firefox (FIREFOX), driven by the same API over WebDriver BiDi.
export const inFirefox = process.env.RIVER_BROWSER === 'firefox';
if (inFirefox) paths.firefox = given('FIREFOX', '/usr/bin/firefox-esr');
else paths.chromium = given('CHROMIUM', '/usr/bin/chromium');

// Why the page cannot be driven here, or null.
export async function missing() {
  for (const [what, file] of Object.entries(paths)) {
    if (!fs.existsSync(file)) return `${what} not found at ${file}`;
  }
  try {
    await import('playwright-core');
  } catch (error) {
    return 'playwright-core is not installed (npm ci in web/test)';
  }
  return null;
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Writes a single-table AVB of the given shape with the benchmark's generator.
export function makeAvb(file, kind, groups, image, mask, icon) {
  const args = ['make', file, kind, String(groups), String(image), String(mask)];
  if (icon !== undefined) args.push(String(icon));
  execFileSync(paths.makeAvb, args);
}

// Runs the native `river 5 HEAD BODY` with "y" on standard input on copies of the two files,
// under their own names, in a fresh directory, as the page does. Returns river's lines, its
// exit status and the converted AVB (null when there is none), and the time river took.
export function nativeConvert(headFile, bodyFile, headName, bodyName) {
  const dir = tempDir('river-native-');
  // A name without ".avb" gets it, as the page's copy does.
  headName = copyName(headName);
  bodyName = copyName(bodyName);
  try {
    fs.copyFileSync(headFile, path.join(dir, headName));
    fs.copyFileSync(bodyFile, path.join(dir, bodyName));
    const start = process.hrtime.bigint();
    const run = spawnSync(paths.river, ['5', baseOf(headName), baseOf(bodyName)],
                          { cwd: dir, input: 'y' });
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    return {
      lines: run.stdout.toString('utf8').split('\n').filter((line) => line !== ''),
      status: run.status,
      output: run.status === 0 ? fs.readFileSync(path.join(dir, headName)) : null,
      ms: ms,
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Native avbinfo's summary of `file`, named `name` in its directory, as the page names it.
export function nativeSummary(file, name) {
  const dir = tempDir('river-avbinfo-');
  try {
    fs.copyFileSync(file, path.join(dir, name));
    const run = spawnSync(paths.avbinfo, [name], { cwd: dir });
    return run.stdout.toString('utf8');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function copyName(name) {
  return /\.avb$/i.test(name) && name.length > 4 ? name : name + '.avb';
}

export function baseOf(name) {
  return /\.avb$/i.test(name) && name.length > 4 ? name.slice(0, -4) : name;
}

// The browser, for a machine without a network: nothing in the background, no first-run work.
// Firefox over WebDriver BiDi takes no colour scheme for a context: a second Firefox, told by
// its settings to prefer dark, opens the pages asked for in dark.
let darkFirefox = null;
export async function launch() {
  const { chromium, firefox } = await import('playwright-core');
  if (inFirefox) {
    const start = (dark) => firefox.launch({
      channel: 'moz-firefox', executablePath: paths.firefox,
      firefoxUserPrefs: { 'layout.css.prefers-color-scheme.content-override': dark ? 0 : 1 },
    });
    const browser = await start(false);
    browser.dark = () => (darkFirefox ??= start(true));
    return browser;
  }
  return chromium.launch({
    executablePath: paths.chromium,
    args: ['--disable-background-networking', '--disable-component-update',
           '--disable-default-apps', '--disable-sync', '--no-first-run',
           '--disable-dev-shm-usage',
           '--disable-features=Translate,OptimizationHints,MediaRouter'],
  });
}

// A fresh page on river.html (or options.file) from disk, in the browser's settings of
// `options` (locale, colorScheme), recording every request it makes, those its policy stopped,
// the browser's reports of the policy broken (`policy`) and what the page threw (`errors`).
export async function openPage(browser, viewport, options = {}) {
  const { file, ...settings } = options;
  if (settings.colorScheme === 'dark' && browser.dark) browser = await browser.dark();
  const context = await browser.newContext({ acceptDownloads: true, viewport: viewport,
                                             deviceScaleFactor: 1, locale: 'en-US', ...settings });
  // Waits for what is sure to come time out only on a hang, however slow or busy the machine.
  context.setDefaultTimeout(120000);
  const page = await context.newPage();
  const requests = [];
  context.on('request', (request) => requests.push(request.url()));
  // Requests that the page's Content-Security-Policy stopped before they left.
  const blocked = [];
  context.on('requestfailed', (request) => {
    if (/^(csp$|net::ERR_BLOCKED_BY_CSP)/.test(request.failure()?.errorText)) {
      blocked.push(request.url());
    }
  });
  const policy = [];
  page.on('console', (message) => {
    if (message.type() === 'error' && /Content Security Policy/.test(message.text())) {
      policy.push(message.text());
    }
  });
  // Firefox tells of no request that its policy stopped, and reports the policy broken as an
  // error of the page's: the report names the address stopped.
  const errors = [];
  page.on('pageerror', (error) => {
    const text = String(error);
    if (!text.startsWith('Content-Security-Policy: ')) return errors.push(text);
    policy.push(text);
    const stopped = text.match(/ at (\S+) because /);
    if (stopped) blocked.push(stopped[1]);
  });
  if (inFirefox) await context.addInitScript(keepDownloads);
  await page.goto(url.pathToFileURL(file || paths.page).href);
  return { context, page, requests, blocked, policy, errors };
}

// Gives `file` to the page's head or body input under `name`, as a user's choice does.
export async function give(page, which, file, name) {
  await page.setInputFiles(`#${which}-file`, {
    name: name, mimeType: 'application/octet-stream', buffer: fs.readFileSync(file),
  });
}

// Waits until the page has answered the latest choice in full: converted, shown, warned of or
// refused. `outcome` names the answer (the key of its words in the page's language tables).
export async function settled(page) {
  await page.waitForSelector('#result[aria-busy="false"]', { state: 'attached', timeout: 60000 });
  await page.waitForSelector('body[data-outcome]:not([data-outcome=""])',
                             { state: 'attached', timeout: 60000 });
  return {
    outcome: await page.getAttribute('body', 'data-outcome'),
    status: await page.textContent('#status'),
    advice: await page.textContent('#advice'),
    failed: await page.evaluate(() =>
      document.getElementById('status').classList.contains('failed')),
    lines: (await page.textContent('#output')).split('\n').filter((line) => line !== ''),
    canSave: await page.isVisible('#save'),
  };
}

// The contrast of two CSS colours "rgb(r, g, b)", as WCAG defines it.
export function contrast(a, b) {
  const luminance = (color) => {
    const [r, g, bl] = color.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// axe-core's violations in the page as it is, in the element of `selector` or in the whole
// document, each as "id (help): targets" (axe-core from npm, given to the page once; nothing is
// fetched).
let axeSource = null;
export async function axeViolations(page, selector = null) {
  if (!(await page.evaluate(() => typeof axe === 'object'))) {
    axeSource ??= fs.readFileSync(path.join(here, 'node_modules/axe-core/axe.min.js'), 'utf8');
    await page.evaluate(axeSource);
  }
  return page.evaluate(async (selector) => {
    const root = selector ? document.querySelector(selector) : document;
    // With the rule that a control's visible words are part of its name, which axe leaves out
    // unless asked.
    const result = await axe.run(root, { resultTypes: ['violations'],
                                         rules: { 'label-content-name-mismatch': { enabled: true } } });
    return result.violations.map((v) =>
      `${v.id} (${v.help}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  }, selector);
}

// The page's text `key` with `args`, in `language` or in the language the page speaks now,
// from the page's own tables (web/texts.js).
export { TEXTS };
export async function pageText(page, key, args = [], language = null) {
  const table = TEXTS[language || (await page.getAttribute('html', 'lang'))];
  const text = table[key];
  return typeof text === 'function' ? text(...args) : text;
}

// A size as the page writes it now: in its language, its number in the browser's format.
export async function pageSize(page, bytes) {
  const language = await page.getAttribute('html', 'lang');
  const locale = await page.evaluate(() => navigator.languages[0] || navigator.language);
  return readableSize((key, ...args) => TEXTS[language][key](...args), locale, bytes);
}

// Gives the page, as the global `name`, the exports of the page's module `file` (in web/),
// joined with its imports by the page's own esbuild: for a test of one step that the page's
// controls cannot reach alone.
export async function loadModule(page, file, name) {
  const { buildSync } = await import('esbuild');
  const built = buildSync({ entryPoints: [path.join(here, '..', file)], bundle: true,
                            format: 'iife', globalName: name, write: false,
                            logLevel: 'warning' });
  // Evaluated as strict code, whose own variables stay its own: the exports go to the page.
  await page.evaluate(`${built.outputFiles[0].text}\nglobalThis.${name} = ${name};`);
}

// Presses the save button and returns the download's name and bytes.
export async function saveDownload(page, press) {
  if (inFirefox) return keptDownload(page, press);
  const [download] = await Promise.all([page.waitForEvent('download'), press()]);
  const file = await download.path();
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(file) };
}

// Firefox tells of a download from a link of the page without the navigation that Playwright
// waits for, so there the page keeps what its link would download (the Blob of the address
// and the name) in `window.downloaded`, and the test reads it.
function keepDownloads() {
  const made = new Map();
  const plain = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const address = plain(blob);
    made.set(address, blob);
    return address;
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function kept() {
    if (!this.download) return click.call(this);
    window.downloaded = { name: this.download, blob: made.get(this.href) };
  };
}

async function keptDownload(page, press) {
  await page.evaluate(() => { window.downloaded = null; });
  await press();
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

// Runs each of `cases` ({ name, run, only }) in turn, or only those whose names hold `only`
// when it is given, printing "ok" or "FAIL" and the error for each (and "skip" for a case that
// holds in one browser, `only`, that is not the one driven); then closes `browser` and removes
// the folder `work` (either may be null) and ends the process with 0 when every case passed, 1
// when one failed.
export async function runCases(cases, browser, work, only) {
  const named = only ? cases.filter((one) => one.name.includes(only)) : cases;
  const driven = inFirefox ? 'firefox' : 'chromium';
  const chosen = named.filter((one) => !one.only || one.only === driven);
  for (const one of named) {
    if (!chosen.includes(one)) console.log(`skip: ${one.name} (${one.only} only)`);
  }
  let failed = 0;
  for (const one of chosen) {
    try {
      await one.run();
      console.log(`ok: ${one.name}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL: ${one.name}\n  ${String(error.stack || error).split('\n').join('\n  ')}`);
    }
  }
  if (darkFirefox) await (await darkFirefox).close();
  if (browser) await browser.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
  console.log(failed === 0 ? `all ${chosen.length} cases passed`
                           : `${failed} of ${chosen.length} cases failed`);
  process.exit(failed === 0 ? 0 : 1);
}
