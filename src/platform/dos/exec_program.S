// DOS's program loader (int 21h 4B00h) may return with every register changed, the stack
// included, and a child may leave the upper halves of the 32-bit registers altered; this keeps
// all of them for the compiled caller.
//   void ExecProgram(const char* path, const void* parameterBlock)  -- arguments on the stack
        .code16
        .text
        .globl  ExecProgram
ExecProgram:
        pushal
        pushw   %ds
        pushw   %es
        movl    40(%esp), %edx          // path (8 + 32 bytes saved, 4 of return address)
        movl    44(%esp), %ebx          // parameter block, in ES:BX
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

        .bss
        .balign 4
caller_esp:
        .long   0
caller_ss:
        .word   0
