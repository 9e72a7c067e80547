// The byte-block routines that GCC expects of every freestanding environment: it may call them
// on its own for struct copies and zeroing, and the text files scan with memchr. Unused ones are
// dropped at link time.
#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
  auto* t = static_cast<unsigned char*>(to);
  auto* f = static_cast<const unsigned char*>(from);
  while (count--) *t++ = *f++;
  return to;
}

void* memmove(void* to, const void* from, size_t count) {
  auto* t = static_cast<unsigned char*>(to);
  auto* f = static_cast<const unsigned char*>(from);
  if (t < f) return memcpy(to, from, count);
  while (count--) t[count] = f[count];
  return to;
}

void* memset(void* to, int value, size_t count) {
  auto* t = static_cast<unsigned char*>(to);
  while (count--) *t++ = static_cast<unsigned char>(value);
  return to;
}

void* memchr(const void* bytes, int value, size_t count) {
  auto* b = static_cast<const unsigned char*>(bytes);
  for (; count; --count, ++b)
    if (*b == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(b);
  return nullptr;
}

int memcmp(const void* a, const void* b, size_t count) {
  auto* x = static_cast<const unsigned char*>(a);
  auto* y = static_cast<const unsigned char*>(b);
  for (; count; --count, ++x, ++y)
    if (*x != *y) return *x < *y ? -1 : 1;
  return 0;
}
}
