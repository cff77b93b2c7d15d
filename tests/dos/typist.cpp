// TYPIST.COM, a DOS helper of the tests: stays resident and types the keys of KEYS.BIN
// (16-bit words as the keyboard BIOS gives them) for the program started after it, one
// at each read of the keyboard BIOS (interrupt 16h, AH = 0 or 10h) and each idle call
// (interrupt 2Fh, AX = 1680h) that finds the buffer empty, as the test build takes its
// scripted keys. Key-waiting tests pass straight on.
asm(R"(
  .pushsection .text.start, "ax", @progbits
  .code16
  .globl _start
_start:
  jmp install

old16: .long 0
old2f: .long 0
next: .word 0
count: .word 0
keys: .space 256

# Interrupt 16h: a read that finds the buffer empty first gets the next key put there.
handler16:
  cmpb $0x00, %ah
  je 1f
  cmpb $0x10, %ah
  jne 2f
1:
  call feed
2:
  ljmp *%cs:old16

# Interrupt 2Fh: the idle call of a program that polls for a key gets one the same way.
handler2f:
  cmpw $0x1680, %ax
  jne 1f
  call feed
1:
  ljmp *%cs:old2f

# Puts the next key into the BIOS buffer when it is empty; keeps every register.
feed:
  pushw %ax
  pushw %bx
  pushw %ds
  movw $0x40, %ax
  movw %ax, %ds
  movw 0x1A, %bx
  cmpw 0x1C, %bx
  jne 2f
  movw %cs:next, %bx
  cmpw %cs:count, %bx
  jae 2f
  incw %cs:next
  shlw $1, %bx
  movw %cs:keys(%bx), %ax
  movw 0x1C, %bx
  movw %ax, (%bx)
  addw $2, %bx
  cmpw 0x82, %bx
  jb 1f
  movw 0x80, %bx
1:
  movw %bx, 0x1C
2:
  popw %ds
  popw %bx
  popw %ax
  ret
resident_end:

name: .asciz "KEYS.BIN"

install:
  movw $0x3D00, %ax
  movw $name, %dx
  int $0x21
  jc 4f
  movw %ax, %bx
  movb $0x3F, %ah
  movw $256, %cx
  movw $keys, %dx
  int $0x21
  jc 5f
  shrw $1, %ax
  movw %ax, count
5:
  movb $0x3E, %ah
  int $0x21
4:
  movw $0x3516, %ax
  int $0x21
  movw %bx, old16
  movw %es, old16 + 2
  pushw %cs
  popw %es
  movw $0x2516, %ax
  movw $handler16, %dx
  int $0x21
  movw $0x352F, %ax
  int $0x21
  movw %bx, old2f
  movw %es, old2f + 2
  pushw %cs
  popw %es
  movw $0x252F, %ax
  movw $handler2f, %dx
  int $0x21
  movw $resident_end + 15, %dx
  shrw $4, %dx
  movw $0x3100, %ax
  int $0x21
  .code16gcc
  .popsection
)");
