#include "fault/disk_fault_switch.h"

#include "fault/disk_fault_host.h"
#include "platform/backend.h"

namespace {

enum class FaultAction : uint8_t { kFail, kKill, kSignal };
enum class DiskCall : uint8_t { kWrite, kOther };

struct FaultSwitch {
  uint32_t counted;  // calls counted since the switch was set
  uint32_t target;   // the call that fails or kills; 0 for none
  DosCode code;
  FaultAction action;
  int signalNumber;
  bool inStartedProgram;  // a started program's calls (the layer's own unpacker) are not the job's
};

FaultSwitch faultSwitch;

// A disk-full fault shows only at a write, so then only writes are counted.
bool Counts(DiskCall call) {
  return faultSwitch.action != FaultAction::kFail || faultSwitch.code != kDiskFull ||
         call == DiskCall::kWrite;
}

// 0 for a call that goes ahead, else the code it fails with.
DosCode TakeDiskFault(DiskCall call) {
  if (faultSwitch.inStartedProgram || !Counts(call)) return kSuccess;
  if (++faultSwitch.counted != faultSwitch.target || faultSwitch.target == 0) return kSuccess;
  if (faultSwitch.action == FaultAction::kKill) KillProcessForTest();
  if (faultSwitch.action == FaultAction::kSignal) SignalProcessForTest(faultSwitch.signalNumber);
  return faultSwitch.code;
}

}  // namespace

void SetDiskFaultForTest(uint32_t callNumber, DosCode code) {
  faultSwitch = FaultSwitch{0, callNumber, code, FaultAction::kFail, 0, false};
}

void SetDiskKillForTest(uint32_t callNumber) {
  faultSwitch = FaultSwitch{0, callNumber, kSuccess, FaultAction::kKill, 0, false};
}

void SetDiskSignalForTest(uint32_t callNumber, int signalNumber) {
  faultSwitch = FaultSwitch{0, callNumber, kSuccess, FaultAction::kSignal, signalNumber, false};
}

uint32_t DiskCallsForTest() {
  return faultSwitch.counted;
}

// Each call of backend.h reaches the backend's own (the linker's __real_ name) only when the
// switch lets it; the __wrap_ names are the ones every caller is linked to, by the calls' plain C
// names that CMakeLists.txt gives to --wrap.
extern "C" {
DosCode __real_ChangeDirectory(Text path);
DosCode __real_MakeDirectory(Text path);
DosCode __real_OpenFileToRead(Text name, FileHandle* handle);
DosCode __real_CreateFile(Text name, FileHandle* handle);
DosCode __real_ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got);
DosCode __real_WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count,
                           uint16_t* taken);
DosCode __real_CloseFile(FileHandle handle);
DosCode __real_DeleteFile(Text name);
DosCode __real_RenameFile(Text name, Text newName);
void __real_RunProgram(Text path, Text commandLine);

DosCode __wrap_ChangeDirectory(Text path) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther); fault != kSuccess) return fault;
  return __real_ChangeDirectory(path);
}

DosCode __wrap_MakeDirectory(Text path) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther); fault != kSuccess) return fault;
  return __real_MakeDirectory(path);
}

DosCode __wrap_OpenFileToRead(Text name, FileHandle* handle) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther); fault != kSuccess) return fault;
  return __real_OpenFileToRead(name, handle);
}

DosCode __wrap_CreateFile(Text name, FileHandle* handle) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther); fault != kSuccess) return fault;
  return __real_CreateFile(name, handle);
}

DosCode __wrap_ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  *got = 0;
  if (DosCode fault = TakeDiskFault(DiskCall::kOther); fault != kSuccess) return fault;
  return __real_ReadFromFile(handle, into, count, got);
}

// A disk-full fault makes the write take nothing and report no error, as DOS does.
DosCode __wrap_WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count,
                           uint16_t* taken) {
  *taken = 0;
  if (DosCode fault = TakeDiskFault(DiskCall::kWrite); fault != kSuccess)
    return fault == kDiskFull ? kSuccess : fault;
  return __real_WriteToFile(handle, bytes, count, taken);
}

DosCode __wrap_CloseFile(FileHandle handle) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther); fault != kSuccess) return fault;
  return __real_CloseFile(handle);
}

DosCode __wrap_DeleteFile(Text name) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther); fault != kSuccess) return fault;
  return __real_DeleteFile(name);
}

DosCode __wrap_RenameFile(Text name, Text newName) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther); fault != kSuccess) return fault;
  return __real_RenameFile(name, newName);
}

// What a started program does on the disk is its own, not the job's: neither counted nor failed.
void __wrap_RunProgram(Text path, Text commandLine) {
  faultSwitch.inStartedProgram = true;
  __real_RunProgram(path, commandLine);
  faultSwitch.inStartedProgram = false;
}
}
