// Unit test of the collection's pairing (web/collection/pairs.js): which body each head goes
// with, in a table of cases.
//   node --test web/test/unit/
import assert from 'node:assert/strict';
import test from 'node:test';

import { nameOrder, pairBodies, sharedBeginning } from '../../collection/pairs.js';

// Each case: the heads, the bodies, and the body's name each head should get (null: none).
const cases = [
  ['one body goes with every head',
   ['alice.avb', 'bob.avb', 'zed.avb'], ['body.avb'], ['body.avb', 'body.avb', 'body.avb']],
  ['the longest shared beginning wins, wherever the body lies in the list',
   ['alice_head.avb', 'bob_head.avb', 'carol_face.avb'],
   ['carol_body.avb', 'alice_body.avb', 'bob_body.avb'],
   ['alice_body.avb', 'bob_body.avb', 'carol_body.avb']],
  ['a longer shared beginning beats a body earlier in name order',
   ['maid2_head.avb'], ['maid_body.avb', 'maid2_body.avb'], ['maid2_body.avb']],
  ['letter case and the .avb ending are set aside',
   ['ALICE.AVB', 'Bob Head.avb'], ['bob body.AVB', 'alice-body.avb'],
   ['alice-body.avb', 'bob body.AVB']],
  ['ties go to the first in name order, not in the order given',
   ['xyz.avb', 'ab.avb'], ['ac2.avb', 'Ac1.avb', 'b.avb'], ['Ac1.avb', 'Ac1.avb']],
  ['nothing shared: the first body in name order',
   ['zz.avb'], ['mm.avb', 'kk.avb'], ['kk.avb']],
  ['a path in a folder: each folder\'s own body',
   ['alice/head.avb', 'bob/head.avb'], ['bob/body.avb', 'alice/body.avb'],
   ['alice/body.avb', 'bob/body.avb']],
  ['Japanese names pair by their characters',
   ['はな_頭.avb', 'ゆき_頭.avb'], ['ゆき_体.avb', 'はな_体.avb'], ['はな_体.avb', 'ゆき_体.avb']],
  ['no body: no pair', ['alice.avb'], [], [null]],
];

for (const [name, heads, bodies, wanted] of cases) {
  test(name, () => {
    const chosen = pairBodies(heads, bodies).map((index) => (index < 0 ? null : bodies[index]));
    assert.deepEqual(chosen, wanted);
  });
}

test('two bodies of the same name but for case: the upper-case one comes first', () => {
  assert.deepEqual(pairBodies(['b.avb'], ['body.avb', 'Body.avb']), [1]);
  assert.ok(nameOrder('Body.avb', 'body.avb') < 0);
});

test('the shared beginning counts characters, without the ending', () => {
  assert.equal(sharedBeginning('alice_head.avb', 'ALICE_body.AVB'), 6);
  assert.equal(sharedBeginning('a.avb', 'a.avbx'), 1);
  assert.equal(sharedBeginning('same.avb', 'same.avb'), 4);
});
