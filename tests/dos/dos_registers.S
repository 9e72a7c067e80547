// CallDos for the DOS test programs: every register in and out of a block.
        .code16

// bool CallDos(DosRegisters* r)  -- r in EAX (regparm 3); true when DOS reports failure (carry
// set).
        .section .text.CallDos, "ax"
        .globl  CallDos
CallDos:
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   %ebp
        movl    %eax, %ebp
        movw    (%ebp), %ax
        movw    2(%ebp), %bx
        movw    4(%ebp), %cx
        movw    6(%ebp), %dx
        movw    8(%ebp), %si
        movw    10(%ebp), %di
        int     $0x21
        movw    %ax, (%ebp)
        movw    %bx, 2(%ebp)
        movw    %cx, 4(%ebp)
        movw    %dx, 6(%ebp)
        movw    %si, 8(%ebp)
        movw    %di, 10(%ebp)
        setc    %al
        movzbl  %al, %eax
        popl    %ebp
        popl    %edi
        popl    %esi
        popl    %ebx
        retl
