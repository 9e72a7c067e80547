// The text rules against a plain model of them. The input's first two bytes choose the line
// capacity and the sequence of operations; the rest is the file, read by the rules, written back
// as lines and pieces, and copied line by line in whole runs. The files live in memory behind
// this fuzzer's own file handles, so only the text file logic is under test.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "install/host_list.h"
#include "install/text_file.h"
#include "support/text_lines.h"

namespace {

constexpr FileHandle kReadHandle = 5;
constexpr FileHandle kWriteHandle = 6;

// The file behind the reading handle, and how much of it has been fetched.
const uint8_t* fileBytes;
size_t fileSize;
size_t fetched;

// What the writing handle has been given, and whether a handover shorter than a block came.
std::vector<uint8_t> written;
bool shortHandover;

// While lines are copied in whole runs, reads may ask for less than a block (behind the bytes
// held of a line that was cut, or short enough to bring the writes back onto the block grid) and
// handovers may be of any size up to a block.
bool copyingRuns;

// Ends the run, naming the rule that broke.
void Require(bool holds, const char* rule) {
  if (holds) return;
  fprintf(stderr, "text rule broken: %s\n", rule);
  abort();
}

uint32_t NextChoice(uint32_t choices) {
  return choices * 1103515245u + 12345u;
}

// The model: the text is everything before the first Ctrl-Z; `at` is the next unread byte.
struct ModelText {
  std::vector<uint8_t> text;
  size_t at;
};

ModelText ModelOf(const uint8_t* bytes, size_t size) {
  ModelText model{{}, 0};
  for (size_t i = 0; i < size && bytes[i] != 26; ++i) model.text.push_back(bytes[i]);
  return model;
}

bool ModelAtEnd(const ModelText& model) {
  return model.at == model.text.size();
}

bool ModelNextIs(const ModelText& model, uint8_t byte) {
  return !ModelAtEnd(model) && model.text[model.at] == byte;
}

// Up to `capacity` characters, stopping before a CR or the end of the text.
std::vector<uint8_t> ModelTake(ModelText& model, size_t capacity) {
  std::vector<uint8_t> taken;
  while (!ModelAtEnd(model) && !ModelNextIs(model, 13) && taken.size() < capacity)
    taken.push_back(model.text[model.at++]);
  return taken;
}

void ModelSkipLineEnd(ModelText& model) {
  if (!ModelNextIs(model, 13)) return;
  ++model.at;
  if (ModelNextIs(model, 10)) ++model.at;
}

std::vector<uint8_t> ModelReadLine(ModelText& model, size_t capacity) {
  std::vector<uint8_t> line = ModelTake(model, capacity);
  while (!ModelAtEnd(model) && !ModelNextIs(model, 13)) ++model.at;
  ModelSkipLineEnd(model);
  return line;
}

std::vector<uint8_t> ModelReadPiece(ModelText& model, size_t capacity, bool& lineEnded) {
  std::vector<uint8_t> piece = ModelTake(model, capacity);
  lineEnded = ModelAtEnd(model) || ModelNextIs(model, 13);
  if (lineEnded) ModelSkipLineEnd(model);
  return piece;
}

bool Same(const std::vector<uint8_t>& expected, const char* got, uint16_t length) {
  return expected.size() == length && (length == 0 || memcmp(expected.data(), got, length) == 0);
}

// Blocks are fetched only when needed: never beyond the block that holds the next byte.
void RequireNoReadAhead(const ModelText& model) {
  Require(fetched <= (model.at / kTextBufferSize + 1) * kTextBufferSize,
          "a block fetched before the one holding the next byte was used up");
}

}  // namespace

DosCode OpenFileToRead(Text, FileHandle* handle) {
  *handle = kReadHandle;
  fetched = 0;
  return kSuccess;
}

DosCode ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  Require(handle == kReadHandle, "a read of a handle not open for reading");
  Require(count == kTextBufferSize || (copyingRuns && count > 0),
          "a read other than one block, or one of no bytes");
  size_t part = fileSize - fetched < count ? fileSize - fetched : count;
  memcpy(into, fileBytes + fetched, part);
  fetched += part;
  *got = static_cast<uint16_t>(part);
  return kSuccess;
}

DosCode CreateFile(Text, FileHandle* handle) {
  *handle = kWriteHandle;
  written.clear();
  shortHandover = false;
  return kSuccess;
}

// Only full blocks are handed over, but for the last one at the close.
DosCode WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  Require(handle == kWriteHandle, "a write to a handle not open for writing");
  Require(count > 0 && count <= kTextBufferSize, "a handover of no bytes or more than a block");
  Require(copyingRuns || !shortHandover, "a handover after one shorter than a block");
  shortHandover = count < kTextBufferSize;
  written.insert(written.end(), bytes, bytes + count);
  *taken = count;
  return kSuccess;
}

DosCode CloseFile(FileHandle handle) {
  return handle == kReadHandle || handle == kWriteHandle ? kSuccess : kInvalidHandle;
}

namespace {

// Reads the file through the choices' sequence of operations, each result checked against the
// model.
void ReadAndCompare(uint16_t capacity, uint32_t choices) {
  ModelText model = ModelOf(fileBytes, fileSize);
  TextFile file{};
  Require(OpenTextRead(file, TextOf("3RDPARTY.DAT")) == kSuccess, "OpenTextRead failed");
  char line[300];
  // Enough steps to read every line, and a few more at the end of the text.
  for (size_t step = 0; step < fileSize + 4; ++step) {
    choices = NextChoice(choices);
    const unsigned operation = (choices >> 16) % 3;
    uint16_t length = 0;
    if (operation == 0) {
      bool atEnd = false;
      Require(AtTextEnd(file, atEnd) == kSuccess, "AtTextEnd failed");
      Require(atEnd == ModelAtEnd(model), "AtTextEnd disagrees with the model");
    } else if (operation == 1) {
      Require(ReadTextLineInto(file, line, capacity, length) == kSuccess, "ReadTextLine failed");
      Require(Same(ModelReadLine(model, capacity), line, length),
              "ReadTextLine disagrees with the model");
    } else {
      bool lineEnded = false;
      bool modelLineEnded = false;
      Require(ReadTextPieceInto(file, line, capacity, length, lineEnded) == kSuccess,
              "ReadTextPiece failed");
      Require(Same(ModelReadPiece(model, capacity, modelLineEnded), line, length),
              "ReadTextPiece disagrees with the model");
      Require(lineEnded == modelLineEnded, "ReadTextPiece's line end disagrees with the model");
    }
    RequireNoReadAhead(model);
  }
  Require(CloseText(file) == kSuccess, "CloseText of a read file failed");
  Require(CloseText(file) == kFileNotOpen, "a second CloseText gave no 103");
}

// Writes the file's bytes back as lines and pieces of the lengths the choices give; what
// reaches the handle must be those bytes, each line followed by CR LF.
void WriteAndCompare(uint32_t choices) {
  std::vector<uint8_t> expected;
  TextFile file{};
  Require(CreateText(file, TextOf("3RDPARTY.TMP")) == kSuccess, "CreateText failed");
  size_t at = 0;
  // Lengths of 0 to 299 put line ends at every offset of a block, and across blocks.
  for (size_t step = 0; at < fileSize || step < 4; ++step) {
    choices = NextChoice(choices);
    size_t length = (choices >> 16) % 300;
    if (length > fileSize - at) length = fileSize - at;
    const bool wholeLine = (choices >> 8) & 1;
    const Text text{reinterpret_cast<const char*>(fileBytes + at), static_cast<uint16_t>(length)};
    if (wholeLine) {
      Require(WriteTextLine(file, text) == kSuccess, "WriteTextLine failed");
    } else {
      Require(WriteTextPiece(file, text) == kSuccess, "WriteTextPiece failed");
    }
    expected.insert(expected.end(), fileBytes + at, fileBytes + at + length);
    if (wholeLine) expected.insert(expected.end(), {13, 10});
    at += length;
  }
  Require(CloseText(file) == kSuccess, "CloseText of a written file failed");
  Require(written == expected, "the bytes written differ from the texts and their line ends");
}

// The model's copy: every line whole, but for the dropped ones, each then ended by CR LF.
std::vector<uint8_t> ModelCopy(ModelText& model, const std::vector<std::vector<uint8_t>>& dropped) {
  std::vector<uint8_t> copied;
  while (!ModelAtEnd(model)) {
    const std::vector<uint8_t> line = ModelReadLine(model, fileSize);
    bool isDropped = false;
    for (const std::vector<uint8_t>& text : dropped) isDropped = isDropped || line == text;
    if (isDropped) continue;
    copied.insert(copied.end(), line.begin(), line.end());
    copied.insert(copied.end(), {13, 10});
  }
  return copied;
}

std::vector<uint8_t> BytesOf(Text text) {
  return std::vector<uint8_t>(text.bytes, text.bytes + text.length);
}

Text TextOfBytes(const std::vector<uint8_t>& bytes) {
  return Text{reinterpret_cast<const char*>(bytes.data()), static_cast<uint16_t>(bytes.size())};
}

// Reads a few lines one at a time, then copies the rest in whole runs with a chosen set of
// dropped lines: none, the module entry's two, or the file's first line, whatever its length
// (an empty one drops every empty line). The copy must give the model's bytes.
void CopyAndCompare(uint32_t choices) {
  ModelText model = ModelOf(fileBytes, fileSize);
  std::vector<std::vector<uint8_t>> dropped;
  choices = NextChoice(choices);
  const unsigned droppedSet = (choices >> 16) % 3;
  if (droppedSet == 1) dropped = {BytesOf(ModuleCommandLine), BytesOf(ModuleTitleLine)};
  if (droppedSet == 2) {
    ModelText first = model;
    dropped = {ModelReadLine(first, 200)};
  }
  TextFile file{};
  TextFile copy{};
  Require(OpenTextRead(file, TextOf("3RDPARTY.DAT")) == kSuccess, "OpenTextRead failed");
  Require(CreateText(copy, TextOf("3RDPARTY.TMP")) == kSuccess, "CreateText failed");
  char line[300];
  for (unsigned first = (choices >> 8) % 4; first > 0 && !ModelAtEnd(model); --first) {
    uint16_t length = 0;
    Require(ReadTextLineInto(file, line, sizeof line, length) == kSuccess, "ReadTextLine failed");
    Require(Same(ModelReadLine(model, sizeof line), line, length),
            "ReadTextLine before the copy disagrees with the model");
  }
  const std::vector<uint8_t> expected = ModelCopy(model, dropped);
  std::vector<Text> droppedTexts;
  for (const std::vector<uint8_t>& text : dropped) droppedTexts.push_back(TextOfBytes(text));
  copyingRuns = true;
  Require(CopyTextLines(file, copy, droppedTexts.data(),
                        static_cast<uint16_t>(droppedTexts.size())) == kSuccess,
          "CopyTextLines failed");
  bool atEnd = false;
  Require(AtTextEnd(file, atEnd) == kSuccess && atEnd, "text left behind the copy");
  Require(CloseText(copy) == kSuccess, "CloseText of the copy failed");
  Require(CloseText(file) == kSuccess, "CloseText of the copied file failed");
  copyingRuns = false;
  Require(written == expected, "the copy differs from the model's lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t capacity = static_cast<uint16_t>(1 + data[0] % 300);
  const uint32_t choices = data[1] * 2654435761u;
  fileBytes = data + 2;
  fileSize = size - 2;
  ReadAndCompare(capacity, choices);
  WriteAndCompare(choices);
  CopyAndCompare(choices);
  return 0;
}
