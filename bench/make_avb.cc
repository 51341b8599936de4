// Benchmark data: writes large single-table AVBs of a given shape, and lists for any single-table
// AVB the side files that a split writes, each with the byte range of the AVB it holds, so that a
// script can cut the same files with other tools.
//
//   river_bench_avb make FILE head|body GROUPS IMAGE_BYTES MASK_BYTES [ICON_BYTES]
//   river_bench_avb manifest FILE BASENAME head|body
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const unsigned char kLead[8] = {0x81, 0, 2, 0, 1, 0, 1, 0};
const unsigned char kFixed[10] = {8, 0, 1, 0, 2, 0, 5, 0, 3, 0};
const char kName[] = "BENCH";
constexpr int64_t kName0 = 8;

void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
int64_t Get32(const unsigned char* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Writes a bitmap of `size` bytes: the signature, its size, a width and a height, then a
// pattern.
bool WriteBitmap(std::FILE* out, int64_t size, unsigned seed, std::vector<unsigned char>& block) {
  unsigned char header[26] = {'B', 'M'};
  Put32(header + 2, static_cast<uint32_t>(size));
  Put32(header + 18, 640 + seed % 64);
  Put32(header + 22, 480 + seed % 32);
  if (std::fwrite(header, 1, sizeof header, out) != sizeof header) return false;
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(seed + i * 7);
  for (int64_t left = size - 26; left > 0;) {
    const size_t n =
        left < static_cast<int64_t>(block.size()) ? static_cast<size_t>(left) : block.size();
    if (std::fwrite(block.data(), 1, n, out) != n) return false;
    left -= static_cast<int64_t>(n);
  }
  return true;
}

int Make(const char* path, bool head, int groups, int64_t image, int64_t mask, int64_t icon) {
  // A split takes any count up to 32767; a build keeps at most 30 records per table.
  if (groups < 1 || groups > 32767 || image < 26 || mask < 26 || (icon != 0 && icon < 26)) {
    std::fprintf(stderr, "groups lie in 1 to 32767; every bitmap holds at least 26 bytes\n");
    return 2;
  }
  const int64_t l = static_cast<int64_t>(std::strlen(kName));
  const int64_t recordsEnd = l + 27 + 35 * groups;
  if (!head) icon = 0;
  // The information block ends with the records, as in an AVB of real avatars, unless the file
  // would then be shorter than the 4096 bytes that a split reads first.
  const int64_t data = icon + groups * (image + mask);
  const int64_t blockSize = recordsEnd + data < 4096 ? 4096 - data : recordsEnd;
  const int64_t total = blockSize + data;
  if (total >= (int64_t{1} << 31)) {
    std::fprintf(stderr, "the AVB would reach 2 GiB\n");
    return 2;
  }
  std::vector<unsigned char> block(static_cast<size_t>(blockSize), 0);
  std::memcpy(&block[0], kLead, 8);
  std::memcpy(&block[kName0], kName, static_cast<size_t>(l));
  std::memcpy(&block[static_cast<size_t>(l + 9)], kFixed, 10);
  Put32(&block[static_cast<size_t>(l + 19)], static_cast<uint32_t>(blockSize));
  Put16(&block[static_cast<size_t>(l + 23)], 9);
  Put16(&block[static_cast<size_t>(l + 25)], static_cast<uint16_t>(groups));
  int64_t at = blockSize + icon;
  for (int g = 0; g < groups; ++g) {
    unsigned char* record = &block[static_cast<size_t>(recordsEnd - 35 * (groups - g))];
    Put32(record, static_cast<uint32_t>(at));
    Put32(record + 8, static_cast<uint32_t>(at + image));
    for (int k = 12; k < 19; ++k) record[k] = static_cast<unsigned char>(0xa0 + g + k);
    at += image + mask;
  }
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  std::vector<unsigned char> chunk(1 << 20);
  bool ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
  if (head && icon >= 26) ok = ok && WriteBitmap(out, icon, 1, chunk);
  for (int g = 0; g < groups && ok; ++g) {
    ok = WriteBitmap(out, image, 2 * g + 3, chunk) && WriteBitmap(out, mask, 2 * g + 4, chunk);
  }
  if (std::fclose(out) != 0 || !ok) {
    std::fprintf(stderr, "%s: write error\n", path);
    return 1;
  }
  return 0;
}

// One line per side file, in the order of the split: name, offset, length.
int Manifest(const char* path, const std::string& base, bool head) {
  std::FILE* in = std::fopen(path, "rb");
  unsigned char window[4096];
  if (in == nullptr || std::fread(window, 1, sizeof window, in) != sizeof window) {
    std::fprintf(stderr, "%s: cannot read its first 4096 bytes\n", path);
    return 1;
  }
  std::fseek(in, 0, SEEK_END);
  const int64_t fileLength = std::ftell(in);
  const int64_t l = static_cast<int64_t>(strnlen(reinterpret_cast<char*>(window) + kName0, 4000));
  const int64_t blockSize = Get32(window + l + 19);
  const int count = static_cast<int16_t>(window[l + 25] | window[l + 26] << 8);
  std::vector<unsigned char> records(static_cast<size_t>(35 * (count > 0 ? count : 0)));
  std::fseek(in, static_cast<long>(l + 27), SEEK_SET);
  if (count < 1 || std::fread(records.data(), 1, records.size(), in) != records.size()) {
    std::fprintf(stderr, "%s: no records to read\n", path);
    return 1;
  }
  std::fclose(in);
  std::vector<int64_t> starts, masks;
  for (int i = 0; i < count; ++i) {
    const int64_t image = Get32(&records[static_cast<size_t>(35 * i)]);
    if (!starts.empty() && starts.back() == image) continue;
    starts.push_back(image);
    masks.push_back(Get32(&records[static_cast<size_t>(35 * i + 8)]));
  }
  const std::string header = head ? base + ".hed" : "BODY.HED";
  std::printf("%s 0 %lld\n", header.c_str(), static_cast<long long>(blockSize));
  if (head) {
    std::printf("%s.bmp %lld %lld\n", base.c_str(), static_cast<long long>(blockSize),
                static_cast<long long>(starts[0] - blockSize));
  }
  for (size_t g = 0; g < starts.size(); ++g) {
    const int64_t end = g + 1 < starts.size() ? starts[g + 1] : fileLength;
    const long long s = starts[g], m = masks[g], image = m - s, mask = end - m;
    if (head) {
      std::printf(
          "HDGRP_%02zu.BMP %lld %lld\nHDMSKA%02zu.BMP %lld %lld\nHDMSKB%02zu.BMP %lld %lld\n", g, s,
          image, g, s, image, g, m, mask);
    } else {
      std::printf("BDGRP_%02zu.BMP %lld %lld\nBDMSK_%02zu.BMP %lld %lld\n", g, s, image, g, m,
                  mask);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "make" && (argc == 7 || argc == 8)) {
    return Make(argv[2], std::strcmp(argv[3], "head") == 0, std::atoi(argv[4]), std::atoll(argv[5]),
                std::atoll(argv[6]), argc == 8 ? std::atoll(argv[7]) : 0);
  }
  if (command == "manifest" && argc == 5) {
    return Manifest(argv[2], argv[3], std::strcmp(argv[4], "head") == 0);
  }
  std::fprintf(stderr,
               "usage: river_bench_avb make FILE head|body GROUPS IMAGE MASK [ICON]\n"
               "       river_bench_avb manifest FILE BASENAME head|body\n");
  return 2;
}
