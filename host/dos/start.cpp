// The first instructions of the .COM at 100h, the interrupt call with a full register
// block, and the handlers that the host installs. Code, data and stack share the one
// segment that DOS gives a .COM: CS = DS = ES = SS = the PSP's segment.
#include <cstdint>

#include "host/dos/real_pc.h"

// _start: needs the whole 64 KiB segment (the PSP's word at 2 is the first paragraph past
// the program's memory); puts the stack at its top with the upper half of ESP clear, since
// the compiler's code addresses the stack through ESP; zeroes the BSS; runs DosStart.
asm(R"(
  .pushsection .text.start, "ax", @progbits
  .code16
  .globl _start
_start:
  cld
  movw 2, %ax
  movw %cs, %bx
  subw %bx, %ax
  cmpw $0x1000, %ax
  jb 1f
  movl $__stack_top, %esp
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  calll DosStart
1:
  movw $2f, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4C08, %ax
  int $0x21
2:
  .ascii "Not enough memory\r\n$"
  .code16gcc
  .popsection
)");

// DosInterrupt(number, regs): loads AX to ES from the block, calls the handler of the
// interrupt as the INT instruction does (flags pushed, interrupts masked, far call through
// the vector table) and stores every register and the flags back. Keeps EBX, ESI, EDI,
// EBP, DS and ES for the compiler's code.
asm(R"(
  .pushsection .text, "ax", @progbits
  .code16
  .globl DosInterrupt
DosInterrupt:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movzbl 20(%esp), %eax
  xorw %cx, %cx
  movw %cx, %fs
  movl %fs:(,%eax,4), %eax
  movl %eax, %cs:DosVector
  movl 24(%esp), %ebx
  pushw %ds
  pushl %ebx
  pushw 14(%bx)
  pushw 2(%bx)
  movw 0(%bx), %ax
  movw 4(%bx), %cx
  movw 6(%bx), %dx
  movw 8(%bx), %bp
  movw 10(%bx), %si
  movw 12(%bx), %di
  movw 16(%bx), %es
  popw %bx
  popw %ds
  pushfw
  cli
  lcallw *%cs:DosVector
  cld
  pushfw
  pushw %ds
  pushw %bx
  pushw %cs
  popw %ds
  movl 6(%esp), %ebx
  movw %ax, 0(%bx)
  popw 2(%bx)
  movw %cx, 4(%bx)
  movw %dx, 6(%bx)
  movw %bp, 8(%bx)
  movw %si, 10(%bx)
  movw %di, 12(%bx)
  popw 14(%bx)
  popw 18(%bx)
  movw %es, 16(%bx)
  addw $4, %sp
  popw %ds
  pushw %ds
  popw %es
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  retl

# Ctrl-Break (1Bh, from the keyboard interrupt) and DOS's Ctrl-C (23h, after DOS has
# written "^C" and a line end itself): only noted here; the host ends the program at its
# next interrupt call or pause.
  .globl DosBiosBreakHandler
DosBiosBreakHandler:
  movb $1, %cs:gBreakRequested
  iretw
  .globl DosDosBreakHandler
DosDosBreakHandler:
  movb $2, %cs:gBreakRequested
  iretw

# A critical error (24h: a printer that is off, a disk that is not ready) fails the DOS
# call, which then returns its error code, instead of asking the user.
  .globl DosCriticalHandler
DosCriticalHandler:
  movb $3, %al
  iretw
  .code16gcc
  .popsection
)");

extern "C" uint32_t DosVector;  // segment:offset of the handler that DosInterrupt calls
uint32_t DosVector;

namespace dos {
volatile uint8_t gBreakRequested;
}  // namespace dos
