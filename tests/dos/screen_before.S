// SCREEN.COM G|B: leaves the screen as a program before the installer may have left it: G in a
// graphics mode (13h, 320x200 in 256 colours); B in text, every cell blank in blinking yellow on
// blue (9Eh), the cursor at row 6, column 11.
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        movw    $0x81, %si              // the command tail
1:      lodsb
        cmpb    $0x20, %al
        je      1b
        cmpb    $'G', %al
        jne     2f
        movw    $0x0013, %ax            // set video mode 13h
        int     $0x10
        jmp     3f
2:      movw    $0x0600, %ax            // scroll the whole screen clear, the blanks in BH
        movb    $0x9E, %bh
        xorw    %cx, %cx
        movw    $0x184F, %dx
        int     $0x10
        movb    $0x02, %ah              // the cursor on page 0 at row 5, column 10 (from 0)
        xorb    %bh, %bh
        movw    $0x050A, %dx
        int     $0x10
3:      movw    $0x4C00, %ax
        int     $0x21
