// OFF.COM: ends the FreeDOS scenario's machine through QEMU's isa-debug-exit device at port F4h,
// which makes QEMU exit with status (10h << 1) | 1 = 33. Anywhere else the program just ends.
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        movw    $0xF4, %dx
        movb    $0x10, %al
        outb    %al, %dx
        movw    $0x4C00, %ax
        int     $0x21
