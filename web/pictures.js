// The pictures of an AVB on the page, each cut from the AVB as it lies and shown by the
// browser's own BMP decoder: a picture, a figure with its caption, the moods of a group in
// words, and the pictures of one avatar as a reader sees it. Every picture's address is kept in
// `view.urls` (the page's), to be let go when the page shows something else.
'use strict';

import { $, element } from './dom.js';

// The bitmap's bytes cut from the AVB, shown by the browser's own BMP decoder.
export function picture(view, avb, bitmap, alt) {
  const img = element('img');
  img.alt = alt;
  img.decoding = 'async';
  if (bitmap.width) {
    img.width = bitmap.width;
    img.height = bitmap.height;
  }
  const url = URL.createObjectURL(avb.slice(bitmap.start, bitmap.end, 'image/bmp'));
  view.urls.push(url);
  img.src = url;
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
export function avatarPictures(view, title, avb, report) {
  const { t } = view.words;
  const box = element('section', 'avatar');
  box.appendChild(element('h2', '', title));
  const row = element('div', 'row');
  box.appendChild(row);
  $('pictures').appendChild(box);
  const steps = [];
  if (report.icon.picture) {
    steps.push(() => row.appendChild(figure(view, avb, report.icon, t('icon'), t('icon'))));
  }
  for (const table of report.tables) {
    for (const group of table.groups) {
      const words = moods(t, group);
      steps.push(() => row.appendChild(figure(view, avb, group.bitmaps[0], words, words)));
    }
  }
  return steps;
}
