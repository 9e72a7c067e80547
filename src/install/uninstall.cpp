#include "install/uninstall.h"

#include "install/host_list.h"
#include "install/key_pause.h"
#include "install/run_error_checks.h"
#include "platform/bounded_text.h"
#include "platform/console.h"

namespace {

// The run-error location of the check of this file.
constexpr RunErrorLocation kGoingToHostDirectory{kUninstallSource, 0x01};

}  // namespace

void Uninstall() {
  ClearScreen();
  SetTextColour(Palette::kCyan);
  WriteLine(TextOf(""));
  WriteLine(TextOf("This will remove all traces of DuskFang from your 3RDPARTY.DAT!"));
  WriteLine(TextOf(""));
  Check(ChangeDirectory(TextOf("..")), kGoingToHostDirectory);
  RewriteHostList(HostListForm::kRemoving);
  WaitForKey();
}
