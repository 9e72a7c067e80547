// The one int 21h call of the DOS backend, kept out of line so each caller only fills a block
// of registers.   bool CallDos(DosRegisters* r)  -- r in EAX (regparm 3)
        .code16
        .text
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
