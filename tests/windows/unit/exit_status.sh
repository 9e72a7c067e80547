#!/bin/sh
# Runs a test program and, when it fails, says with which exit status: CTest says only "Failed",
# and a program under wine can end without a word (a GoogleTest check in the parent of a death
# test writes into the standard error it captures at that moment, then aborts: status 3).
"$@"
status=$?
[ "$status" -eq 0 ] || echo "$*: exit status $status" >&2
exit "$status"
