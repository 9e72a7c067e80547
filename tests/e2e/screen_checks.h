// What the end-to-end tests expect to see on the terminal, and the waits for it.
#pragma once

#include <string>

#include "e2e/terminal_harness.h"

// PC colours as libvterm reports the SGR codes the installer sends for them.
constexpr int kGreen = 2;         // PC 2, SGR 32
constexpr int kCyan = 6;          // PC 3, SGR 36
constexpr int kBrightWhite = 15;  // PC 15, SGR 97

extern const std::string kMenuTitle;
// The dialogue's questions and the texts its pauses follow.
extern const std::string kHostQuestion;
extern const std::string kSysOpQuestion;
extern const std::string kBbsQuestion;
extern const std::string kDonorQuestion;
extern const std::string kCfgWritten;
extern const std::string kUnzipping;
extern const std::string kRemovalNotice;
// What follows a member's name when the archive asks before replacing its file.
extern const std::string kReplaceQuestion;

// A text expected at a place, its visible characters in one colour (a blank shows no colour).
struct Expected {
  int row;
  int column;
  std::string text;
  int colour;
};
void ExpectText(const Terminal& terminal, const Expected& expected);

// The screen every menu pass leaves while it waits, cell by cell, cursor included.
void ExpectMenuScreen(const Terminal& terminal);
// The menu's cells as an end at the menu leaves them, the cursor at the start of the line below.
void ExpectMenuLeftAtEnd(const Terminal& terminal);

// The menu has been drawn `draws` times in all and waits with the cursor after its last text.
bool MenuDrawn(Terminal& terminal, int draws);

// At the menu's `draws`th drawing, "q" ends the program with status 0. Stops at the first wait
// that fails.
void QuitAtTheMenu(Terminal& terminal, int draws);

// The cursor waits right behind `prompt` on its row.
bool Prompted(Terminal& terminal, const std::string& prompt);

// "Hit Any Key" stands right above the cursor, below a row holding `earlier`.
bool PausedAfter(Terminal& terminal, const std::string& earlier);

// The three answers of a new installation, in the order they are asked.
struct InstallationAnswers {
  const char* sysOp = "Ada Quill";
  const char* bbs = "The Lantern Board";
  const char* donor = "Bo Rook";
};

// Menu choice 1 with the host directory `typedHost` and the three answers, up to the pause after
// the configuration file.
void InstallUpToTheConfiguration(Terminal& terminal, const std::string& typedHost,
                                 const InstallationAnswers& answers = {});

// Menu choice 1 at the menu's `menuDraws`th drawing, the host directory `host` and "Ada" to each
// question, past the pause after the configuration file: up to the moment "UnZipping Files..."
// is written. Stops at the first wait that fails.
void InstallUpToTheArchive(Terminal& terminal, const std::string& host, int menuDraws);
