// The pictures of an AVB on the page, each cut from the AVB as it lies and shown by the
// browser's own BMP decoder: a picture, a figure with its caption, the moods of a group in
// words, and the pictures of one avatar as a reader sees it. Every picture's address is kept in
// `view.kept` (the page's) while the page shows the same outcome, so that a drawing anew (after
// each change of a picture, or in another language) makes none again: each is a request to the
// browser, and of a large avatar's 150 pictures they held the page up to 260 ms after a change.
// forgetPictures lets them go.
'use strict';

import { $, element } from './dom.js';

// The address of the bitmap's bytes cut from the AVB, made once.
function addressOf(view, avb, bitmap) {
  let kept = view.kept.get(avb);
  if (!kept) view.kept.set(avb, kept = new Map());
  const range = bitmap.start + '-' + bitmap.end;
  let url = kept.get(range);
  if (!url) {
    url = URL.createObjectURL(avb.slice(bitmap.start, bitmap.end, 'image/bmp'));
    kept.set(range, url);
  }
  return url;
}

// Lets go of the addresses of the pictures of `avb`, or of every picture when it is null.
export function forgetPictures(view, avb = null) {
  for (const [blob, kept] of view.kept) {
    if (avb !== null && blob !== avb) continue;
    for (const url of kept.values()) URL.revokeObjectURL(url);
    view.kept.delete(blob);
  }
}

// The bitmap's bytes cut from the AVB, shown by the browser's own BMP decoder.
export function picture(view, avb, bitmap, alt) {
  const img = element('img');
  img.alt = alt;
  img.decoding = 'async';
  if (bitmap.width) {
    img.width = bitmap.width;
    img.height = bitmap.height;
  }
  img.src = addressOf(view, avb, bitmap);
  return img;
}

export function figure(view, avb, bitmap, alt, caption) {
  const box = element('figure');
  box.appendChild(bitmap.picture ? picture(view, avb, bitmap, alt)
                                 : element('div', 'none', view.words.t('noPicture')));
  box.appendChild(element('figcaption', '', caption));
  return box;
}

// The moods of a group: its records, counted from 1.
export function moods(t, group) {
  return t('mood', group.first + 1, group.last + 1);
}

// One avatar's pictures as a reader sees it: the icon and each group's image with its moods.
// Its title is shown at once; the pictures come by the steps returned, one picture each.
// `same(bitmap)`, when given, names the AVB and bitmap that show a bitmap of `report` with the
// same bytes, [avb, bitmap] (see edit.js).
export function avatarPictures(view, title, avb, report, same = (bitmap) => [avb, bitmap]) {
  const { t } = view.words;
  const box = element('section', 'avatar');
  box.appendChild(element('h2', '', title));
  const row = element('div', 'row');
  box.appendChild(row);
  $('pictures').appendChild(box);
  const steps = [];
  if (report.icon.picture) {
    steps.push(() => row.appendChild(figure(view, ...same(report.icon), t('icon'), t('icon'))));
  }
  for (const table of report.tables) {
    for (const group of table.groups) {
      const words = moods(t, group);
      steps.push(() => row.appendChild(figure(view, ...same(group.bitmaps[0]), words, words)));
    }
  }
  return steps;
}
