// The installer's own handlers for the device-error vector (int 24h), DOS's Ctrl-C vector
// (int 23h) and the BIOS Ctrl-Break vector (int 1Bh), and its way out when DOS ends it. They may
// be entered on DOS's or the BIOS's stack with any DS, so they address their data through CS.
        .code16
        .text

// Device error: record 150 + DOS's device error number (the low byte of DI; the high byte is
// undefined) for the call that meets it, and answer "fail".
        .globl  DeviceErrorHandler
DeviceErrorHandler:
        movw    %di, %ax
        movb    $0, %ah
        addw    $150, %ax               // kFirstDeviceError (dos_codes.h)
        movw    %ax, %cs:DeviceErrorCode
        movb    $3, %al
        iret

// Ctrl-C noticed by DOS, or Ctrl-Break seen by the BIOS: only raise the break flag, then go on
// where the program was. The BIOS's own break flag (bit 7 of 0040:0071), which it sets on every
// Ctrl-Break, is taken as handled here, so that no kernel that checks it (FreeDOS does, on
// nearly every call) ends the program itself. The compiled RaiseBreak runs with interrupts off
// on a stack of ours: the command-line area of our PSP (80h to FFh), which the installer never
// reads.
        .globl  BreakHandler
BreakHandler:
        cli
        pushal
        pushw   %ds
        pushw   %es
        pushw   $0x40
        popw    %ds
        andb    $0x7F, 0x71
        movw    %ss, %cs:interrupted_ss
        movl    %esp, %cs:interrupted_esp
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $0x100, %esp
        cld
        calll   RaiseBreak
        movw    interrupted_ss, %ss
        movl    interrupted_esp, %esp
        popw    %es
        popw    %ds
        popal
        iret

// DOS's way back to the parent, whichever way it ends the program (its end, an abort, Ctrl-C):
// the termination address in our PSP leads here first. DOS has put back its own int 22h, 23h
// and 24h from the PSP, but not the BIOS Ctrl-Break vector; this puts that back as found, and
// int 22h, which DOS has just pointed here, then goes on to where DOS was going. It runs in the
// freed program before anything can take that memory, with every register the parent's.
        .globl  ProgramEnded
ProgramEnded:
        pushw   %ds
        pushl   %eax
        xorw    %ax, %ax
        movw    %ax, %ds
        movl    %cs:OriginalVectors, %eax   // its BIOS Ctrl-Break vector
        movl    %eax, 0x1B * 4
        movl    %cs:OriginalTermination, %eax
        movl    %eax, 0x22 * 4
        popl    %eax
        popw    %ds
        ljmp    *%cs:OriginalTermination

        .bss
        .globl  DeviceErrorCode
DeviceErrorCode:                        // 0, or 150 + the device error of the call under way
        .word   0
        .balign 4
interrupted_esp:
        .long   0
interrupted_ss:
        .word   0
        .balign 4
        .globl  OriginalVectors
OriginalVectors:                        // HandlerVectors (stop.cpp): BIOS break, DOS break, errors
        .skip   12
        .globl  OriginalTermination
OriginalTermination:                    // the termination address of our PSP, as DOS gave it
        .skip   4
