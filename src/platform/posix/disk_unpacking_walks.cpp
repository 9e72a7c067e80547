#include "platform/posix/disk_unpacking_walks.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/native/code_page_437.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_paths.h"

namespace {

// A directory's host names by their upper-cased DOS name, each list in byte order.
using Listing = std::unordered_map<std::string, std::vector<std::string>>;

struct UnpackingWalks {
  bool active = false;
  std::map<std::pair<dev_t, ino_t>, Listing> listings;  // by the directory's device and inode
};

UnpackingWalks walks;

// A host name that code page 437 cannot spell matches no DOS name.
HostError ListInto(int directory, Listing* listing) {
  std::vector<std::string> entries;
  const HostError error = HostListDirectory(directory, &entries);
  if (error != HostError::kNone) return error;
  std::sort(entries.begin(), entries.end());
  std::string dosName;
  for (const std::string& entry : entries)
    if (entry != "." && entry != ".." && Utf8ToCodePage437(entry, &dosName))
      (*listing)[DosMatchingKey(dosName)].push_back(entry);
  return HostError::kNone;
}

// The kept listing of `directory`, made now when there is none.
const Listing* KeptListing(int directory) {
  struct stat status;
  if (HostStat(directory, &status) != HostError::kNone) return nullptr;
  const std::pair<dev_t, ino_t> key{status.st_dev, status.st_ino};
  auto kept = walks.listings.find(key);
  if (kept != walks.listings.end()) return &kept->second;
  Listing listing;
  if (ListInto(directory, &listing) != HostError::kNone) return nullptr;
  return &walks.listings.emplace(key, std::move(listing)).first->second;
}

}  // namespace

void StartUnpackingWalks() {
  walks.active = true;
  walks.listings.clear();
}

void EndUnpackingWalks() {
  walks.active = false;
  walks.listings.clear();
}

bool RefusesEveryLink() {
  return walks.active;
}

bool MatchingHostNames(int directory, const std::string& dosName, std::vector<std::string>* names) {
  names->clear();
  Listing fresh;
  const Listing* listing = &fresh;
  if (walks.active)
    listing = KeptListing(directory);
  else if (ListInto(directory, &fresh) != HostError::kNone)
    listing = nullptr;
  if (listing == nullptr) return false;
  auto found = listing->find(DosMatchingKey(dosName));
  if (found != listing->end()) *names = found->second;
  return true;
}
