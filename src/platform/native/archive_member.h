// What a ZIP member would be on the disk, judged before anything is written: a plain file or a
// directory below the current directory, named in code page 437 by a relative DOS path.
#pragma once

#include <cstdint>
#include <string>

#include "platform/native/zip_archive.h"

enum class MemberRefusal : uint8_t {
  kNone,
  kFromRoot,     // the name starts with a separator
  kDrive,        // the name holds a drive
  kClimbsOut,    // ".." leads above the current directory
  kBadName,      // empty, a control byte, or UTF-8 that code page 437 cannot spell
  kDevice,       // a part names a DOS device (CON, NUL.TXT, COM1, ...)
  kAltered,      // a part ends in a dot or a blank, which Windows drops
  kLink,         // a symbolic link
  kSpecialFile,  // a device, FIFO or socket
};

struct MemberPath {
  std::string dosPath;  // "\" separates; no leading or trailing separator
  bool directory;
};

MemberRefusal JudgeMember(const ZipMember& member, MemberPath* path);

// The member's name in code page 437, as the operator is shown it.
std::string ShownName(const ZipMember& member);
