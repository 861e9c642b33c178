// Output, clock, input poll, fatal exits and move text.
#include "Quindalor.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/time.h>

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
