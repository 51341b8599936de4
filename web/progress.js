// A conversion's progress on the page: once it has run half a second, the time it has taken and
// how far it is, and the Cancel button, until its answer comes.
'use strict';

import { $ } from './dom.js';

// The display of a conversion's progress, its words those that `words()` gives at the time.
export function createProgress(words) {
  let timer = null;
  let started = 0;
  let done = 0, total = 0;
  const seconds = new Intl.NumberFormat(undefined, { minimumFractionDigits: 1,
                                                    maximumFractionDigits: 1 });
  function tick() {
    const elapsed = performance.now() - started;
    if (elapsed < 500) return;
    const percent = total > 0 ? Math.min(99, Math.floor((100 * done) / total)) : 0;
    $('elapsed').textContent = words().t('elapsed', seconds.format(elapsed / 1000),
                                         String(percent));
    $('progress').hidden = false;
  }
  let ticket = 0;
  return {
    // Starts the display for a conversion; returns its ticket for stop().
    start: () => {
      clearInterval(timer);
      started = performance.now();
      done = total = 0;
      timer = setInterval(tick, 100);
      return ++ticket;
    },
    update: (doneNow, totalNow) => {
      done = doneNow;
      total = totalNow;
    },
    // Ends the display, unless a later conversion has started it again.
    stop: (of) => {
      if (of !== ticket) return;
      clearInterval(timer);
      timer = null;
      $('progress').hidden = true;
      $('elapsed').textContent = '';
    },
  };
}
