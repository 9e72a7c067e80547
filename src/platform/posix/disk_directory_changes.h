// This host's side of a directory change (native/disk_directory_host.h declares the calls): the
// walk into the new directory, and the existing directory a MakeDirectory found that the change
// which follows may not enter.
#pragma once

#include "platform/native/disk_directory_host.h"
#include "platform/posix/disk_names.h"

// MakeDirectory found `name` existing: when the trust rule's ReusableDirectory refuses it as one
// the installer made, the change into it that follows is refused.
void NoteFoundDirectory(const HostName& name);

// The disk has moved on: a directory noted is no longer refused.
void ForgetFoundDirectory();
