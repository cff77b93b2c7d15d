/* A flat .COM: one segment, loaded at offset 100h after the PSP; the start-up code first,
   the BSS after the file's end, the stack at the top of the segment. */
ENTRY(_start)
SECTIONS {
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { __init_start = .; *(.init_array .init_array.* .ctors .ctors.*) __init_end = .; }
  ASSERT(__init_end == __init_start, "no constructors run in this start-up: initialise data statically")
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
  __stack_top = 0xFFF0;
  /* __stack_reserve: given on the command line, 4 KiB for the shipped program */
  ASSERT(__bss_end + __stack_reserve <= __stack_top, "the program leaves too little stack in its 64 KiB")
  /DISCARD/ : { *(.eh_frame*) *(.note*) *(.comment) *(.debug*) }
}
