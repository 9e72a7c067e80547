// The module both power-cut tests install: a program holding a NUL and a 0xff, its document and
// a data file of many blocks, in a real self-unpacking archive of the host directory; and what a
// reinstallation of it starts from.
#pragma once

#include <string>

#include "support/archive_maker.h"
#include "support/temp_tree.h"

// The module's three files in `files`.
inline void WriteModuleFiles(const TempTree& files) {
  files.WriteFile("DUSKFANG.EXE", std::string("MZ the module's program") + '\0' + "\xff");
  files.WriteFile("DUSKFANG.DOC", "How to play.\r\n");
  files.WriteFile("DUSKFANG.DAT", std::string(70000, 'd'));
}

// The three files of `files`, as they stand now, zipped into `host`/DUSKZIP.EXE.
inline void MakeModuleArchive(const TempTree& files, const std::string& host) {
  MakeSelfUnpackingArchive(files.root, host + "/DUSKZIP.EXE", true, "",
                           "DUSKFANG.EXE DUSKFANG.DOC DUSKFANG.DAT");
}

// After a first installation into `host`: an older configuration in the module directory, a
// second edition of the document in a new archive, and the delivered DUSKINST.EXE back in place.
inline void ReadyTheReinstallation(const TempTree& files, const std::string& host) {
  const std::string module = host + "/DUSKFANG";
  WriteFileBytes(module + "/DUSKFANG.CFG", "SYSOPNAME Old\r\nBBSNAME Old\r\nDONATE Old\r\n");
  files.WriteFile("DUSKFANG.DOC", "How to play, second edition.\r\n");
  MakeModuleArchive(files, host);
  WriteFileBytes(host + "/DUSKINST.EXE", FileBytes(module + "/DUSKINST.EXE"));
}
