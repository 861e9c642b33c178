// Output, clock, input poll, fatal exits and move text.
#pragma once

#include <cstdint>

int SEND(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FEN_ERROR(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ERROR_END(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
uint64_t GetClock();
int TryInput();
char *Notate(uint32_t move, char *M);

extern char STRING1[64], STRING2[64], STRING3[64];
