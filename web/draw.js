// Draws what the page shows (`page.outcome`) in the current language: the status and what to
// do, the choices, the save button, Details, the section of Change a picture, and the pictures
// before and after, these last a few at a time.
'use strict';

import { $, keepFocus } from './dom.js';
import { findings, layout, riverLines } from './details.js';
import { drawEdit } from './edit.js';
import { avatarPictures } from './pictures.js';
import { damageInWords } from './verdict.js';

export function clearShown(page) {
  $('pictures').textContent = '';
  $('preview').textContent = '';
  $('findings').textContent = '';
  $('summaries').textContent = '';
  $('output').textContent = '';
  $('output').hidden = true;
  $('output-title').hidden = true;
  $('details').hidden = true;
  $('save-box').hidden = true;
  $('save').hidden = true;
  $('choices').hidden = true;
  $('swap').hidden = true;
  $('anyway').hidden = true;
}

function setStatus(text, mood) {
  // One short announcement per outcome: the live region gets only this sentence.
  if ($('status').textContent !== text) $('status').textContent = text;
  $('status').className = mood || '';
  $('result').classList.toggle('warned', mood === 'warned');
}

// The status and what to do. While the page works, the status is empty and what it does is told
// outside the live region; an outcome is then announced once, in its one short sentence.
function drawAnswer(t, o) {
  setStatus(o.busy ? '' : t(o.key, ...(o.args || [])), o.mood);
  let advice = o.busy ? t(o.key) : '';
  if (o.key === 'damaged') {
    advice = t('twoSentences', damageInWords(t, o.reason), t('damagedAdvice'));
  } else if (!o.busy) {
    advice = t(o.adviceKey || o.key + 'Advice', ...(o.adviceArgs || o.args || []));
  }
  $('advice').textContent = advice;
}

function drawButtons(words, o) {
  const { t } = words;
  if (o.save) {
    $('save').textContent = t('save', o.save.name, words.size(o.save.blob.size));
    $('save-box').hidden = false;
    $('save').hidden = false;
  }
  if (o.swap || o.move || o.anyway) {
    $('choices').hidden = false;
    $('swap').hidden = !o.swap && !o.move;
    $('swap').textContent = t(o.move ? 'moveToHead' : 'swap');
    $('anyway').hidden = !o.anyway;
    $('anyway').textContent = t(o.again ? 'again' : 'anyway');
  }
}

function drawDetails(page, o) {
  riverLines(o.lines);
  for (const one of o.found || []) findings(page.words.t, one.seen);
  for (const one of o.layouts || []) {
    layout(page, one.name, one.avb, one.report, one.summary, one.id);
  }
}

// Draws `page.outcome` in the current language. Its `key` names the status text and, with
// "Advice", what to do; `args` are their arguments. With `later`, the pictures come after the
// rest has been shown (see drawPictures).
export function draw(page, later) {
  const now = ++page.drawing;
  clearShown(page);
  drawEdit(page, page.outcome);
  // Start over only once something is given.
  $('start-over').hidden = !page.given.head && !page.given.body;
  const o = page.outcome;
  if (!o) return;
  drawAnswer(page.words.t, o);
  drawButtons(page.words, o);
  drawDetails(page, o);
  $('result').setAttribute('aria-busy', o.busy ? 'true' : 'false');
  keepFocus(page);
  drawPictures(page, o, now, later);
}

// The pictures, which take long to make for a large avatar (a request to the browser for each),
// come last: at once, or when `later`, after the browser has shown the rest, and then some at a
// time, so that the page keeps answering. The outcome is marked answered in full once they are
// all there. `now` counts the drawings: the pictures of an older one are not drawn after it.
function drawPictures(page, o, now, later) {
  const steps = [];
  for (const one of o.avatars || []) {
    steps.push(...avatarPictures(page, page.words.t(one.title, one.name), one.avb, one.report,
                                 one.same));
  }
  const next = () => {
    if (now !== page.drawing) return;
    const until = performance.now() + 30;
    while (steps.length > 0 && (!later || performance.now() < until)) steps.shift()();
    if (steps.length > 0) {
      setTimeout(next, 0);
    } else {
      document.body.dataset.outcome = o.busy ? '' : o.key;
    }
  };
  if (!later) return next();
  document.body.dataset.outcome = '';
  // A converted AVB comes as a Blob that the browser is still taking in: a picture cut from it
  // then held the page up to 95 ms, each a request to the browser that waited for the rest.
  // Its last byte read first (after the paint: cutting it took a few ms) waits for that
  // without holding the page.
  const blob = o.save && !(o.save.blob instanceof File) ? o.save.blob : null;
  afterPaint(() => {
    if (!blob) return next();
    blob.slice(-1).arrayBuffer().catch(() => null).then(next);
  });
}

// Runs `work` once the browser has had the chance to paint the page as it is now: after its
// next frame, or after 100 ms where no frame comes (a page out of sight draws none).
function afterPaint(work) {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    setTimeout(work, 0);
  };
  requestAnimationFrame(once);
  setTimeout(once, 100);
}
