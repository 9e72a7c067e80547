// CopyTextLines: the lines of a text file copied a whole block at a time, where the buffer is
// larger than DOS's. The line ends of a block are found 64 bytes at a time; a line is compared
// only when its length is one of the dropped lines', and runs of kept lines go over as they lie
// in the read buffer, large ones written straight from it.
#include <cstddef>

#include "install/text_blocks.h"
#include "install/text_file.h"

namespace {

constexpr uint8_t kLineEnd[] = {kCarriageReturn, kLineFeed};

typedef uint8_t ScanBlock __attribute__((vector_size(16)));
typedef char ScanFlags __attribute__((vector_size(16)));

// The CRs among the 16 bytes at `bytes`, one bit each, the first byte's lowest.
inline uint32_t CarriageReturnsIn16(const uint8_t* bytes) {
  ScanBlock block;
  __builtin_memcpy(&block, bytes, 16);
  const ScanFlags found = reinterpret_cast<ScanFlags>(block == kCarriageReturn);
#ifdef __SSE2__
  return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(found));
#else
  // Each half's top bits gathered into its top byte by one multiplication.
  constexpr uint64_t kTopBits = 0x8080808080808080u;
  constexpr uint64_t kGather = 0x0002040810204081u;
  uint64_t low, high;
  __builtin_memcpy(&low, &found, 8);
  __builtin_memcpy(&high, reinterpret_cast<const char*>(&found) + 8, 8);
  return static_cast<uint32_t>(((low & kTopBits) * kGather) >> 56 |
                               ((high & kTopBits) * kGather) >> 56 << 8);
#endif
}

// The same for the 64 bytes at `bytes`.
inline uint64_t CarriageReturnsIn64(const uint8_t* bytes) {
  return uint64_t{CarriageReturnsIn16(bytes)} | uint64_t{CarriageReturnsIn16(bytes + 16)} << 16 |
         uint64_t{CarriageReturnsIn16(bytes + 32)} << 32 |
         uint64_t{CarriageReturnsIn16(bytes + 48)} << 48;
}

// Moves the block's last `kept` bytes to its front and fetches the next block behind them,
// `shortBy` bytes less than fill it. As a read gives all that was asked for unless the file ends
// first, a shorter one is the last.
DosCode FetchBehind(TextFile& file, uint16_t kept, uint16_t shortBy) {
  __builtin_memmove(file.buffer, file.buffer + file.count - kept, kept);
  const uint16_t asked = static_cast<uint16_t>(kTextBufferSize - kept - shortBy);
  uint16_t got = 0;
  DosCode code = ReadFromFile(file.handle, file.buffer + kept, asked, &got);
  if (code != kSuccess) return code;
  file.textEnded = CutAtCtrlZ(file, kept, got) || got < asked;
  return kSuccess;
}

// Hands a run over: a large one straight from where it lies, a small one collected behind the
// bytes already collected; whatever was collected goes first when the run does not fit behind.
DosCode PutRun(TextFile& file, const uint8_t* bytes, uint16_t length) {
  const bool straight = length >= kTextBufferSize / 2;
  if (file.count > 0 && (straight || length >= kTextBufferSize - file.count)) {
    DosCode code = HandOverBytes(file, file.buffer, file.count);
    if (code != kSuccess) return code;
  }
  if (straight) return HandOverBytes(file, bytes, length);
  __builtin_memcpy(file.buffer + file.count, bytes, length);
  file.count = static_cast<uint16_t>(file.count + length);
  return kSuccess;
}

// What the CR that ends a block leaves to the next: an LF first there belongs to its line end,
// which the run then carries on over or which is passed over with the line dropped, and when
// none comes, the kept line's LF is added.
enum class EdgeCarriageReturn : uint8_t { kNone, kOfAKeptLine, kOfADroppedLine };

// A copy under way. `from`'s block holds the kept run from `runStart` that is not yet handed
// over, and the line under way from `lineStart`. A line that went over with an earlier block
// counts as starting far enough before this one to be longer than any dropped line.
struct LineCopy {
  TextFile& from;
  TextFile& to;
  const Text* dropped;
  uint16_t droppedCount;
  uint16_t longestDropped;
  uint64_t droppedLengths;  // bit n: a dropped line's length is n modulo 64
  int runStart;
  int lineStart;
  EdgeCarriageReturn edge;
  uint16_t putPastBlock;  // bytes put on `to` in this copy, modulo the block size
};

// Whether a line of `length` bytes may be a dropped one, by its length alone.
inline bool MayBeDropped(uint64_t droppedLengths, unsigned length) {
  return (droppedLengths >> (length % 64)) & 1;
}

// Whether the line under way, `length` bytes so far, is written.
bool IsKept(const LineCopy& copy, int length) {
  if (length > copy.longestDropped) return true;
  const Text line{reinterpret_cast<const char*>(copy.from.buffer + copy.lineStart),
                  static_cast<uint16_t>(length)};
  for (uint16_t i = 0; i < copy.droppedCount; ++i)
    if (TextsEqual(line, copy.dropped[i])) return false;
  return true;
}

// Bytes go on to `to` by the run rules, counted.
DosCode Put(LineCopy& copy, const uint8_t* bytes, uint16_t length) {
  copy.putPastBlock = static_cast<uint16_t>((copy.putPastBlock + length) % kTextBufferSize);
  return PutRun(copy.to, bytes, length);
}

// The run so far goes over up to `end`; the next one starts at `next`.
DosCode PutRunUpTo(LineCopy& copy, int end, int next) {
  const int start = copy.runStart;
  copy.runStart = next;
  return Put(copy, copy.from.buffer + start, static_cast<uint16_t>(end - start));
}

// The line under way ends at the CR at `carriageReturn`, where the run does not simply go on: the
// line may be a dropped one, which the run ends before; or no LF is behind the CR in the block,
// so the run ends with it and the LF is added, unless the CR ends the block, which leaves the LF
// to the next.
[[gnu::cold]] DosCode EndLine(LineCopy& copy, int carriageReturn) {
  const int lineStart = copy.lineStart;
  const int end = carriageReturn + 1;
  const bool atEdge = end == copy.from.count;
  const bool lineFeed = !atEdge && copy.from.buffer[end] == kLineFeed;
  const bool kept = IsKept(copy, carriageReturn - lineStart);
  copy.lineStart = end + lineFeed;
  if (atEdge)
    copy.edge = kept ? EdgeCarriageReturn::kOfAKeptLine : EdgeCarriageReturn::kOfADroppedLine;
  if (kept && (lineFeed || atEdge)) return kSuccess;
  if (!kept) return PutRunUpTo(copy, lineStart, copy.lineStart);
  DosCode code = PutRunUpTo(copy, end, end);
  return code != kSuccess ? code : Put(copy, &kLineFeed, 1);
}

// The lines that end at the CRs marked in `carriageReturns`, bit n for the byte at `at + n`. A
// kept line whose CR LF lies in the block only moves the line's start; any other goes the long
// way, through EndLine.
template <bool kDropping>
[[gnu::always_inline]] inline DosCode EndLinesAt(LineCopy& copy, const uint8_t* bytes,
                                                 uint64_t droppedLengths, ptrdiff_t at,
                                                 uint64_t carriageReturns, ptrdiff_t& lineStart) {
  for (; carriageReturns != 0; carriageReturns &= carriageReturns - 1) {
    const ptrdiff_t carriageReturn = at + static_cast<unsigned>(__builtin_ctzll(carriageReturns));
    if (__builtin_expect(bytes[carriageReturn + 1] == kLineFeed, 1) &&
        !(kDropping &&
          MayBeDropped(droppedLengths, static_cast<unsigned>(carriageReturn - lineStart)))) {
      lineStart = carriageReturn + 2;
      continue;
    }
    copy.lineStart = static_cast<int>(lineStart);
    DosCode code = EndLine(copy, static_cast<int>(carriageReturn));
    if (code != kSuccess) return code;
    lineStart = copy.lineStart;
  }
  return kSuccess;
}

// Every line that ends in the block, its CRs found 64 bytes at a time. The bytes behind the block
// are cleared first, so that the last look reads no LF or CR that is not the text's.
template <bool kDropping>
DosCode EndBlockLines(LineCopy& copy) {
  uint8_t* const bytes = copy.from.buffer;
  const ptrdiff_t count = copy.from.count;
  const uint64_t droppedLengths = copy.droppedLengths;
  __builtin_memset(bytes + count, 0, kScanSlack);
  ptrdiff_t lineStart = copy.lineStart;
  ptrdiff_t at = lineStart > 0 ? lineStart : 0;
  DosCode code = kSuccess;
  for (; code == kSuccess && at + 64 <= count; at += 64)
    code = EndLinesAt<kDropping>(copy, bytes, droppedLengths, at, CarriageReturnsIn64(bytes + at),
                                 lineStart);
  if (code == kSuccess && at < count)
    code = EndLinesAt<kDropping>(copy, bytes, droppedLengths, at, CarriageReturnsIn64(bytes + at),
                                 lineStart);
  copy.lineStart = static_cast<int>(lineStart);
  return code;
}

// Whether the `length` bytes of the line under way begin a dropped line.
bool MayBecomeDropped(const LineCopy& copy, int length) {
  const uint8_t* const line = copy.from.buffer + copy.lineStart;
  for (uint16_t i = 0; i < copy.droppedCount; ++i)
    if (copy.dropped[i].length >= length &&
        __builtin_memcmp(copy.dropped[i].bytes, line, length) == 0)
      return true;
  return false;
}

// The block's last line goes on in the next block. While it may still become a dropped one, it
// is held: moved to the front, the next block fetched behind it. Else it goes over with the run.
DosCode NextBlock(LineCopy& copy) {
  TextFile& from = copy.from;
  const int tail = from.count - copy.lineStart;
  const bool held = tail == 0 || (tail <= copy.longestDropped && MayBecomeDropped(copy, tail));
  const uint16_t kept = static_cast<uint16_t>(held ? tail : 0);
  DosCode code = PutRunUpTo(copy, held ? copy.lineStart : from.count, 0);
  // The host's page cache takes whole blocks written on the block grid in large pages, and
  // pieces off it in small ones, which cost it several times the work. A dropped line or an
  // added LF puts the writes off the grid; a block that much shorter puts them back.
  const uint16_t offGrid = copy.putPastBlock;
  const uint16_t shortBy = kept + offGrid < kTextBufferSize ? offGrid : 0;
  if (code == kSuccess) code = FetchBehind(from, kept, shortBy);
  copy.lineStart = held ? 0 : -(copy.longestDropped + 1);
  const EdgeCarriageReturn edge = copy.edge;
  copy.edge = EdgeCarriageReturn::kNone;
  if (code != kSuccess || edge == EdgeCarriageReturn::kNone) return code;
  if (from.count > 0 && from.buffer[0] == kLineFeed) {
    copy.lineStart = 1;
    if (edge == EdgeCarriageReturn::kOfADroppedLine) copy.runStart = 1;
    return kSuccess;
  }
  return edge == EdgeCarriageReturn::kOfAKeptLine ? Put(copy, &kLineFeed, 1) : kSuccess;
}

// The text ends in this block: a last line without a line end is ended as any other, and a kept
// line's CR at its end gets its LF.
DosCode EndText(LineCopy& copy) {
  TextFile& from = copy.from;
  const int tail = from.count - copy.lineStart;
  const bool kept = tail > 0 && IsKept(copy, tail);
  from.position = from.count;
  DosCode code = PutRunUpTo(copy, tail > 0 && !kept ? copy.lineStart : from.count, from.count);
  if (code == kSuccess && kept) code = Put(copy, kLineEnd, sizeof kLineEnd);
  if (code == kSuccess && copy.edge == EdgeCarriageReturn::kOfAKeptLine)
    code = Put(copy, &kLineFeed, 1);
  return code;
}

}  // namespace

DosCode CopyTextLines(TextFile& from, TextFile& to, const Text* dropped, uint16_t droppedCount) {
  if (from.state != TextFileState::kReading) return kNotOpenForInput;
  if (to.state != TextFileState::kWriting) return kNotOpenForOutput;
  LineCopy copy{from,
                to,
                dropped,
                droppedCount,
                0,
                0,
                from.position,
                from.position,
                EdgeCarriageReturn::kNone,
                to.count};
  for (uint16_t i = 0; i < droppedCount; ++i) {
    const uint16_t length = dropped[i].length;
    if (length > copy.longestDropped) copy.longestDropped = length;
    copy.droppedLengths |= uint64_t{1} << (length % 64);
  }
  for (;;) {
    DosCode code = droppedCount > 0 ? EndBlockLines<true>(copy) : EndBlockLines<false>(copy);
    if (code == kSuccess && from.textEnded) return EndText(copy);
    if (code == kSuccess) code = NextBlock(copy);
    if (code != kSuccess) return code;
  }
}
