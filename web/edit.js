// Replace and Download on river.html: after a conversion, or with an AVB of the two-table form
// given alone, every picture of the avatar (the icon, each head group's image, mask A and
// mask B, each body group's image and mask) can be replaced by a BMP, PNG, JPEG or GIF file,
// picked or dropped, and downloaded as PNG. The avatar is then built again in the worker by the
// console loop (avbinfo's extraction, the new bitmap over its side file, river 2): see
// edit_worker.js and bitmap_write.js. Each picture shows before and after and has an Undo; Save
// gives the new AVB. The section is drawn with the rest of the outcome by draw() (draw.js), its
// cards of the pictures when it is first opened; its state is kept in the outcome as `edit`.
// Each function is given the page's state, `page` (see page.js).
'use strict';

import * as BitmapWrite from './bitmap_write.js';
import { $, download, element, keepFocus } from './dom.js';
import { takeDrops } from './drop.js';
import { collectNow } from './collect.js';
import { figure, forgetPictures, moods } from './pictures.js';

// Every picture of an AVB's report in the extraction's order: its bitmap, its part ('image',
// 'maskA', 'maskB', 'mask'; null for the icon), its table's text key, the group it is of
// (`records`) and the index of that group's first picture (`group`).
function editPictures(report) {
  const all = [{ bitmap: report.icon, records: null, part: null, table: null }];
  for (const table of report.tables) {
    const head = table.kind === 'head';
    for (const group of table.groups) {
      group.bitmaps.forEach((bitmap, k) => {
        all.push({ bitmap, records: group, part: bitmap.part, group: all.length - k,
                   table: head ? 'headPart' : 'bodyPart' });
      });
    }
  }
  return all;
}

// The icon, or the moods of the picture's group, in words.
const whatOf = (t, one) => (one.records ? moods(t, one.records) : t('icon'));

function pictureName(t, one) {
  return one.part ? t('pictureOf', t(one.table), whatOf(t, one), t(one.part)) : whatOf(t, one);
}

// The edit state of an outcome that can have its pictures replaced, made on its first drawing.
// `session` numbers it for the worker, which keeps its side files (engine.js).
let sessions = 0;

function editState(o) {
  if (o.edit) return o.edit;
  let avb = null, report = null;
  if (o.key === 'converted') {
    const after = o.avatars.find((one) => one.title === 'after');
    avb = after.avb;
    report = after.report;
  } else if (o.key === 'alreadyConverted') {
    avb = o.avatars[0].avb;
    report = o.avatars[0].report;
  } else {
    return null;
  }
  const shown = (o.layouts || []).find((one) => one.avb === avb);
  o.edit = { name: o.args[0], base: avb, baseReport: report, baseSummary: shown && shown.summary,
             current: avb, report, replaced: new Map(), notes: new Map(), lines: [],
             busy: false, failed: '', done: 0, open: false, session: ++sessions,
             prepared: false };
  return o.edit;
}

async function bitmapBytes(avb, bitmap) {
  if (!bitmap.picture) return new Uint8Array(0);
  return new Uint8Array(await avb.slice(bitmap.start, bitmap.end).arrayBuffer());
}

// The picture's current bitmap shown, or "no picture".
function editFigure(page, avb, bitmap, alt, caption) {
  const box = figure(page, avb, bitmap, alt, caption);
  if (!bitmap.picture && bitmap.shared) {
    box.firstChild.textContent = page.words.t('sharedMaskA');
  }
  return box;
}

// For the pictures of the avatar built again: [avb, bitmap] that show `bitmap` (of the new AVB).
// One not replaced has the bytes of the picture it was in the AVB the changes started from, and
// is shown from there, by the address it had.
function unchanged(edit) {
  const now = editPictures(edit.report), before = editPictures(edit.baseReport);
  const index = new Map(now.map((one, i) => [one.bitmap, i]));
  return (bitmap) => {
    const i = index.get(bitmap);
    const was = i === undefined || edit.replaced.has(i) ? null : before[i].bitmap;
    return was && was.picture ? [edit.base, was] : [edit.current, bitmap];
  };
}

// Builds the avatar again from the base with every replacement, and shows the outcome.
async function rebuild(page, o, edit, index, fileName) {
  const { t } = page.words;
  const replaced = [...edit.replaced].map(([i, one]) => ({ index: i, bytes: one.bytes }));
  let answer = null;
  if (replaced.length > 0) {
    edit.busy = true;
    page.draw(true);  // the pictures after the rest, a few at a time
    answer = await page.engine.edit(edit.base, edit.name, replaced, edit.session);
    edit.busy = false;
    if (page.outcome !== o) return;
    if (!answer || answer.status !== 0 || !answer.output || !answer.report) {
      // The avatar stays as it was: the replacement that was tried goes.
      const old = edit.previous;
      if (old) edit.replaced.set(index, old); else edit.replaced.delete(index);
      edit.lines = answer ? answer.lines : [];
      edit.failed = answer && answer.stage === 'extract' ? t('extractRefused')
                                                         : t('buildRefused', fileName);
      ++edit.done;
      return page.draw();
    }
  }
  edit.failed = '';
  edit.lines = answer ? answer.lines : [];
  const previous = edit.current;
  edit.current = answer ? answer.output : edit.base;
  edit.report = answer ? answer.report : edit.baseReport;
  if (previous !== edit.base) {
    // The browser gives a Blob's memory back only once its collector has found it unused (see
    // collect.js): without this, each AVB built before stayed until a collection came.
    forgetPictures(page, previous);
    setTimeout(collectNow, 150);
  }
  const same = answer ? unchanged(edit) : undefined;
  // What the page shows and saves follows: the avatar after, its layout, the save button.
  if (o.key === 'converted') {
    const after = o.avatars.find((one) => one.title === 'after');
    Object.assign(after, { avb: edit.current, report: edit.report, same });
    const layout = o.layouts.find((one) => one.avb === previous);
    if (layout) Object.assign(layout, { avb: edit.current, report: edit.report,
                                        summary: answer ? answer.summary : edit.baseSummary });
    o.save = { name: edit.name, blob: edit.current };
  } else {
    o.avatars = o.avatars.filter((one) => one.title !== 'edited');
    o.layouts = o.layouts.filter((one) => one.edited !== true);
    if (answer) {
      o.avatars.push({ title: 'edited', name: edit.name, avb: edit.current, report: edit.report,
                       same });
      o.layouts.unshift({ name: edit.name, avb: edit.current, report: edit.report,
                          summary: answer.summary, edited: true });
      o.save = { name: edit.name, blob: edit.current };
    } else {
      delete o.save;
    }
  }
  ++edit.done;
  page.draw(true);
}

// The focus stays on the card's Replace while the avatar is built again and after, its card being
// drawn anew each time.
async function replacePicture(page, o, edit, index, file) {
  if (!file || edit.busy) return;
  page.focusAfter = 'replace-' + index;
  const pictures = editPictures(edit.baseReport);
  const one = pictures[index];
  // Mask A without bytes of its own is drawn from mask B's: a picture for it takes that form.
  let formBitmap = one.bitmap;
  if (!formBitmap.picture && one.part === 'maskA') formBitmap = pictures[index + 1].bitmap;
  const original = await bitmapBytes(edit.base, formBitmap);
  const now = editPictures(edit.report)[index].bitmap;
  const nowSize = now.picture ? now.end - now.start : 0;
  // Written in the worker: a large picture's decoding and writing held the page up.
  const made = await page.engine.picture(file, original,
                                         edit.current.size - nowSize + original.length);
  if (page.outcome !== o || !made) return;
  if (!made.bytes) {
    edit.notes.set(index, page.words.t(made.refused === 'form' ? 'formRefused' : made.refused,
                                       file.name));
    ++edit.done;
    return page.draw();
  }
  edit.notes.delete(index);
  edit.previous = edit.replaced.get(index);
  edit.replaced.set(index, { bytes: made.bytes, file: file.name });
  await rebuild(page, o, edit, index, file.name);
}

async function undoPicture(page, o, edit, index) {
  if (edit.busy) return;
  page.focusAfter = 'replace-' + index;  // its Undo goes with the change
  edit.notes.delete(index);
  edit.previous = edit.replaced.get(index);
  edit.replaced.delete(index);
  await rebuild(page, o, edit, index, edit.previous ? edit.previous.file : '');
}

async function downloadPicture(page, o, edit, index, name) {
  const bitmap = editPictures(edit.report)[index].bitmap;
  const png = await BitmapWrite.png(await bitmapBytes(edit.current, bitmap));
  if (page.outcome !== o) return;
  if (!png) {
    edit.notes.set(index, page.words.t('noDownload'));
    return page.draw();
  }
  download(png, name);
}

// The note beside an image whose masks are of another size, or ''.
function sizeNote(t, pictures, index) {
  const one = pictures[index];
  if (one.part !== 'image' || !one.bitmap.width) return '';
  const others = [];
  for (let k = index + 1; k < pictures.length && pictures[k].group === index; ++k) {
    const mask = pictures[k].bitmap;
    if (mask.width && (mask.width !== one.bitmap.width || mask.height !== one.bitmap.height)) {
      others.push([t(pictures[k].part), mask.width, mask.height]);
    }
  }
  return others.length ? t('sizeDiffers', one.bitmap.width, one.bitmap.height, others) : '';
}

// The cards of the section wait until it is opened: a large avatar has many pictures, each a
// request to the browser, and the section starts closed. `page.cardsLater` holds what they are
// drawn for, { o, edit }, while they wait.
function drawCardsLater(page) {
  if (!page.cardsLater) return;
  const { o, edit } = page.cardsLater;
  page.cardsLater = null;
  prepare(page, edit);
  drawCards(page, o, edit, $('edit-cards'));
}

// The worker takes the AVB apart into its side files once the section is first opened, while
// a picture is being chosen: a change then waits only for the build (of a 100 MiB AVB, the
// extraction took 0.7 s, most of it reading the AVB back from its Blob).
function prepare(page, edit) {
  if (edit.prepared) return;
  edit.prepared = true;
  page.engine.prepareEdit(edit.base, edit.name, edit.session);
}

// Has the section's title and its opening draw its cards. A click on the title (or Enter on it)
// is answered before the section opens, so its cards are there as soon as it is open.
export function attachEdit(page) {
  $('edit-title').addEventListener('click', () => drawCardsLater(page));
  $('edit').addEventListener('toggle', () => {
    const open = $('edit').open;
    if (open) drawCardsLater(page);
    if (page.outcome && page.outcome.edit) page.outcome.edit.open = open;
  });
}

function editButton(text, label, id, run) {
  const button = element('button', 'second', text);
  button.type = 'button';
  button.id = id;
  button.setAttribute('aria-label', label);
  button.addEventListener('click', run);
  return button;
}

// The listener of a control of the section drawn for `edit`: `run(o, edit, ...arguments)` with
// the outcome and edit state looked up when it is used, and nothing when the page shows another
// by then. A control holds no AVB so: one kept after the page has let go of its card (as a tool
// that holds elements of the page may keep it) held the AVB's memory after Start over.
function acting(page, edit, run) {
  const session = edit.session;
  return (...args) => {
    const o = page.outcome;
    if (o && o.edit && o.edit.session === session) run(o, o.edit, ...args);
  };
}

// The card of one picture: before and after, its controls and its notes.
function editCard(page, o, edit, pictures, index) {
  const { t } = page.words;
  const base = editPictures(edit.baseReport)[index];
  const one = pictures[index];
  const name = pictureName(t, one);
  const card = element('div', 'edit-card');
  card.dataset.index = String(index);
  card.appendChild(element('p', 'edit-part', one.part ? t(one.part) : whatOf(t, one)));
  const row = element('div', 'row');
  const replaced = edit.replaced.get(index);
  if (replaced) {
    row.appendChild(editFigure(page, edit.base, base.bitmap, t('editBefore') + ': ' + name,
                               t('editBefore')));
    row.appendChild(editFigure(page, edit.current, one.bitmap, t('editAfter') + ': ' + name,
                               t('editAfter')));
  } else {
    // Not replaced: the picture as it was in the AVB the changes started from (see unchanged).
    const [avb, bitmap] = base.bitmap.picture ? [edit.base, base.bitmap]
                                              : [edit.current, one.bitmap];
    row.appendChild(editFigure(page, avb, bitmap, name, one.bitmap.width
                                 ? one.bitmap.width + ' × ' + one.bitmap.height : ''));
  }
  card.appendChild(row);
  const controls = element('div', 'edit-controls');
  const input = element('input');
  input.type = 'file';
  input.id = 'replace-' + index;
  input.className = 'edit-file';
  input.accept = '.bmp,.png,.jpg,.jpeg,.gif,image/bmp,image/png,image/jpeg,image/gif';
  input.disabled = edit.busy;
  input.addEventListener('change', acting(page, edit, (now, state) =>
    replacePicture(page, now, state, index, input.files[0])));
  input.setAttribute('aria-label', t('replaceOf', name));
  const label = element('label', 'button second', t('replace'));
  label.htmlFor = input.id;
  controls.appendChild(input);
  controls.appendChild(label);
  if (one.bitmap.picture) {
    const file = (edit.name.replace(/\.avb$/i, '') + ' ' + name).replace(/[\\/:*?"<>|]/g, '_');
    controls.appendChild(editButton(t('download'), t('downloadOf', name), 'download-' + index,
                                    acting(page, edit, (now, state) =>
                                      downloadPicture(page, now, state, index, file + '.png'))));
  }
  if (replaced) {
    const undo = editButton(t('undo'), t('undoOf', name), 'undo-' + index,
                            acting(page, edit, (now, state) => undoPicture(page, now, state,
                                                                           index)));
    undo.disabled = edit.busy;
    controls.appendChild(undo);
  }
  card.appendChild(controls);
  const size = sizeNote(t, pictures, index);
  if (size) card.appendChild(element('p', 'edit-note', size));
  if (edit.notes.has(index)) card.appendChild(element('p', 'edit-note failed',
                                                      edit.notes.get(index)));
  // A picture dropped on the card replaces this one; the page's own drop sorts AVBs.
  takeDrops(card, acting(page, edit, (now, state, files) =>
    replacePicture(page, now, state, index, files[0])), { alone: true });
  return card;
}

// The section of Replace and Download, drawn for the outcome `o` (hidden for any other). It
// opens by a click on its title and stays open while the outcome lasts.
export function drawEdit(page, o) {
  const { t } = page.words;
  const details = $('edit');
  const box = $('edit-body');
  box.textContent = '';
  page.cardsLater = null;
  const edit = o && !o.busy ? editState(o) : null;
  details.hidden = !edit;
  details.setAttribute('aria-busy', edit && edit.busy ? 'true' : 'false');
  if (!edit) {
    $('edit-state').textContent = '';
    return;
  }
  details.open = edit.open;
  details.dataset.done = String(edit.done);  // how many changes have been answered
  // The status stays on the page (page.html), so that a screen reader tells each new answer.
  const state = $('edit-state');
  const said = stateWords(t, edit);
  if (state.textContent !== said) state.textContent = said;
  const refused = !edit.busy && edit.told && edit.notes.get(edit.told.refused) === said;
  state.classList.toggle('failed', !!edit.failed || refused);
  if (edit.failed && edit.lines.length > 0) {
    box.appendChild(element('h3', '', t('editMessages')));
    box.appendChild(element('pre', 'edit-lines', edit.lines.join('\n')));
  }
  const cards = element('div');
  cards.id = 'edit-cards';
  box.appendChild(cards);
  if (edit.open) drawCards(page, o, edit, cards); else page.cardsLater = { o, edit };
  drawSaveBar(page, o, edit, box);
}

// The words of the section's status for the latest answer, kept until the next one: a picture
// refused says why (as under its card), the last change undone says so, else how many pictures
// are replaced. `edit.told` holds what the latest answer found.
function stateWords(t, edit) {
  if (edit.busy) return t('rebuilding');
  if (edit.failed) return edit.failed;
  const told = edit.told;
  if (!told || told.done !== edit.done) {
    const refused = [...edit.notes.keys()].find((i) =>
      !told || told.notes.get(i) !== edit.notes.get(i));
    edit.told = { done: edit.done, notes: new Map(edit.notes), replaced: edit.replaced.size,
                  refused, undone: !!told && told.replaced > 0 && edit.replaced.size === 0 };
  } else {
    told.notes = new Map(edit.notes);  // a note of no answer (a Download refused) is not news
  }
  const now = edit.told;
  if (now.refused !== undefined && edit.notes.has(now.refused)) return edit.notes.get(now.refused);
  if (edit.replaced.size > 0) return t('replacedCount', edit.replaced.size);
  return now.undone ? t('allUndone') : '';
}

// Once a picture is replaced, the section's own Save, the same as the page's, stays in view at
// the foot of the window while the section is: a picture far down the list is then saved
// without a climb back to the page's Save.
function drawSaveBar(page, o, edit, box) {
  if (edit.busy || edit.replaced.size === 0 || !o.save) return;
  const bar = element('div', 'edit-save');
  const button = element('button', '', page.words.t('save', o.save.name,
                                                    page.words.size(o.save.blob.size)));
  button.type = 'button';
  button.id = 'edit-save';
  button.addEventListener('click', () => {
    const now = page.outcome;  // looked up, as in acting()
    if (now && now.save) page.saved.push(download(now.save.blob, now.save.name));
  });
  bar.appendChild(button);
  box.appendChild(bar);
}

// The icon, then a row per group under the name of its table, its image and masks in it.
// The cards are drawn some at a time (CARDS_STEP ms of work, then the page's other tasks), so
// that the many pictures of a large avatar do not hold the page up; the section is busy until
// they are all there, and the control that keeps the focus gets it then. A newer drawing of the
// page stops an older one's cards.
const CARDS_STEP = 30;

function drawCards(page, o, edit, box) {
  const { t } = page.words;
  const pictures = editPictures(edit.report);
  const now = page.drawing;
  let table = null, row = null;
  const card = (i) => {
    const one = pictures[i];
    if (one.table !== table) {
      table = one.table;
      if (table) box.appendChild(element('h3', '', t(table)));
    }
    if (one.part === null || one.part === 'image') {
      row = element('div', 'edit-group');
      if (one.part) row.appendChild(element('p', 'edit-moods', whatOf(t, one)));
      box.appendChild(row);
    }
    row.appendChild(editCard(page, o, edit, pictures, i));
  };
  let next = 0;
  const step = () => {
    if (now !== page.drawing) return;
    const until = performance.now() + CARDS_STEP;
    while (next < pictures.length && performance.now() < until) card(next++);
    if (next < pictures.length) {
      $('edit').setAttribute('aria-busy', 'true');
      setTimeout(step, 0);
      return;
    }
    $('edit').setAttribute('aria-busy', edit.busy ? 'true' : 'false');
    keepFocus(page);
  };
  step();
}
