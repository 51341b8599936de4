// Fuzz target: SplitPath and MergePath on arbitrary text, the whole input being the path.
// Properties: the four parts put end to end give back the path without its leading spaces;
// a drive is a byte and ":"; a directory that ends in a separator merges back to the same text;
// and a side path merged from the parts splits again into the same drive and directory (with a
// separator added after a directory that ends in "." or ".."), the given name and extension.
#include <cstddef>
#include <cstdint>
#include <string>

#include "format/path.h"
#include "fuzz_support.h"

namespace {

using river::fuzz::Fail;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const size_t start = path.find_first_not_of(' ');
  const std::string trimmed = start == std::string::npos ? std::string() : path.substr(start);

  const river::PathParts parts = river::SplitPath(path);
  if (parts.drive + parts.directory + parts.name + parts.extension != trimmed) {
    Fail("the parts do not make up the path");
  }
  if (!parts.drive.empty() && (parts.drive.size() != 2 || parts.drive[1] != ':')) {
    Fail("a drive that is not a byte and a colon");
  }
  if (!parts.extension.empty() && parts.extension[0] != '.') Fail("an extension without its dot");

  const bool endsInSeparator = !parts.directory.empty() && IsSeparator(parts.directory.back());
  if (parts.directory.empty() || endsInSeparator) {
    const std::string merged =
        river::MergePath(parts.drive, parts.directory, parts.name, parts.extension);
    if (merged != trimmed) Fail("merging the parts does not give back the path");
  }

  const std::string side = river::MergePath(parts.drive, parts.directory, "HDGRP_00", ".BMP");
  const river::PathParts again = river::SplitPath(side);
  const std::string directory =
      parts.directory.empty() || endsInSeparator ? parts.directory : parts.directory + "\\";
  if (again.drive != parts.drive) Fail("a side path changed the drive");
  if (again.directory != directory) Fail("a side path changed the directory");
  if (again.name != "HDGRP_00" || again.extension != ".BMP") Fail("a side path lost its name");
  return 0;
}
