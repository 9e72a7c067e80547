#!/bin/sh
# The wine of the Windows build's tests: "start PREFIX" makes a fresh prefix and keeps its server
# running (without it every wine start takes seconds), "stop PREFIX" ends the server. wine64
# alone: no 32-bit part. No explorer: without a display it cannot start, and the console waits
# 10 s for it at the first key.
set -eu
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;explorer.exe=d"
PATH=/usr/lib/wine:$PATH
case $action in
  start)
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # The server and what wineboot leaves running keep no descriptor of the test's.
    wineserver -p </dev/null >/dev/null 2>&1
    "$(dirname "$0")/wine.sh" wineboot -i </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
esac
