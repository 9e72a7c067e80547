// The int 21h calls of the DOS backend, kept out of line so each caller only hands over values.
        .code16

// DosReply DosCall(uint16_t ax, uint16_t dx, uint16_t cx, uint16_t bx)
//   AX, DX and CX in EAX, EDX and ECX (regparm 3); the fourth on the stack, popped here. It goes
//   in BX and in DI as well: the handle calls take it in BX, the rename its new name in ES:DI.
// For calls that report failure through the carry flag. Gives AX (0 when the call failed) in
// the low half of EAX and the code of the call in the high half: 0, DOS's error number, or
// 150 + the device error number when the device-error handler answered "fail" during the call.
        .section .text.DosCall, "ax"
        .globl  DosCall
DosCall:
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   %ebp
        movw    20(%esp), %bx           // 16 bytes saved, 4 of return address
        movw    %bx, %di
        movw    $0, DeviceErrorCode     // no device error met in this call yet
        int     $0x21
        movw    $0, %dx
        jnc     reply
        xchgw   %ax, %dx
        cmpw    %ax, DeviceErrorCode    // AX is 0 here
        je      reply
        movw    DeviceErrorCode, %dx
reply:
        shll    $16, %edx
        movw    %ax, %dx
        movl    %edx, %eax
        popl    %ebp
        popl    %edi
        popl    %esi
        popl    %ebx
        retl    $4
