// The page's words in the reader's language: the language chosen from the browser's, a text of
// web/texts.js by its key, and a size in readable units.
'use strict';

import { TEXTS } from './texts.js';

// The first of the browser's languages that the page speaks, else English.
export function chooseLanguage(wanted) {
  for (const one of wanted) {
    const code = String(one).toLowerCase().split('-')[0];
    if (TEXTS[code]) return code;
  }
  return 'en';
}

// The words of `language`: { language, t(key, ...args), size(bytes) }. Numbers are written in
// the format of `locale` (the browser's first language, whichever language the page speaks;
// undefined: the browser's own default).
export function wordsOf(language, locale) {
  const table = TEXTS[language];
  const t = (key, ...args) => {
    const text = table[key];
    return typeof text === 'function' ? text(...args) : text;
  };
  const size = (bytes) => readableSize(t, locale, bytes);
  return { language, locale, t, size };
}

// A size in readable units, its number in the format of `locale`.
export function readableSize(t, locale, bytes) {
  const format = (n, digits) =>
    new Intl.NumberFormat(locale, { maximumFractionDigits: digits }).format(n);
  if (bytes < 1000) return t('bytes', format(bytes, 0));
  const units = [['kilobytes', 1e3], ['megabytes', 1e6], ['gigabytes', 1e9]];
  let unit = units[0];
  for (const each of units) if (bytes >= each[1] * 0.9995) unit = each;
  return t(unit[0], format(bytes / unit[1], 1));
}
