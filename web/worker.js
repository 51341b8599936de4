// The worker of river.html, its entry. It follows the WebAssembly build of river (RiverModule) in
// the same script and does every task in the in-memory file system, so the page stays responsive
// however large the files are. The user's files are not copied in: each lies in the task's
// directory as a file that reads its bytes from the File itself when river reads them. Only what
// river writes (the side files of easy mode and the converted AVB) takes memory here, and the page
// gives all of it back by ending the worker: it starts a fresh one for every conversion, which
// converts a small pair of its own a few times while it waits (see warmUp).
//
// A task is a message {id, kind: 'convert', head, body, progress, inspect, held} or {id, kind:
// 'inspect', file}, each file a File. A conversion first inspects the files that `inspect` names
// ('head', 'body'), from the stretches it has fetched for river, and answers each at once with {id,
// kind: 'inspected', which, ...} as an inspect task answers; the page can end the worker then,
// before river has run, should the pair not be one to convert. `held` names the file of the pair
// that the worker holds ready (see hold()), if any. While a conversion runs, and when its task
// asked for it with `progress`, the worker tells how far it is with messages {id, kind: 'progress',
// done, total}: the bytes river has written so far, of about twice the pair's size that easy mode
// writes in all (its side files, then the converted AVB). The answer is {id, kind, lines, status,
// output, report, summary, inspected, ms}: river's own lines and exit status, the converted AVB as
// a Blob (or null), the report of the AVB previewed (or null), avbinfo's text summary of it, which
// AVB that is ('output', 'file' or null), and how long river took; a conversion that river
// refused also carries `reason`, why as a code (river_web.cc's RefusalCode) or null; one whose
// task has `checksum` set carries `checksum`, the zip's checksum of the AVB (collection/zip.js),
// unless some of its bytes were only a slice of another Blob. A task {kind: 'edit'} rebuilds
// an AVB with pictures replaced (edit_worker.js), from side files that the worker keeps from one
// such task to the next (the page ends the worker before any other task that writes).
'use strict';

import { replacement } from './bitmap_write.js';
import { collectNow } from './collect.js';
import { checksum } from './collection/zip.js';
import { doEdit } from './edit_worker.js';
import { createMemory, letSpareGo, release } from './worker_memory.js';
import { PREFETCH, fileBlob, placeReadThrough, prefetch, removeTree } from './worker_files.js';
import { copyName, createProgram, emptyAnswer, inspectFile, loadRuntime,
         run } from './worker_program.js';

// Everything the worker keeps from one task to the next. `progress`: what the current
// conversion has written, of about how much in all, and where its progress goes. `held`: the
// file held ready (see hold). `tasked` once a task (or a file to hold) has come; `latest`: the
// latest task given, one that a later one has replaced by the time it starts being dropped.
const state = {
  memory: createMemory(),
  progress: { written: 0, total: 0, report: null },
  program: createProgram(),
  held: null,
  tasked: false,
  latest: 0,
  taskNumber: 0,
  editSession: null,  // the side files of Change a picture (edit_worker.js)
};

const runtime = () => loadRuntime(state.program, state.memory, state.progress);

// The one file given of a pair, which the page asks to be held ready with a message {kind:
// 'hold', file} (file null: nothing held) while the other is being chosen: its first stretches
// (up to half of PREFETCH) are fetched at once, and the conversion that follows takes them
// instead of waiting for them. Anything else held is let go.
// state.held: { fetching: a promise of the stretches, taken, ready }

// While a file is held, memory for the conversion that follows is made ready too, as much as
// the file's size (up to READY), a step a task until it is done or the hold ends: memory
// written for the first time costs a fault for each page, and the side files that river writes
// took most of theirs so (the inputs' stretches that they reuse come free only as river reads
// past them). The conversion cuts its first pieces from it (see newPiece).
const READY = 64 << 20;
const READY_STEP = 2 << 20;

function makeReady(mine, left) {
  if (state.held !== mine || left <= 0) return;
  const slab = new Uint8Array(Math.min(left, READY_STEP));
  slab.fill(0);  // each page written once, now
  mine.ready.push(slab);
  setTimeout(() => makeReady(mine, left - slab.length), 0);
}

function hold(file) {
  letGoHeld();
  if (!file) return;
  const mine = { fetching: prefetch([file], PREFETCH / 2).then((fetched) => fetched[0]),
                 ready: [] };
  state.held = mine;
  setTimeout(() => makeReady(mine, Math.min(READY, file.size)), 0);
  // The code of a fresh worker runs slowly at first, until the browser has compiled it for
  // speed: the file held is inspected once, from what was fetched of it, and the answer dropped,
  // so that the conversion's first steps are ready when the other file comes (its inspection
  // there then took 3 to 4 ms instead of 8).
  Promise.all([mine.fetching, runtime()]).then(([ranges, module]) => {
    if (state.held === mine) doTask(module, { id: 0, kind: 'inspect', file, lent: ranges });
  }).catch(() => {});
}

function letGoHeld() {
  const was = state.held;
  state.held = null;
  if (was) {
    was.fetching.then((ranges) => {
      if (was.taken) return;
      for (const slab of was.ready.splice(0)) release(state.memory, slab);
      for (const range of ranges) release(state.memory, range.bytes);
      ranges.length = 0;
      // A worker waiting for its next task makes no collection of its own: without this, what
      // it read ahead stayed (50 MiB after clearing a page that held a 100 MiB pair's body).
      collectNow();
    });
  }
}

// The stretches of a conversion's pair fetched before river runs: those of the file held, if
// the task names it (`held`: 'head' or 'body'), and as many more of the other as PREFETCH
// allows.
async function prefetchPair(task) {
  const mine = task.held ? state.held : null;
  if (!mine) {
    letGoHeld();
    return prefetch([task.head, task.body]);
  }
  state.held = null;
  mine.taken = true;
  task.ready = mine.ready;
  const kept = await mine.fetching;
  const size = kept.reduce((sum, range) => sum + range.bytes.length, 0);
  const other = (await prefetch([task.held === 'head' ? task.body : task.head],
                                PREFETCH - size))[0];
  return task.held === 'head' ? [kept, other] : [other, kept];
}

// Tells the page of the conversion's progress, at most every 50 ms.
function progressReporter(task) {
  let last = 0;
  return () => {
    const now = performance.now();
    if (now - last < 50) return;
    last = now;
    const { written, total } = state.progress;
    self.postMessage({ id: task.id, kind: 'progress', done: Math.min(written, total), total });
  };
}

// An inspection of the task's one file, read where it lies (from the stretches `lent`, if any).
function inspectTask(module, task, answer) {
  const copy = copyName(task.file.name);
  placeReadThrough(module.FS, state.memory, copy.file, task.file,
                   task.lent ? task.lent.slice() : [], Boolean(task.lent));
  const seen = inspectFile(state.program, module, copy.file);
  return Object.assign(answer, seen, { status: seen.report ? 0 : 2, inspected: 'file' });
}

// Easy mode on the task's pair, `river 5 HEAD BODY` answered `y`; the converted AVB goes into
// the answer as a Blob with its inspection.
function convertTask(module, task, answer) {
  const FS = module.FS;
  const { memory, program, progress } = state;
  const head = copyName(task.head.name);
  let body = copyName(task.body.name);
  // Both files lie in one directory, as easy mode wants them: a body of the head's name
  // gets another.
  if (body.file.toLowerCase() === head.file.toLowerCase()) body = copyName('body-' + body.file);
  for (const slab of task.ready || []) memory.spare.push({ bytes: slab, used: 0, live: 0 });
  placeReadThrough(FS, memory, head.file, task.head, task.fetched[0]);
  placeReadThrough(FS, memory, body.file, task.body, task.fetched[1]);
  const pair = task.head.size + task.body.size;
  Object.assign(progress, { written: 0, total: 2 * pair,
                            report: task.progress ? progressReporter(task) : null });
  const start = performance.now();
  memory.recycling = true;
  let river;
  try {
    river = run(program, module, ['why', WHY, '5', head.base, body.base], 'y');
  } finally {
    memory.recycling = false;
  }
  answer.ms = performance.now() - start;
  progress.report = null;
  answer.lines = river.lines;
  answer.status = river.status;
  if (river.status !== 0) {
    answer.reason = whyRefused(module.FS);
    return answer;
  }
  // The build replaced the head's file under its own name: its bytes go into the answer as
  // they lie, in the Blob that the page saves and previews.
  const seen = inspectFile(program, module, head.file);
  // Asked for (a collection's), the zip's checksum of the AVB, so that the page need not read
  // the AVB back for it.
  const sum = task.checksum ? checksum() : null;
  answer.output = fileBlob(FS, memory, head.file, seen.report, sum);
  if (sum && !sum.unknown) answer.checksum = sum.value();
  Object.assign(answer, { report: seen.report, summary: seen.summary, inspected: 'output' });
  answer.lines = answer.lines.concat(seen.lines);
  return answer;
}

// Why river refused, as the code that its run wrote (river_web.cc), or null.
const WHY = '.why';
function whyRefused(FS) {
  try {
    return FS.readFile(WHY, { encoding: 'utf8' }) || null;
  } catch (error) {
    return null;  // not written: the run stopped before it could say
  }
}

// Does `task` in a directory of its own, removed with everything in it afterwards.
function doTask(module, task) {
  const FS = module.FS;
  const dir = '/task' + ++state.taskNumber;
  FS.mkdir(dir);
  FS.chdir(dir);
  try {
    const answer = emptyAnswer(task);
    if (task.kind === 'edit') return doEdit(state, module, task, answer);
    if (task.kind === 'inspect') return inspectTask(module, task, answer);
    return convertTask(module, task, answer);
  } finally {
    Object.assign(state.progress, { written: 0, total: 0, report: null });
    FS.chdir('/');
    removeTree(FS, dir);
    // What was fetched of the inputs and not read goes too.
    letSpareGo(state.memory, task.fetched || []);
  }
}

// The inspections that a conversion makes before river runs, each answered at once: they read
// the stretches fetched for river, and so take a few milliseconds instead of a request to the
// browser for every bitmap's header.
function inspectFirst(module, task) {
  for (const which of task.inspect || []) {
    const index = which === 'head' ? 0 : 1;
    const seen = doTask(module, { id: task.id, kind: 'inspect', file: task[which],
                                  lent: task.fetched[index] });
    self.postMessage(Object.assign(seen, { kind: 'inspected', which }));
  }
}

// The code of a fresh worker runs slowly at first, until the browser has compiled it for speed:
// river's run in a fresh worker's first conversion of a 10 MiB pair took 47 to 55 ms, after a
// warm-up 28 to 39. So a fresh worker converts a small pair of its own making (`warm` in
// river_web.cc) WARM_UPS times before anything else comes, one conversion at a time so that a
// task that comes meanwhile waits for one at most, and none once a task (or a file to hold)
// has come. (With a pair of 30 groups a table, the samples' choice to save button took up to
// 72 ms instead of about 30 when the choice came during a warm-up; with 10 groups, 30 to 35.)
const WARM_UPS = 6;

function warmUp(module, left, pair = null) {
  if (left === 0 || state.tasked) return;
  if (!pair) {
    const FS = module.FS;
    run(state.program, module, ['warm', '/warm-head.avb', '/warm-body.avb'], '');
    pair = ['/warm-head.avb', '/warm-body.avb'].map((path) => {
      const bytes = FS.readFile(path);
      FS.unlink(path);
      return bytes;
    });
  }
  // A conversion lets go of what it was given.
  const [head, body] = pair.map((bytes) => bytes.slice());
  doTask(module, { id: 0, kind: 'convert', head: new File([head], 'warm.avb'),
                   body: new File([body], 'warm-body.avb'), progress: false,
                   fetched: [[{ start: 0, bytes: head }], [{ start: 0, bytes: body }]] });
  setTimeout(() => warmUp(module, left - 1, pair), 0);
}

// The answer of a task that failed: `failure` is 'start' when river's runtime did not start,
// else 'run'.
function failed(task, failure, line) {
  return Object.assign(emptyAnswer(task), { lines: [line], status: -1, failure });
}

// A task {id, kind: 'picture', file, original, avbSize}: the picture `file` written as the
// bitmap that takes the place of `original` (bitmap_write.js), here rather than on the page, whose
// task it held up to half a second for a large picture. The answer is {id, kind, bytes} or {id,
// kind, refused}, its bytes handed over.
async function picture(task) {
  let made;
  try {
    made = await replacement(task.file, task.original, task.avbSize);
  } catch (error) {
    made = { refused: 'notPicture' };
  }
  const answer = Object.assign({ id: task.id, kind: 'picture' }, made);
  self.postMessage(answer, made.bytes ? [made.bytes.buffer] : []);
}

self.onmessage = async (event) => {
  const task = event.data;
  if (task.kind !== 'module') state.tasked = true;
  if (task.kind === 'hold') return hold(task.file);
  if (task.kind === 'module') {
    // The runtime starts with the worker, before the first task arrives.
    state.program.compiled = task.module;
    return runtime().then((module) => warmUp(module, WARM_UPS)).catch(() => {});
  }
  state.latest = task.id;
  if (task.kind === 'picture') return picture(task);
  let answer;
  try {
    const module = await runtime();
    if (task.kind === 'convert') task.fetched = await prefetchPair(task);
    if (task.id !== state.latest) return;
    try {
      if (task.kind === 'convert') inspectFirst(module, task);
      answer = doTask(module, task);
    } catch (error) {
      // The runtime may be left in no state to run again: the next task starts a new one, with
      // a file system of its own.
      state.program.runtime = null;
      state.editSession = null;
      answer = failed(task, 'run', 'The page failed: ' + error);
    }
  } catch (error) {
    state.program.runtime = null;
    answer = failed(task, 'start', 'The page could not start river: ' + error);
  }
  self.postMessage(answer);
};
