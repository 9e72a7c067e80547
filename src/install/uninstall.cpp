/*
 * Rewrites the parent directory's host list without the module entry, leaving DUSKFANG and its
 * files on disk.
 */
#include "install/uninstall.h"

#include "install/host_list.h"
#include "install/key_pause.h"
#include "platform/bounded_text.h"
#include "platform/console.h"
#include "platform/disk_services.h"

namespace {

constexpr uint16_t kSourceFile = kUninstallSource;

}  // namespace

void Uninstall() {
  ClearScreen();
  SetTextColour(Palette::kCyan);
  WriteLine(TextOf(""));
  WriteLine(TextOf("This will remove all traces of DuskFang from your 3RDPARTY.DAT!"));
  WriteLine(TextOf(""));
  // RewriteHostList opens 3RDPARTY.DAT by its bare name, so the step up comes first.
  Check(ChangeDirectory(TextOf("..")), kSourceFile);
  RewriteHostList(HostListForm::kRemoving);
  WaitForKey();
}
