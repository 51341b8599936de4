// make_samples: writes the sample avatars head.avb and body.avb into a directory. Both are AVBs
// of the single-table form: the information block (lead, name string, fixed words, block size,
// table type 9, the count and one 35-byte record per emotion), then the head's icon, then per
// image group its picture and its mask. Consecutive records of one group share their bitmaps.
//
//   make_samples <directory>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bitmap.h"
#include "sample_scenes.h"

namespace river::tools {
namespace {

constexpr unsigned char kLead[8] = {0x81, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00};
constexpr unsigned char kFixedWords[10] = {0x08, 0x00, 0x01, 0x00, 0x02,
                                           0x00, 0x05, 0x00, 0x03, 0x00};
constexpr uint16_t kSingleTableType = 9;
constexpr size_t kRecordSize = 35;
constexpr size_t kMinimumAvbSize = 4096;  // readers take the first 4096 bytes in one piece
const Rgb kBackground{235, 245, 255};

struct Group {
  std::string picture;
  std::string mask;
  int records;  // emotions that show this picture
};

// One emotion record: picture offset, four unused bytes, mask offset, seven bytes that a build
// carries into its own record (here the emotion's number, then zeros), sixteen unused bytes.
std::string Record(uint32_t pictureOffset, uint32_t maskOffset, int emotion) {
  std::string record;
  Put32(record, pictureOffset);
  Put32(record, 0);
  Put32(record, maskOffset);
  record.push_back(static_cast<char>(emotion));
  record.resize(kRecordSize, '\0');
  return record;
}

std::string MakeAvb(const std::string& name, const std::string& icon,
                    const std::vector<Group>& groups) {
  int count = 0;
  for (const Group& group : groups) count += group.records;
  const uint32_t blockSize =
      static_cast<uint32_t>(8 + name.size() + 1 + 10 + 4 + 2 + 2 + kRecordSize * count);

  std::string avb(reinterpret_cast<const char*>(kLead), sizeof kLead);
  avb += name;
  avb.push_back('\0');
  avb.append(reinterpret_cast<const char*>(kFixedWords), sizeof kFixedWords);
  Put32(avb, blockSize);
  Put16(avb, kSingleTableType);
  Put16(avb, static_cast<uint32_t>(count));

  std::string data = icon;
  int emotion = 0;
  for (const Group& group : groups) {
    const uint32_t picture = blockSize + static_cast<uint32_t>(data.size());
    const uint32_t mask = picture + static_cast<uint32_t>(group.picture.size());
    for (int r = 0; r < group.records; ++r) avb += Record(picture, mask, emotion++);
    data += group.picture;
    data += group.mask;
  }
  return avb + data;
}

Group FaceGroup(Face face, int records) {
  Canvas picture = MakeCanvas(kFaceSize, kFaceSize, kBackground, false);
  Canvas mask = MakeCanvas(kFaceSize, kFaceSize, kWhite, true);
  DrawFace(picture, face);
  DrawFace(mask, face);
  return Group{EncodeBmp24(picture), EncodeBmp1(mask), records};
}

Group FigureGroup(Pose pose, int records) {
  Canvas picture = MakeCanvas(kFigureWidth, kFigureHeight, kBackground, false);
  Canvas mask = MakeCanvas(kFigureWidth, kFigureHeight, kWhite, true);
  DrawFigure(picture, pose);
  DrawFigure(mask, pose);
  return Group{EncodeBmp24(picture), EncodeBmp1(mask), records};
}

// Head: happy for the first two emotions, sad for the next two, then angry and surprised.
std::string HeadAvb() {
  Canvas icon = MakeCanvas(kIconSize, kIconSize, kBackground, false);
  DrawIcon(icon);
  return MakeAvb("River sample", EncodeBmp24(icon),
                 {FaceGroup(Face::kHappy, 2), FaceGroup(Face::kSad, 2), FaceGroup(Face::kAngry, 1),
                  FaceGroup(Face::kSurprised, 1)});
}

// Body: standing for the first two emotions, then waving, then cheering. No icon.
std::string BodyAvb() {
  return MakeAvb("River sample", std::string(),
                 {FigureGroup(Pose::kStanding, 2), FigureGroup(Pose::kWaving, 1),
                  FigureGroup(Pose::kCheering, 1)});
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace
}  // namespace river::tools

int main(int argc, char** argv) {
  using namespace river::tools;
  if (argc != 2) {
    std::printf("Usage : make_samples <directory>\n");
    return 2;
  }
  const std::string directory = argv[1];
  const std::pair<const char*, std::string> files[] = {{"head.avb", HeadAvb()},
                                                       {"body.avb", BodyAvb()}};
  for (const auto& [name, bytes] : files) {
    const std::string path = directory + "/" + name;
    if (bytes.size() < kMinimumAvbSize) {
      std::printf("%s would be only %zu bytes long.\n", name, bytes.size());
      return 1;
    }
    if (!WriteFile(path, bytes)) {
      std::printf("Can't write %s.\n", path.c_str());
      return 1;
    }
    std::printf("%s : %zu bytes.\n", path.c_str(), bytes.size());
  }
  return 0;
}
