// CopyRange: copies a stretch of one file, given by offset and length, into a new file through
// the copy buffer, and names the step that failed by a small negative code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/console.h"

namespace river {

// Whatever the code, a destination that existed is either replaced whole (kCopyOk) or left as it
// was, and no temporary file stays.
enum CopyRangeCode : int16_t {
  kCopyOk = 0,
  kCopySourceOpen = -1,  // the source cannot be opened
  kCopyDestOpen = -2,    // the destination cannot be made, or not put in place of what is there
  kCopySeek = -3,        // the source cannot be positioned
  kCopyBadRange = -4,    // a negative offset or length; no file is opened
  kCopyChunkRead = -5,   // a whole chunk could not be read
  kCopyChunkWrite = -6,  // a whole chunk could not be written
  kCopyRestRead = -7,    // the rest after the whole chunks could not be read
  kCopyRestWrite = -8,   // the rest could not be written, or the written bytes not kept
};

// The copy is written beside `destPath` under a temporary name and renamed over it once complete,
// so an entry of that name (a link, a FIFO, another user's file) is replaced as an entry, never
// written through; the new file is not synced. A source or destination whose name is ambiguous
// is refused with its line (format/refused_name.h, to `report`) before the code is returned.
// Lengths from 0 to 2^31 - 1 are copied, in chunks of the copy buffer's size and a rest.
int16_t CopyRange(const std::string& sourcePath, const std::string& destPath, int64_t offset,
                  int64_t length, Reporter& report);

// The same from `source`, already open and `sourceLength` bytes long (-1 when unknown), as a
// split copies every side file from its one open AVB: the source is read by position, so its
// stream is neither used nor moved unless the range runs past its end.
int16_t CopyRange(std::FILE* source, int64_t sourceLength, const std::string& destPath,
                  int64_t offset, int64_t length, Reporter& report);

}  // namespace river
