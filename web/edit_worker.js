// The worker's part of the page's Replace: the console loop on a two-table AVB, in the task's
// directory of the in-memory file system. avbinfo's own extraction writes the side files into
// "edit", the replaced bitmaps take their files' places, and river's build (mode 2) makes the
// AVB again from them:
//
//   avbinfo --extract edit NAME.avb; cp NEW.BMP edit/HDGRP_01.BMP ...; river 2 edit/NAME
//
// The task is {id, kind: 'edit', avb, name, replaced}: the AVB as a Blob and its name, and the
// bitmaps that replace side files, [{index, bytes}], `index` counting the AVB's pictures in the
// order of the extraction's list (the icon, each head group's image, mask A and mask B, each
// body group's image and mask). The answer is that of a conversion, {id, kind, lines, status,
// output, report, summary, inspected, ms}, with `stage`: 'extract' or 'build' when that step
// failed, and `sides`: the extraction's list, [{start, end, name}].
'use strict';

import { fileBlob, placeReadThrough } from './worker_files.js';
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

export function doEdit(state, module, task, answer) {
  const { memory, program } = state;
  const FS = module.FS;
  const copy = copyName(task.name);
  placeReadThrough(FS, memory, copy.file, task.avb);
  const start = performance.now();
  const extracted = run(program, module, ['extract', 'edit', copy.file, '.sides'], '');
  answer.lines = extracted.lines;
  answer.status = extracted.status;
  if (extracted.status !== 0) {
    answer.stage = 'extract';
    return answer;
  }
  answer.sides = readSides(FS, '.sides');
  for (const { index, bytes } of task.replaced) {
    FS.writeFile('edit/' + answer.sides[index].name, bytes);
  }
  // The extraction names the base as river does: the AVB's name without ".avb".
  const base = /\.avb$/i.test(copy.file) ? copy.file.slice(0, -4) : copy.file;
  const river = run(program, module, ['river', '2', 'edit/' + base], 'y');
  answer.ms = performance.now() - start;
  answer.lines = answer.lines.concat(river.lines);
  answer.status = river.status;
  if (river.status !== 0) {
    answer.stage = 'build';
    return answer;
  }
  // The new AVB takes the given one's place under its name, and is inspected there.
  FS.rename('edit/' + base + '.AVB', copy.file);
  const seen = inspectFile(program, module, copy.file);
  answer.output = fileBlob(FS, memory, copy.file, seen.report);
  Object.assign(answer, { report: seen.report, summary: seen.summary, inspected: 'output' });
  answer.lines = answer.lines.concat(seen.lines);
  return answer;
}
