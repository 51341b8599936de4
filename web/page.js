// The script of river.html, its entry: takes the head and the body AVB from their file inputs or
// a drop anywhere, checks each with avbinfo's inspection (a head has an icon, a body none; the
// form; damage), converts a sound pair with river in the worker, and answers every outcome in
// words in the reader's language: a short status, what to do, the pictures before and after, the
// save button, and river's and avbinfo's own lines under Details. The build joins it and the
// modules it imports into the page's one script (see CMakeLists.txt).
'use strict';

import { collectNow } from './collect.js';
import { attachCollection, droppedFiles } from './collection/collection.js';
import { $, download, element } from './dom.js';
import { takeDrops } from './drop.js';
import { draw } from './draw.js';
import { attachEdit } from './edit.js';
import { createEngine, workerStarter } from './engine.js';
import { forgetPictures } from './pictures.js';
import { createProgress } from './progress.js';
import { TEXTS } from './texts.js';
import { judge, refusal, sameBytes, whyRefused } from './verdict.js';
import { chooseLanguage, wordsOf } from './words.js';

// Everything the page holds, given to each of its steps:
//   words       the words of the language the page speaks (words.js)
//   engine      the worker, behind its tasks (engine.js)
//   progress    the display of a conversion's progress (progress.js)
//   given       the files given, { head, body }, each { file, seen } or null (seen: what the
//               inspection found, verdict.js)
//   generation  counts the changes of the files given; an older check stops
//   allowed     the reader chose to convert a pair that the check warned of
//   outcome     what the page shows, drawn again when the language changes (draw.js)
//   wasmRefused the browser does not run the WebAssembly
//   kept        the addresses of the pictures shown, by AVB, let go with the outcome
//               (pictures.js)
//   drawing     counts the drawings of the outcome (draw.js)
//   cardsLater  what the cards of Change a picture wait to be drawn for (edit.js)
//   focusAfter  the id of the control that keeps the focus when the page is drawn anew
//   saved       the addresses of the downloads that Save made, let go with their AVB
//   draw        draws the outcome again: draw(later)
function createPage() {
  const locale = (navigator.languages || [])[0] || navigator.language || undefined;
  const page = {
    words: wordsOf(chooseLanguage(navigator.languages || [navigator.language || '']), locale),
    engine: createEngine(workerStarter(() => $('engine').textContent)),
    progress: null,
    given: { head: null, body: null },
    generation: 0,
    allowed: false,
    outcome: { key: 'waiting' },  // a fresh page says what to do first
    wasmRefused: false,
    kept: new Map(),
    drawing: 0,
    cardsLater: null,
    focusAfter: null,
    saved: [],
    draw: (later) => draw(page, later),
  };
  page.progress = createProgress(() => page.words);
  return page;
}

// The file's inspection: the one found before, or that of the conversion started `early`, or one
// asked for now.
async function inspected(page, which, early) {
  const one = page.given[which];
  if (!one.seen) {
    const answer = await (early ? early[which] : page.engine.inspect(one.file));
    if (!answer) return null;
    if (page.given[which] === one) one.seen = judge(one.file, answer);
  }
  return one.seen;
}

// Whether showing `next` lets go of a converted AVB that `before` held. The browser gives a
// Blob's bytes back only once its garbage collector has found the Blob unused, so a converted
// AVB let go (by a new choice or by clearing) could stay in memory for minutes, and every one
// after it too, unless the page then has the collector run (collectNow, in collect.js).
function lets(before, next) {
  const blob = before && before.save && before.save.blob;
  if (!blob || blob instanceof File) return false;
  return !(next && next.save && next.save.blob === blob);
}

// Shows `next`; `later` as for draw(). Once nothing is given any more (both files emptied, or
// Start over), everything the page held of the files and their answers is let go: it has the
// collector run then too, for what an earlier step let go and its hint did not collect (a
// converted AVB left in the browser's memory after clearing, now and then), and ends its
// worker, which the next file given starts afresh (memory after clearing was then 44 to 49 MiB
// above a fresh page's in the benchmark, against 51 to 58 with the idle worker kept).
function show(page, next, later) {
  const was = page.outcome;
  const cleared = Boolean(was && was.key !== 'waiting' && next && next.key === 'waiting');
  const letGo = lets(was, next) || cleared;
  page.outcome = next;
  if (next !== was) forgetPictures(page);
  if (cleared) page.engine.stop();
  // The worker that keeps the side files of Change a picture goes with its outcome.
  if (was && was.edit && was !== next) page.engine.endEdit();
  if (letGo) {
    for (const address of page.saved.splice(0)) URL.revokeObjectURL(address);
  }
  draw(page, later);
  // Once its pictures and links are gone too; and again 150 ms and a second later, for what the
  // browser still had in use of it (now and then a picture's load or decoding): without the
  // hint at 150 ms, the AVB let go was still there in 4 of 12 conversions that followed at once,
  // and the peak of memory of that next conversion was its size higher.
  if (letGo) {
    collectNow();
    setTimeout(collectNow, 150);
    setTimeout(collectNow, 1000);
  }
}

function showFile(page, which) {
  const one = page.given[which];
  const { t, size } = page.words;
  $(which + '-name').textContent = one ? t('fileLine', one.file.name, size(one.file.size))
                                       : t('noFile');
}

// A pair whose files are not both inspected yet starts its conversion at once, which inspects
// them first from what it reads for river: the wait for the answer is then little more than
// river's run. Not for two files of one size, which may be the same file twice (that is not
// converted), nor when the reader has chosen to convert a pair that was warned of.
function startEarly(page) {
  const head = page.given.head, body = page.given.body;
  if (page.allowed || !head || !body || (head.seen && body.seen)) return null;
  if (head.file.size === body.file.size) return null;
  const inspect = ['head', 'body'].filter((which) => !page.given[which].seen);
  // Its progress, and Cancel, from its start, until it ends.
  const ticket = page.progress.start();
  const river = page.engine.convert(head.file, body.file, page.progress.update, inspect);
  river.then(() => page.progress.stop(ticket));
  return { river, ticket, head: page.engine.inspected('head'),
           body: page.engine.inspected('body') };
}

// The answer for one file given alone: why it cannot be converted, or its pictures.
function alone(page, one) {
  const refused = refusal(one);
  if (refused) return refused;
  const name = one.file.name;
  // A head given in the body's place (it has an icon) is said so, with the move to the head's.
  const misplaced = one === page.given.body && one.seen.kind === 'head';
  const key = misplaced ? 'headInBodyPlace' : one.seen.kind === 'head' ? 'aloneHead' : 'aloneBody';
  return { key, args: [name], mood: misplaced ? 'warned' : undefined, move: misplaced,
           avatars: [{ title: 'shown', name, avb: one.file, report: one.seen.report }],
           layouts: [{ name, avb: one.file, report: one.seen.report,
                       summary: one.seen.summary, id: 'summary' }] };
}

// The warning for a pair that looks given the wrong way (a body as the head, a head as the
// body, or both), or null. A warning shows both files' pictures, so that the reader sees which
// is which.
function warning(head, body) {
  const h = head.seen.kind, b = body.seen.kind;
  if (h !== 'body' && b !== 'head') return null;
  const avatars = [head, body].map((one) => ({ title: 'shown', name: one.file.name,
                                               avb: one.file, report: one.seen.report }));
  if (h === 'body' && b === 'head') {
    return { key: 'swapped', adviceArgs: [head.file.name, body.file.name], mood: 'warned',
             swap: true, avatars };
  }
  if (h === 'body') {
    return { key: 'bodyAsHead', args: [head.file.name], adviceArgs: [], mood: 'warned',
             anyway: true, avatars };
  }
  return { key: 'headAsBody', args: [body.file.name], adviceArgs: [], mood: 'warned',
           anyway: true, avatars };
}

// Waits for the inspection of each file given; false when the page has moved on meanwhile, or
// the conversion started `early` was cancelled first (which is then shown).
async function inspectGiven(page, early, stale) {
  for (const which of ['head', 'body']) {
    if (page.given[which] && !(await inspected(page, which, early))) {
      // A conversion cancelled before its inspections were done.
      const river = early && !stale() ? await early.river : null;
      if (river && river.cancelled) {
        show(page, { key: 'cancelled', mood: 'warned', anyway: true, again: true });
      }
      return false;
    }
    if (stale()) return false;
  }
  return true;
}

// Looks at the files given and answers: converts a sound pair, or says why not.
async function check(page) {
  const now = ++page.generation;
  const stale = () => now !== page.generation;
  if (page.wasmRefused) return show(page, { key: 'noWasm', mood: 'failed' });
  const { head, body } = page.given;
  // One file given: its first bytes are read into the worker while the other is being chosen.
  if (!head || !body) {
    const lone = head || body;
    page.engine.hold(lone ? lone.file : null);
  }
  if (!head && !body) return show(page, { key: 'waiting' });
  const early = startEarly(page);
  show(page, { key: 'checking', busy: true });
  if (!(await inspectGiven(page, early, stale))) return;
  if (!head || !body) return show(page, alone(page, head || body));
  const same = await sameBytes(head.file, body.file);
  if (stale()) return;
  if (same) {
    // One file twice, or two copies of it under two names.
    const names = [head.file.name, body.file.name];
    return show(page, { key: 'same', args: [], adviceArgs: names, mood: 'warned',
                        adviceKey: names[0] === names[1] ? null : 'sameCopiesAdvice' });
  }
  // A pair that river cannot convert: river still runs, for its own lines under Details.
  const refused = refusal(head) || refusal(body);
  if (refused) {
    const river = await (early ? early.river : page.engine.convert(head.file, body.file));
    if (stale() || !river) return;
    if (refused.key !== 'pageFailed') refused.lines = river.lines;
    return show(page, refused);
  }
  const warned = page.allowed ? null : warning(head, body);
  if (warned) {
    if (early) page.engine.drop();  // the conversion started early is ended
    return show(page, warned);
  }
  await convert(page, now, head, body, early);
}

// Converts the pair, or awaits the conversion started `early`.
async function convert(page, now, head, body, early) {
  show(page, { key: 'converting', busy: true });
  const ticket = early ? early.ticket : page.progress.start();
  const answer = await (early ? early.river
                              : page.engine.convert(head.file, body.file, page.progress.update));
  page.progress.stop(ticket);
  if (now !== page.generation || !answer) return;
  if (answer.cancelled) {
    return show(page, { key: 'cancelled', mood: 'warned', anyway: true, again: true });
  }
  if (answer.failure === 'start') {
    return wasmRefusedNow(page);
  }
  if (answer.status === -1) return show(page, { key: 'pageFailed', mood: 'failed',
                                                 lines: answer.lines });
  if (answer.status !== 0 || !answer.output || !answer.report) {
    return show(page, Object.assign({ key: 'riverFailed', mood: 'failed', lines: answer.lines },
                                    whyRefused(head, body, answer.reason)));
  }
  const name = head.file.name;
  const blob = answer.output;  // the Blob made of the worker's parts, not copied again
  // The save button as soon as the converted AVB is there; its pictures after it.
  show(page, {
    key: 'converted', args: [name], save: { name, blob }, lines: answer.lines,
    avatars: [{ title: 'headBefore', name, avb: head.file, report: head.seen.report },
              { title: 'bodyBefore', name: body.file.name, avb: body.file,
                report: body.seen.report },
              { title: 'after', name, avb: blob, report: answer.report }],
    layouts: [{ name, avb: blob, report: answer.report, summary: answer.summary, id: 'summary' },
              { name, avb: head.file, report: head.seen.report, summary: head.seen.summary },
              { name: body.file.name, avb: body.file, report: body.seen.report,
                summary: body.seen.summary }],
  }, true);
  $('status').dataset.ms = answer.ms.toFixed(3);
  // The save button in view at once, however small the screen.
  const box = $('save-box').getBoundingClientRect();
  if (box.bottom > window.innerHeight) $('save-box').scrollIntoView({ block: 'end' });
}

// Saves the AVB shown. The address of the download keeps the converted AVB in memory until it
// is let go, which the page does once it lets go of that AVB (see show).
function save(page) {
  const o = page.outcome;
  if (o && o.save) page.saved.push(download(o.save.blob, o.save.name));
}

// Puts `file` in the head or body place (null empties it), its input showing it too.
function place(page, which, file, seen) {
  page.given[which] = file ? { file, seen: seen || null } : null;
  const input = $(which + '-file');
  if (!file) {
    input.value = '';
  } else if (input.files[0] !== file) {
    try {
      const list = new DataTransfer();
      list.items.add(file);
      input.files = list.files;
    } catch (error) {
      // a browser whose file inputs take no list: the file is still used
    }
  }
  showFile(page, which);
}

function changed(page) {
  page.allowed = false;
  check(page);
}

// Files given together, dropped or chosen in the input for several: more than two are a
// collection (collection/collection.js), two or one are sorted into the two places.
function takeMany(page, files) {
  if (files.length > 2) return page.collection.take(files);
  page.collection.leave();
  if (files.length > 0) sortDropped(page, files);
}

// Files dropped anywhere: each is inspected and goes where it belongs, a head (it has an icon)
// to the head, anything else to the body, unless that place is taken and the other is free.
async function sortDropped(page, files) {
  const now = ++page.generation;
  show(page, { key: 'checking', busy: true });
  const sorted = [];
  for (const file of files.slice(0, 2)) {
    const answer = await page.engine.inspect(file);
    if (!answer || now !== page.generation) return;
    sorted.push({ file, seen: judge(file, answer) });
  }
  const heads = sorted.filter((one) => one.seen.kind === 'head');
  const rest = sorted.filter((one) => one.seen.kind !== 'head');
  if (sorted.length === 2 && heads.length === 1) {
    place(page, 'head', heads[0].file, heads[0].seen);
    place(page, 'body', rest[0].file, rest[0].seen);
  } else if (sorted.length === 2) {
    place(page, 'head', sorted[0].file, sorted[0].seen);
    place(page, 'body', sorted[1].file, sorted[1].seen);
  } else {
    const one = sorted[0];
    let which = one.seen.kind === 'head' ? 'head' : 'body';
    if (one.seen.kind !== 'head' && one.seen.kind !== 'body') {
      which = page.given.head && !page.given.body ? 'body' : 'head';
    }
    place(page, which, one.file, one.seen);
  }
  changed(page);
}

// Empties both places; the focus goes to the head's unless `quietly`.
function startOver(page, quietly = false) {
  ++page.generation;
  page.engine.drop();
  place(page, 'head', null);
  place(page, 'body', null);
  changed(page);
  if (!quietly) $('head-file').focus();
}

// Swaps the two files. The focus, on Swap them, which goes, moves to the status, where the answer
// comes.
function swap(page) {
  $('status').focus();
  const head = page.given.head, body = page.given.body;
  place(page, 'head', body && body.file, body && body.seen);
  place(page, 'body', head && head.file, head && head.seen);
  changed(page);
}

function setLanguage(page, code) {
  page.words = wordsOf(code, page.words.locale);
  const { t } = page.words;
  document.documentElement.lang = code;
  document.title = t('title');
  for (const node of document.querySelectorAll('[data-text]')) {
    node.textContent = t(node.dataset.text);
  }
  for (const node of document.querySelectorAll('[data-label]')) {
    node.setAttribute('aria-label', t(node.dataset.label));
  }
  for (const button of $('languages').children) {
    button.setAttribute('aria-pressed', button.lang === code ? 'true' : 'false');
  }
  showFile(page, 'head');
  showFile(page, 'body');
  draw(page);
  page.collection.draw();
}

// Files dropped on the head or the body place: one goes there, more are sorted.
function dropOn(page, which, files, transfer) {
  const item = transfer.items && transfer.items[0];
  const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
  if (files.length > 1 || (entry && entry.isDirectory)) {
    return droppedFiles(transfer).then((all) => takeMany(page, all));
  }
  place(page, which, files[0]);
  changed(page);
}

// Has the page's controls answer the reader.
function attachControls(page) {
  for (const code of Object.keys(TEXTS)) {
    const button = element('button', 'second', TEXTS[code].languageName);
    button.type = 'button';
    button.id = 'language-' + code;
    button.lang = code;
    button.addEventListener('click', () => setLanguage(page, code));
    $('languages').appendChild(button);
  }
  for (const which of ['head', 'body']) {
    const input = $(which + '-file');
    input.addEventListener('change', () => {
      place(page, which, input.files[0] || null);
      changed(page);
    });
    takeDrops($(which + '-slot'),
              (files, transfer) => dropOn(page, which, files, transfer));
  }
  // A drop anywhere else is sorted into the two places, or is a collection (a folder too).
  takeDrops(window, (files, transfer) => droppedFiles(transfer).then((all) =>
    takeMany(page, all)));
  $('save').addEventListener('click', () => save(page));
  $('swap').addEventListener('click', () => swap(page));
  $('anyway').addEventListener('click', () => {
    page.allowed = true;
    check(page);
  });
  $('start-over').addEventListener('click', () => startOver(page));
  $('cancel').addEventListener('click', () => page.engine.cancel());
  attachEdit(page);
  attachCollection(page, { takeMany: (files) => takeMany(page, files),
                           clearSingle: () => startOver(page, true) });
}

// WebAssembly may be refused by the browser or by a policy that does not know
// 'wasm-unsafe-eval': an empty module tells at once, before any file is chosen.
function wasmRefusedNow(page) {
  page.wasmRefused = true;
  page.generation++;
  page.engine.drop();
  show(page, { key: 'noWasm', mood: 'failed' });
}

const page = createPage();
attachControls(page);
setLanguage(page, page.words.language);
if (typeof WebAssembly !== 'object') {
  wasmRefusedNow(page);
} else {
  WebAssembly.compile(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0])).then(
    // The worker starts river's runtime at once, while the files are being chosen.
    () => page.engine.start(), () => wasmRefusedNow(page));
}
