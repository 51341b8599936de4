// A whole collection at once: many heads and their bodies, given together (several files chosen
// or dropped, or a folder), inspected as the page inspects one file, each head paired with a
// body (pairs.js) in a table that the reader can change, converted together in a pool of
// workers (pool.js) with one progress line and Cancel, and saved as one zip (zip.js) written
// while they convert, or into a folder where the browser offers one.
//
//   attachCollection(page, { takeMany, clearSingle })
//       has the collection's controls answer the reader: the files of its inputs go to
//       takeMany(files), which gives more than two to take() and fewer to the page's two places;
//       clearSingle() empties those places when a collection is taken
//   page.collection.take(files)   a collection given (File objects, each with `path` set where
//                                 it came in a folder)
//   page.collection.leave()       puts the collection away, if one is shown
//   page.collection.draw()        draws it again, in the page's language
'use strict';

import { collectNow } from '../collect.js';
import { $, download, element } from '../dom.js';
import { damageInWords, judge, whyRefused } from '../verdict.js';

import { nameOrder, pairBodies } from './pairs.js';
import { workerPool } from './pool.js';
import { zipOfBlobs } from './zip.js';

const MiB = 1 << 20;
// The memory of a worker with river's runtime, waiting or inspecting, and the room the pool's
// conversions may take on top of the largest one (a browser page at rest took about 200 MiB; a
// worker about 12 MiB more; a conversion about twice its pair). Two large ones run together
// (ten heads of 100 MiB took 14 s one at a time, 4.3 times native river's one after another).
const WORKER_MEMORY = 16 * MiB;
const ROOM = 32 * MiB;
// A worker that converted a pair larger than this is ended with its answer: its memory is then
// given back at once, not at its next garbage collection.
const RETIRED = 32 * MiB;
const ZIP_NAME = 'avatars.zip';

// The name a file is known by in the collection: its path within the folder given, or its name.
const pathOf = (file) => file.path || file.webkitRelativePath || file.name;

// The memory a conversion of `head` and `body` takes, about.
const pairCost = (head, body) => WORKER_MEMORY + 2 * (head.size + body.size);

export function attachCollection(page, { takeMany, clearSingle }) {
  // What the collection holds, null while none is given:
  //   files     every file given, { file, path, seen } in name order (seen: verdict.js)
  //   heads     the table's rows: { file, path, seen, body (an index in bodies, -1 left out),
  //             state, size, lines, reason (the code of river's refusal), url }; state
  //             'ready', 'waiting', 'converting', 'converted', 'refused', 'cancelled', 'left',
  //             'damaged'
  //   bodies    { file, path, seen } in name order
  //   others    files that are neither: { file, path, seen }
  //   phase     'inspecting', 'ready', 'converting', 'done', 'cancelled'
  //   looked    files inspected so far
  //   done      pairs answered so far, of `total`
  //   saved     the zip, { blob, entries }, once the conversions are done
  let held = null;
  let generation = 0;
  let pool = null;

  // Its workers start as the page's own do, from the same script and compiled module.
  function newPool(largest) {
    endPool();
    const starter = page.engine.starter;
    pool = workerPool({
      size: Math.max(1, (navigator.hardwareConcurrency || 2) - 1),
      budget: ROOM + largest,
      retire: (cost) => cost > RETIRED,
      start: starter.start,
      other: starter.took,
    });
    return pool;
  }

  // Ends every worker of the collection, running or waiting.
  function endPool() {
    if (pool) {
      pool.cancel();
      pool.close();
    }
    pool = null;
  }

  // ---- Given

  async function take(files) {
    const now = ++generation;
    clearSingle();
    page.engine.stop();  // the page's own worker is not needed meanwhile
    clearHeld();
    held = {
      files: files.map((file) => ({ file, path: pathOf(file), seen: null }))
                  .sort((a, b) => nameOrder(a.path, b.path)),
      heads: [], bodies: [], others: [], phase: 'inspecting', looked: 0, done: 0, total: 0,
      saved: null,
    };
    document.body.classList.add('collection');
    $('collection').hidden = false;
    draw();
    $('collection-status').focus();
    const inspecting = newPool(0);
    await Promise.all(held.files.map(async (one) => {
      const answer = await inspecting.run({ kind: 'inspect', file: one.file },
                                          { cost: WORKER_MEMORY });
      if (now !== generation || !answer || answer.cancelled) return;
      one.seen = judge(one.file, answer);
      held.looked++;
      showProgress();
    }));
    if (now !== generation) return;
    // Its workers end: kept for Convert all, they took 12 MiB more at the peak, for no time
    // that could be told from the machine's noise.
    endPool();
    sortOut();
    held.phase = 'ready';
    draw();
  }

  // Heads to the table, bodies to its lists, the rest below it; each head with its body.
  function sortOut() {
    for (const one of held.files) {
      const kind = one.seen.kind;
      const icon = one.seen.report && one.seen.report.icon.picture;
      if (kind === 'head' || (kind === 'damaged' && icon)) {
        held.heads.push({ ...one, body: -1, state: kind === 'head' ? 'ready' : 'damaged',
                          size: 0, lines: [], reason: null, url: null });
      } else if (kind === 'body') {
        held.bodies.push(one);
      } else {
        held.others.push(one);
      }
    }
    const chosen = pairBodies(held.heads.map((row) => row.path),
                              held.bodies.map((body) => body.path));
    held.heads.forEach((row, i) => {
      row.body = chosen[i];
    });
    for (const row of held.heads) {
      if (!row.seen.report.icon.picture) continue;
      const icon = row.seen.report.icon;
      row.url = URL.createObjectURL(row.file.slice(icon.start, icon.end, 'image/bmp'));
    }
  }

  function clearHeld() {
    endPool();
    if (held) for (const row of held.heads) if (row.url) URL.revokeObjectURL(row.url);
    held = null;
  }

  // ---- Converting

  const convertible = (row) => row.state !== 'damaged' && row.body >= 0;

  // Converts every pair into a zip kept in memory, or, given `file` (a file's handle, where the
  // browser offers a file to write into), into that file as it goes: a collection larger than
  // the 2 GiB of Blobs that the browser keeps in a private window.
  async function convertAll(file = null) {
    const now = ++generation;
    const rows = held.heads.filter(convertible);
    for (const row of held.heads) {
      if (row.state !== 'damaged') row.state = convertible(row) ? 'waiting' : 'left';
      row.lines = [];
      row.reason = null;
      row.size = 0;
    }
    held.phase = 'converting';
    held.finished = false;
    held.done = 0;
    held.total = rows.length;
    held.saved = null;
    for (const row of held.heads) drawRow(row);
    const largest = Math.max(0, ...rows.map((row) => pairCost(row.file,
                                                                held.bodies[row.body].file)));
    const converting = newPool(largest);
    converting.budget = Math.max(ROOM + largest, 2 * largest);
    const stream = file ? await file.createWritable() : null;
    const zip = zipOfBlobs(stream ? { write: (bytes) => stream.write(bytes) } : {});
    draw();
    $('collection-cancel').focus();
    await Promise.all(rows.map(async (row) => {
      const body = held.bodies[row.body];
      const cost = pairCost(row.file, body.file);
      // A large pair's AVB goes into the zip before its worker takes the next pair, so that no
      // more than a few of them wait in memory (the browser keeps 2 GiB of Blobs at most); a
      // small one's while its worker goes on (waiting for each took 2 workers a fifth longer).
      const large = cost > RETIRED;
      const taken = async (answer) => {
        if (answer.status === 0 && answer.output && now === generation) {
          answer.name = await zip.add(row.path, answer.output, answer.checksum ?? null);
          answer.size = answer.output.size;
          // Written out: the AVB is let go now, not at the next garbage collection.
          if (stream) {
            answer.output = null;
            collectNow();
          }
        }
        return answer;
      };
      let answer = await converting.run(
        { kind: 'convert', head: row.file, body: body.file, progress: false, inspect: [],
          held: null, checksum: !stream },
        { cost, taken: large ? taken : null });
      if (!large && !answer.cancelled && now === generation) {
        try {
          answer = await taken(answer);
        } catch (error) {
          answer = { ...answer, takenError: error };
        }
      }
      if (now !== generation) return;
      if (answer.cancelled) {
        row.state = 'cancelled';
      } else if (answer.takenError) {
        // Converted, but the browser could not keep it (2 GiB of Blobs in a private window).
        row.state = 'lost';
        row.lines = answer.lines;
        held.done++;
      } else if (answer.status === 0 && answer.name) {
        row.name = answer.name;
        row.state = 'converted';
        row.size = answer.size;
        row.lines = answer.lines;
        held.done++;
      } else {
        row.state = 'refused';
        row.lines = answer.lines;
        row.reason = answer.reason;
        held.done++;
      }
      drawRow(row);
      showProgress();
    }));
    if (now !== generation) return;
    converting.close();
    pool = null;
    try {
      held.saved = await zip.finish();
      if (stream) {
        await stream.close();
        held.saved.file = file.name;
      }
    } catch (error) {
      held.saved = null;  // the zip is broken: the rows tell what was lost
      if (stream) stream.abort().catch(() => {});
    }
    if (now !== generation) return;
    if (held.phase === 'converting') held.phase = 'done';
    held.finished = true;
    draw();
    const first = [$('save-all'), $('convert-all')].find((button) => !button.hidden);
    if (first) first.focus();
  }

  // Where the browser offers a file to write into: the zip's place asked for first, then every
  // pair converted into it.
  async function convertIntoFile() {
    let file;
    try {
      file = await window.showSaveFilePicker({
        id: 'river-collection', suggestedName: ZIP_NAME,
        types: [{ description: 'zip', accept: { 'application/zip': ['.zip'] } }] });
    } catch (error) {
      return;  // the reader chose none
    }
    if (held && held.phase !== 'converting') convertAll(file);
  }

  function cancel() {
    if (!held || held.phase !== 'converting') return;
    held.phase = 'cancelled';
    if (pool) pool.cancel();  // every conversion not answered gives { cancelled: true }
    // Said at once, once the rows have their answers; Save all comes when the zip is finished
    // (an AVB being put in it goes in first).
    const was = held;
    setTimeout(() => {
      if (held !== was || held.finished) return;
      draw();
      $('collection-status').focus();  // Cancel, which had the focus, is gone
    }, 0);
  }

  // ---- Saving

  function saveAll() {
    if (held && held.saved) download(held.saved.blob, ZIP_NAME);
  }

  // Where the browser offers a folder to write into: each converted AVB written there under its
  // name in the zip (in its own folders, for a collection given as a folder).
  async function saveIntoFolder() {
    if (!held || !held.saved || !window.showDirectoryPicker) return;
    let folder;
    try {
      folder = await window.showDirectoryPicker({ id: 'river-collection', mode: 'readwrite' });
    } catch (error) {
      return;  // the reader chose none
    }
    const saved = held.saved;
    let written = 0;
    try {
      for (const entry of saved.entries) {
        const parts = entry.name.split('/');
        let dir = folder;
        for (const part of parts.slice(0, -1)) {
          dir = await dir.getDirectoryHandle(part, { create: true });
        }
        const handle = await dir.getFileHandle(parts.at(-1), { create: true });
        const stream = await handle.createWritable();
        await stream.write(entry.blob);
        await stream.close();
        ++written;
      }
      setStatus(t('folderSaved', written, folder.name));
    } catch (error) {
      setStatus(t('folderFailed', written, saved.entries.length, String(error.message || error)),
                'failed');
    }
  }

  // ---- On the page

  const t = (...args) => page.words.t(...args);

  function setStatus(text, mood) {
    const status = $('collection-status');
    if (status.textContent !== text) status.textContent = text;
    status.className = mood || '';
  }

  function showProgress() {
    if (!held) return;
    const line = $('collection-count');
    if (held.phase === 'inspecting') {
      line.textContent = t('lookedAt', held.looked, held.files.length);
    } else if (held.phase === 'converting') {
      line.textContent = t('convertedOf', held.done, held.total);
    }
    line.dataset.done = String(held.phase === 'inspecting' ? held.looked : held.done);
  }

  function outcomeOf(row) {
    switch (row.state) {
      case 'damaged': return t('twoSentences', damageInWords(t, row.seen.reason),
                               t('damagedAdvice'));
      case 'converted': return t('pairConverted', page.words.size(row.size));
      case 'refused': {
        // Said in words as for a single pair: where the inspection tells why, or else by the
        // code of river's refusal.
        const why = whyRefused(row, held.bodies[row.body], row.reason);
        return why.adviceKey ? t('twoSentences', t('pairNotConverted'),
                                 t(why.adviceKey, ...(why.adviceArgs || [])))
                             : t('pairRefused');
      }
      case 'lost': return t('pairLost', Boolean(window.showSaveFilePicker));
      default: return t('pair_' + row.state);
    }
  }

  function drawRow(row) {
    if (!row.element) return;
    const cell = row.element.querySelector('.outcome');
    cell.textContent = outcomeOf(row);
    cell.className = 'outcome ' + row.state;
    if (row.state === 'refused' && row.lines.length > 0) {
      const fold = element('details', 'lines');
      fold.appendChild(element('summary', '', t('details')));
      fold.appendChild(element('pre', '', row.lines.join('\n')));
      cell.appendChild(fold);
    }
  }

  // The list of a row's bodies, a copy of `options` (every body, then "Leave this head out"):
  // 50 lists of 50 bodies made one option at a time held the page 100 ms.
  function bodyChoice(row, index, options) {
    const choice = element('select');
    choice.id = 'body-for-' + index;
    choice.setAttribute('aria-label', t('bodyFor', row.path));
    choice.appendChild(options.cloneNode(true));
    choice.value = String(row.body);
    choice.addEventListener('change', () => {
      row.body = Number(choice.value);
      if (row.state !== 'damaged') row.state = row.body < 0 ? 'left' : 'ready';
      if (held.phase !== 'inspecting') held.phase = 'ready';
      held.saved = null;
      drawRow(row);
      draw();
    });
    return choice;
  }

  function bodyOptions() {
    const options = document.createDocumentFragment();
    held.bodies.forEach((body, i) => {
      const option = element('option', '', body.path);
      option.value = String(i);
      options.appendChild(option);
    });
    const out = element('option', '', t('leaveOut'));
    out.value = '-1';
    options.appendChild(out);
    return options;
  }

  // The table, drawn anew for a new collection or language; otherwise only its rows change.
  function drawTable() {
    const rows = $('pairs-body');
    rows.textContent = '';
    held.drawnIn = page.words.language;
    const options = bodyOptions();
    held.heads.forEach((row, index) => {
      const line = element('tr');
      const icon = element('td', 'icon');
      if (row.url) {
        const img = element('img');
        // An icon that the browser cannot draw says so, in place of a broken picture.
        img.addEventListener('error', () => img.replaceWith(element('span', 'none',
                                                                    t('noPicture'))));
        img.src = row.url;
        img.alt = t('iconOf', row.path);
        const bitmap = row.seen.report.icon;
        if (bitmap.width) {
          img.width = bitmap.width;
          img.height = bitmap.height;
        }
        icon.appendChild(img);
      }
      line.appendChild(icon);
      const name = element('th', 'head', row.path);
      name.scope = 'row';
      line.appendChild(name);
      const body = element('td', 'body');
      body.dataset.label = t('pairBody');
      if (row.state === 'damaged') {
        body.textContent = '–';
      } else if (held.bodies.length > 0) {
        body.appendChild(bodyChoice(row, index, options));
      } else {
        body.textContent = t('noBody');
      }
      line.appendChild(body);
      const outcome = element('td', 'outcome');
      line.appendChild(outcome);
      rows.appendChild(line);
      row.element = line;
      drawRow(row);
    });
    $('pairs').hidden = held.heads.length === 0;
  }

  function drawOthers() {
    const list = $('collection-others');
    list.textContent = '';
    if (held.bodies.length > 0) {
      list.appendChild(element('li', 'bodies',
                               t('bodiesGiven', held.bodies.map((b) => b.path))));
    }
    for (const one of held.others) {
      const kind = one.seen.kind;
      let words = t('pageFailed');
      if (kind === 'damaged') {
        words = t('twoSentences', t('damaged', one.path), damageInWords(t, one.seen.reason));
      } else if (kind === 'converted') {
        words = t('alreadyConverted', one.path);
      } else if (kind === 'notAvb' || kind === 'empty') {
        words = t(kind, one.path);
      }
      list.appendChild(element('li', kind, words));
    }
    list.hidden = list.children.length === 0;
  }

  function draw() {
    if (!held) {
      $('collection').hidden = true;
      document.body.classList.remove('collection');
      return;
    }
    const converting = held.phase === 'converting';
    const inspecting = held.phase === 'inspecting';
    $('collection').setAttribute('aria-busy', String(converting || inspecting));
    $('collection-progress').hidden = !converting && !inspecting;
    $('collection-cancel').hidden = !converting;
    showProgress();
    const ready = held.heads.filter(convertible).length;
    const converted = held.heads.filter((row) => row.state === 'converted').length;
    const refused = held.heads.filter((row) => row.state === 'refused').length;
    if (inspecting) {
      setStatus('');
      $('collection-advice').textContent = t('lookingAt', held.files.length);
    } else if (converting) {
      setStatus('');
      $('collection-advice').textContent = t('convertingAll', held.total);
    } else if (held.phase === 'done' || held.phase === 'cancelled') {
      setStatus(t(held.phase === 'done' ? 'allConverted' : 'allCancelled', converted,
                  held.total), refused > 0 || held.phase === 'cancelled' ? 'warned' : '');
      $('collection-advice').textContent =
        held.saved && held.saved.file ? t('zipWritten', held.saved.entries.length, held.saved.file)
        : converted > 0 ? t('saveAllAdvice', refused) : t('nothingConverted');
    } else {
      setStatus(held.heads.length === 0 ? t('noHeads') :
                held.bodies.length === 0 ? t('noBodies') : t('pairsReady', ready,
                                                                held.heads.length));
      $('collection-advice').textContent = held.heads.length > 0 && held.bodies.length > 0
        ? t('pairsAdvice') : t('collectionAdvice');
    }
    if (!inspecting) {
      if (held.drawnIn !== page.words.language) {
        drawTable();
        drawOthers();
      }
      for (const list of $('pairs-body').querySelectorAll('select')) list.disabled = converting;
    } else {
      $('pairs').hidden = true;
      $('collection-others').hidden = true;
    }
    const saved = held.saved && held.saved.entries.length > 0 && held.saved.blob &&
                  (held.phase === 'done' || held.phase === 'cancelled');
    $('convert-all').hidden = inspecting || converting || ready === 0;
    $('convert-all').textContent = t(held.phase === 'done' || held.phase === 'cancelled'
                                     ? 'convertAllAgain' : 'convertAll', ready);
    $('convert-all').className = saved ? 'second' : '';
    $('save-all').hidden = !saved;
    if (saved) {
      $('save-all').textContent = t('saveAll', held.saved.entries.length,
                                    page.words.size(held.saved.blob.size));
      $('save-all').dataset.size = String(held.saved.blob.size);
    }
    $('save-folder').hidden = !saved || !window.showDirectoryPicker;
    $('convert-to-file').hidden = $('convert-all').hidden || !window.showSaveFilePicker || saved;
    // 'cancelling' while a cancelled collection's zip is being finished.
    document.body.dataset.collection =
      held.phase === 'cancelled' && !held.finished ? 'cancelling' : held.phase;
  }

  // Puts the collection away; the focus goes to the input for several files unless `quietly`.
  function leave(quietly = true) {
    if (!held) return;
    ++generation;
    clearHeld();
    draw();
    $('many-files').value = '';
    $('many-folder').value = '';
    if (!quietly) $('many-files').focus();
  }

  $('many-files').addEventListener('change', () => takeMany([...$('many-files').files]));
  if ('webkitdirectory' in HTMLInputElement.prototype) {
    $('many-folder').addEventListener('change', () =>
      takeMany([...$('many-folder').files].filter((file) => /\.avb$/i.test(file.name))));
  } else {
    $('many-folder-box').hidden = true;
  }
  $('convert-all').addEventListener('click', () => convertAll());
  $('convert-to-file').addEventListener('click', convertIntoFile);
  $('collection-cancel').addEventListener('click', cancel);
  $('save-all').addEventListener('click', saveAll);
  $('save-folder').addEventListener('click', saveIntoFolder);
  $('collection-clear').addEventListener('click', () => leave(false));
  page.collection = { take, leave, draw: () => held && draw() };
}

// The files of a drop, those in dropped folders too (where the browser gives folders: their
// entries), each with `path` set to its path within the folder. Only the AVBs of a folder are
// taken.
export async function droppedFiles(dataTransfer) {
  const entries = [...(dataTransfer.items || [])]
    .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  if (!entries.some((entry) => entry && entry.isDirectory)) return [...dataTransfer.files];
  const files = [];
  const walk = async (entry, inFolder) => {
    if (entry.isFile) {
      if (inFolder && !/\.avb$/i.test(entry.name)) return;
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      file.path = entry.fullPath.replace(/^\//, '');
      files.push(file);
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const each of batch) await walk(each, true);
      }
    }
  };
  for (const entry of entries) if (entry) await walk(entry, false);
  return files;
}
