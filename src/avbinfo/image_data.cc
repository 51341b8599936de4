// The image data: every bitmap's range, the order the bitmaps must keep (icon, then per group
// the image and its masks, the last running to the end of the file), each bitmap's header and
// the halved sizes that head records carry.
#include "avbinfo/image_data.h"

#include <utility>
#include <vector>

#include "platform/console.h"

namespace river {
namespace {

using Chain = std::vector<std::pair<BitmapInfo*, std::string>>;

// The bitmaps in the order the file must hold them, each with the name problems give it. A
// mask A stored at mask B's offset has no bytes of its own and takes no place in the order.
Chain OrderOfBitmaps(AvbReport* report) {
  Chain chain{{&report->icon, "icon"}};
  for (TableInfo& table : report->tables) {
    for (size_t g = 0; g < table.groups.size(); ++g) {
      for (BitmapInfo& bitmap : table.groups[g].bitmaps) {
        if (!bitmap.shared) chain.emplace_back(&bitmap, GroupName(table, g) + " " + bitmap.label);
      }
    }
  }
  return chain;
}

bool ReadHeader(AvbSource& source, BitmapInfo* bitmap, std::string* reason) {
  unsigned char header[kBitmapSizeFieldsEnd];
  const int64_t n = bitmap->Size() < kBitmapSizeFieldsEnd ? bitmap->Size() : kBitmapSizeFieldsEnd;
  if (!ReadAt(source, bitmap->start, n, header)) {
    *reason = Fmt("cannot read the bitmap at offset %lld", static_cast<long long>(bitmap->start));
    return false;
  }
  bitmap->headerBytes = n;
  bitmap->signature = n >= 2 && header[0] == 'B' && header[1] == 'M';
  if (n >= kBitmapFileSizePos + 4) bitmap->sizeField = GetU32(header + kBitmapFileSizePos);
  if (n >= kBitmapSizeFieldsEnd) {
    bitmap->width = GetI32(header + kBitmapWidthPos);
    bitmap->height = GetI32(header + kBitmapHeightPos);
  }
  return true;
}

void CheckHalfSize(const std::string& group, const char* field, int16_t value, const char* what,
                   int32_t dimension, AvbReport* report) {
  const int16_t half = HalfDimension(dimension);
  if (value == half) return;
  report->problems.push_back(
      {finding::kNotHalfSize, Fmt("%s: %s %d is not half the image's %s %d (%d)", group.c_str(),
                                  field, value, what, dimension, half)});
}

}  // namespace

bool CheckImageData(AvbSource& source, AvbReport* report, std::string* reason) {
  report->icon.label = "icon";
  report->icon.start = report->infoBlockSize;
  const Chain chain = OrderOfBitmaps(report);
  const int64_t e = source.size;
  auto inside = [e](int64_t offset) { return offset >= 0 && offset <= e; };
  for (size_t k = 0; k < chain.size(); ++k) {
    BitmapInfo& bitmap = *chain[k].first;
    const char* name = chain[k].second.c_str();
    const bool last = k + 1 == chain.size();
    bitmap.end = last ? e : chain[k + 1].first->start;
    if (!inside(bitmap.start)) {
      report->problems.push_back(
          {finding::kOutsideFile,
           Fmt("%s: offset %lld lies outside the file (%lld bytes)", name,
               static_cast<long long>(bitmap.start), static_cast<long long>(e))});
      continue;
    }
    if (!inside(bitmap.end)) continue;  // the fault is the next bitmap's offset
    if (bitmap.end < bitmap.start) {
      report->problems.push_back(
          {finding::kOutOfOrder,
           Fmt("%s: range %lld..%lld has negative size, %s beginning before it: "
               "the bitmaps are out of order",
               name, static_cast<long long>(bitmap.start), static_cast<long long>(bitmap.end),
               chain[k + 1].second.c_str())});
      continue;
    }
    bitmap.inFile = true;
    if (!ReadHeader(source, &bitmap, reason)) return false;
  }

  for (TableInfo& table : report->tables) {
    for (size_t g = 0; g < table.groups.size(); ++g) {
      GroupInfo& group = table.groups[g];
      for (BitmapInfo& bitmap : group.bitmaps) {
        if (bitmap.shared) bitmap.end = bitmap.start;  // mask A shares mask B's offset
      }
      const BitmapInfo& image = group.bitmaps.front();
      if (!group.hasHalfSize || !image.HasDimensions()) continue;
      const std::string groupName = GroupName(table, g);
      CheckHalfSize(groupName, "xSize", group.xSize, "width", image.width, report);
      CheckHalfSize(groupName, "ySize", group.ySize, "height", image.height, report);
    }
  }
  return true;
}

}  // namespace river
