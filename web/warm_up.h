// The page's warm-up pair: a small head and body of the single-table form, which a fresh worker
// converts before any task comes, so that the code of river's run is compiled for speed by the
// time a person's pair comes.
#pragma once

namespace river {

// `warm HEAD BODY`: writes the pair (10 groups each, bitmaps of a few KiB). Returns 0, or 1
// when a file cannot be written.
int RunWarmUpPair(int argc, const char* const* argv);

}  // namespace river
