// Ordinary accounts for the tests that play another local user against the installer: made with
// useradd when the tests run as root (a name of their own, removed afterwards), and helper
// processes that act as such an account, woken by inotify when the installer reaches a file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

struct HostileAccount {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;       // the account's own group
  std::string reason;  // why there is no account (not root, useradd failed); "" when made

  // `role` tells apart two accounts of one test.
  explicit HostileAccount(const std::string& role);
  HostileAccount(const HostileAccount&) = delete;
  HostileAccount& operator=(const HostileAccount&) = delete;
  ~HostileAccount();

  // In a child: from now on the account alone, without root's supplementary groups. Ends the
  // child (status 125) when it cannot.
  void Become() const;
};

// A process acting as an account. It reports by lines: "ready" once it watches, then whatever
// its job tells.
struct AccountHelper {
  pid_t pid = -1;
  int reports = -1;  // the helper's report lines
  int orders = -1;   // lines to the helper

  AccountHelper() = default;
  AccountHelper(const AccountHelper&) = delete;
  AccountHelper& operator=(const AccountHelper&) = delete;
  ~AccountHelper();  // kills a helper still running
};

// Starts `job` as `account`; it reads orders from its first argument and reports to its second.
void StartHelper(AccountHelper& helper, const HostileAccount& account,
                 const std::function<void(int orders, int reports)>& job);
// The helper's next report line, or "<none>" when it sent none within a few seconds.
std::string NextReport(AccountHelper& helper);
void Order(AccountHelper& helper, const std::string& line);
// The helper's exit status, waiting for its end.
int HelperStatus(AccountHelper& helper);

// In a helper: writes one report line.
void Report(int reports, const std::string& line);
// In a helper: the next order line, "" at the end of the orders.
std::string NextOrder(int orders);
// In a helper: watches `directory` for `events` (IN_CREATE, IN_CLOSE_WRITE, IN_MOVED_TO...),
// reports "ready", and returns once an event of those names the entry `name`. False when the
// watch cannot be set.
bool AwaitEntryEvent(int reports, const std::string& directory, uint32_t events,
                     const std::string& name);
