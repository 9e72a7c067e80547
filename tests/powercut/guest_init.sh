#!/bin/busybox sh
# The power-cut guest's first process: the disk mounted, the installer started under the tracer
# on the first serial line (the host's terminal) in the directory the host named, the tracer's
# reports on the second. An uncut run ends with the disk unmounted and the machine off.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in $(cat /modules/order); do insmod "/modules/$module" || echo "@@FAILED insmod $module" >/dev/ttyS1; done
cut=0
directory=/mnt
for word in $(cat /proc/cmdline); do
  case "$word" in
    powercut.cut=*) cut="${word#powercut.cut=}" ;;
    powercut.dir=*) directory="${word#powercut.dir=}" ;;
  esac
done
for try in 1 2 3 4 5 6 7 8 9 10; do [ -b /dev/vda ] && break; sleep 0.2; done
if ! mount -t ext4 /dev/vda /mnt; then
  echo "@@FAILED mount" >/dev/ttyS1
  poweroff -f
fi
stty -F /dev/ttyS0 rows 25 cols 80
stty -F /dev/ttyS1 raw -echo
cd "$directory" || echo "@@FAILED cd $directory" >/dev/ttyS1
export TERM=xterm HOME=/
echo "@@START" >/dev/ttyS1
setsid -c /tracer "$cut" /dev/ttyS1 /mnt /duskinst </dev/ttyS0 >/dev/ttyS0 2>&1
cd /
umount /mnt
echo "@@OFF" >/dev/ttyS1
poweroff -f
