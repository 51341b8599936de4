// The pictures of an AVB on the page, each cut from the AVB as it lies and shown by the
// browser's own BMP decoder: a picture, a figure with its caption, the moods of a group in
// words, and the pictures of one avatar as a reader sees it. Every picture's address is kept in
// `view.kept` (the page's) while the page shows the same outcome, so that a drawing anew (after
// each change of a picture, or in another language) makes none again: each is a request to the
// browser, and of a large avatar's 150 pictures they held the page up to 260 ms after a change.
// forgetPictures lets them go. A picture of more than PREVIEW_PIXELS pixels is shown by a copy
// scaled down to PREVIEW_SIDE at most, decoded and scaled by the browser off the page's thread
// (createImageBitmap): the page shows none larger than 6rem, and once the decoded image of a
// picture of 4000 x 4000 pixels shown whole was let go, the collector's next run held the page
// up some 150 ms in letting go of it.
'use strict';

import { $, element } from './dom.js';

const PREVIEW_PIXELS = 2048 * 2048;
const PREVIEW_SIDE = 512;

// The address of a PNG of `bmp` (a Blob) scaled down to PREVIEW_SIDE at most, or of `bmp` itself
// when the browser cannot decode or scale it so.
async function previewOf(bmp, width, height) {
  const scale = PREVIEW_SIDE / Math.max(width, height);
  const w = Math.max(1, Math.round(width * scale)), h = Math.max(1, Math.round(height * scale));
  try {
    const scaled = await createImageBitmap(bmp, { resizeWidth: w, resizeHeight: h,
                                                  resizeQuality: 'medium' });
    const canvas = new OffscreenCanvas(w, h);
    canvas.getContext('2d').drawImage(scaled, 0, 0);
    scaled.close();
    return URL.createObjectURL(await canvas.convertToBlob());
  } catch (error) {
    return URL.createObjectURL(bmp);
  }
}

// The address of the bitmap's bytes cut from the AVB (or of its copy scaled down, a promise of
// it), made once.
function addressOf(view, avb, bitmap) {
  let kept = view.kept.get(avb);
  if (!kept) view.kept.set(avb, kept = new Map());
  const range = bitmap.start + '-' + bitmap.end;
  let url = kept.get(range);
  if (!url) {
    const bmp = avb.slice(bitmap.start, bitmap.end, 'image/bmp');
    url = bitmap.width * bitmap.height > PREVIEW_PIXELS
      ? previewOf(bmp, bitmap.width, bitmap.height) : URL.createObjectURL(bmp);
    kept.set(range, url);
  }
  return url;
}

const revoke = (url) => URL.revokeObjectURL(url);

// Lets go of the addresses of the pictures of `avb`, or of every picture when it is null.
export function forgetPictures(view, avb = null) {
  for (const [blob, kept] of view.kept) {
    if (avb !== null && blob !== avb) continue;
    for (const url of kept.values()) {
      if (typeof url === 'string') revoke(url); else url.then(revoke);
    }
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
  const url = addressOf(view, avb, bitmap);
  if (typeof url === 'string') img.src = url; else url.then((made) => { img.src = made; });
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
