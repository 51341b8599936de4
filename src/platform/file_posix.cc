// POSIX file layer: backslashes become slashes, and a last component that does not exist under
// its exact name is looked up in its directory without regard to ASCII case. Within a
// NameListings each directory is read once for such lookups, and kept current by the changes
// made here.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "base/text.h"
#include "platform/file.h"

namespace river {
namespace {

bool EntryExistsExactly(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// A native path taken apart at its last slash.
struct LastComponent {
  std::string prefix;   // up to and including the last slash; empty for a bare name
  std::string dirName;  // the directory to read: the prefix, or "."
  std::string name;
};

// False when the path ends in no name that could be matched: a slash, "." or "..".
bool SplitLast(const std::string& native, LastComponent* parts) {
  const size_t slash = native.rfind('/');
  parts->name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (parts->name.empty() || parts->name == "." || parts->name == "..") return false;
  parts->prefix = slash == std::string::npos ? "" : native.substr(0, slash + 1);
  parts->dirName = parts->prefix.empty() ? "." : parts->prefix;
  return true;
}

// The entries of one directory, each under its name in ASCII lower case, with the times of the
// directory that they were read or last kept current at.
struct Listing {
  timespec modified{};
  timespec changed{};
  std::unordered_map<std::string, std::vector<std::string>> byLowerName;
};

using DirectoryId = std::pair<dev_t, ino_t>;

struct ListingCache {
  int scopes = 0;
  std::map<DirectoryId, Listing> listings;
};

ListingCache& Cache() {
  static ListingCache cache;
  return cache;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool StatDirectory(const std::string& dirName, struct stat* info) {
  return stat(dirName.c_str(), info) == 0 && S_ISDIR(info->st_mode);
}

// Reads the directory: every entry, or with `only` given just those whose lower-case name is it.
// False when it cannot be opened; `denied` tells whether that was for want of permission.
bool ReadDirectory(const std::string& dirName, const std::string* only, Listing* listing,
                   bool* denied) {
  DIR* dir = opendir(dirName.c_str());
  *denied = dir == nullptr && errno == EACCES;
  if (dir == nullptr) return false;
  listing->byLowerName.clear();
  while (const dirent* entry = readdir(dir)) {
    std::string lower = AsciiLowerCase(entry->d_name);
    if (only != nullptr && lower != *only) continue;
    listing->byLowerName[std::move(lower)].push_back(entry->d_name);
  }
  closedir(dir);
  return true;
}

// The listing of a directory within a NameListings: read when it is first needed, and read again
// when the directory has changed since it was last read or kept current. Null when the
// directory cannot be read; `denied` as ReadDirectory says.
Listing* CachedListing(const std::string& dirName, bool reread, bool* denied) {
  struct stat info;
  *denied = false;
  if (!StatDirectory(dirName, &info)) return nullptr;
  auto& listings = Cache().listings;
  const DirectoryId id{info.st_dev, info.st_ino};
  auto found = listings.find(id);
  const bool fresh = found != listings.end() && !reread &&
                     SameTime(found->second.modified, info.st_mtim) &&
                     SameTime(found->second.changed, info.st_ctim);
  if (fresh) return &found->second;
  Listing listing;
  listing.modified = info.st_mtim;
  listing.changed = info.st_ctim;
  if (!ReadDirectory(dirName, nullptr, &listing, denied)) {
    if (found != listings.end()) listings.erase(found);
    return nullptr;
  }
  return &(listings[id] = std::move(listing));
}

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The directory of `native` as it was right before this file layer changes it, so that the
// change can be told apart from changes made by others.
struct DirectoryBefore {
  bool known = false;
  int64_t modified = 0;
  int64_t changed = 0;
};

// The entries of the directory whose names equal `parts.name` ignoring ASCII case, in byte order.
// `denied` tells that the directory exists but may not be read, so that none could be looked for.
// Within a NameListings, `seen` gets the times at which the listing was found current.
std::vector<std::string> CaseMatches(const LastComponent& parts, bool* denied,
                                     DirectoryBefore* seen = nullptr) {
  const std::string lower = AsciiLowerCase(parts.name);
  std::vector<std::string> matches;
  if (Cache().scopes == 0) {
    Listing listing;
    if (ReadDirectory(parts.dirName, &lower, &listing, denied)) {
      matches = listing.byLowerName[lower];
    }
  } else {
    for (bool reread : {false, true}) {
      const Listing* listing = CachedListing(parts.dirName, reread, denied);
      if (listing == nullptr) return matches;
      const auto found = listing->byLowerName.find(lower);
      matches = found == listing->byLowerName.end() ? std::vector<std::string>() : found->second;
      // A listing that still names an entry that has gone is out of date, however the
      // directory's times look: read it again.
      const bool current = std::all_of(matches.begin(), matches.end(), [&](const std::string& m) {
        return EntryExistsExactly(parts.prefix + m);
      });
      if (current) {
        if (seen != nullptr) {
          *seen =
              DirectoryBefore{true, Nanoseconds(listing->modified), Nanoseconds(listing->changed)};
        }
        break;
      }
    }
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

// Nothing to look at while no listing is kept: a listing read later reads the change itself.
DirectoryBefore StatBeforeChange(const std::string& native) {
  DirectoryBefore before;
  LastComponent parts;
  struct stat info;
  if (Cache().listings.empty() || !SplitLast(native, &parts) ||
      !StatDirectory(parts.dirName, &info)) {
    return before;
  }
  before.known = true;
  before.modified = Nanoseconds(info.st_mtim);
  before.changed = Nanoseconds(info.st_ctim);
  return before;
}

// Keeps a cached listing current after this file layer has created (`present`) or removed the
// entry `native`. When the listing was current right before the change, the directory's new
// times become the listing's, so that the change does not count as one made by someone else;
// otherwise the listing keeps its old times and is read again at its next use. A name that has
// gone leaves nothing behind, and with `keepName` false a new one is not kept either.
void NoteEntry(const std::string& native, bool present, const DirectoryBefore& before,
               bool keepName = true) {
  if (!before.known) return;
  LastComponent parts;
  struct stat info;
  if (!SplitLast(native, &parts) || !StatDirectory(parts.dirName, &info)) return;
  const auto found = Cache().listings.find(DirectoryId{info.st_dev, info.st_ino});
  if (found == Cache().listings.end()) return;
  Listing& listing = found->second;
  const std::string key = AsciiLowerCase(parts.name);
  auto entry = listing.byLowerName.find(key);
  if (present && keepName) {
    if (entry == listing.byLowerName.end()) entry = listing.byLowerName.emplace(key, 0).first;
    std::vector<std::string>& names = entry->second;
    if (std::find(names.begin(), names.end(), parts.name) == names.end()) {
      names.push_back(parts.name);
    }
  }
  if (!present && entry != listing.byLowerName.end()) {
    std::vector<std::string>& names = entry->second;
    const auto at = std::find(names.begin(), names.end(), parts.name);
    if (at != names.end()) names.erase(at);
    if (names.empty()) listing.byLowerName.erase(entry);
  }
  if (before.modified == Nanoseconds(listing.modified) &&
      before.changed == Nanoseconds(listing.changed)) {
    listing.modified = info.st_mtim;
    listing.changed = info.st_ctim;
  }
}

// The look-up behind ResolvePath and NameForChange: `entry` gets the lstat of the name chosen,
// `exists` whether there is one, `seen` the listing's times when the listing was needed.
std::string Resolve(const std::string& path, NameClash* clash, struct stat* entry, bool* exists,
                    DirectoryBefore* seen) {
  std::string native = ForwardSlashes(path);
  LastComponent parts;
  *exists = false;
  if (native.empty()) return native;
  if (lstat(native.c_str(), entry) == 0) {
    *exists = true;
    return native;
  }
  // Only a name that is not there needs the listing; one that cannot even be looked at (its
  // folder may not be searched, say) fails wherever it is used.
  if (errno != ENOENT || !SplitLast(native, &parts)) return native;
  bool denied = false;
  const std::vector<std::string> matches = CaseMatches(parts, &denied, seen);
  if (denied) {
    if (clash != nullptr) clash->unlisted = true;
    return std::string();
  }
  if (matches.empty()) return native;
  if (matches.size() == 1) {
    std::string match = parts.prefix + matches.front();
    *exists = lstat(match.c_str(), entry) == 0;
    return match;
  }
  if (clash != nullptr) *clash = NameClash{matches[0], matches[1]};
  return std::string();
}

}  // namespace

EntryChange::EntryChange(const std::string& path) {
  const DirectoryBefore before = StatBeforeChange(ForwardSlashes(path));
  known_ = before.known;
  modified_ = before.modified;
  changed_ = before.changed;
}

void EntryChange::Made(const std::string& path, bool present, bool keepName) const {
  NoteEntry(ForwardSlashes(path), present, DirectoryBefore{known_, modified_, changed_}, keepName);
}

NameListings::NameListings() {
  ++Cache().scopes;
}

NameListings::~NameListings() {
  if (--Cache().scopes == 0) Cache().listings.clear();
}

std::string ResolvePath(const std::string& path, NameClash* clash) {
  struct stat entry;
  bool exists = false;
  return Resolve(path, clash, &entry, &exists, nullptr);
}

NameForChange NameForChange::Of(const std::string& path, NameClash* clash) {
  NameForChange name;
  struct stat entry;
  DirectoryBefore seen;
  name.path = Resolve(path, clash, &entry, &name.exists, &seen);
  if (name.path.empty()) return name;
  if (name.exists && S_ISREG(entry.st_mode)) {
    name.regular = true;
    name.mode = static_cast<uint32_t>(entry.st_mode & 07777);
    name.owner = static_cast<int64_t>(entry.st_uid);
    name.group = static_cast<int64_t>(entry.st_gid);
  }
  if (!seen.known) seen = StatBeforeChange(name.path);
  name.change.known_ = seen.known;
  name.change.modified_ = seen.modified;
  name.change.changed_ = seen.changed;
  return name;
}

std::string DirectoryOf(const std::string& path) {
  return ForwardSlashes(FolderPart(path, false));
}

bool FolderCanBeListed(const std::string& path) {
  LastComponent parts;
  const std::string native = ForwardSlashes(path);
  DIR* dir = opendir(SplitLast(native, &parts) ? parts.dirName.c_str() : native.c_str());
  if (dir == nullptr) return errno != EACCES;
  closedir(dir);
  return true;
}

File OpenRead(const std::string& path, NameClash* clash) {
  const std::string resolved = ResolvePath(path, clash);
  if (resolved.empty()) return File();
  // Opened without waiting, since a FIFO would wait for a writer and a device may wait for
  // input; only a regular file is read, and then its reads wait as usual.
  const int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return File();
  // Of the status flags only O_NONBLOCK was set; clearing them all clears it.
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return File();
  }
  File file(fdopen(fd, "rb"));
  if (!file) close(fd);
  return file;
}

File OpenWrite(const std::string& path, NameClash* clash) {
  const std::string resolved = ResolvePath(path, clash);
  if (resolved.empty()) return File();
  const bool created = !EntryExistsExactly(resolved);
  const DirectoryBefore before = created ? StatBeforeChange(resolved) : DirectoryBefore();
  File file(std::fopen(resolved.c_str(), "wb"));
  if (file && created) NoteEntry(resolved, true, before);
  return file;
}

bool EntryExists(const std::string& path, NameClash* clash) {
  const std::string resolved = ResolvePath(path, clash);
  return !resolved.empty() && EntryExistsExactly(resolved);
}

bool IsRegularFile(const std::string& path) {
  const std::string resolved = ResolvePath(path);
  struct stat info;
  return !resolved.empty() && stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
  const std::string resolved = ResolvePath(path);
  struct stat info;
  return !resolved.empty() && stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectory(const std::string& path) {
  const std::string native = ForwardSlashes(path);
  const DirectoryBefore before = StatBeforeChange(native);
  if (mkdir(native.c_str(), 0777) != 0) return false;
  NoteEntry(native, true, before);
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::string first = ResolvePath(a);
  const std::string second = ResolvePath(b);
  struct stat one;
  struct stat other;
  return !first.empty() && !second.empty() && stat(first.c_str(), &one) == 0 &&
         stat(second.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

void Remove(const std::string& path, NameClash* clash) {
  const std::string resolved = ResolvePath(path, clash);
  if (resolved.empty()) return;
  const DirectoryBefore before = StatBeforeChange(resolved);
  if (unlink(resolved.c_str()) == 0) NoteEntry(resolved, false, before);
}

int64_t ReadAt(std::FILE* file, int64_t offset, void* buffer, size_t size) {
  if (offset < 0) return -1;
  auto* bytes = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fileno(file), bytes + done, size - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int Descriptor(std::FILE* file) {
  return fileno(file);
}

int64_t FileLength(std::FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool SeekTo(std::FILE* file, int64_t offset) {
  return offset >= 0 && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool SeekToEnd(std::FILE* file) {
  return fseeko(file, 0, SEEK_END) == 0;
}

int64_t Tell(std::FILE* file) {
  return static_cast<int64_t>(ftello(file));
}

}  // namespace river
