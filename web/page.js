// The script of river.html: takes the head and the body AVB from their file inputs or a drop
// anywhere, checks each with avbinfo's inspection (a head has an icon, a body none; the form;
// damage), converts a sound pair with river in the worker, and answers every outcome in words
// in the reader's language: a short status, what to do, the pictures before and after, the
// save button, and river's and avbinfo's own lines under Details.
'use strict';

const $ = (id) => document.getElementById(id);

// ---- Language and numbers

function chooseLanguage() {
  for (const wanted of navigator.languages || [navigator.language || '']) {
    const code = String(wanted).toLowerCase().split('-')[0];
    if (TEXTS[code]) return code;
  }
  return 'en';
}

let language = chooseLanguage();

function t(key, ...args) {
  const text = TEXTS[language][key];
  return typeof text === 'function' ? text(...args) : text;
}

// A size in readable units, its number in the user's own format (the browser's first language,
// whichever language the page speaks).
function readableSize(bytes) {
  const format = (n, digits) =>
    new Intl.NumberFormat(undefined, { maximumFractionDigits: digits }).format(n);
  if (bytes < 1000) return t('bytes', format(bytes, 0));
  const units = [['kilobytes', 1e3], ['megabytes', 1e6], ['gigabytes', 1e9]];
  let unit = units[0];
  for (const each of units) if (bytes >= each[1] * 0.9995) unit = each;
  return t(unit[0], format(bytes / unit[1], 1));
}

// ---- The worker, behind inspect(file), convert(head, body, progress, inspect), edit(...) and
// cancel(), the first three a promise of the worker's answer (see worker.js). A newer call, or
// drop(), replaces the one running: its promise then gives null. A conversion given `inspect`
// (['head'], ['body'] or both) inspects those files first, from what it has read for river:
// inspected(which) is then the promise of that inspection's answer, null once the conversion
// is let go; taken at once after convert(). A conversion or an edit runs in a
// worker of its own: the worker ends with its answer, which hands the AVB written over, and so
// gives back at once all the memory that the task took. One replaced or cancelled ends its
// worker at once too; a fresh one starts in its place, ready for the next task.

const engine = (() => {
  let worker = null;
  let lastId = 0;
  // { id, kind, resolve, progress, inspections } of the task whose answer is awaited; the
  // inspections of a conversion, by file, each { promise, resolve }.
  let waiting = null;

  function settle(answer) {
    const was = waiting;
    waiting = null;
    if (!was) return;
    // An inspection that did not come gives null, or the answer of a conversion that failed.
    for (const one of Object.values(was.inspections)) {
      one.resolve(answer && answer.status === -1 ? answer : null);
    }
    was.resolve(answer);
  }

  // The worker's script is the WebAssembly build followed by the worker's own code, both carried
  // in this page, so the page needs no other file and works when opened from disk. It is made
  // into a Blob once: one made for every worker would each stay in memory until the page's
  // garbage collector found it unused.
  let script = null;
  let compiled = null;
  function start() {
    if (worker) return;
    if (!script) {
      script = URL.createObjectURL(new Blob([$('engine').textContent],
                                            { type: 'text/javascript' }));
    }
    worker = new Worker(script);
    // The compiled WebAssembly module of the first worker, shared by every later one.
    try {
      worker.postMessage({ kind: 'module', module: compiled });
    } catch (error) {
      worker.postMessage({ kind: 'module', module: null });  // a browser that cannot share it
    }
    holding = null;
    hold(wanted);
    worker.onmessage = (event) => {
      const answer = event.data;
      if (answer.kind === 'module') {
        compiled = answer.module;
        return;
      }
      if (!waiting || answer.id !== waiting.id) return;
      if (answer.kind === 'progress') {
        if (waiting.progress) waiting.progress(answer.done, answer.total);
        return;
      }
      if (answer.kind === 'inspected') {
        const one = waiting.inspections[answer.which];
        if (one) one.resolve(answer);
        return;
      }
      // The AVB written comes as a Blob made in the worker, not copied here.
      if (writes(answer.kind)) restart();
      settle(answer);
    };
    // A worker that failed is ended: it would go on holding its memory, and anything it held.
    const thisWorker = worker;
    worker.onerror = (event) => {
      event.preventDefault();
      if (worker !== thisWorker) return thisWorker.terminate();
      stop();
      if (waiting) {
        settle({ id: waiting.id, status: -1, report: null, output: null, started: false,
                 lines: ['The page failed: ' + (event.message || 'the worker stopped')] });
      }
    };
  }

  // The one file of a pair given so far, which the worker is to hold ready for the conversion
  // once the other comes (see worker.js), and the file that the worker holds now.
  let wanted = null;
  let holding = null;

  function hold(file) {
    wanted = file;
    if (!worker) {
      if (file) start();  // which holds it
      return;
    }
    if (holding === file) return;
    worker.postMessage({ kind: 'hold', file });
    holding = file;
  }

  // The tasks that write files, and so take memory: a conversion and an edit.
  const writes = (kind) => kind === 'convert' || kind === 'edit';

  // Ends the worker, whatever it is doing, and starts a fresh one.
  function restart() {
    stop();
    start();
  }

  // Ends the worker, whatever it is doing; the next task, or a file to hold, starts a fresh one.
  function stop() {
    if (worker) worker.terminate();
    worker = null;
    holding = null;
  }

  // Lets go of the task awaited; a conversion still running is ended.
  function drop() {
    if (waiting && writes(waiting.kind)) restart();
    settle(null);
  }

  function run(task, progress) {
    start();
    drop();
    task.id = ++lastId;
    if (task.kind === 'convert') {
      // It takes what the worker holds of its files; anything else held is let go.
      task.held = holding === task.head ? 'head' : holding === task.body ? 'body' : null;
      wanted = holding = null;
    }
    const inspections = {};
    for (const which of task.inspect || []) {
      inspections[which] = {};
      inspections[which].promise = new Promise((resolve) => {
        inspections[which].resolve = resolve;
      });
    }
    return new Promise((resolve) => {
      waiting = { id: task.id, kind: task.kind, resolve, progress, inspections };
      worker.postMessage(task);
    });
  }

  return {
    start,
    hold,
    inspect: (file) => run({ kind: 'inspect', file }),
    convert: (head, body, progress, inspect = []) =>
      run({ kind: 'convert', head, body, progress: Boolean(progress), inspect }, progress),
    inspected: (which) => {
      const one = waiting && waiting.inspections[which];
      return one ? one.promise : Promise.resolve(null);
    },
    // Ends the conversion running at once; its promise gives { cancelled: true }.
    cancel: () => {
      if (!waiting || waiting.kind !== 'convert') return;
      const id = waiting.id;
      restart();
      settle({ id, cancelled: true });
    },
    edit: (avb, name, replaced) => run({ kind: 'edit', avb, name, replaced }),  // edit.js
    drop,
    // Lets go of the task awaited and ends the worker: a page given nothing holds none.
    stop: () => {
      settle(null);
      stop();
    },
  };
})();

// ---- A conversion's progress: once it has run half a second, the time it has taken and how
// far it is, and the Cancel button, until its answer comes.

const progressShown = (() => {
  let timer = null;
  let started = 0;
  let done = 0, total = 0;
  const seconds = new Intl.NumberFormat(undefined, { minimumFractionDigits: 1,
                                                    maximumFractionDigits: 1 });
  function tick() {
    const elapsed = performance.now() - started;
    if (elapsed < 500) return;
    const percent = total > 0 ? Math.min(99, Math.floor((100 * done) / total)) : 0;
    $('elapsed').textContent = t('elapsed', seconds.format(elapsed / 1000), String(percent));
    $('progress').hidden = false;
  }
  let ticket = 0;
  return {
    // Starts the display for a conversion; returns its ticket for stop().
    start: () => {
      clearInterval(timer);
      started = performance.now();
      done = total = 0;
      timer = setInterval(tick, 100);
      return ++ticket;
    },
    update: (doneNow, totalNow) => {
      done = doneNow;
      total = totalNow;
    },
    // Ends the display, unless a later conversion has started it again.
    stop: (of) => {
      if (of !== ticket) return;
      clearInterval(timer);
      timer = null;
      $('progress').hidden = true;
      $('elapsed').textContent = '';
    },
  };
})();

// ---- What the page holds: the files given and what their inspection found

const given = { head: null, body: null };  // each { file, seen } or null
let generation = 0;  // counts the changes of the files given; an older check stops
let allowed = false;  // the reader chose to convert a pair that the check warned of
let outcome = null;  // what the page shows, drawn again when the language changes
let wasmRefused = false;
let urls = [];

// What an inspection found of a file, from the worker's answer:
//   { kind: 'head' | 'body' | 'converted' | 'notAvb' | 'empty' | 'damaged' | 'noWasm' | 'failed',
//     report, summary, lines, reason }
function judge(file, answer) {
  const seen = { report: answer.report, summary: answer.summary || '', lines: answer.lines || [],
                 reason: '' };
  if (!answer.report) {
    seen.reason = (answer.lines[0] || '').replace(/^.*?: /, '');
    if (answer.status !== 2) seen.kind = /could not start river/.test(seen.lines.join(' '))
                                          ? 'noWasm' : 'failed';
    else if (file.size === 0) seen.kind = 'empty';
    else if (/^no AVB/.test(seen.reason)) seen.kind = 'notAvb';
    else seen.kind = 'damaged';
  } else if (answer.report.tables.some((table) => /^head table/.test(table.title))) {
    seen.kind = 'converted';
  } else if (answer.report.problems.length > 0) {
    seen.kind = 'damaged';
    seen.reason = answer.report.problems[0];
  } else {
    seen.kind = answer.report.icon.picture ? 'head' : 'body';
  }
  return seen;
}

// avbinfo's reason for damage, said in words.
function damageInWords(reason) {
  if (/past the end|outside the file|cannot read/.test(reason)) return t('cutShort');
  if (/record count|tag \d+ at offset|infoBlockSize|records end|differs from record/.test(reason)) {
    return t('badTable');
  }
  return t('otherFault', reason);
}

// The file's inspection: the one found before, or that of the conversion started `early`, or one
// asked for now.
async function inspected(which, early) {
  const one = given[which];
  if (!one.seen) {
    const answer = await (early ? early[which] : engine.inspect(one.file));
    if (!answer) return null;
    if (given[which] === one) one.seen = judge(one.file, answer);
  }
  return one.seen;
}

// Two files are the same when their bytes are: compared only when their sizes agree, a
// stretch at a time.
async function sameBytes(a, b) {
  if (a === b) return true;
  if (a.size !== b.size) return false;
  const step = 1 << 22;
  for (let at = 0; at < a.size; at += step) {
    const [x, y] = await Promise.all([a.slice(at, at + step).arrayBuffer(),
                                      b.slice(at, at + step).arrayBuffer()]);
    const u = new Uint8Array(x), v = new Uint8Array(y);
    for (let i = 0; i < u.length; ++i) if (u[i] !== v[i]) return false;
  }
  return true;
}

// ---- The answer on the page

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

function clearShown() {
  for (const url of urls) URL.revokeObjectURL(url);
  urls = [];
  $('pictures').textContent = '';
  $('preview').textContent = '';
  $('findings').textContent = '';
  $('summaries').textContent = '';
  $('output').textContent = '';
  $('output').hidden = true;
  $('output-title').hidden = true;
  $('details').hidden = true;
  $('save-box').hidden = true;
  $('save').hidden = true;
  $('choices').hidden = true;
  $('swap').hidden = true;
  $('anyway').hidden = true;
}

// The bitmap's bytes cut from the AVB, shown by the browser's own BMP decoder.
function picture(avb, bitmap, alt) {
  const img = element('img');
  img.alt = alt;
  img.decoding = 'async';
  if (bitmap.width) {
    img.width = bitmap.width;
    img.height = bitmap.height;
  }
  const url = URL.createObjectURL(avb.slice(bitmap.start, bitmap.end, 'image/bmp'));
  urls.push(url);
  img.src = url;
  return img;
}

function figure(avb, bitmap, alt, caption) {
  const box = element('figure');
  box.appendChild(bitmap.picture ? picture(avb, bitmap, alt)
                                 : element('div', 'none', t('noPicture')));
  box.appendChild(element('figcaption', '', caption));
  return box;
}

// The moods of a group: its records, counted from 1.
function moods(group) {
  const found = group.summary.match(/^records? (\d+)(?:-(\d+))?/);
  const first = found ? Number(found[1]) + 1 : 0;
  return t('mood', first, found && found[2] ? Number(found[2]) + 1 : first);
}

// One avatar's pictures as a reader sees it: the icon and each group's image with its moods.
// Its title is shown at once; the pictures come by the steps returned, one picture each.
function avatarPictures(title, avb, report) {
  const box = element('section', 'avatar');
  box.appendChild(element('h2', '', title));
  const row = element('div', 'row');
  box.appendChild(row);
  $('pictures').appendChild(box);
  const steps = [];
  if (report.icon.picture) {
    steps.push(() => row.appendChild(figure(avb, report.icon, t('icon'), t('icon'))));
  }
  for (const table of report.tables) {
    for (const group of table.groups) {
      const words = moods(group);
      steps.push(() => row.appendChild(figure(avb, group.bitmaps[0], words, words)));
    }
  }
  return steps;
}

// The layout of one AVB as the inspector shows it, under Details: the icon and every group's
// image and masks with their byte ranges and offsets, the verdict; then avbinfo's summary. Each
// layout folds on its own, so that open Details stay short, and is drawn when first opened.
function layout(name, avb, report, summary, id) {
  const fold = element('details', 'layout');
  const title = element('summary', '', t('layoutOf', name));
  title.id = 'layout-' + $('preview').children.length;
  fold.appendChild(title);
  fold.addEventListener('toggle', () => {
    if (fold.open && fold.children.length === 1) drawLayout(fold, avb, report);
  });
  $('preview').appendChild(fold);
  const box = $('summaries');
  box.appendChild(element('h2', '', t('summaryOf', name)));
  const text = element('pre', 'summary', summary);
  if (id) text.id = id;
  box.appendChild(text);
  $('details').hidden = false;
}

function drawLayout(fold, avb, report) {
  fold.appendChild(element('h3', '', report.name));
  fold.appendChild(element('p', '', report.line));
  fold.appendChild(element('h3', '', 'icon'));
  const iconRow = element('div', 'row');
  iconRow.appendChild(figure(avb, report.icon, 'icon', 'icon: ' + report.icon.summary));
  fold.appendChild(iconRow);
  for (const table of report.tables) {
    fold.appendChild(element('h3', 'table', table.title));
    for (const group of table.groups) {
      fold.appendChild(element('h3', 'group', group.name + ': ' + group.summary));
      const row = element('div', 'row');
      for (const bitmap of group.bitmaps) {
        row.appendChild(figure(avb, bitmap, group.name + ' ' + bitmap.label,
                               bitmap.label + ': ' + bitmap.summary));
      }
      fold.appendChild(row);
    }
  }
  const sound = report.problems.length === 0;
  fold.appendChild(element('p', 'verdict' + (sound ? '' : ' bad'),
                           'problems: ' + (sound ? 'none' : report.problems.length)));
  if (!sound) {
    const list = element('ul', 'problems');
    for (const problem of report.problems) list.appendChild(element('li', '', problem));
    fold.appendChild(list);
  }
  for (const remark of report.remarks) fold.appendChild(element('p', 'none', 'note: ' + remark));
}

function findings(name, seen) {
  if (seen.lines.length === 0) return;
  $('findings').appendChild(element('h2', '', t('avbinfoLines')));
  $('findings').appendChild(element('pre', 'finding', seen.lines.join('\n')));
  $('details').hidden = false;
}

function riverLines(lines) {
  if (!lines || lines.length === 0) return;
  $('output').textContent = lines.join('\n');
  $('output').hidden = false;
  $('output-title').hidden = false;
  $('details').hidden = false;
}

function setStatus(text, mood) {
  // One short announcement per outcome: the live region gets only this sentence.
  if ($('status').textContent !== text) $('status').textContent = text;
  $('status').className = mood || '';
  $('result').classList.toggle('warned', mood === 'warned');
}

// Counts the drawings of the outcome: the pictures of an older one are not drawn after it.
let drawing = 0;

// Draws `outcome` in the current language. Its `key` names the status text and, with
// "Advice", what to do; `args` are their arguments. With `later`, the pictures come after the
// rest has been shown (see below).
function draw(later) {
  const now = ++drawing;
  clearShown();
  drawEdit(outcome);  // Replace and Download, edit.js
  const o = outcome;
  if (!o) return;
  // While the page works, the status is empty and what it does is told outside the live
  // region; an outcome is then announced once, in its one short sentence.
  setStatus(o.busy ? '' : t(o.key, ...(o.args || [])), o.mood);
  let advice = o.busy ? t(o.key) : '';
  if (o.key === 'damaged') {
    advice = damageInWords(o.reason) + ' ' + t('damagedAdvice');
  } else if (!o.busy) {
    advice = t(o.key + 'Advice', ...(o.adviceArgs || o.args || []));
  }
  $('advice').textContent = advice;
  if (o.save) {
    $('save').textContent = t('save', o.save.name, readableSize(o.save.blob.size));
    $('save-box').hidden = false;
    $('save').hidden = false;
  }
  if (o.swap || o.anyway) {
    $('choices').hidden = false;
    $('swap').hidden = !o.swap;
    $('anyway').hidden = !o.anyway;
    $('anyway').textContent = t(o.swap ? 'asGiven' : o.again ? 'again' : 'anyway');
  }
  riverLines(o.lines);
  for (const one of o.found || []) findings(one.name, one.seen);
  for (const one of o.layouts || []) layout(one.name, one.avb, one.report, one.summary, one.id);
  $('result').setAttribute('aria-busy', o.busy ? 'true' : 'false');
  // The pictures, which take long to make for a large avatar (a request to the browser for
  // each), come last: at once, or when `later`, after the browser has shown the rest, and then
  // some at a time, so that the page keeps answering. The outcome is marked answered in full
  // once they are all there.
  const steps = [];
  for (const one of o.avatars || []) {
    steps.push(...avatarPictures(t(one.title, one.name), one.avb, one.report));
  }
  const next = () => {
    if (now !== drawing) return;
    const until = performance.now() + 30;
    while (steps.length > 0 && (!later || performance.now() < until)) steps.shift()();
    if (steps.length > 0) {
      setTimeout(next, 0);
    } else {
      document.body.dataset.outcome = o.busy ? '' : o.key;
    }
  };
  if (later) {
    document.body.dataset.outcome = '';
    // A converted AVB comes as a Blob that the browser is still taking in: a picture cut from it
    // then held the page up to 95 ms, each a request to the browser that waited for the rest.
    // Its last byte read first (after the paint: cutting it took a few ms) waits for that
    // without holding the page.
    const blob = o.save && !(o.save.blob instanceof File) ? o.save.blob : null;
    afterPaint(() => {
      if (!blob) return next();
      blob.slice(-1).arrayBuffer().catch(() => null).then(next);
    });
  } else {
    next();
  }
}

// Runs `work` once the browser has had the chance to paint the page as it is now: after its
// next frame, or after 100 ms where no frame comes (a page out of sight draws none).
function afterPaint(work) {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    setTimeout(work, 0);
  };
  requestAnimationFrame(once);
  setTimeout(once, 100);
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
function show(next, later) {
  const cleared = Boolean(outcome && outcome.key !== 'waiting' && next && next.key === 'waiting');
  const letGo = lets(outcome, next) || cleared;
  outcome = next;
  if (cleared) engine.stop();
  draw(later);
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

function showFile(which) {
  const one = given[which];
  $(which + '-name').textContent = one ? t('fileLine', one.file.name, readableSize(one.file.size))
                                       : t('noFile');
}

// The outcome of a file that cannot be converted, or null when it can.
function refusal(one) {
  const seen = one.seen, name = one.file.name;
  const found = [{ name, seen }];
  if (seen.kind === 'converted') {
    return { key: 'alreadyConverted', args: [name],
             avatars: [{ title: 'shown', name, avb: one.file, report: seen.report }],
             layouts: [{ name, avb: one.file, report: seen.report, summary: seen.summary }] };
  }
  if (seen.kind === 'notAvb') return { key: 'notAvb', args: [name], mood: 'failed', found };
  if (seen.kind === 'empty') return { key: 'empty', args: [name], mood: 'failed', found };
  if (seen.kind === 'noWasm') return { key: 'noWasm', mood: 'failed' };
  if (seen.kind === 'failed') return { key: 'pageFailed', mood: 'failed', lines: seen.lines };
  if (seen.kind === 'damaged') {
    const layouts = seen.report ? [{ name, avb: one.file, report: seen.report,
                                     summary: seen.summary }] : [];
    return { key: 'damaged', args: [name], reason: seen.reason, mood: 'failed', found, layouts };
  }
  return null;
}

// A pair whose files are not both inspected yet starts its conversion at once, which inspects
// them first from what it reads for river: the wait for the answer is then little more than
// river's run. Not for two files of one size, which may be the same file twice (that is not
// converted), nor when the reader has chosen to convert a pair that was warned of.
function startEarly() {
  const head = given.head, body = given.body;
  if (allowed || !head || !body || (head.seen && body.seen)) return null;
  if (head.file.size === body.file.size) return null;
  const inspect = ['head', 'body'].filter((which) => !given[which].seen);
  // Its progress, and Cancel, from its start, until it ends.
  const ticket = progressShown.start();
  const river = engine.convert(head.file, body.file, progressShown.update, inspect);
  river.then(() => progressShown.stop(ticket));
  return { river, ticket, head: engine.inspected('head'), body: engine.inspected('body') };
}

// Looks at the files given and answers: converts a sound pair, or says why not.
async function check() {
  const now = ++generation;
  const stale = () => now !== generation;
  if (wasmRefused) return show({ key: 'noWasm', mood: 'failed' });
  // One file given: its first bytes are read into the worker while the other is being chosen.
  if (!given.head || !given.body) {
    const lone = given.head || given.body;
    engine.hold(lone ? lone.file : null);
  }
  if (!given.head && !given.body) return show({ key: 'waiting' });
  const early = startEarly();
  show({ key: 'checking', busy: true });
  for (const which of ['head', 'body']) {
    if (given[which] && !(await inspected(which, early))) {
      // A conversion cancelled before its inspections were done.
      const river = early && !stale() ? await early.river : null;
      if (river && river.cancelled) {
        show({ key: 'cancelled', mood: 'warned', anyway: true, again: true });
      }
      return;
    }
    if (stale()) return;
  }
  const head = given.head, body = given.body;
  if (!head || !body) {
    const one = head || body;
    const refused = refusal(one);
    if (refused) return show(refused);
    const kind = one.seen.kind;
    return show({ key: kind === 'head' ? 'aloneHead' : 'aloneBody', args: [one.file.name],
                  avatars: [{ title: 'shown', name: one.file.name, avb: one.file,
                              report: one.seen.report }],
                  layouts: [{ name: one.file.name, avb: one.file, report: one.seen.report,
                              summary: one.seen.summary, id: 'summary' }] });
  }
  const same = await sameBytes(head.file, body.file);
  if (stale()) return;
  if (same) {
    return show({ key: 'same', args: [], adviceArgs: [head.file.name], mood: 'warned' });
  }
  // A pair that river cannot convert: river still runs, for its own lines under Details.
  const refused = refusal(head) || refusal(body);
  if (refused) {
    const river = await (early ? early.river : engine.convert(head.file, body.file));
    if (stale() || !river) return;
    if (refused.key !== 'pageFailed') refused.lines = river.lines;
    return show(refused);
  }
  if (!allowed) {
    // A warning shows both files' pictures, so that the reader sees which is which; a conversion
    // started early is ended.
    const h = head.seen.kind, b = body.seen.kind;
    if (early && (h === 'body' || b === 'head')) engine.drop();
    const avatars = [head, body].map((one) => ({ title: 'shown', name: one.file.name,
                                                 avb: one.file, report: one.seen.report }));
    if (h === 'body' && b === 'head') {
      return show({ key: 'swapped', adviceArgs: [head.file.name, body.file.name],
                    mood: 'warned', swap: true, anyway: true, avatars });
    }
    if (h === 'body') {
      return show({ key: 'bodyAsHead', args: [head.file.name], adviceArgs: [],
                    mood: 'warned', anyway: true, avatars });
    }
    if (b === 'head') {
      return show({ key: 'headAsBody', args: [body.file.name], adviceArgs: [],
                    mood: 'warned', anyway: true, avatars });
    }
  }
  await convert(now, head, body, early);
}

// Converts the pair, or awaits the conversion started `early`.
async function convert(now, head, body, early) {
  show({ key: 'converting', busy: true });
  const ticket = early ? early.ticket : progressShown.start();
  const answer = await (early ? early.river
                              : engine.convert(head.file, body.file, progressShown.update));
  progressShown.stop(ticket);
  if (now !== generation || !answer) return;
  if (answer.cancelled) {
    return show({ key: 'cancelled', mood: 'warned', anyway: true, again: true });
  }
  if (answer.status === -1 && /could not start river/.test(answer.lines.join(' '))) {
    return wasmRefusedNow();
  }
  if (answer.status !== 0 || !answer.output || !answer.report) {
    return show({ key: answer.status === -1 ? 'pageFailed' : 'riverFailed', mood: 'failed',
                  lines: answer.lines });
  }
  const name = head.file.name;
  const blob = answer.output;  // the Blob made of the worker's parts, not copied again
  // The save button as soon as the converted AVB is there; its pictures after it.
  show({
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

function save() {
  if (!outcome || !outcome.save) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(outcome.save.blob);
  link.download = outcome.save.name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// ---- The reader's choices

// Puts `file` in the head or body place (null empties it), its input showing it too.
function place(which, file, seen) {
  given[which] = file ? { file, seen: seen || null } : null;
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
  showFile(which);
}

function changed() {
  allowed = false;
  check();
}

// Files dropped anywhere: each is inspected and goes where it belongs, a head (it has an icon)
// to the head, anything else to the body, unless that place is taken and the other is free.
async function sortDropped(files) {
  const now = ++generation;
  show({ key: 'checking', busy: true });
  const sorted = [];
  for (const file of files.slice(0, 2)) {
    const answer = await engine.inspect(file);
    if (!answer || now !== generation) return;
    sorted.push({ file, seen: judge(file, answer) });
  }
  const heads = sorted.filter((one) => one.seen.kind === 'head');
  const rest = sorted.filter((one) => one.seen.kind !== 'head');
  if (sorted.length === 2 && heads.length === 1) {
    place('head', heads[0].file, heads[0].seen);
    place('body', rest[0].file, rest[0].seen);
  } else if (sorted.length === 2) {
    place('head', sorted[0].file, sorted[0].seen);
    place('body', sorted[1].file, sorted[1].seen);
  } else {
    const one = sorted[0];
    let which = one.seen.kind === 'head' ? 'head' : 'body';
    if (one.seen.kind !== 'head' && one.seen.kind !== 'body') {
      which = given.head && !given.body ? 'body' : 'head';
    }
    place(which, one.file, one.seen);
  }
  changed();
}

function startOver() {
  ++generation;
  engine.drop();
  place('head', null);
  place('body', null);
  changed();
  $('head-file').focus();
}

function swap() {
  const head = given.head, body = given.body;
  place('head', body.file, body.seen);
  place('body', head.file, head.seen);
  changed();
}

function setLanguage(code) {
  language = code;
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
  showFile('head');
  showFile('body');
  draw();
}

for (const code of Object.keys(TEXTS)) {
  const button = element('button', 'second', TEXTS[code].languageName);
  button.type = 'button';
  button.id = 'language-' + code;
  button.lang = code;
  button.addEventListener('click', () => setLanguage(code));
  $('languages').appendChild(button);
}

for (const which of ['head', 'body']) {
  const input = $(which + '-file');
  const slot = $(which + '-slot');
  input.addEventListener('change', () => {
    place(which, input.files[0] || null);
    changed();
  });
  slot.addEventListener('dragover', (event) => {
    event.preventDefault();
    slot.classList.add('over');
  });
  slot.addEventListener('dragleave', () => slot.classList.remove('over'));
  slot.addEventListener('drop', (event) => {
    event.preventDefault();
    event.stopPropagation();
    slot.classList.remove('over');
    document.body.classList.remove('over');
    const dropped = [...event.dataTransfer.files];
    if (dropped.length === 1) {
      place(which, dropped[0]);
      changed();
    } else if (dropped.length > 1) {
      sortDropped(dropped);
    }
  });
}
// A drop anywhere else is sorted into the two places, never opened by the browser instead.
window.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('over');
});
window.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) document.body.classList.remove('over');
});
window.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('over');
  const dropped = [...event.dataTransfer.files];
  if (dropped.length > 0) sortDropped(dropped);
});
$('save').addEventListener('click', save);
$('swap').addEventListener('click', swap);
$('anyway').addEventListener('click', () => {
  allowed = true;
  check();
});
$('start-over').addEventListener('click', startOver);
$('cancel').addEventListener('click', () => engine.cancel());

// WebAssembly may be refused by the browser or by a policy that does not know
// 'wasm-unsafe-eval': an empty module tells at once, before any file is chosen.
function wasmRefusedNow() {
  wasmRefused = true;
  generation++;
  engine.drop();
  show({ key: 'noWasm', mood: 'failed' });
}

setLanguage(language);
if (typeof WebAssembly !== 'object') {
  wasmRefusedNow();
} else {
  WebAssembly.compile(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0])).then(
    // The worker starts river's runtime at once, while the files are being chosen.
    () => engine.start(), wasmRefusedNow);
}
