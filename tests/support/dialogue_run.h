// Runs one dialogue scenario in a forked child, so every scenario starts fresh: no pending scan
// code, no line template, its own current directory and open files.
//
//   DialogueResult result = RunDialogue(tree.path(), Keys("1") + Keys("C:\\BBS\r"),
//                                       [] { NewInstallation(); });
//   EXPECT_EQ(result.exitStatus, 254);             // the keys ran dry at the next question
//   EXPECT_EQ(RowText(result.screen, 0), "...");   // the screen when the child ended
//   EXPECT_EQ(result.standardOutput, "");          // the run-error report, if any
//
// The child changes to startDirectory, queues the keys, runs body() on the scripted console and
// then ends with EndProgram(0). The body may be a capture-less lambda.
#pragma once

#include <string>

#include "platform/text_screen.h"
#include "support/scripted_console.h"

struct DialogueResult {
  int exitStatus;         // the child's exit status, -1 when a signal ended it
  int endingSignal;       // the signal that ended the child, 0 when it exited
  bool screenReported;    // the child handed over at least one screen
  TextScreen screen;      // the screen at the child's last ReleaseConsole
  uint32_t screenClears;  // ClearScreen calls until then
  std::string standardOutput;
};

// A child still running after this many seconds is killed (exitStatus -1, endingSignal SIGALRM;
// on Windows, which has no signals, endingSignal 0).
constexpr unsigned kDialogueTimeLimitSeconds = 20;

DialogueResult RunDialogue(const std::string& startDirectory, const KeyScript& keys,
                           void (*body)());

// The runners' part: the screen and clears of the last ScreenReport in `screenBytes` (the raw
// reports of a child), screenReported false when there is none.
void TakeLastScreen(const std::string& screenBytes, DialogueResult& result);
