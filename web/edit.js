// Replace and Download on river.html: after a conversion, or with an AVB of the two-table form
// given alone, every picture of the avatar (the icon, each head group's image, mask A and
// mask B, each body group's image and mask) can be replaced by a BMP, PNG, JPEG or GIF file,
// picked or dropped, and downloaded as PNG. The avatar is then built again in the worker by the
// console loop (avbinfo's extraction, the new bitmap over its side file, river 2): see
// edit_worker.js and bitmap_write.js. Each picture shows before and after and has an Undo; Save
// gives the new AVB. The section is drawn with the rest of the outcome by draw() in page.js, its
// cards of the pictures when it is first opened; its state is kept in the outcome as `edit`.
'use strict';

// The texts of this section join the page's tables; none may take the place of another's.
function addTexts(table, texts) {
  for (const key of Object.keys(texts)) {
    if (key in table) throw new Error('the text ' + key + ' is in the tables already');
  }
  Object.assign(table, texts);
}

addTexts(TEXTS.en, {
  editTitle: 'Change a picture',
  editIntro: 'Replace any picture by a BMP, PNG, JPEG or GIF file, or drop one on it. A BMP is ' +
             'taken as it is; any other picture is written in the form of the bitmap it ' +
             'replaces (its colours, its depth), at its own size. Download gives a picture as ' +
             'PNG for any paint program.',
  image: 'image',
  maskA: 'mask A',
  maskB: 'mask B',
  mask: 'mask',
  pictureOf: (table, what, part) => `${table}, ${what}, ${part}`,
  headPart: 'Head',
  bodyPart: 'Body',
  sharedMaskA: 'the same picture as mask B',
  replace: 'Replace…',
  replaceOf: (what) => `Replace ${what}`,
  download: 'Download PNG',
  downloadOf: (what) => `Download ${what} as PNG`,
  undo: 'Undo',
  undoOf: (what) => `Undo the change of ${what}`,
  editBefore: 'Before',
  editAfter: 'After',
  rebuilding: 'Building the avatar again with your pictures…',
  replacedCount: (n) => (n === 1 ? 'One picture replaced' : `${n} pictures replaced`) +
                        ': Save gives the avatar with them.',
  edited: (name) => `After your changes: ${name}`,
  sizeDiffers: (w, h, others) => `This picture is ${w} × ${h} pixels, ` +
                                 `${others.map(([part, mw, mh]) => `its ${part} ${mw} × ${mh}`)
                                   .join(', ')}. The avatar is built so; a mask usually has ` +
                                 'the size of its image.',
  notPicture: (name) => `${name} is not a picture this page can read. Choose a BMP, PNG, JPEG ` +
                        'or GIF file.',
  shortBmp: (name) => `${name} is too short for a bitmap: a BMP holds 26 bytes at least.`,
  tooLarge: (name) => `With ${name} the avatar would reach 2 GiB, more than an AVB can hold.`,
  tooWide: (name) => `${name} is wider or taller than 32,767 pixels, more than an AVB records.`,
  formRefused: (name) => `The bitmap in this place is of a kind the page does not write, so ` +
                         `${name} cannot be turned into it. Replace it by a BMP instead.`,
  buildRefused: (name) => `The avatar cannot be built with ${name}; the messages are below. ` +
                          'The picture stays as it was.',
  extractRefused: 'The pictures of this AVB cannot be replaced: it cannot be taken apart and ' +
                  'built again the same. The messages are below.',
  editMessages: 'Messages of avbinfo and river',
  noDownload: 'The browser cannot draw this bitmap, so there is no PNG of it.',
});

addTexts(TEXTS.ja, {
  editTitle: '画像を差し替える',
  editIntro: 'どの画像も、BMP・PNG・JPEG・GIF のファイルで差し替えられます（画像の上に' +
             'ドロップしても構いません）。BMP はそのまま使います。ほかの画像は、差し替える' +
             'ビットマップと同じ形式（色数・色）で、その画像自身の大きさのまま書き出します。' +
             '「PNG で保存」で画像を PNG にして、どのお絵かきソフトでも編集できます。',
  image: '画像',
  maskA: 'マスク A',
  maskB: 'マスク B',
  mask: 'マスク',
  pictureOf: (table, what, part) => `${table}・${what}・${part}`,
  headPart: '頭',
  bodyPart: '体',
  sharedMaskA: 'マスク B と同じ画像',
  replace: '差し替える…',
  replaceOf: (what) => `${what} を差し替える`,
  download: 'PNG で保存',
  downloadOf: (what) => `${what} を PNG で保存`,
  undo: '元に戻す',
  undoOf: (what) => `${what} を元に戻す`,
  editBefore: '変更前',
  editAfter: '変更後',
  rebuilding: '差し替えた画像でアバターを作り直しています…',
  replacedCount: (n) => `${n} 枚の画像を差し替えました。「保存」で差し替えたアバターを` +
                        '保存できます。',
  edited: (name) => `変更後：${name}`,
  sizeDiffers: (w, h, others) => `この画像は ${w} × ${h} ピクセルで、` +
                                 `${others.map(([part, mw, mh]) => `${part}は ${mw} × ${mh}`)
                                   .join('、')} です。このまま作りますが、マスクはふつう画像と` +
                                 '同じ大きさです。',
  notPicture: (name) => `${name} はこのページで読める画像ではありません。BMP・PNG・JPEG・GIF ` +
                        'のファイルを選んでください。',
  shortBmp: (name) => `${name} はビットマップとしては短すぎます。BMP は 26 バイト以上あります。`,
  tooLarge: (name) => `${name} を使うとアバターが 2 GiB に達し、AVB に収まりません。`,
  tooWide: (name) => `${name} は幅か高さが 32,767 ピクセルを超え、AVB に記録できません。`,
  formRefused: (name) => `ここにあるビットマップはこのページが書けない形式なので、${name} を` +
                         'その形式にできません。BMP で差し替えてください。',
  buildRefused: (name) => `${name} ではアバターを作れません。メッセージを下に示します。画像は` +
                          '元のままです。',
  extractRefused: 'この AVB の画像は差し替えられません。分解して同じに作り直せないためです。' +
                  'メッセージを下に示します。',
  editMessages: 'avbinfo と river のメッセージ',
  noDownload: 'ブラウザーがこのビットマップを描けないため、PNG にできません。',
});

// Every picture of an AVB's report in the extraction's order, each with its caption words and,
// for mask A, the bitmap whose form a picture for it takes when it has no bytes of its own.
function editPictures(report) {
  const all = [{ bitmap: report.icon, what: () => t('icon'), part: null, table: null }];
  for (const table of report.tables) {
    const head = table.groups.some((group) => group.bitmaps.length === 3);
    for (const group of table.groups) {
      const parts = head ? ['image', 'maskA', 'maskB'] : ['image', 'mask'];
      group.bitmaps.forEach((bitmap, k) => {
        all.push({ bitmap, what: () => moods(group), part: parts[k], group: all.length - k,
                   table: head ? 'headPart' : 'bodyPart' });
      });
    }
  }
  return all;
}

function pictureName(one) {
  return one.part ? t('pictureOf', t(one.table), one.what(), t(one.part)) : one.what();
}

// The edit state of an outcome that can have its pictures replaced, made on its first drawing.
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
             busy: false, failed: '', done: 0, open: false };
  return o.edit;
}

async function bitmapBytes(avb, bitmap) {
  if (!bitmap.picture) return new Uint8Array(0);
  return new Uint8Array(await avb.slice(bitmap.start, bitmap.end).arrayBuffer());
}

// The picture's current bitmap shown, or "no picture".
function editFigure(avb, bitmap, alt, caption) {
  const box = figure(avb, bitmap, alt, caption);
  if (!bitmap.picture && bitmap.summary && /shares mask B/.test(bitmap.summary)) {
    box.firstChild.textContent = t('sharedMaskA');
  }
  return box;
}

// Builds the avatar again from the base with every replacement, and shows the outcome.
async function rebuild(o, edit, index, fileName) {
  const replaced = [...edit.replaced].map(([i, one]) => ({ index: i, bytes: one.bytes }));
  let answer = null;
  if (replaced.length > 0) {
    edit.busy = true;
    draw();
    answer = await engine.edit(edit.base, edit.name, replaced);
    edit.busy = false;
    if (outcome !== o) return;
    if (!answer || answer.status !== 0 || !answer.output || !answer.report) {
      // The avatar stays as it was: the replacement that was tried goes.
      const old = edit.previous;
      if (old) edit.replaced.set(index, old); else edit.replaced.delete(index);
      edit.lines = answer ? answer.lines : [];
      edit.failed = answer && answer.stage === 'extract' ? t('extractRefused')
                                                         : t('buildRefused', fileName);
      ++edit.done;
      return draw();
    }
  }
  edit.failed = '';
  edit.lines = answer ? answer.lines : [];
  const previous = edit.current;
  edit.current = answer ? answer.output : edit.base;
  edit.report = answer ? answer.report : edit.baseReport;
  // What the page shows and saves follows: the avatar after, its layout, the save button.
  if (o.key === 'converted') {
    const after = o.avatars.find((one) => one.title === 'after');
    Object.assign(after, { avb: edit.current, report: edit.report });
    const layout = o.layouts.find((one) => one.avb === previous);
    if (layout) Object.assign(layout, { avb: edit.current, report: edit.report,
                                        summary: answer ? answer.summary : edit.baseSummary });
    o.save = { name: edit.name, blob: edit.current };
  } else {
    o.avatars = o.avatars.filter((one) => one.title !== 'edited');
    o.layouts = o.layouts.filter((one) => one.edited !== true);
    if (answer) {
      o.avatars.push({ title: 'edited', name: edit.name, avb: edit.current, report: edit.report });
      o.layouts.unshift({ name: edit.name, avb: edit.current, report: edit.report,
                          summary: answer.summary, edited: true });
      o.save = { name: edit.name, blob: edit.current };
    } else {
      delete o.save;
    }
  }
  ++edit.done;
  draw();
}

async function replacePicture(o, edit, index, file) {
  if (!file || edit.busy) return;
  const pictures = editPictures(edit.baseReport);
  const one = pictures[index];
  // Mask A without bytes of its own is drawn from mask B's: a picture for it takes that form.
  let formBitmap = one.bitmap;
  if (!formBitmap.picture && one.part === 'maskA') formBitmap = pictures[index + 1].bitmap;
  const original = await bitmapBytes(edit.base, formBitmap);
  const now = editPictures(edit.report)[index].bitmap;
  const nowSize = now.picture ? now.end - now.start : 0;
  const made = await BitmapWrite.replacement(file, original,
                                             edit.current.size - nowSize + original.length);
  if (outcome !== o) return;
  if (!made.bytes) {
    edit.notes.set(index, t(made.refused === 'form' ? 'formRefused' : made.refused, file.name));
    ++edit.done;
    return draw();
  }
  edit.notes.delete(index);
  edit.previous = edit.replaced.get(index);
  edit.replaced.set(index, { bytes: made.bytes, file: file.name });
  await rebuild(o, edit, index, file.name);
}

async function undoPicture(o, edit, index) {
  if (edit.busy) return;
  edit.notes.delete(index);
  edit.previous = edit.replaced.get(index);
  edit.replaced.delete(index);
  await rebuild(o, edit, index, edit.previous ? edit.previous.file : '');
}

async function downloadPicture(o, edit, index, name) {
  const bitmap = editPictures(edit.report)[index].bitmap;
  const png = await BitmapWrite.png(await bitmapBytes(edit.current, bitmap));
  if (outcome !== o) return;
  if (!png) {
    edit.notes.set(index, t('noDownload'));
    return draw();
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(png);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// The note beside an image whose masks are of another size, or ''.
function sizeNote(pictures, index) {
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
// request to the browser, and the section starts closed. `cardsLater` holds what they are
// drawn for, { o, edit }, while they wait.
let cardsLater = null;

function drawCardsLater() {
  if (!cardsLater) return;
  const { o, edit } = cardsLater;
  cardsLater = null;
  drawCards(o, edit, document.getElementById('edit-body'));
}

// A click on the title (or Enter on it) is answered before the section opens, so its cards are
// there as soon as it is open.
document.getElementById('edit-title').addEventListener('click', drawCardsLater);
document.getElementById('edit').addEventListener('toggle', () => {
  const open = document.getElementById('edit').open;
  if (open) drawCardsLater();
  if (outcome && outcome.edit) outcome.edit.open = open;
});

function editButton(text, label, id, run) {
  const button = element('button', 'second', text);
  button.type = 'button';
  button.id = id;
  button.setAttribute('aria-label', label);
  button.addEventListener('click', run);
  return button;
}

// The card of one picture: before and after, its controls and its notes.
function editCard(o, edit, pictures, index) {
  const base = editPictures(edit.baseReport)[index];
  const one = pictures[index];
  const name = pictureName(one);
  const card = element('div', 'edit-card');
  card.dataset.index = String(index);
  card.appendChild(element('p', 'edit-part', one.part ? t(one.part) : one.what()));
  const row = element('div', 'row');
  const replaced = edit.replaced.get(index);
  if (replaced) {
    row.appendChild(editFigure(edit.base, base.bitmap, t('editBefore') + ': ' + name,
                               t('editBefore')));
    row.appendChild(editFigure(edit.current, one.bitmap, t('editAfter') + ': ' + name,
                               t('editAfter')));
  } else {
    row.appendChild(editFigure(edit.current, one.bitmap, name, one.bitmap.width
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
  input.addEventListener('change', () => replacePicture(o, edit, index, input.files[0]));
  input.setAttribute('aria-label', t('replaceOf', name));
  const label = element('label', 'button second', t('replace'));
  label.htmlFor = input.id;
  controls.appendChild(input);
  controls.appendChild(label);
  if (one.bitmap.picture) {
    const file = (edit.name.replace(/\.avb$/i, '') + ' ' + name).replace(/[\\/:*?"<>|]/g, '_');
    controls.appendChild(editButton(t('download'), t('downloadOf', name), 'download-' + index,
                                    () => downloadPicture(o, edit, index, file + '.png')));
  }
  if (replaced) {
    const undo = editButton(t('undo'), t('undoOf', name), 'undo-' + index,
                            () => undoPicture(o, edit, index));
    undo.disabled = edit.busy;
    controls.appendChild(undo);
  }
  card.appendChild(controls);
  const size = sizeNote(pictures, index);
  if (size) card.appendChild(element('p', 'edit-note', size));
  if (edit.notes.has(index)) card.appendChild(element('p', 'edit-note failed',
                                                      edit.notes.get(index)));
  // A picture dropped on the card replaces this one; the page's own drop sorts AVBs.
  card.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.stopPropagation();
    card.classList.add('over');
  });
  card.addEventListener('dragleave', () => card.classList.remove('over'));
  card.addEventListener('drop', (event) => {
    event.preventDefault();
    event.stopPropagation();
    card.classList.remove('over');
    document.body.classList.remove('over');
    replacePicture(o, edit, index, event.dataTransfer.files[0]);
  });
  return card;
}

// The section of Replace and Download, drawn for the outcome `o` (hidden for any other). It
// opens by a click on its title and stays open while the outcome lasts.
function drawEdit(o) {
  const details = $('edit');
  const box = $('edit-body');
  box.textContent = '';
  cardsLater = null;
  const edit = o && !o.busy ? editState(o) : null;
  details.hidden = !edit;
  details.setAttribute('aria-busy', edit && edit.busy ? 'true' : 'false');
  if (!edit) return;
  details.open = edit.open;
  details.dataset.done = String(edit.done);  // how many changes have been answered
  box.appendChild(element('p', 'hint', t('editIntro')));
  const state = element('p', 'edit-state');
  state.id = 'edit-state';
  state.setAttribute('role', 'status');
  if (edit.busy) state.textContent = t('rebuilding');
  else if (edit.failed) state.textContent = edit.failed;
  else if (edit.replaced.size > 0) state.textContent = t('replacedCount', edit.replaced.size);
  state.classList.toggle('failed', !!edit.failed);
  box.appendChild(state);
  if (edit.failed && edit.lines.length > 0) {
    box.appendChild(element('h3', '', t('editMessages')));
    box.appendChild(element('pre', 'edit-lines', edit.lines.join('\n')));
  }
  if (edit.open) drawCards(o, edit, box); else cardsLater = { o, edit };
}

// The icon, then a row per group under the name of its table, its image and masks in it.
function drawCards(o, edit, box) {
  const pictures = editPictures(edit.report);
  let table = null, row = null;
  for (let i = 0; i < pictures.length; ++i) {
    const one = pictures[i];
    if (one.table !== table) {
      table = one.table;
      if (table) box.appendChild(element('h3', '', t(table)));
    }
    if (one.part === null || one.part === 'image') {
      row = element('div', 'edit-group');
      if (one.part) row.appendChild(element('p', 'edit-moods', one.what()));
      box.appendChild(row);
    }
    row.appendChild(editCard(o, edit, pictures, i));
  }
}
