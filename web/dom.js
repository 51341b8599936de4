// Small helpers of the page's document: an element by its id, a new element, a Blob given to
// the reader as a download, and the focus kept on a control drawn anew.
'use strict';

export const $ = (id) => document.getElementById(id);

export function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// Has the browser save `blob` as `name`, through a link of the page that is clicked at once;
// returns the link's address, which holds the Blob's memory until it is let go (a minute later
// at the latest, or sooner by the caller).
export function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  return link.href;
}

// The control that a choice asked to keep the focus on (`page.focusAfter`, an id), drawn anew
// with the rest: it gets the focus back once it is there and can take it.
export function keepFocus(page) {
  const node = page.focusAfter && $(page.focusAfter);
  if (!node || node.disabled || node.hidden) return;
  page.focusAfter = null;
  node.focus();
}
