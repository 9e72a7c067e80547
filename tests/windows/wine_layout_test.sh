#!/bin/sh
# WINE (wine.sh) starts wine with the kernel's address randomization off, for every wine process
# started from it too, which the tests need (wine.sh says why): read from the /proc entry of a
# wine program started by another while it waits for a line. Exit status 77 (a skip) where the
# kernel refuses to turn it off.
set -eu
wine=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;explorer.exe=d"
if ! setarch -R true 2>/dev/null; then
  echo "skipped: the kernel refuses to turn address randomization off here"
  exit 77
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
trap 'rm -f "$fifo"' EXIT
# wine starts the command interpreter from its start program: the one waiting is a child.
marker="dusk_layout_$$"
"$wine" cmd /c "set /p $marker=" <"$fifo" >/dev/null &
exec 3>"$fifo"
tries=0
until waiting=$(pgrep -f "cmd\.exe /c set /p $marker="); do
  tries=$((tries + 1))
  [ "$tries" -lt 200 ] || { echo "wine's command interpreter did not start in 10 s"; exit 1; }
  sleep 0.05
done
personality=$(cat "/proc/$waiting/personality")
exec 3>&-
wait
if [ $((0x$personality & 0x40000)) -eq 0 ]; then
  echo "a wine process runs with address randomization on (personality $personality)"
  exit 1
fi
