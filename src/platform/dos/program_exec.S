// DOS's program loader (int 21h 4B00h) may return with every register changed, the stack
// included, and a child may leave the upper halves of the 32-bit registers altered; this keeps
// all of them for the compiled caller.
//   void ExecProgram(const char* path, const void* tail)  -- path in EAX, tail in EDX (regparm 3)
// The child gets a copy of our environment, the tail and two blank file control blocks.
        .code16
        .text
        .globl  ExecProgram
ExecProgram:
        pushal
        pushw   %ds
        pushw   %es
        movw    %dx, parameters+2
        movw    %ax, %dx                // path in DS:DX
        movw    %cs, %ax
        movw    %ax, parameters+4
        movw    %ax, parameters+8
        movw    %ax, parameters+12
        movw    $parameters, %bx        // in ES:BX
        movw    %ss, %cs:caller_ss
        movl    %esp, %cs:caller_esp
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:caller_ss, %ss
        movl    %cs:caller_esp, %esp
        sti
        popw    %es
        popw    %ds
        popal
        retl

        .data
// Environment 0 (a copy of ours), the tail, then the two blocks; segments are filled in.
parameters:
        .word   0, 0, 0, blank_fcb, 0, blank_fcb, 0
blank_fcb:
        .byte   0
        .ascii  "           "
        .byte   0, 0, 0, 0

        .bss
        .balign 4
caller_esp:
        .long   0
caller_ss:
        .word   0
