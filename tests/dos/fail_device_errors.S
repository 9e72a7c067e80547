// RECORD.COM's device-error handler (int 24h) while it reads what the program left: it answers
// "fail", so that a drive the program leaves without its medium makes DOS ask no one.
        .code16
        .text
        .globl  FailDeviceError
FailDeviceError:
        movb    $3, %al
        iret
