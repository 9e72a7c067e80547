// FAULTS.COM <orders>: a resident test helper that makes DOS (int 21h) misbehave the way a
// real machine can but no emulator does on a mounted directory. The orders file holds:
//   byte 0     what to do: 1 device error, 2 an old DOS, 3 a carry flag left set
//   byte 1     1: the function (AH) that meets the device error; 2: the major version
//   byte 2     1: the device error number; 2: the minor version
//   byte 3     1: after int 24h, 0 fails the call, 1 lets DOS carry it out all the same, 2 raises
//              int 24h with "fail" not allowed and then, as DOS turns "fail" into "abort",
//              ends the program through DOS (int 21h 4Ch)
//   word 4     1: what a failed call gives in AX (MS-DOS gives the function's own code)
//   bytes 6-   a name in upper case, zero-terminated. 1: the call's name ends in it;
//              2: the version is faked once a program of this name has been started
// 1 raises int 24h as DOS does (AH: disk, read, directory area, fail/retry/ignore allowed;
// AL: drive C:; DI: the error number in its low byte; BP:SI: a block device's header) and, if
// the handler answered "fail", fails the call. 3 lets DOS carry out functions 0Eh and 19h, which
// do not report through the carry flag, and hands them back with the carry flag set.
#include "resident_install.inc"
        .set    ORDER_BYTES, 70
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        jmp     install

old_dos:
        .long   0
armed:
        .byte   0
answer:
        .byte   0
name_end:
        .word   0
orders:
kind:
        .byte   0
function:
        .byte   0
number:
        .byte   0
afterwards:
        .byte   0
failure_code:
        .word   0
name:
        .space  ORDER_BYTES - 6
device_header:
        .word   0xFFFF, 0xFFFF, 0x0000, 0, 0

dos:
        cmpb    $1, %cs:kind
        je      device_error_call
        cmpb    $2, %cs:kind
        je      old_version
        cmpb    $3, %cs:kind
        je      carry_left_set
pass_on:
        ljmp    *%cs:old_dos

device_error_call:
        cmpb    %cs:function, %ah
        jne     pass_on
        call    name_matches
        jc      pass_on
        pushw   %ax
        pushw   %si
        pushw   %di
        pushw   %bp
        movb    %cs:number, %al
        movb    $0x5A, %ah              // DOS leaves the high byte of DI undefined
        movw    %ax, %di
        movw    %cs, %bp
        movw    $device_header, %si
        movw    $0x3C02, %ax
        cmpb    $2, %cs:afterwards
        jne     raise_device_error
        movb    $0x34, %ah              // "fail" not allowed
raise_device_error:
        int     $0x24
        movb    %al, %cs:answer
        popw    %bp
        popw    %di
        popw    %si
        popw    %ax
        cmpb    $2, %cs:afterwards
        je      abort_program
        cmpb    $3, %cs:answer          // anything but "fail" lets the call go on
        jne     pass_on
        cmpb    $1, %cs:afterwards
        je      pass_on
        movw    %cs:failure_code, %ax
set_carry:
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)              // carry set in the caller's flags
        popw    %bp
        iret

abort_program:
        cmpb    $2, %cs:answer          // "abort", or a "fail" DOS does not allow
        jb      pass_on
        movw    $0x4C00, %ax
        jmp     pass_on

old_version:
        cmpb    $0x4B, %ah
        je      program_started
        cmpb    $0x30, %ah
        jne     pass_on
        cmpb    $0, %cs:armed
        je      pass_on
        movb    %cs:function, %al
        movb    %cs:number, %ah
        xorw    %bx, %bx
        xorw    %cx, %cx
        iret
program_started:
        call    name_matches
        jc      pass_on
        movb    $1, %cs:armed
        jmp     pass_on

carry_left_set:
        cmpb    $0x0E, %ah
        je      with_carry
        cmpb    $0x19, %ah
        jne     pass_on
with_carry:
        pushf
        lcall   *%cs:old_dos
        jmp     set_carry

// Carry clear when the zero-terminated name at DS:DX ends in `name`, letters of either case.
name_matches:
        pushw   %ax
        pushw   %si
        pushw   %di
        movw    %dx, %si
find_zero:
        cmpb    $0, (%si)
        je      compare
        incw    %si
        jmp     find_zero
compare:
        movw    %cs:name_end, %di
next_character:
        cmpw    $name, %di
        je      matched
        cmpw    %dx, %si
        je      differs
        decw    %di
        decw    %si
        movb    (%si), %al
        cmpb    $'a', %al
        jb      compare_character
        cmpb    $'z', %al
        ja      compare_character
        subb    $0x20, %al
compare_character:
        cmpb    %cs:(%di), %al
        je      next_character
differs:
        stc
        jmp     matched_end
matched:
        clc
matched_end:
        popw    %di
        popw    %si
        popw    %ax
        ret

install:
        READ_TAIL_FILE orders, ORDER_BYTES-1    // the name keeps a zero behind it
        movw    $name, %di
find_name_end:
        cmpb    $0, (%di)
        je      name_end_found
        incw    %di
        jmp     find_name_end
name_end_found:
        movw    %di, name_end
        STAY_RESIDENT 0x21, dos, old_dos, install
