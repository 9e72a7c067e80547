#!/bin/sh
# wine64 for the Windows build's tests, with the kernel's address randomization off for it and
# every wine process it starts. Without wine's preloader (Debian ships none) the kernel puts the
# loader's heap anywhere in the gigabyte above it, now and then on the addresses wine keeps for
# itself: that process then ends at its start ("failed to map the shared user data"). Where the
# kernel refuses to turn it off, wine runs as it is.
PATH=/usr/lib/wine:$PATH
if setarch -R true 2>/dev/null; then
  exec setarch -R wine64 "$@"
fi
exec wine64 "$@"
