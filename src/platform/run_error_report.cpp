/*
 * Patches three fixed-width number fields of a template in place; each call rewrites all their
 * digits, so nothing of an earlier report remains.
 */
#include "platform/run_error_report.h"

namespace {

char report[] = "Runtime error 000 at 0000:0000.\r\n";
// Offsets of each field's first digit in `report`; they must move with its wording.
constexpr uint8_t kCodeAt = 14;
constexpr uint8_t kSourceFileAt = 21;
constexpr uint8_t kCheckAt = 26;

// Digits of `value` in `base`, most significant first, leading zeros kept.
void PutDigits(char* at, uint16_t value, uint16_t base, uint8_t digits) {
  for (uint8_t i = digits; i-- > 0; value /= base) at[i] = "0123456789ABCDEF"[value % base];
}

}  // namespace

Text RunErrorReport(DosCode code, uint16_t sourceFile, uint16_t check) {
  PutDigits(report + kCodeAt, NumberOf(code), 10, 3);
  PutDigits(report + kSourceFileAt, sourceFile, 16, 4);
  PutDigits(report + kCheckAt, check, 16, 4);
  return TextOf(report);
}
