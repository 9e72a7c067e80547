// Which entries the layer uses. In a directory that accounts other than its owner can write, an
// entry of any kind counts only when root, the running user or that directory's owner owns it:
// the kernel's protected_regular and protected_symlinks rule, applied to every such directory.
// In a directory only its owner can write, its entries are that owner's to decide; a link there
// is still followed only when root, the running user or that owner owns it.
#pragma once

#include <sys/stat.h>

// 0, or EACCES when the rule refuses the entry of `directory` whose own status (a link's, not
// its target's) is `entry`.
int TrustOf(int directory, const struct stat& entry);
