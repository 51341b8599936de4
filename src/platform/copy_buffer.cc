// Storage of the copy buffer.
#include "platform/copy_buffer.h"

namespace river {

unsigned char* CopyBuffer() {
  static unsigned char buffer[kCopyBufferSize];
  return buffer;
}

}  // namespace river
