// Small helpers of the page's document: an element by its id, a new element, and a Blob given
// to the reader as a download.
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
