// Output, clock, input poll, fatal exits and move text.
#include "Quindalor.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

char STRING1[64], STRING2[64], STRING3[64];

int SEND(const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  int n = vprintf(fmt, args);
  va_end(args);
  fflush(stdout);
  return n;
}

// Both fatal exits print their banner line and the message; exit() flushes.
[[noreturn]] static void FatalExit(const char *banner, const char *fmt, va_list args)
{
  fputs(banner, stdout);
  vprintf(fmt, args);
  exit(1);
}

void FEN_ERROR(const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  FatalExit("*** FEN ERR ***\n", fmt, args);
}

void ERROR_END(const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  FatalExit("*** ERRORE ***\n", fmt, args);
}

// the physical memory of the machine; a larger table could not be cleared
// without swapping or being killed where the system overcommits memory
static uint64_t MachineBytes()
{
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0)
    return UINT64_MAX;
  return (uint64_t)pages * (uint64_t)page;
}

// Every probe of a hash table lands somewhere else in it, and with small
// pages nearly every one would also miss the processor's address-translation
// cache. A table of 2 MB or more therefore starts on a 2 MB boundary and is
// offered to the system for large pages: only a hint, which changes nothing
// where the system has no such pages.
static void *AllocateAligned(uint64_t bytes)
{
  const uint64_t large_page = 2 * 1048576;
  void *p = nullptr;
  if (posix_memalign(&p, bytes >= large_page ? large_page : 64, (size_t)bytes) != 0)
    return nullptr;
#ifdef MADV_HUGEPAGE
  if (bytes >= large_page)
    madvise(p, (size_t)bytes, MADV_HUGEPAGE);
#endif
  return p;
}

size_t AllocateTable(void **table, uint64_t bytes, size_t min_bytes)
{
  const uint64_t largest = (uint64_t)SIZE_MAX / 2 + 1;  // the top power of two of size_t
  const uint64_t machine = MachineBytes();
  while (bytes > largest || (bytes > machine && bytes > min_bytes))
    bytes >>= 1;
  for (; bytes >= min_bytes; bytes >>= 1)
    if ((*table = AllocateAligned(bytes)))
      return (size_t)bytes;
  *table = nullptr;
  return 0;
}

uint64_t GetClock()
{
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return (uint64_t)tv.tv_sec * 1000000 + (uint64_t)tv.tv_usec;
}

// 1 when a read of standard input would not block: a byte waits or the input
// has ended (the reader then sees the end and quits). Never reads.
int TryInput()
{
  if (SUPPRESS_INPUT)
    return 0;
  struct pollfd pfd;
  pfd.fd = 0;
  pfd.events = POLLIN;
  pfd.revents = 0;
  if (poll(&pfd, 1, 0) <= 0)
    return 0;
  return (pfd.revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
}

char *Notate(uint32_t move, char *M)
{
  static const char PromotionLetter[] = "0123nbrq";
  move &= 0x7fff;
  if (move == 0)
  {
    M[0] = 'N'; M[1] = 'U'; M[2] = 'L'; M[3] = 'L'; M[4] = 0;
    return M;
  }
  int fr = FROM(move), to = TO(move);
  M[0] = 'a' + FILE(fr);
  M[1] = '1' + RANK(fr);
  M[2] = 'a' + FILE(to);
  M[3] = '1' + RANK(to);
  M[4] = 0;
  if (MOVE_IS_PROMOTION(move))
  {
    M[4] = PromotionLetter[move >> 12];
    M[5] = 0;
  }
  return M;
}
