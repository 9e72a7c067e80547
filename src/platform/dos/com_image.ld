/* A DOS memory image (.COM): one 64 KB segment, loaded at offset 100h behind the PSP.
   Code, constants, data and zeroed data follow each other; the stack sits above them. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_BYTES = 16384;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  __image_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __stack_top = __bss_end + STACK_BYTES;
  __program_paragraphs = __stack_top / 16;

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.init_array*) *(.ctors*) }
}

/* Nothing runs before main: a static object that needs a constructor would be left unbuilt. */
ASSERT(__stack_top <= 0xFFF0, "image, data and stack exceed one 64 KB segment")
