#include "fault/disk_fault_switch.h"

#include <signal.h>
#include <unistd.h>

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
  if (faultSwitch.inStartedProgram || !Counts(call)) return 0;
  if (++faultSwitch.counted != faultSwitch.target || faultSwitch.target == 0) return 0;
  if (faultSwitch.action == FaultAction::kKill) kill(getpid(), SIGKILL);
  if (faultSwitch.action == FaultAction::kSignal) kill(getpid(), faultSwitch.signalNumber);
  return faultSwitch.code;
}

}  // namespace

void SetDiskFaultForTest(uint32_t callNumber, DosCode code) {
  faultSwitch = FaultSwitch{0, callNumber, code, FaultAction::kFail, 0, false};
}

void SetDiskKillForTest(uint32_t callNumber) {
  faultSwitch = FaultSwitch{0, callNumber, 0, FaultAction::kKill, 0, false};
}

void SetDiskSignalForTest(uint32_t callNumber, int signalNumber) {
  faultSwitch = FaultSwitch{0, callNumber, 0, FaultAction::kSignal, signalNumber, false};
}

uint32_t DiskCallsForTest() {
  return faultSwitch.counted;
}

// Each call of backend.h reaches the backend's own (the linker's __real_ name) only when the
// switch lets it; the __wrap_ names are the ones every caller is linked to. The names are the
// calls' mangled names, as CMakeLists.txt gives them to --wrap.
#define REAL(name) asm("__real_" name)
#define WRAPPED(name) asm("__wrap_" name)

DosCode RealChangeDirectory(Text path) REAL("_Z15ChangeDirectory4Text");
DosCode RealMakeDirectory(Text path) REAL("_Z13MakeDirectory4Text");
DosCode RealOpenFile(Text name, FileHandle* handle) REAL("_Z8OpenFile4TextPt");
DosCode RealCreateFile(Text name, FileHandle* handle) REAL("_Z10CreateFile4TextPt");
DosCode RealReadFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got)
    REAL("_Z8ReadFiletPhtPt");
DosCode RealWriteFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken)
    REAL("_Z9WriteFiletPKhtPt");
DosCode RealCloseFile(FileHandle handle) REAL("_Z9CloseFilet");
DosCode RealDeleteFile(Text name) REAL("_Z10DeleteFile4Text");
DosCode RealRenameFile(Text name, Text newName) REAL("_Z10RenameFile4TextS_");

DosCode SwitchedChangeDirectory(Text path) WRAPPED("_Z15ChangeDirectory4Text");
DosCode SwitchedChangeDirectory(Text path) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther)) return fault;
  return RealChangeDirectory(path);
}

DosCode SwitchedMakeDirectory(Text path) WRAPPED("_Z13MakeDirectory4Text");
DosCode SwitchedMakeDirectory(Text path) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther)) return fault;
  return RealMakeDirectory(path);
}

DosCode SwitchedOpenFile(Text name, FileHandle* handle) WRAPPED("_Z8OpenFile4TextPt");
DosCode SwitchedOpenFile(Text name, FileHandle* handle) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther)) return fault;
  return RealOpenFile(name, handle);
}

DosCode SwitchedCreateFile(Text name, FileHandle* handle) WRAPPED("_Z10CreateFile4TextPt");
DosCode SwitchedCreateFile(Text name, FileHandle* handle) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther)) return fault;
  return RealCreateFile(name, handle);
}

DosCode SwitchedReadFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got)
    WRAPPED("_Z8ReadFiletPhtPt");
DosCode SwitchedReadFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  *got = 0;
  if (DosCode fault = TakeDiskFault(DiskCall::kOther)) return fault;
  return RealReadFile(handle, into, count, got);
}

// A disk-full fault makes the write take nothing and report no error, as DOS does.
DosCode SwitchedWriteFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken)
    WRAPPED("_Z9WriteFiletPKhtPt");
DosCode SwitchedWriteFile(FileHandle handle, const uint8_t* bytes, uint16_t count,
                          uint16_t* taken) {
  *taken = 0;
  if (DosCode fault = TakeDiskFault(DiskCall::kWrite)) return fault == kDiskFull ? 0 : fault;
  return RealWriteFile(handle, bytes, count, taken);
}

DosCode SwitchedCloseFile(FileHandle handle) WRAPPED("_Z9CloseFilet");
DosCode SwitchedCloseFile(FileHandle handle) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther)) return fault;
  return RealCloseFile(handle);
}

DosCode SwitchedDeleteFile(Text name) WRAPPED("_Z10DeleteFile4Text");
DosCode SwitchedDeleteFile(Text name) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther)) return fault;
  return RealDeleteFile(name);
}

DosCode SwitchedRenameFile(Text name, Text newName) WRAPPED("_Z10RenameFile4TextS_");
DosCode SwitchedRenameFile(Text name, Text newName) {
  if (DosCode fault = TakeDiskFault(DiskCall::kOther)) return fault;
  return RealRenameFile(name, newName);
}

// What a started program does on the disk is its own, not the job's: neither counted nor failed.
void RealRunProgram(Text path, Text commandLine) REAL("_Z10RunProgram4TextS_");
void SwitchedRunProgram(Text path, Text commandLine) WRAPPED("_Z10RunProgram4TextS_");
void SwitchedRunProgram(Text path, Text commandLine) {
  faultSwitch.inStartedProgram = true;
  RealRunProgram(path, commandLine);
  faultSwitch.inStartedProgram = false;
}
