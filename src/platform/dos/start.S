// Program entry of a DOS memory image: DOS enters at 100h with CS = DS = ES = SS = PSP.
// Makes sure of a 386 and DOS 3.1, sets the stack below the zeroed data, gives every other
// paragraph back to DOS, runs main.
        .code16
        .set    STACK_PAINT, 0x5AA5
        .section .text.start, "ax"
        .globl  _start
_start:
        jmp     start_up
run_main:
        calll   main
        movb    $0x4C, %ah              // main returned: end with its status
        int     $0x21

// Start-up only: this lies where the stack will grow.
        .section .start_up, "ax"
start_up:
        cld
        call    check_machine
        // Shrink the memory block to image, stack and data; DOS refuses when the block it gave
        // is smaller than that.
        movw    $__program_paragraphs, %bx
        movw    $0x4A00, %ax
        int     $0x21
        jc      no_memory
        movl    $__stack_top, %esp
        // The stack above the start-up code is painted, so what is left of the paint tells how
        // deep it grew; the zeroed data follows it.
        movw    $__stack_paint_start, %di
        movw    $__stack_paint_words, %cx
        movw    $STACK_PAINT, %ax
        rep stosw
        movw    $__bss_words, %cx
        xorw    %ax, %ax
        rep stosw
        jmp     run_main

no_memory:
        movw    $0x4000, %ax            // write the complaint to standard error
        movw    $2, %bx
        movw    $no_memory_text_end - no_memory_text, %cx
        movw    $no_memory_text, %dx
        int     $0x21
        movw    $0x4C08, %ax            // DOS code 8: insufficient memory
        int     $0x21

no_memory_text:
        .ascii  "Not enough memory\r\n"
no_memory_text_end:

// Returns on a 386 or later under DOS 3.1 or later (the first to let a device-error handler
// answer "fail"); otherwise says which is missing and ends with status 1. In 8086 code only.
// The 8086 and 186 hold bits 12-15 of the flags set, the 286 in real mode holds them clear;
// only from the 386 on can a program change them.
check_machine:
        pushfw
        popw    %cx                     // the flags as found, to be put back
        movw    %cx, %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      old_processor
        movw    %cx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx
        popfw
        testw   $0x7000, %ax
        jz      old_processor
        movw    $0x3000, %ax            // AL major, AH minor (DOS 1 gives AL 0)
        int     $0x21
        cmpb    $3, %al
        ja      machine_fits
        jb      old_dos
        cmpb    $10, %ah
        jb      old_dos
machine_fits:
        ret
old_processor:
        movw    $old_processor_text, %dx
        jmp     refuse
old_dos:
        movw    $old_dos_text, %dx
refuse:
        movb    $0x09, %ah              // the line on standard output, as every DOS can
        int     $0x21
        movw    $0x3000, %ax
        int     $0x21
        cmpb    $2, %al
        jae     end_with_status
        int     $0x20                   // DOS 1 knows no exit status
end_with_status:
        movw    $0x4C01, %ax
        int     $0x21

old_processor_text:
        .ascii  "This program needs a 386 or later processor.\r\n$"
old_dos_text:
        .ascii  "This program needs DOS 3.1 or later.\r\n$"
