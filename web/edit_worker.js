// The worker's part of the page's Replace: the console loop on a two-table AVB, in a directory of
// the in-memory file system kept for it. avbinfo's own extraction writes the side files into
// "edit" once, the replaced bitmaps take their files' places, and river's build (mode 2) makes
// the AVB again from them, after each change:
//
//   avbinfo --extract edit NAME.avb; cp NEW.BMP edit/HDGRP_01.BMP ...; river 2 edit/NAME
//
// The task is {id, kind: 'edit', session, avb, name, replaced}: the number of the page's edit
// session, the AVB as a Blob and its name, and the bitmaps that replace side files, [{index,
// bytes}], `index` counting the AVB's pictures in the order of the extraction's list (the icon,
// each head group's image, mask A and mask B, each body group's image and mask); `replaced` null
// only extracts, ahead of the first change. The side files stay for the session's next task: a
// bitmap no longer replaced gets its side file back as extracted. The answer is that of a
// conversion, {id, kind, lines, status, output, report, summary, inspected, ms}, with `stage`:
// 'extract' or 'build' when that step failed, and `sides`: the extraction's list, [{start, end,
// name}].
//
// The extraction and the build copy the bitmaps with copies that share their bytes
// (copyFileRange in worker_files.js): the side files and the new AVB refer to the bytes of the
// AVB given, read only where the programs read them (the headers), and the Blob of the new AVB
// is made of slices of the given one and the bytes written anew.
'use strict';

import { collectNow } from './collect.js';
import { fileBlob, placeReadThrough, removeTree } from './worker_files.js';
import { copyName, inspectFile, run } from './worker_program.js';

// The side files' list that the extraction writes: "START END NAME" entries, each ended by a
// zero byte.
function readSides(FS, path) {
  const text = new TextDecoder().decode(FS.readFile(path));
  return text.split('\0').filter((entry) => entry !== '').map((entry) => {
    const [start, end] = entry.split(' ', 2);
    return { start: Number(start), end: Number(end),
             name: entry.slice(start.length + end.length + 2) };
  });
}

// Runs the program with copies that share their bytes.
function sharing(state, module, args, stdin) {
  state.memory.sharing = true;
  try {
    return run(state.program, module, args, stdin);
  } finally {
    state.memory.sharing = false;
  }
}

// The session's directory: the AVB given, read where it lies, under its name, its side files
// in "edit" and, in "kept", the side files as extracted of the bitmaps replaced.
// state.editSession: { id, dir, copy, base, lines, status, sides, replaced: Set of indexes }
function endEditSession(state, module) {
  const session = state.editSession;
  if (!session) return;
  state.editSession = null;
  state.memory.windows = new Map();
  state.memory.windowCount = 0;
  try {
    removeTree(module.FS, session.dir);
  } catch (error) {
    // gone already
  }
  collectNow();
}

// The session of the task, its extraction made now when it has none yet.
function sessionOf(state, module, task) {
  if (state.editSession && state.editSession.id === task.session) return state.editSession;
  endEditSession(state, module);
  const FS = module.FS;
  const copy = copyName(task.name);
  const session = { id: task.session, dir: '/edit-session' + task.session, copy,
                    // The extraction names the base as river does: the name without ".avb".
                    base: /\.avb$/i.test(copy.file) ? copy.file.slice(0, -4) : copy.file,
                    lines: [], status: 0, sides: null, replaced: new Set() };
  const was = FS.cwd();
  FS.mkdir(session.dir);
  FS.chdir(session.dir);
  try {
    FS.mkdir('kept');
    placeReadThrough(FS, state.memory, copy.file, task.avb);
    const extracted = sharing(state, module, ['extract', 'edit', copy.file, '.sides'], '');
    session.lines = extracted.lines;
    session.status = extracted.status;
    if (extracted.status === 0) session.sides = readSides(FS, '.sides');
  } finally {
    FS.chdir(was);
  }
  state.editSession = session;
  return session;
}

// Puts the task's bitmaps in their side files' places, and the others back as extracted.
function placeBitmaps(FS, session, replaced) {
  const edit = (index) => session.dir + '/edit/' + session.sides[index].name;
  const kept = (index) => session.dir + '/kept/' + session.sides[index].name;
  const wanted = new Set(replaced.map((one) => one.index));
  for (const index of session.replaced) {
    if (wanted.has(index)) continue;
    FS.unlink(edit(index));
    FS.rename(kept(index), edit(index));
    session.replaced.delete(index);
  }
  for (const { index, bytes } of replaced) {
    if (!session.replaced.has(index)) {
      FS.rename(edit(index), kept(index));
      session.replaced.add(index);
    }
    FS.writeFile(edit(index), bytes);
  }
}

export function doEdit(state, module, task, answer) {
  const FS = module.FS;
  const start = performance.now();
  const session = sessionOf(state, module, task);
  answer.lines = session.lines;
  answer.status = session.status;
  if (session.status !== 0) {
    answer.stage = 'extract';
    return answer;
  }
  answer.sides = session.sides;
  if (!task.replaced) return answer;
  placeBitmaps(FS, session, task.replaced);
  const here = FS.cwd();
  FS.chdir(session.dir);
  let river;
  try {
    river = sharing(state, module, ['river', '2', 'edit/' + session.base], 'y');
  } finally {
    FS.chdir(here);
  }
  answer.ms = performance.now() - start;
  answer.lines = answer.lines.concat(river.lines);
  answer.status = river.status;
  const output = session.dir + '/edit/' + session.base + '.AVB';
  if (river.status !== 0) {
    answer.stage = 'build';
    if (FS.analyzePath(output).exists) FS.unlink(output);
    return answer;
  }
  // The new AVB goes into the task's directory under the given one's name, and is inspected
  // there; the next build finds no AVB of its name in the way, as the first did.
  FS.rename(output, session.copy.file);
  const seen = inspectFile(state.program, module, session.copy.file);
  answer.output = fileBlob(FS, state.memory, session.copy.file, seen.report);
  Object.assign(answer, { report: seen.report, summary: seen.summary, inspected: 'output' });
  answer.lines = answer.lines.concat(seen.lines);
  // This worker stays for the next change, and makes no collection of its own while it waits:
  // its part of each AVB built before (the Blob made here) would stay until the worker ends.
  setTimeout(collectNow, 0);
  return answer;
}
