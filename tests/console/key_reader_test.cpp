// Single-key reads, line editing and Ctrl-Break on the scripted console, each scenario in a fresh
// child. The bodies report what the reads returned on standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/backend.h"
#include "platform/console.h"
#include "support/dialogue_run.h"

namespace {

constexpr uint8_t kF1 = 59;
constexpr uint8_t kUp = 72;

// Writes straight to the descriptor, so nothing reported is left in a stdio buffer when the child
// ends.
void Report(const std::string& text) {
  (void)!write(STDOUT_FILENO, text.data(), text.size());
}

template <uint16_t Capacity>
void ReadAndReport() {
  // The brackets make an empty answer visible, as "[]", and show where one line ends and the next
  // begins.
  BoundedText<Capacity> answer;
  ReadLineBounded(answer);
  Report("[" + std::string(answer.bytes, answer.length) + "]");
}

// The second read starts with the first line held as its template, which the cases with Ctrl-D and
// Ctrl-F on a second line depend on.
void TwoLinesOf40() {
  ReadAndReport<40>();
  ReadAndReport<40>();
}

void KeyCharThenLine() {
  Report(std::to_string(ReadKeyChar()) + " ");
  ReadAndReport<40>();
}

void TwoKeyChars() {
  Report(std::to_string(ReadKeyChar()) + " ");
  Report(std::to_string(ReadKeyChar()));
}

// Puts five characters in front of the line, so that erasing too far would show.
void PromptThenLine() {
  WriteText(TextOf("Name:"));
  ReadAndReport<40>();
}

// The break is raised between two writes with no key read involved. The second write still shows
// its "cd" before the program ends, so the report after it must not run.
void BreakDuringWrite() {
  WriteText(TextOf("ab"));
  RaiseBreak();
  WriteText(TextOf("cd"));
  Report("not reached");
}

DialogueResult RunHere(const KeyScript& keys, void (*body)()) {
  return RunDialogue(".", keys, body);
}

TEST(ReadEditedLineTest, FiftyCharactersAtAFortyCharacterQuestion) {
  // 26 letters, 10 digits and 14 capitals make 50 characters. All 50 are echoed, but only the
  // first 40, up to "D", fit the answer.
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN";
  const DialogueResult result = RunHere(Keys(typed + "\r"), ReadAndReport<40>);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "[" + typed.substr(0, 40) + "]");
  EXPECT_EQ(RowText(result.screen, 0), typed);
  // Enter moves the cursor to the start of the next row.
  EXPECT_EQ(result.screen.cursorRow, 1);
  EXPECT_EQ(result.screen.cursorColumn, 0);
}

TEST(ReadEditedLineTest, EnterAloneGivesAnEmptyText) {
  const DialogueResult result = RunHere(Keys("\r"), ReadAndReport<40>);
  EXPECT_EQ(result.standardOutput, "[]");
  EXPECT_EQ(RowText(result.screen, 0), "");
  EXPECT_EQ(result.screen.cursorRow, 1);
}

TEST(ReadEditedLineTest, TakesAtMost126CharactersAndEchoesNoMore) {
  // The answer could hold 255, so the cut at 126 is the line editor's own limit. The echo stops
  // there too: 80 characters fill row 0 and the other 46 stand on row 1.
  const std::string typed(130, 'x');
  const DialogueResult result = RunHere(Keys(typed + "\r"), ReadAndReport<255>);
  EXPECT_EQ(result.standardOutput, "[" + std::string(126, 'x') + "]");
  EXPECT_EQ(RowText(result.screen, 0), std::string(80, 'x'));
  EXPECT_EQ(RowText(result.screen, 1), std::string(46, 'x'));
  EXPECT_EQ(result.screen.cursorRow, 2);
}

struct EditCase {
  const char* name;
  KeyScript keys;
  const char* returned;  // both lines, as the body reports them
  const char* firstRow;  // the echo of the first line
};

// Every script ends both lines with Enter, since the body reads two; a missing one would run the
// keys dry and change the exit status.
TEST(ReadEditedLineTest, EditingKeys) {
  // Erased characters stay held and can be brought back, Ctrl-D one at a time and Ctrl-F all that
  // remain. In "abcd", Esc, "X", Ctrl-F, the X takes the place of the held "a" and Ctrl-F adds
  // "bcd", giving "Xbcd". The literal with "\x13" is split before "d" because a hex escape would
  // otherwise take the "d" as another digit.
  const EditCase cases[] = {
      {"Backspace erases one", Keys("abc\bd\r\r"), "[abd][]", "abd"},
      {"Ctrl-S erases one",
       Keys("abc\x13\x13"
            "d\r\r"),
       "[ad][]", "ad"},
      {"Backspace at the start does nothing", Keys("\ba\r\r"), "[a][]", "a"},
      {"Esc erases all", Keys("abc\x1bxy\r\r"), "[xy][]", "xy"},
      {"Ctrl-A erases all", Keys("abc\x01xy\r\r"), "[xy][]", "xy"},
      {"Ctrl-D restores one erased", Keys("abcd\b\b\x04\r\r"), "[abc][]", "abc"},
      {"Ctrl-F restores all erased", Keys("abcd\x1b\x06\r\r"), "[abcd][]", "abcd"},
      {"Typing overwrites what is held", Keys("abcd\x1bX\x06\r\r"), "[Xbcd][]", "Xbcd"},
      {"Ctrl-F from the previous line", Keys("hello\r\x06\r"), "[hello][hello]", "hello"},
      {"Ctrl-D from the previous line", Keys("hello\r\x04\x04\r"), "[hello][he]", "hello"},
      {"Typed over the previous line", Keys("hello\rJ\x06\r"), "[hello][Jello]", "hello"},
      {"Template is only the entered part", Keys("abcd\b\b\r\x06\r"), "[ab][ab]", "ab"},
      {"Nothing held beyond the end", Keys("ab\x04\x06\r\r"), "[ab][]", "ab"},
      {"Other keys ignored", Keys("a\x1a\t\x02") + ExtendedKey(kF1) + Keys("b\r\r"), "[ab][]",
       "ab"},
      {"Characters above 127 taken", Keys("\x82\xdb\r\r"), "[\x82\xdb][]", "\x82\xdb"},
  };
  for (const EditCase& c : cases) {
    // Each case has a child of its own, so text held from one cannot reach the next.
    const DialogueResult result = RunHere(c.keys, TwoLinesOf40);
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_EQ(result.standardOutput, c.returned) << c.name;
    EXPECT_EQ(RowText(result.screen, 0), c.firstRow) << c.name;
  }
}

TEST(ReadEditedLineTest, ErasingEchoesBackspaceBlankBackspace) {
  // Without an Enter the keys run dry in the middle of the line, which leaves the screen as it
  // stood just after the Backspace.
  const DialogueResult result = RunHere(Keys("abc\b"), ReadAndReport<40>);
  EXPECT_EQ(result.exitStatus, kKeysRanDryStatus);
  EXPECT_EQ(RowText(result.screen, 0), "ab");
  EXPECT_EQ(result.screen.cursorColumn, 2);
}

// Nothing typed yet: the erasing keys change nothing on the screen, the prompt before the line
// included.
TEST(ReadEditedLineTest, ErasingWithNothingTypedLeavesThePromptAlone) {
  // Backspace, Ctrl-S, Esc and Ctrl-A in turn, then the keys run dry with the prompt as the only
  // text on the row.
  const DialogueResult result = RunHere(Keys("\b\x13\x1b\x01"), PromptThenLine);
  EXPECT_EQ(result.exitStatus, kKeysRanDryStatus);
  EXPECT_EQ(RowText(result.screen, 0), "Name:") << "an erasing key erased the prompt";
  EXPECT_EQ(result.screen.cursorColumn, 5) << "an erasing key moved into the prompt";
}

TEST(ReadEditedLineTest, DropsAPendingScanCode) {
  // F1 leaves 59 (";") pending; the line must not start with it.
  const DialogueResult result = RunHere(ExtendedKey(kF1) + Keys("x\r"), KeyCharThenLine);
  // The 0 is the key read's answer for F1; the line read after it returns only the "x".
  EXPECT_EQ(result.standardOutput, "0 [x]");
}

TEST(ReadKeyCharTest, ExtendedKeyGivesZeroThenItsScanCodeWithoutWaiting) {
  // Only F1 is queued: a second wait would run the keys dry (254).
  const DialogueResult result = RunHere(ExtendedKey(kF1), TwoKeyChars);
  EXPECT_EQ(result.exitStatus, 0);
  // The second read gets 59 from the key already taken, not from a new one.
  EXPECT_EQ(result.standardOutput, "0 59");
}

TEST(ReadKeyCharTest, PlainKeysAndNoEcho) {
  const DialogueResult result = RunHere(Keys("aZ"), TwoKeyChars);
  // The character codes of "a" and "Z"; a key read shows nothing on the screen.
  EXPECT_EQ(result.standardOutput, "97 90");
  EXPECT_EQ(RowText(result.screen, 0), "");
}

TEST(ReadKeyCharTest, KeysRunningDryEndWith254) {
  // The line editor ignores Up and takes the "x", but no Enter follows, so the first read never
  // returns and nothing is reported.
  const DialogueResult result = RunHere(ExtendedKey(kUp) + Keys("x"), TwoLinesOf40);
  EXPECT_EQ(result.exitStatus, kKeysRanDryStatus);
  EXPECT_EQ(result.standardOutput, "");
}

// `body` differs by case, because the break must end the program from a key read, a line read and
// a write alike.
struct BreakCase {
  const char* name;
  KeyScript keys;
  void (*body)();
  const char* firstRow;
};

// In the line case the break comes after "ab", so "^C" follows the echo and the "cd" queued behind
// it never shows.
TEST(CtrlBreakTest, EndsWithCaretCAndStatus255) {
  const BreakCase cases[] = {
      {"at a key read", CtrlBreak() + Keys("ab"), TwoKeyChars, "^C"},
      {"while editing a line", Keys("ab") + CtrlBreak() + Keys("cd\r"), TwoLinesOf40, "ab^C"},
      {"after a write", KeyScript{}, BreakDuringWrite, "abcd^C"},
  };
  for (const BreakCase& c : cases) {
    const DialogueResult result = RunHere(c.keys, c.body);
    EXPECT_EQ(result.exitStatus, 255) << c.name;
    EXPECT_EQ(RowText(result.screen, 0), c.firstRow) << c.name;
    // The cursor must be at the start of the row below "^C", so that what follows the program
    // begins on a fresh line.
    EXPECT_EQ(result.screen.cursorRow, 1) << c.name;
    EXPECT_EQ(result.screen.cursorColumn, 0) << c.name;
    // Only the body with the two writes can report this text; finding it would mean the program
    // ran on past the break.
    EXPECT_EQ(result.standardOutput.find("not reached"), std::string::npos) << c.name;
  }
}

}  // namespace
