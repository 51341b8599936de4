// Which body each head of a collection is converted with: the body whose name shares the
// longest beginning with the head's, the first in name order among bodies that share as much
// (so that one body alone goes with every head). A name is the file's name, or its path within
// a folder given whole ("alice/head.avb"), so that each folder's head finds its own folder's
// body. Letter case is not told apart (the avatars' files come from Windows, where it is not),
// and the ".avb" at the end is left out.

// The name as compared: lower case, without ".avb".
function stem(name) {
  const lower = name.toLowerCase();
  return lower.endsWith('.avb') ? lower.slice(0, -4) : lower;
}

// How many characters `a` and `b` share at their beginning.
export function sharedBeginning(a, b) {
  const x = stem(a), y = stem(b);
  let n = 0;
  while (n < x.length && n < y.length && x[n] === y[n]) ++n;
  return n;
}

// Name order: letter case set aside, then by the characters as they are, so that the order is
// the same in every language and on every machine.
export function nameOrder(a, b) {
  const x = a.toLowerCase(), y = b.toLowerCase();
  if (x !== y) return x < y ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

// For each of the `heads` (names), the index in `bodies` (names) of the body it goes with, or
// -1 when there is no body.
export function pairBodies(heads, bodies) {
  const order = bodies.map((name, index) => index)
                      .sort((i, j) => nameOrder(bodies[i], bodies[j]) || i - j);
  return heads.map((head) => {
    let best = -1, shared = -1;
    for (const index of order) {
      const n = sharedBeginning(head, bodies[index]);
      if (n > shared) {
        best = index;
        shared = n;
      }
    }
    return best;
  });
}
