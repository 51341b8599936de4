// What the page makes of a file given: the kind of AVB that avbinfo's inspection found (or why it
// is none), the reason of a damaged one in words, whether two files are the same, the outcome
// of a file that cannot be converted, and why river refused a pair found sound.
'use strict';

// What an inspection found of a file, from the fields of the worker's answer (never from the
// wording of its lines):
//   { kind: 'head' | 'body' | 'converted' | 'notAvb' | 'empty' | 'damaged' | 'noWasm' | 'failed',
//     report, summary, lines, reason }
// `reason` is the kind of a damaged file's first problem, or why the inspection refused it
// (avbinfo's codes, see damageInWords).
export function judge(file, answer) {
  const seen = { report: answer.report, summary: answer.summary || '', lines: answer.lines || [],
                 reason: '' };
  if (!answer.report) {
    seen.reason = answer.refusal || '';
    if (answer.status !== 2) seen.kind = answer.failure === 'start' ? 'noWasm' : 'failed';
    else if (file.size === 0) seen.kind = 'empty';
    else if (seen.reason === 'notAvb' || seen.reason === 'tooShort') seen.kind = 'notAvb';
    else seen.kind = 'damaged';
  } else if (answer.report.form === 'two') {
    seen.kind = 'converted';
  } else if (answer.report.problems.length > 0) {
    seen.kind = 'damaged';
    seen.reason = answer.report.problems[0].kind;
  } else {
    seen.kind = answer.report.icon.picture ? 'head' : 'body';
  }
  return seen;
}

// The words for each kind of damage that avbinfo finds: a file cut short or unreadable, a
// damaged list of moods (the records and the tables' tags and sizes), pictures out of order.
const DAMAGE = {
  unreadable: 'cutShort', recordsPastEnd: 'cutShort', tablePastEnd: 'cutShort',
  outsideFile: 'cutShort', negativeCount: 'badTable', misplacedTag: 'badTable',
  recordsPastInfoBlock: 'badTable', infoBlockSize: 'badTable', recordsDisagree: 'badTable',
  halfSize: 'badTable', outOfOrder: 'outOfOrder', noRecords: 'noRecords',
};

// The reason for damage (an avbinfo code), said in words.
export function damageInWords(t, reason) {
  return t(DAMAGE[reason] || 'otherFault');
}

// Two files are the same when their bytes are: compared only when their sizes agree, a
// stretch at a time.
export async function sameBytes(a, b) {
  if (a === b) return true;
  if (a.size !== b.size) return false;
  const step = 1 << 22;
  for (let at = 0; at < a.size; at += step) {
    const [x, y] = await Promise.all([a.slice(at, at + step).arrayBuffer(),
                                      b.slice(at, at + step).arrayBuffer()]);
    const u = new Uint8Array(x), v = new Uint8Array(y);
    for (let i = 0; i < u.length; ++i) if (u[i] !== v[i]) return false;
  }
  return true;
}

// The outcome of a file that cannot be converted, or null when it can.
export function refusal(one) {
  const seen = one.seen, name = one.file.name;
  const found = [{ name, seen }];
  if (seen.kind === 'converted') {
    return { key: 'alreadyConverted', args: [name],
             avatars: [{ title: 'shown', name, avb: one.file, report: seen.report }],
             layouts: [{ name, avb: one.file, report: seen.report, summary: seen.summary }] };
  }
  if (seen.kind === 'notAvb') {
    // A name that ends in .avb already: what to choose is said otherwise.
    return { key: 'notAvb', args: [name], mood: 'failed', found,
             adviceKey: /\.avb$/i.test(name) ? 'notAvbNamedAvbAdvice' : null };
  }
  if (seen.kind === 'empty') return { key: 'empty', args: [name], mood: 'failed', found };
  if (seen.kind === 'noWasm') return { key: 'noWasm', mood: 'failed' };
  if (seen.kind === 'failed') return { key: 'pageFailed', mood: 'failed', lines: seen.lines };
  if (seen.kind === 'damaged') {
    const layouts = seen.report ? [{ name, avb: one.file, report: seen.report,
                                     summary: seen.summary }] : [];
    return { key: 'damaged', args: [name], reason: seen.reason, mood: 'failed', found, layouts };
  }
  return null;
}

// Why river refused a pair that the inspection found sound, from what the inspection found of
// the two files or else from `reason`, the code that river's run gave (the worker's answer):
// { adviceKey, adviceArgs } for the words of that reason, or nothing known.
export function whyRefused(head, body, reason) {
  for (const one of [head, body]) {
    const table = one.seen.report.tables[0];
    const moods = table && table.groups.length > 0 ? table.groups.at(-1).last + 1 : 0;
    if (moods > MOST_MOODS) {
      return { adviceKey: 'tooManyMoodsAdvice', adviceArgs: [one.file.name, moods, MOST_MOODS] };
    }
  }
  if (head.file.size + body.file.size >= OFFSET_LIMIT) return { adviceKey: 'reach2GiBAdvice' };
  for (const one of [head, body]) {
    if (one.seen.report.remarks.some((remark) => remark.kind === 'shortFile')) {
      return { adviceKey: 'shortForRiverAdvice', adviceArgs: [one.file.name] };
    }
  }
  if (reason === 'reach2GiB') return { adviceKey: 'reach2GiBAdvice' };
  if (REFUSALS.includes(reason)) {
    const key = 'river' + reason[0].toUpperCase() + reason.slice(1) + 'Advice';
    return { adviceKey: key, adviceArgs: [head.file.name, body.file.name] };
  }
  return {};
}

// The codes of river's refusals that have words of their own (texts.js: 'river' + Code + 'Advice').
const REFUSALS = ['damaged', 'nameClash', 'unreadable', 'badBitmap', 'notSupported', 'swapped',
                  'writeFailed'];

// The most moods a table of an AVB that river writes holds, and the size that an AVB stays
// below.
const MOST_MOODS = 30;
const OFFSET_LIMIT = 2 ** 31;
