// Output on the text screen through the video BIOS (int 10h): every glyph in the attribute in
// force, BEL rung, BS, CR and LF moving the cursor, and the screen scrolled up below the last
// row with the new row blanked in the attribute in force, which BIOS teletype output would not
// do; and the screen blanked. The screen's page, columns, rows and attribute are ConsoleInit's,
// in VideoScreen.
        .code16
        .set    PAGE, VideoScreen
        .set    COLUMNS, VideoScreen + 1
        .set    ROWS, VideoScreen + 2
        .set    ATTRIBUTE, VideoScreen + 3

// void ShowText(const char* bytes, uint16_t length)  -- EAX, EDX (regparm 3). Starts at the
// cursor as the BIOS keeps it (another program may have moved it) and leaves the cursor behind
// the last byte.
        .section .text.ShowText, "ax"
        .globl  ShowText
ShowText:
        pushal                          // every register back for the compiled caller
        pushw   %ax                     // the bytes
        pushw   %dx                     // how many
        movb    $0x03, %ah              // the cursor: DH row, DL column
        movb    PAGE, %bh
        int     $0x10
        popw    %di                     // bytes left
        popw    %si
next_byte:
        testw   %di, %di
        jz      place_cursor
        decw    %di
        lodsb
        cmpb    $7, %al
        je      bell
        cmpb    $8, %al
        je      backspace
        cmpb    $13, %al
        je      carriage_return
        cmpb    $10, %al
        je      line_feed
        movb    $0x02, %ah              // the glyph goes where the cursor is
        call    video
        movb    $0x09, %ah
        movb    ATTRIBUTE, %bl
        movw    $1, %cx
        call    video
        incb    %dl
        cmpb    COLUMNS, %dl
        jb      next_byte
        movb    $0, %dl                 // past the last column: on to the next row
line_feed:
        movb    ROWS, %al
        decb    %al
        cmpb    %al, %dh
        jae     scroll_one
        incb    %dh
        jmp     next_byte
scroll_one:
        movw    $0x0601, %ax
        call    scroll
        jmp     next_byte
carriage_return:
        movb    $0, %dl
        jmp     next_byte
backspace:
        testb   %dl, %dl
        jz      next_byte
        decb    %dl
        jmp     next_byte
bell:
        movw    $0x0E00 + 7, %ax
        xorb    %bl, %bl
        call    video
        jmp     next_byte
place_cursor:
        movb    $0x02, %ah
        call    video
        popal
        retl

// void ClearScreen()  -- the whole screen in the attribute in force, cursor top left
        .globl  ClearScreen
ClearScreen:
        pushal
        movw    $0x0600, %ax
        call    scroll
        movb    $0x02, %ah
        xorw    %dx, %dx
        call    video
        popal
        retl

// Scrolls the whole screen up by AL rows (0: blanks it); keeps every register.
scroll:
        pushal
        movb    ATTRIBUTE, %bh
        xorw    %cx, %cx
        movw    COLUMNS, %dx            // DL columns, DH rows: the bottom right corner is
        subw    $0x0101, %dx            // one less of each
        int     $0x10
        popal
        ret

// One video BIOS call on our page; keeps every register, as some BIOSes lose BP, SI and DI.
video:
        pushal
        movb    PAGE, %bh
        int     $0x10
        popal
        ret
