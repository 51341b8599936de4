// The program in the worker: river's WebAssembly build (RiverModule, which comes before this
// code in the worker's script) started once per worker, its runs with their printed lines, and
// avbinfo's inspection of a file as the page wants it.
'use strict';

import { copyFileRange, quickLookups, storeInChunks } from './worker_files.js';

/* global RiverModule */

// What a worker's runs share: the runtime once started, the lines of the run going on and its
// standard input, and the compiled WebAssembly module, which the page gives to each worker
// with its first message {kind: 'module', module}: the first worker of the page, given null,
// compiles it and hands it to the page, and every later one shares its compiled code instead of
// compiling its own (a fresh worker's conversion and inspection took a tenth longer).
export function createProgram() {
  return { runtime: null, printed: [], input: [], compiled: null };
}

// Instantiates the shared module, or has the runtime compile its own from the bytes it carries
// and hands that module to the page.
function instantiation(program, options, refused) {
  if (program.compiled) {
    const module = program.compiled;
    options.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
                                                    refused);
      return {};
    };
    return;
  }
  // The runtime carries its module as a data: URL, and first asks fetch() for it, which the
  // page's policy (no connections at all) forbids: Firefox logs the refusal as a policy error
  // before the runtime decodes the bytes itself. A fetch of a data: URL is refused here at once,
  // without a request, and the runtime goes straight to its own decoding.
  const plainFetch = self.fetch;
  self.fetch = (url, ...rest) => (String(url).startsWith('data:')
    ? Promise.reject(new TypeError('the page fetches nothing'))
    : plainFetch.call(self, url, ...rest));
  // The runtime compiles its module with this call.
  const plain = WebAssembly.instantiate;
  WebAssembly.instantiate = (bytes, imports) => {
    WebAssembly.instantiate = plain;
    self.fetch = plainFetch;
    return plain(bytes, imports).then((made) => {
      program.compiled = made.module;
      self.postMessage({ kind: 'module', module: made.module });
      return made;
    });
  };
}

// The runtime, started on the first call: a promise of the module. Its files are kept in
// `memory`; `progress` counts what river writes.
export function loadRuntime(program, memory, progress) {
  if (!program.runtime) {
    const options = {
      print: (line) => program.printed.push(line),
      printErr: (line) => program.printed.push(line),
      // Standard input: the bytes of the current task, then its end.
      stdin: () => (program.input.length > 0 ? program.input.shift() : null),
    };
    let refused = null;
    const failing = new Promise((resolve, reject) => {
      refused = reject;
    });
    instantiation(program, options, refused);
    program.runtime = Promise.race([RiverModule(options), failing]).then((module) => {
      // The runtime starts with a umask that leaves nothing to a new file's owner; a process
      // normally inherits 022, under which river's output is readable, as it is on disk.
      module._umask(0o022);
      storeInChunks(module.FS, memory, progress);
      quickLookups(module.FS);
      // river's fast copy asks the file system first (see copyFileRange); a failure there is
      // no copy, and river's own copy then meets it.
      module.copyFileRange = (...args) => {
        try {
          return copyFileRange(module.FS, memory, ...args);
        } catch (error) {
          return 0;
        }
      };
      return module;
    });
  }
  return program.runtime;
}

// Runs the program on `args` with `stdin` as standard input; returns its lines and status.
export function run(program, module, args, stdin) {
  program.printed = [];
  program.input = Array.from(stdin, (c) => c.charCodeAt(0));
  const status = module.callMain(args);
  return { lines: program.printed, status };
}

// avbinfo's inspection of `file` in the current directory: its report (null for a file that
// is no AVB), its text summary and, for no AVB, why as a code (`refusal`: 'notAvb', 'tooShort'
// or 'unreadable') and the reason printed.
export function inspectFile(program, module, file) {
  const FS = module.FS;
  const result = run(program, module, ['inspect', file, '.report.json', '.summary.txt'], '');
  if (result.status === 2) {
    let refusal = 'unreadable';
    try {
      refusal = JSON.parse(FS.readFile('.report.json', { encoding: 'utf8' })).refusal;
    } catch (error) {
      // no report written: the file could not be read
    }
    return { report: null, refusal, summary: '', lines: result.lines };
  }
  return {
    report: JSON.parse(FS.readFile('.report.json', { encoding: 'utf8' })),
    summary: FS.readFile('.summary.txt', { encoding: 'utf8' }),
    lines: [],
  };
}

// The file's name in the task's directory and river's base name for it: the file's own name
// with its ".avb" extension, or that name with ".avb" added. A backslash, which river takes
// for a separator, becomes an underscore.
export function copyName(name) {
  const plain = name.replace(/[\\/]/g, '_') || 'avatar';
  if (/\.avb$/i.test(plain) && plain.length > 4) return { file: plain, base: plain.slice(0, -4) };
  return { file: plain + '.avb', base: plain };
}

// The answer to `task` before anything is done: no lines, status 0, nothing converted or shown.
export function emptyAnswer(task) {
  return { id: task.id, kind: task.kind, lines: [], status: 0, output: null, report: null,
           summary: '', inspected: null, ms: 0 };
}
