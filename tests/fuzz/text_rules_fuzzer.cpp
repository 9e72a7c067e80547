// The text reading rules against a plain model of them. The input's first two bytes choose the
// line capacity and the sequence of operations; the rest is the file. The file lives in memory
// behind this fuzzer's own file handles, so only the text file logic is under test.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "install/text_file.h"
#include "support/text_lines.h"

namespace {

constexpr FileHandle kHandle = 5;

// The file behind the one handle, and how much of it has been fetched.
const uint8_t* fileBytes;
size_t fileSize;
size_t fetched;

void Require(bool holds) {
  if (!holds) abort();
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
  Require(fetched <= (model.at / kTextBufferSize + 1) * kTextBufferSize);
}

}  // namespace

DosCode OpenFile(Text, FileHandle* handle) {
  *handle = kHandle;
  fetched = 0;
  return 0;
}

DosCode ReadFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  Require(handle == kHandle && count == kTextBufferSize);
  size_t part = fileSize - fetched < count ? fileSize - fetched : count;
  memcpy(into, fileBytes + fetched, part);
  fetched += part;
  *got = static_cast<uint16_t>(part);
  return 0;
}

DosCode CloseFile(FileHandle handle) {
  return handle == kHandle ? 0 : 6;
}
DosCode CreateFile(Text, FileHandle*) {
  return 5;
}
DosCode WriteFile(FileHandle, const uint8_t*, uint16_t, uint16_t*) {
  return 5;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t capacity = static_cast<uint16_t>(1 + data[0] % 300);
  uint32_t choices = data[1] * 2654435761u;
  fileBytes = data + 2;
  fileSize = size - 2;
  ModelText model = ModelOf(fileBytes, fileSize);
  TextFile file{};
  Require(OpenTextRead(file, TextOf("3RDPARTY.DAT")) == 0);
  char line[300];
  // Enough steps to read every line, and a few more at the end of the text.
  for (size_t step = 0; step < fileSize + 4; ++step) {
    choices = choices * 1103515245u + 12345u;
    const unsigned operation = (choices >> 16) % 3;
    uint16_t length = 0;
    if (operation == 0) {
      bool atEnd = false;
      Require(AtTextEnd(file, atEnd) == 0);
      Require(atEnd == ModelAtEnd(model));
    } else if (operation == 1) {
      Require(ReadTextLineInto(file, line, capacity, length) == 0);
      Require(Same(ModelReadLine(model, capacity), line, length));
    } else {
      bool lineEnded = false;
      bool modelLineEnded = false;
      Require(ReadTextPieceInto(file, line, capacity, length, lineEnded) == 0);
      Require(Same(ModelReadPiece(model, capacity, modelLineEnded), line, length));
      Require(lineEnded == modelLineEnded);
    }
    RequireNoReadAhead(model);
  }
  Require(CloseText(file) == 0);
  Require(CloseText(file) == kFileNotOpen);
  return 0;
}
