// The worker of river.html. It follows the WebAssembly build of river (RiverModule) in the same
// script and does every task on copies of the user's files in the in-memory file system, so the
// page stays responsive however large the files are.
//
// A task is a message {id, kind: 'convert', head, body} or {id, kind: 'inspect', file}, each
// file a File that the worker reads itself. The answer is {id, kind, lines, status, output,
// report, summary, inspected, ms}: river's own lines and exit status, the converted AVB (or
// null), the report of the AVB previewed (or null), avbinfo's text summary of it, which AVB
// that is ('output', 'file' or null), and how long river took. A task {kind: 'edit'} rebuilds
// an AVB with pictures replaced (edit_worker.js).
'use strict';

let runtime = null;
let printed = [];
let input = [];

function loadRuntime() {
  if (!runtime) {
    runtime = RiverModule({
      print: (line) => printed.push(line),
      printErr: (line) => printed.push(line),
      // Standard input: the bytes of the current task, then its end.
      stdin: () => (input.length > 0 ? input.shift() : null),
    }).then((module) => {
      // The runtime starts with a umask that leaves nothing to a new file's owner; a process
      // normally inherits 022, under which river's output is readable, as it is on disk.
      module._umask(0o022);
      // Past 1 MiB the in-memory file system grows a file by an eighth at a time, copying it
      // whole each time, so a 10 MiB AVB written in blocks was copied some twenty times. Doubling
      // keeps that to a few copies, at the cost of up to twice the file's size in memory.
      const MEMFS = module.FS.filesystems.MEMFS;
      const grow = MEMFS.expandFileStorage;
      MEMFS.expandFileStorage = (node, capacity) => {
        const now = node.contents ? node.contents.length : 0;
        grow(node, capacity > now ? Math.max(capacity, 2 * now) : capacity);
      };
      return module;
    });
  }
  return runtime;
}

// Runs the program on `args` with `stdin` as standard input; returns its lines and status.
function run(module, args, stdin) {
  printed = [];
  input = Array.from(stdin, (c) => c.charCodeAt(0));
  const status = module.callMain(args);
  return { lines: printed, status: status };
}

function removeTree(FS, dir) {
  for (const name of FS.readdir(dir)) {
    if (name === '.' || name === '..') continue;
    const path = dir + '/' + name;
    if (FS.isDir(FS.stat(path).mode)) {
      removeTree(FS, path);
    } else {
      FS.unlink(path);
    }
  }
  FS.rmdir(dir);
}

// The copy's name in the task's directory and river's base name for it: the file's own name
// with its ".avb" extension, or that name with ".avb" added. A backslash, which river takes
// for a separator, becomes an underscore.
function copyName(name) {
  const plain = name.replace(/[\\/]/g, '_') || 'avatar';
  if (/\.avb$/i.test(plain) && plain.length > 4) return { file: plain, base: plain.slice(0, -4) };
  return { file: plain + '.avb', base: plain };
}

let taskNumber = 0;

// The answer to `task` before anything is done: no lines, status 0, nothing converted or shown.
function emptyAnswer(task) {
  return { id: task.id, kind: task.kind, lines: [], status: 0, output: null, report: null,
           summary: '', inspected: null, ms: 0 };
}

function inspect(module, file) {
  const FS = module.FS;
  const result = run(module, ['inspect', file, '.report.json', '.summary.txt'], '');
  if (result.status === 2) return { report: null, summary: '', lines: result.lines };
  return {
    report: JSON.parse(FS.readFile('.report.json', { encoding: 'utf8' })),
    summary: FS.readFile('.summary.txt', { encoding: 'utf8' }),
    lines: [],
  };
}

async function read(file) {
  return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
}

function doTask(module, task) {
  const FS = module.FS;
  const dir = '/task' + ++taskNumber;
  FS.mkdir(dir);
  FS.chdir(dir);
  try {
    const answer = emptyAnswer(task);
    if (task.kind === 'edit') return doEdit(module, task, answer);  // edit_worker.js
    if (task.kind === 'inspect') {
      const copy = copyName(task.file.name);
      FS.writeFile(copy.file, task.file.bytes);
      const seen = inspect(module, copy.file);
      Object.assign(answer, seen, { status: seen.report ? 0 : 2, inspected: 'file' });
      return answer;
    }
    const head = copyName(task.head.name);
    let body = copyName(task.body.name);
    // Both copies lie in one directory, as easy mode wants them: a body of the head's name
    // gets another.
    if (body.file.toLowerCase() === head.file.toLowerCase()) body = copyName('body-' + body.file);
    FS.writeFile(head.file, task.head.bytes);
    FS.writeFile(body.file, task.body.bytes);
    const start = performance.now();
    const river = run(module, ['river', '5', head.base, body.base], 'y');
    answer.ms = performance.now() - start;
    answer.lines = river.lines;
    answer.status = river.status;
    if (river.status !== 0) return answer;
    // The build replaced the head's copy under its own name.
    answer.output = FS.readFile(head.file);
    const seen = inspect(module, head.file);
    Object.assign(answer, { report: seen.report, summary: seen.summary, inspected: 'output' });
    answer.lines = answer.lines.concat(seen.lines);
    return answer;
  } finally {
    FS.chdir('/');
    removeTree(FS, dir);
  }
}

// The latest task given: one that a later one has replaced by the time its files are read is
// dropped, and so is its answer on the page.
let latest = 0;

function failed(task, line) {
  return Object.assign(emptyAnswer(task), { lines: [line], status: -1 });
}

self.onmessage = async (event) => {
  const given = event.data;
  latest = given.id;
  let answer;
  try {
    const module = await loadRuntime();
    let task;
    try {
      task = given.kind === 'edit' ? given  // it reads its files itself
             : given.kind === 'inspect'
               ? { id: given.id, kind: given.kind, file: await read(given.file) }
               : { id: given.id, kind: given.kind, head: await read(given.head),
                   body: await read(given.body) };
    } catch (error) {
      answer = failed(given, 'The file could not be read: ' + error);
    }
    if (task && task.id !== latest) return;
    if (task) {
      try {
        answer = doTask(module, task);
      } catch (error) {
        // The runtime may be left in no state to run again: the next task starts a new one.
        runtime = null;
        answer = failed(given, 'The page failed: ' + error);
      }
    }
  } catch (error) {
    runtime = null;
    answer = failed(given, 'The page could not start river: ' + error);
  }
  self.postMessage(answer, answer.output instanceof Uint8Array ? [answer.output.buffer] : []);
};

// The runtime starts with the worker, before the first task arrives.
loadRuntime().catch(() => {});
