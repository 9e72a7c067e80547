#!/bin/sh
# The Windows download as an operator unpacks it: duskinst.exe, README.TXT and the manual
# DUSKINST.TXT, both CR LF text; the manual is the Windows program's (its messages, its drives),
# with nothing of the POSIX program's host in it.
set -eu
zip_file=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip_file" -d "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

[ "$(cd "$work" && ls | tr '\n' ' ')" = "DUSKINST.TXT README.TXT duskinst.exe " ] ||
  fail "members: $(ls "$work" | tr '\n' ' ')"
for text in DUSKINST.TXT README.TXT; do
  if grep -q "$(printf '[^\r]$')" "$work/$text"; then fail "$text has a line without CR LF"; fi
done
manual=$work/DUSKINST.TXT
for wanted in "duskinst.exe" "Windows 7 or later" "duskinst: no console to run on" \
  "duskinst: the working directory is not on a drive letter" \
  "Press any key to close this window." "Ctrl-Break" "cd /d C:\\BBS\\LORD"; do
  grep -qF -- "$wanted" "$manual" || fail "DUSKINST.TXT lacks: $wanted"
done
# The one message that wraps on the page: its words, whatever the line breaks.
tr -s ' \r\n' '  ' <"$manual" | grep -qF "duskinst: the working directory's name has characters a DOS name cannot hold (outside code page 437)" ||
  fail "DUSKINST.TXT lacks the code page message"
for unwanted in "/usr/share/duskinst" "SIGINT" "xterm" "binfmt_misc" "root directory /" \
  "controlling terminal" "/srv/bbs/lord"; do
  if grep -qF -- "$unwanted" "$manual"; then fail "DUSKINST.TXT holds the POSIX text: $unwanted"; fi
done
for wanted in "ON WINDOWS" "Windows 7 or later" "Press any key to close this window."; do
  grep -qF -- "$wanted" "$work/README.TXT" || fail "README.TXT lacks: $wanted"
done
exit $status
