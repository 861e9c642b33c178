// Output, clock, input poll, fatal exits and move text.
#pragma once

#include <cstddef>
#include <cstdint>

int SEND(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FEN_ERROR(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ERROR_END(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
uint64_t GetClock();
// Allocates a table of the given power-of-two size, or of the largest half of
// it that the machine can give: never more than a size_t holds nor than the
// machine's memory, halved while an allocation fails. Returns the bytes
// obtained (0 when not even min_bytes could be had) and the table in *table.
size_t AllocateTable(void **table, uint64_t bytes, size_t min_bytes);
int TryInput();
char *Notate(uint32_t move, char *M);

extern char STRING1[64], STRING2[64], STRING3[64];
