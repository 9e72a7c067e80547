// Terminal bytes to PC keys: escape sequences, Alt keys, UTF-8, a lone Esc and garbage.
#include "platform/posix/keyboard_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

DecodedKey Decode(const std::string& bytes, bool final) {
  return DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), final);
}

struct KeyCase {
  const char* bytes;
  uint8_t character, scanCode;
};

// Each sequence, with a key after it, gives its key and takes exactly its bytes.
template <size_t Count>
void ExpectKeys(const KeyCase (&cases)[Count]) {
  for (const KeyCase& c : cases) {
    const std::string bytes = c.bytes;
    const DecodedKey decoded = Decode(bytes + "x", false);
    EXPECT_TRUE(decoded.produced) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.consumed, bytes.size()) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.key.character, c.character) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.key.scanCode, c.scanCode) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoderTest, WholeSequencesGiveTheirPcKey) {
  const KeyCase cases[] = {
      // F1-F12: xterm, VT220 and the Linux console
      {"\x1bOP", 0, 59},
      {"\x1bOQ", 0, 60},
      {"\x1bOR", 0, 61},
      {"\x1bOS", 0, 62},
      {"\x1b[11~", 0, 59},
      {"\x1b[15~", 0, 63},
      {"\x1b[17~", 0, 64},
      {"\x1b[21~", 0, 68},
      {"\x1b[23~", 0, 133},
      {"\x1b[24~", 0, 134},
      {"\x1b[[A", 0, 59},
      {"\x1b[[E", 0, 63},
      // modified function keys
      {"\x1b[1;2P", 0, 84},
      {"\x1b[1;5P", 0, 94},
      {"\x1b[1;3P", 0, 104},
      {"\x1b[21;2~", 0, 93},
      {"\x1b[21;5~", 0, 103},
      {"\x1b[21;3~", 0, 113},
      {"\x1b[21;7~", 0, 113},
      {"\x1bO2Q", 0, 85},
      {"\x1b[25~", 0, 84},
      {"\x1b[34~", 0, 91},
      // cursor and editing keys
      {"\x1b[A", 0, 72},
      {"\x1b[B", 0, 80},
      {"\x1b[C", 0, 77},
      {"\x1b[D", 0, 75},
      {"\x1bOA", 0, 72},
      {"\x1b[H", 0, 71},
      {"\x1b[F", 0, 79},
      {"\x1b[1~", 0, 71},
      {"\x1b[4~", 0, 79},
      {"\x1b[7~", 0, 71},
      {"\x1b[8~", 0, 79},
      {"\x1b[2~", 0, 82},
      {"\x1b[3~", 0, 83},
      {"\x1b[5~", 0, 73},
      {"\x1b[6~", 0, 81},
      {"\x1b[1;5D", 0, 115},
      {"\x1b[6;3~", 0, 161},
      {"\x1b[1;2A", 0, 72},
      // Alt keys
      {"\x1bn", 0, 49},
      {"\x1bN", 0, 49},
      {"\x1bq", 0, 16},
      {"\x1bz", 0, 44},
      {"\x1b"
       "1",
       0, 120},
      // plain keys
      {"\r", 13, 0x1C},
      {"\x7f", 8, 0x0E},
      {"\b", 8, 0x0E},
      {"a", 'a', 0},
      {"Q", 'Q', 0},
      {"\x03", 3, 0},
      {"\x13", 19, 0},
      {"\x1a", 26, 0},
  };
  ExpectKeys(cases);
}

TEST(KeyDecoderTest, UnfinishedSequenceWaitsThenIsDecidedAsItStands) {
  for (const std::string begun :
       {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc3", "\xe2\x96"})
    EXPECT_EQ(Decode(begun, false).consumed, 0u) << testing::PrintToString(begun);

  const DecodedKey loneEsc = Decode("\x1b", true);
  EXPECT_TRUE(loneEsc.produced);
  EXPECT_EQ(loneEsc.consumed, 1u);
  EXPECT_EQ(loneEsc.key.character, 27);

  const DecodedKey cutCsi = Decode("\x1b[1;5", true);  // Esc, then the rest as typed
  EXPECT_EQ(cutCsi.consumed, 1u);
  EXPECT_EQ(cutCsi.key.character, 27);

  const DecodedKey altO = Decode("\x1bO", true);
  EXPECT_EQ(altO.consumed, 2u);
  EXPECT_EQ(altO.key.scanCode, 24);

  const DecodedKey cutUtf8 = Decode("\xe2\x96", true);
  EXPECT_FALSE(cutUtf8.produced);
  EXPECT_EQ(cutUtf8.consumed, 1u);
}

// rxvt-unicode's own forms of modified keys, and Alt as an ESC in front of a whole sequence.
TEST(KeyDecoderTest, RxvtFormsGiveTheirPcKey) {
  const KeyCase cases[] = {
      {"\x1b[11^", 0, 94},       // Ctrl+F1
      {"\x1b[21^", 0, 103},      // Ctrl+F10
      {"\x1b[23$", 0, 135},      // Shift+F11
      {"\x1b[11@", 0, 94},       // Ctrl+Shift+F1: Ctrl counts first
      {"\x1b[6^", 0, 118},       // Ctrl+PgDn
      {"\x1b[5^", 0, 132},       // Ctrl+PgUp
      {"\x1b[7^", 0, 119},       // Ctrl+Home
      {"\x1b[3$", 0, 83},        // Shift+Del
      {"\x1bOa", 0, 141},        // Ctrl+Up
      {"\x1bOb", 0, 145},        // Ctrl+Down
      {"\x1bOc", 0, 116},        // Ctrl+Right
      {"\x1bOd", 0, 115},        // Ctrl+Left
      {"\x1b[a", 0, 72},         // Shift+Up
      {"\x1b[d", 0, 75},         // Shift+Left
      {"\x1b\x1b[21~", 0, 113},  // Alt+F10
      {"\x1b\x1b[11~", 0, 104},  // Alt+F1
      {"\x1b\x1bOP", 0, 104},    // Alt+F1, xterm's form of F1
      {"\x1b\x1b[6~", 0, 161},   // Alt+PgDn
      {"\x1b\x1b[A", 0, 152},    // Alt+Up
      {"\x1b\x1bOa", 0, 152},    // Alt+Ctrl+Up: Alt counts first
      {"\x1b\x1b[11^", 0, 104},  // Alt+Ctrl+F1
      {"\x1b\x1b[[A", 0, 104},   // Alt+F1 on the Linux console
  };
  ExpectKeys(cases);
}

TEST(KeyDecoderTest, EscInFrontOfAnUnfinishedOrUnknownSequence) {
  EXPECT_EQ(Decode("\x1b\x1b[21", false).consumed, 0u);  // waits for the rest
  const DecodedKey cut = Decode("\x1b\x1b[21", true);    // Esc, then the rest as typed
  EXPECT_EQ(cut.consumed, 1u);
  EXPECT_EQ(cut.key.character, 27);
  const DecodedKey escThenAltO = Decode("\x1b\x1bO", true);
  EXPECT_EQ(escThenAltO.consumed, 1u);
  EXPECT_EQ(escThenAltO.key.character, 27);
  const DecodedKey unknown = Decode("\x1b\x1b[99~a", false);  // dropped whole, ESC included
  EXPECT_FALSE(unknown.produced);
  EXPECT_EQ(unknown.consumed, 6u);
}

TEST(KeyDecoderTest, EscFollowedByAnotherKeyIsEscAlone) {
  for (const std::string bytes : {"\x1b\x1bn", "\x1b\x1b\x1b", "\x1b ", "\x1b\r"}) {
    const DecodedKey decoded = Decode(bytes, false);
    EXPECT_EQ(decoded.consumed, 1u);
    EXPECT_EQ(decoded.key.character, 27);
  }
}

struct Utf8Case {
  const char* bytes;
  bool produced;
  uint8_t character;
  size_t consumed;
};

TEST(KeyDecoderTest, Utf8ArrivesAsItsCodePage437ByteOrIsDropped) {
  const Utf8Case cases[] = {
      {"\xc3\xa9", true, 0x82, 2},      // é
      {"\xc3\xbc", true, 0x81, 2},      // ü
      {"\xc3\x87", true, 0x80, 2},      // Ç, the first glyph above ASCII
      {"\xc2\xa3", true, 0x9C, 2},      // £
      {"\xe2\x96\x91", true, 0xB0, 3},  // light shade
      {"\xce\xb1", true, 0xE0, 2},      // alpha
      {"\xc2\xa0", true, 0xFF, 2},      // no-break space
      {"\xe2\x82\xac", false, 0, 3},    // euro sign: not in the code page
      {"\xf0\x9f\x98\x80", false, 0, 4},
      {"\xe0\x83\xa9", false, 0, 3},  // overlong é
      {"\xc1\xa9", false, 0, 1},      // impossible lead byte
      {"\xa9", false, 0, 1},          // stray continuation byte
      {"\xc3"
       "A",
       false, 0, 1},  // broken sequence: the A stays
      {"\xff", false, 0, 1},
  };
  for (const Utf8Case& c : cases) {
    const DecodedKey decoded = Decode(c.bytes, false);
    EXPECT_EQ(decoded.produced, c.produced) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(decoded.consumed, c.consumed) << testing::PrintToString(std::string(c.bytes));
    if (c.produced) {
      EXPECT_EQ(decoded.key.character, c.character);
    }
  }
}

// Every key the bytes make, decoded as the terminal reader does, the last one final.
std::string KeysOf(const std::string& bytes) {
  std::string keys;
  for (size_t at = 0; at < bytes.size();) {
    const DecodedKey decoded = Decode(bytes.substr(at), true);
    if (decoded.consumed == 0) break;
    if (decoded.produced) keys.push_back(static_cast<char>(decoded.key.character));
    at += decoded.consumed;
  }
  return keys;
}

// A letter and the combining mark after it arrive as the precomposed letter's byte; a mark with
// nothing to compose with, or whose composition the code page lacks, is dropped.
TEST(KeyDecoderTest, CombiningMarkIsComposedWithItsLetter) {
  const struct {
    const char* typed;
    const char* keys;
  } cases[] = {
      {"e\xcc\x81", "\x82"},          // e + acute
      {"E\xcc\x81", "\x90"},          // E + acute
      {"u\xcc\x88", "\x81"},          // u + diaeresis
      {"e\xcc\x80", "\x8a"},          // e + grave
      {"A\xcc\x8a", "\x8f"},          // A + ring
      {"c\xcc\xa7", "\x87"},          // c + cedilla
      {"N\xcc\x83", "\xa5"},          // N + tilde
      {"y\xcc\x88", "\x98"},          // y + diaeresis
      {"Jose\xcc\x81!", "Jos\x82!"},  // within a word
      {"\xcc\x81", ""},               // a lone mark
      {"x\xcc\x81", "x"},             // no x with acute
      {"e\xcc\xa7", "e"},             // e with cedilla: not in the code page
      {"e\xcc\x81\xcc\x81", "\x82"},  // a second mark stays unattached
      {"\xc3\xa9\xcc\x81", "\x82"},   // precomposed, then a stray mark
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeysOf(c.typed), c.keys) << testing::PrintToString(std::string(c.typed));
}

// A letter that can take a mark waits the short wait for it, and is the letter when none comes.
TEST(KeyDecoderTest, LetterWaitsForAMarkOnlyWhileBytesMayFollow) {
  EXPECT_EQ(Decode("e", false).consumed, 0u);
  EXPECT_EQ(Decode("e\xcc", false).consumed, 0u);
  for (const std::string decided : {"ex", "e\xcc", "e"}) {
    const DecodedKey decoded = Decode(decided, decided == "ex" ? false : true);
    EXPECT_TRUE(decoded.produced) << testing::PrintToString(decided);
    EXPECT_EQ(decoded.consumed, 1u) << testing::PrintToString(decided);
    EXPECT_EQ(decoded.key.character, 'e') << testing::PrintToString(decided);
  }
  const DecodedKey noMark = Decode("x", false);  // no x takes a mark: no wait
  EXPECT_EQ(noMark.consumed, 1u);
  EXPECT_EQ(noMark.key.character, 'x');
}

// What keys send in modes another program left on, should the reset at take-over not reach the
// terminal: the application keypad, and the kitty keyboard protocol's "CSI code ; modifiers u".
TEST(KeyDecoderTest, KeypadAndKittyFormsGiveTheirPcKey) {
  const KeyCase cases[] = {
      {"\x1bOM", 13, 0x1C},   {"\x1bOp", '0', 0},     {"\x1bOy", '9', 0},   {"\x1bOk", '+', 0},
      {"\x1bOm", '-', 0},     {"\x1bOj", '*', 0},     {"\x1bOo", '/', 0},   {"\x1bOn", '.', 0},
      {"\x1b[27u", 27, 0x01}, {"\x1b[13u", 13, 0x1C}, {"\x1b[9u", 9, 0},    {"\x1b[127u", 8, 0x0E},
      {"\x1b[97;5u", 1, 0},   {"\x1b[99;5u", 3, 0},   {"\x1b[97u", 'a', 0}, {"\x1b[110;3u", 0, 49},
  };
  ExpectKeys(cases);
}

// Mouse reports are no keys, whole: X10's "CSI M" and three bytes, and the SGR form.
TEST(KeyDecoderTest, MouseReportsAreDroppedWhole) {
  for (const std::string report : {"\x1b[M !!", "\x1b[M#!!", "\x1b[<0;12;5M", "\x1b[<0;12;5m"}) {
    const DecodedKey decoded = Decode(report + "x", false);
    EXPECT_FALSE(decoded.produced) << testing::PrintToString(report);
    EXPECT_EQ(decoded.consumed, report.size()) << testing::PrintToString(report);
  }
}

TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  for (const std::string bytes : {"\x1b[200~", "\x1b[?1;2c", "\x1b[24;80R", "\x1b[I", "\x1b[1;2;3A",
                                  "\x1b[99~", "\x1bOz", "\x1b[[Z", "\x1b[ q"}) {
    const DecodedKey decoded = Decode(bytes + "a", false);
    EXPECT_FALSE(decoded.produced) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.consumed, bytes.size()) << testing::PrintToString(bytes);
  }
  const DecodedKey broken = Decode("\x1b[12\r", false);  // a control byte breaks the sequence
  EXPECT_FALSE(broken.produced);
  EXPECT_EQ(broken.consumed, 4u);
}

TEST(KeyDecoderTest, ALongUnfinishedSequenceIsDecidedWithoutWaiting) {
  const std::string longCsi = "\x1b[" + std::string(40, '1');
  const DecodedKey decoded = Decode(longCsi, false);
  EXPECT_GT(decoded.consumed, 0u);
  EXPECT_LE(decoded.consumed, kLongestKeySequence);
}

// Random input: the decoder always moves on once it must decide, never takes more than it was
// given, and ends on every stream.
TEST(KeyDecoderTest, RandomBytesAreAllAccountedFor) {
  std::mt19937 random(1234);
  const std::string alphabet = "\x1b[O;0123456789~ABCDHPQRSZ[a\r\x7f\xc3\xa9\xe2\x96\x91\xff\x80";
  for (int round = 0; round < 2000; ++round) {
    std::string stream;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i)
      stream.push_back(random() % 4 == 0 ? static_cast<char>(random() % 256)
                                         : alphabet[random() % alphabet.size()]);
    size_t at = 0;
    int steps = 0;
    while (at < stream.size()) {
      const std::string rest = stream.substr(at);
      DecodedKey decoded = Decode(rest, false);
      ASSERT_LE(decoded.consumed, rest.size());
      if (decoded.consumed == 0) decoded = Decode(rest, true);
      ASSERT_GE(decoded.consumed, 1u) << testing::PrintToString(rest);
      ASSERT_LE(decoded.consumed, rest.size());
      at += decoded.consumed;
      ASSERT_LT(++steps, 1000);
    }
  }
}

}  // namespace
