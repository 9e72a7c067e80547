/* A DOS memory image (.COM): one 64 KB segment, loaded at offset 100h behind the PSP.
   Code, constants and data follow each other, then the code that only runs at start-up, which
   lies at the bottom of the stack: the stack grows down to it only after start-up is over.
   The zeroed data sits above the stack. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The deepest the stack grew over every test scenario, under DOSBox, DOSBox-X and FreeDOS, is
   1,068 bytes (the tests paint it and read what is left). The rest is margin for what no scenario
   shows: handlers of resident programs (a FOSSIL or network driver) that run on the stack of the
   program they interrupt, and parts of frames never written. The DOS tests fail a run that comes
   within 2 KB of the stack's bottom. */
STACK_BYTES = 4096;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .start_up : { *(.start_up) }
  __stack_paint_start = .;
  __stack_top = ALIGN(ADDR(.start_up) + STACK_BYTES, 4);
  . = __stack_top;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __program_paragraphs = __bss_end / 16;
  __stack_paint_words = (__stack_top - __stack_paint_start) / 2;
  __bss_words = (__bss_end - __bss_start) / 2;

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.init_array*) *(.ctors*) }
}

/* Nothing runs before main: a static object that needs a constructor would be left unbuilt. */
ASSERT(__bss_end <= 0xFFF0, "image, stack and data exceed one 64 KB segment")
