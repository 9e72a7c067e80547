// Program entry of a DOS memory image: DOS enters at 100h with CS = DS = ES = SS = PSP.
// Sets the stack below the zeroed data, gives every other paragraph back to DOS, runs main.
        .code16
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
        movw    0x02, %ax               // PSP: the first paragraph past our memory block
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $__program_paragraphs, %ax
        jb      no_memory
        movl    $__stack_top, %esp
        movw    $__program_paragraphs, %bx
        movw    $0x4A00, %ax            // shrink the memory block to image, stack and data
        int     $0x21
        jc      no_memory
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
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
