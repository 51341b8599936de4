// The image data of a built AVB: the icon, then per head group its image, mask A and mask B,
// then per body group its image and mask. Each offset is the output's size at the moment its
// bitmap lands; head records also get half the image's width and height. With the delete flag
// mask A is not stored and its offset is that of mask B.
#include "build/image_data.h"

#include <cstdio>

#include "build/primitives.h"
#include "format/messages.h"
#include "platform/console.h"
#include "platform/file.h"

namespace river {
namespace {

// Fills field `k` of every record of group `g` with `value`.
void PatchGroup(const BuildState& state, Table table, int16_t k, int16_t g, uint32_t value) {
  const int16_t count = table == kHeadTable ? state.headRecordCount : state.bodyRecordCount;
  const int16_t* groupOf = table == kHeadTable ? state.headGroupOf : state.bodyGroupOf;
  for (int16_t j = 0; j < count; ++j) {
    if (groupOf[j] == g) PatchOffset(state, table, k, j, value);
  }
}

// Writes the halved width and height into every head record of group `g`: the height right after
// the width, where the record keeps it.
static_assert(HeadYSizePos(0, 0) == HeadXSizePos(0, 0) + 2, "ySize follows xSize");
bool WriteHalfSizes(const BuildState& state, int16_t g, int16_t width, int16_t height) {
  for (int16_t j = 0; j < state.headRecordCount; ++j) {
    if (state.headGroupOf[j] != g) continue;
    if (!SeekTo(state.outputFile, HeadXSizePos(state.nameLength, j))) {
      state.report->Say(kHalfSizeSeekError);
      return false;
    }
    unsigned char bytes[2];
    PutU16(bytes, static_cast<uint16_t>(HalfDimension(width)));
    if (std::fwrite(bytes, 1, 2, state.outputFile) != 2) {
      state.report->Say(kHalfWidthWriteError);
      return false;
    }
    PutU16(bytes, static_cast<uint16_t>(HalfDimension(height)));
    if (std::fwrite(bytes, 1, 2, state.outputFile) != 2) {
      state.report->Say(kHalfHeightWriteError);
      return false;
    }
  }
  return true;
}

bool WriteHeadGroup(const BuildState& state, const SideDir& side, int16_t g, bool deleteFlag) {
  PatchGroup(state, kHeadTable, kFieldImage, g, OutputEnd(state));
  // The image is opened once: its width and height come from the bytes that were appended.
  const std::string imagePath = GroupFilePath(side, kHeadImagePattern, g);
  const SideFile image = OpenSideFile(state, imagePath);
  AppendFile(state, image, imagePath);
  int16_t width = 0;
  int16_t height = 0;
  if (GetXYsize(image, &width, &height) != 0) {
    state.report->Say(kGetXYsizeError, imagePath.c_str());
    return false;
  }
  if (!WriteHalfSizes(state, g, width, height)) return false;

  const uint32_t maskAPosition = OutputEnd(state);
  PatchGroup(state, kHeadTable, kFieldMaskA, g, maskAPosition);
  if (deleteFlag) {
    PatchGroup(state, kHeadTable, kFieldMaskB, g, maskAPosition);
  } else {
    AppendFile(state, GroupFilePath(side, kHeadMaskAPattern, g));
    PatchGroup(state, kHeadTable, kFieldMaskB, g, OutputEnd(state));
  }
  AppendFile(state, GroupFilePath(side, kHeadMaskBPattern, g));
  return true;
}

void WriteBodyGroup(const BuildState& state, const SideDir& side, int16_t g) {
  PatchGroup(state, kBodyTable, kFieldImage, g, OutputEnd(state));
  AppendFile(state, GroupFilePath(side, kBodyImagePattern, g));
  PatchGroup(state, kBodyTable, kFieldBodyMask, g, OutputEnd(state));
  AppendFile(state, GroupFilePath(side, kBodyMaskPattern, g));
}

}  // namespace

bool WriteImageData(BuildState& state, const std::string& iconPath, const SideDir& side,
                    bool deleteFlag) {
  AppendFile(state, iconPath);
  for (int16_t g = 0; g < state.headGroupCount; ++g) {
    if (!WriteHeadGroup(state, side, g, deleteFlag)) return false;
  }
  for (int16_t g = 0; g < state.bodyGroupCount; ++g) WriteBodyGroup(state, side, g);
  return true;
}

}  // namespace river
