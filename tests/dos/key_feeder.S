// KEYFEED.COM <script>: a resident test helper that serves keystrokes from a file through the
// keyboard BIOS (int 16h). The script is a run of 16-bit words, character in the low byte and
// scan code in the high byte, as int 16h returns them. A word 0000h acts as Ctrl-Break does on a
// PC: the break vector (int 1Bh) runs, then 0000h is read. Once the script is used up, a key
// read acts as Ctrl-Break as well, so a scenario that waits for more keys ends instead of hanging.
#include "resident_install.inc"
        .set    SCRIPT_BYTES, 2048
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        jmp     install

old_keyboard:
        .long   0
script_at:
        .word   script
script_end:
        .word   script

keyboard:
        cmpb    $0x00, %ah
        je      read_key
        cmpb    $0x10, %ah
        je      read_key
        cmpb    $0x01, %ah
        je      peek_key
        cmpb    $0x11, %ah
        je      peek_key
pass_on:
        ljmp    *%cs:old_keyboard

read_key:
        pushw   %si
        movw    %cs:script_at, %si
        cmpw    %cs:script_end, %si
        jae     break_key
        movw    %cs:(%si), %ax
        addw    $2, %cs:script_at
        popw    %si
        testw   %ax, %ax
        jz      raise_break
        iret
break_key:
        popw    %si
raise_break:
        int     $0x1B
        xorw    %ax, %ax
        iret

peek_key:
        pushw   %si
        movw    %cs:script_at, %si
        cmpw    %cs:script_end, %si
        jae     no_script_key
        movw    %cs:(%si), %ax
        popw    %si
        pushw   %bp
        movw    %sp, %bp
        andw    $0xFFBF, 6(%bp)         // clear ZF in the caller's flags: a key is waiting
        popw    %bp
        iret
no_script_key:
        popw    %si
        jmp     pass_on

        .balign 2
script:
        .space  SCRIPT_BYTES            // the keys; the installation code below is overwritten

install:
        READ_TAIL_FILE script, SCRIPT_BYTES
        addw    %ax, script_end
        STAY_RESIDENT 0x16, keyboard, old_keyboard, install
