// Taking over DOS's device-error and Ctrl-C handling and the BIOS Ctrl-Break vector, and the
// two ways the program ends: the plain end and the run-error stop.
#include "platform/dos/stop.h"

#include "platform/backend.h"
#include "platform/dos/dos_call.h"
#include "platform/dos/start_up.h"
#include "platform/run_error_report.h"

extern "C" void DeviceErrorHandler();
extern "C" void BreakHandler();
extern "C" void ProgramEnded();

namespace {

constexpr uint8_t kBiosBreakVector = 0x1B;
constexpr uint8_t kDosBreakVector = 0x23;
constexpr uint8_t kDeviceErrorVector = 0x24;
constexpr uint16_t kStandardOutput = 1;

}  // namespace

// A far pointer to an interrupt handler, as the vector table holds it.
struct Vector {
  uint16_t offset, segment;
};

struct HandlerVectors {
  Vector biosBreak, dosBreak, deviceError;
};

// DOS's vectors as found at start, and the termination address DOS gave our PSP (at 0Ah); what
// ProgramEnded puts back, the BIOS Ctrl-Break vector coming first. Kept in stop_handlers.S, so
// that its handlers call nothing here.
extern "C" {
extern HandlerVectors OriginalVectors;
extern Vector OriginalTermination;
}

namespace {

bool taken;
HandlerVectors own;

START_UP_CODE Vector GetVector(uint8_t number) {
  Vector v;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %%ax\n\tpopw %%es"
               : "=a"(v.segment), "=b"(v.offset)
               : "a"(static_cast<uint16_t>(0x3500 | number))
               : "cc");
  return v;
}

void SetVector(uint8_t number, Vector v) {
  asm volatile("pushw %%ds\n\tmovw %%cx, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(static_cast<uint16_t>(0x2500 | number)), "c"(v.segment), "d"(v.offset)
               : "cc", "memory");
}

void SetVectors(const HandlerVectors& v) {
  if (!taken) return;
  SetVector(kBiosBreakVector, v.biosBreak);
  SetVector(kDosBreakVector, v.dosBreak);
  SetVector(kDeviceErrorVector, v.deviceError);
}

START_UP_CODE Vector OwnHandler(void (*handler)()) {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return Vector{OffsetOf(reinterpret_cast<const void*>(handler)), segment};
}

// However DOS ends the program, it leaves through ProgramEnded: the termination address at 0Ah
// of our PSP, which DS addresses, is kept and pointed there.
START_UP_CODE void LeaveThroughProgramEnded() {
  asm volatile("movl 0x0A, %%eax\n\tmovl %%eax, %0\n\tmovw %1, 0x0A\n\tmovw %%cs, 0x0C"
               : "=m"(OriginalTermination)
               : "i"(ProgramEnded)
               : "eax", "memory");
}

}  // namespace

START_UP_CODE void TakeOverErrorHandling() {
  OriginalVectors = {GetVector(kBiosBreakVector), GetVector(kDosBreakVector),
                     GetVector(kDeviceErrorVector)};
  own = {OwnHandler(BreakHandler), OwnHandler(BreakHandler), OwnHandler(DeviceErrorHandler)};
  LeaveThroughProgramEnded();
  taken = true;
  SetVectors(own);
}

void HandBackErrorHandling() {
  SetVectors(OriginalVectors);
}

void ResumeErrorHandling() {
  SetVectors(own);
}

void EndProgram(uint8_t status) {
  HandBackErrorHandling();
  DosCallForValue(static_cast<uint16_t>(0x4C00 | status));
  __builtin_unreachable();
}

void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t check) {
  const Text report = RunErrorReport(code, sourceFile, check);
  DosCall(0x4000, OffsetOf(report.bytes), report.length, kStandardOutput);
  EndProgram(static_cast<uint8_t>(NumberOf(code)));
}
