// The character set of names, as far as path splitting is concerned: which bytes open a
// double-byte character.
#pragma once

#include "format/path.h"

namespace river {

// The lead-byte test for names as the program holds them, or nullptr where no byte opens a
// double-byte character. Names are UTF-8 on every platform, so it is nullptr everywhere; the
// test stays so that SplitPath and MergePath keep one interface for both.
LeadByteTest PlatformLeadByteTest();

}  // namespace river
