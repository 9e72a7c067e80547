// Which entries the layer uses. In a directory that accounts other than its owner can write, an
// entry of any kind counts only when root, the running user or that directory's owner owns it,
// and a file there only with one name: the kernel's protected_regular and protected_symlinks
// rule, applied to every such directory, and a second name is how another account names an inode
// it does not own. In a directory only its owner can write, its entries are that owner's to
// decide; a link there is still followed only when root, the running user or that owner owns
// it. A link with more than one name is never followed.
#pragma once

#include <sys/stat.h>

#include "platform/posix/disk_errors.h"

// kNone, or kRefused when the rule refuses the entry of `directory` whose own status (a link's, not
// its target's) is `entry`.
HostError TrustOf(int directory, const struct stat& entry);

// kNone, or kRefused when an existing directory `found` of `holder` may not be taken as one the
// installer made: it belongs to neither root, the running user nor the holder's owner.
HostError ReusableDirectory(int holder, const struct stat& found);

// True when an account other than the file's owner (and root) may change it: group- or
// other-writable. A file's ACL needs no look of its own: where it names other accounts, the group
// bits of the mode are its mask, which caps every write it grants them.
bool OthersMayChange(const struct stat& file);

// The running user, which stays the same: a set-id run is refused at start.
uid_t RunningUser();
