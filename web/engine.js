// The page's worker, behind inspect(file), convert(head, body, progress, inspect), edit(...) and
// cancel(), the first three a promise of the worker's answer (see worker.js). A newer call, or
// drop(), replaces the one running: its promise then gives null. A conversion given `inspect`
// (['head'], ['body'] or both) inspects those files first, from what it has read for river:
// inspected(which) is then the promise of that inspection's answer, null once the conversion
// is let go; taken at once after convert(). A conversion runs in a
// worker of its own: the worker ends with its answer, which hands the AVB written over, and so
// gives back at once all the memory that the task took. One replaced or cancelled ends its
// worker at once too; a fresh one starts in its place, ready for the next task. The edits of
// one session (Change a picture of one AVB, see edit_worker.js) share a worker, which keeps the
// AVB's side files from one to the next; any other task, a file to hold, endEdit() or an edit
// let go ends that worker first.
'use strict';

// What starts the page's workers, its own and a collection's, from `source()`, the text that the
// build put in the page (asked for once, when the first worker starts):
//   start()         a new worker, given the compiled WebAssembly module once one is known
//   took(message)   true for a worker's message that hands over the module it compiled (kept
//                   for the workers started after it); false for any other
// The worker's script is the WebAssembly build followed by the worker's own code, both carried
// in this page, so the page needs no other file and works when opened from disk. It is made
// into a Blob once, for every worker of the page: one made for each would stay in memory until
// the page ended, as the address of a Blob keeps it.
export function workerStarter(source) {
  let script = null;
  // The compiled WebAssembly module of the first worker, shared by every later one.
  let compiled = null;
  return {
    start() {
      script ??= URL.createObjectURL(new Blob([source()], { type: 'text/javascript' }));
      const worker = new Worker(script);
      try {
        worker.postMessage({ kind: 'module', module: compiled });
      } catch (error) {
        worker.postMessage({ kind: 'module', module: null });  // a browser that cannot share it
      }
      return worker;
    },
    took(message) {
      if (message.kind !== 'module') return false;
      if (message.module) compiled = message.module;
      return true;
    },
  };
}

// The engine of a page whose workers `starter` starts (workerStarter).
export function createEngine(starter) {
  let worker = null;
  let lastId = 0;
  // { id, kind, resolve, progress, inspections } of the task whose answer is awaited; the
  // inspections of a conversion, by file, each { promise, resolve }.
  let waiting = null;
  // The edit session whose side files the worker keeps, or null.
  let session = null;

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

  function start() {
    if (worker) return;
    worker = starter.start();
    holding = null;
    hold(wanted);
    worker.onmessage = (event) => {
      const answer = event.data;
      if (starter.took(answer)) return;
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
      if (answer.kind === 'convert') restart();
      settle(answer);
    };
    // A worker that failed is ended: it would go on holding its memory, and anything it held.
    const thisWorker = worker;
    worker.onerror = (event) => {
      event.preventDefault();
      if (worker !== thisWorker) return thisWorker.terminate();
      stop();
      if (waiting) {
        settle({ id: waiting.id, status: -1, failure: 'run', report: null, output: null,
                 started: false, lines: ['The page failed: ' + (event.message || 'the worker stopped')] });
      }
    };
  }

  // The one file of a pair given so far, which the worker is to hold ready for the conversion
  // once the other comes (see worker.js), and the file that the worker holds now.
  let wanted = null;
  let holding = null;

  function hold(file) {
    if (file && session !== null) stop();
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
    session = null;
  }

  // Ends the edit session's worker, unless `task` is of that session (an edit of it, or a
  // picture to write, which keeps no file).
  function leaveSession(task) {
    if (session === null || task.kind === 'picture') return;
    if (task.kind === 'edit' && task.session === session) return;
    restart();
  }

  // Lets go of the task awaited; a conversion still running is ended.
  function drop() {
    if (waiting && writes(waiting.kind)) restart();
    settle(null);
  }

  function run(task, progress) {
    start();
    leaveSession(task);
    drop();
    task.id = ++lastId;
    if (task.kind === 'edit') session = task.session;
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
    // What starts the page's workers, for other workers of the page (a collection's).
    starter,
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
    // edit.js: the AVB built again with the bitmaps `replaced`, in the worker of the edit
    // session `id`; prepareEdit() has that worker extract the AVB ahead, and answers nothing.
    edit: (avb, name, replaced, id) => run({ kind: 'edit', avb, name, replaced, session: id }),
    prepareEdit: (avb, name, id) => {
      start();
      const task = { kind: 'edit', avb, name, replaced: null, session: id, id: ++lastId };
      leaveSession(task);
      session = id;
      worker.postMessage(task);
    },
    endEdit: () => {
      if (session !== null) restart();
    },
    // A picture written as a bitmap in the worker: { bytes } or { refused } (bitmap_write.js).
    picture: (file, original, avbSize) => run({ kind: 'picture', file, original, avbSize }),
    drop,
    // Lets go of the task awaited and ends the worker: a page given nothing holds none.
    stop: () => {
      settle(null);
      stop();
    },
  };
}
