#include "dos/dos_host.h"

std::string Fixture(const std::string& name) {
  return FileBytes(std::string(E2E_FIXTURES "/") + name);
}

void DeliverHost(const DosTree& tree, bool withHostList) {
  DeliverInstaller(tree, "LORD");
  if (withHostList) PutFile(OnDriveC(tree, "LORD/3RDPARTY.DAT"), Fixture("host/3RDPARTY.DAT"));
}

std::string InstallationKeys(const std::string& hostAnswer) {
  return Typed("1" + hostAnswer + "\rAda Quill\rThe Lantern Board\rBo Rook\r");
}
