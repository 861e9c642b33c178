// The directory scans of the endgame-database layer and the file helpers
// they share.
//
// A scan reads one directory, in the order its listing gives, and hands
// every entry with a database prefix to the registration of its kind; every
// other entry, "." and ".." included, is skipped. Names are bounded: what
// does not fit a buffer is refused, never cut. The registrations open each
// file under the prefix the scan found it with.
#include "FraskTripleBase.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char TRIPLE_PREFIX[] = "TRIPLE.";

namespace
{
const char TRIPLE_PREFIX_LOWER[] = "triple.";
const char TOTAL_PREFIX_LOWER[] = "icomp.";

bool StartsWith(const char *name, const char *prefix, size_t length)
{
  return strncmp(name, prefix, length) == 0;
}

// Runs each entry of directory A through take, between the two lines that
// report the directory.
void ScanDirectory(const char *A, void (*take)(const char *name, const char *A))
{
  char shown[FRASK_PATH_SIZE];
  FraskPrintable(shown, sizeof shown, A);
  SEND("info string Reading directory %s\n", shown);
  DIR *directory = opendir(A);
  if (!directory)
  {
    SEND("info string Directory %s not found\n", shown);
    return;
  }
  while (struct dirent *entry = readdir(directory))
    take(entry->d_name, A);
  closedir(directory);
}

void add_nome_total(const char *name, const char *A)
{
  const size_t L = strlen(COMPRESSA_PREFISSO);
  if (StartsWith(name, COMPRESSA_PREFISSO, L))
    FraskTotal_registro(name + L, A, COMPRESSA_PREFISSO);
  else if (StartsWith(name, TOTAL_PREFIX_LOWER, L))
    FraskTotal_registro(name + L, A, TOTAL_PREFIX_LOWER);
}

void add_nome_triple(const char *name, const char *A)
{
  const size_t L = strlen(TRIPLE_PREFIX);
  if (StartsWith(name, TRIPLE_PREFIX, L))
    load_triple(name + L, A, TRIPLE_PREFIX);
  else if (StartsWith(name, TRIPLE_PREFIX_LOWER, L))
    load_triple(name + L, A, TRIPLE_PREFIX_LOWER);
}
}  // namespace

void GetTotalBase(const char *A) { ScanDirectory(A, add_nome_total); }

void GetTripleBase(const char *A) { ScanDirectory(A, add_nome_triple); }

int STAT(const char *path, struct stat *st)
{
  struct stat own;
  return stat(path, st ? st : &own);
}

bool FraskJoin(char *out, size_t size, const char *a, const char *b, const char *c, const char *d)
{
  const int n = snprintf(out, size, "%s%s%s%s", a, b, c, d);
  if (n < 0 || (size_t)n >= size)
  {
    if (size)
      out[0] = 0;
    return false;
  }
  return true;
}

FILE *FraskOpenRegular(const char *path)
{
  // Opening a device can act by itself (a tape rewinds, a watchdog arms),
  // so only a regular file is opened at all. The path may be swapped for
  // something else between the two calls: without O_NONBLOCK the open of a
  // named pipe waits for a writer, without O_NOCTTY a terminal becomes the
  // controlling one, and fstat checks again what was opened.
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
    return nullptr;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  FILE *f = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, 0) == 0)
    f = fdopen(fd, "rb");
  if (!f)
    close(fd);
  return f;
}

uint64 FraskFileSize(FILE *f)
{
  struct stat st;
  return fstat(fileno(f), &st) == 0 && st.st_size > 0 ? (uint64)st.st_size : 0;
}

void FraskPrintable(char *out, size_t size, const char *text)
{
  if (!size)
    return;
  size_t n = 0;
  for (; text[n] && n + 1 < size; n++)
  {
    const unsigned char c = (unsigned char)text[n];
    out[n] = c >= 32 && c <= 126 ? text[n] : '?';
  }
  out[n] = 0;
}

void FraskFileFailure(const char *line, const char *a, const char *b, const char *c, const char *d)
{
  char path[4 * FRASK_PATH_SIZE];
  snprintf(path, sizeof path, "%s%s%s%s", a, b, c, d);  // a longer path is shown cut
  FraskPrintable(path, sizeof path, path);
  printf("%s %s\n", line, path);
}

bool FraskNameHasControl(const char *name)
{
  for (; *name; name++)
    if ((unsigned char)*name < 32)
      return true;
  return false;
}

uint16 ReadLE16(const uint8 *b) { return (uint16)(b[0] | b[1] << 8); }

bool FraskReadFile(const char *path, uint8 **bytes, uint64 *length)
{
  *bytes = nullptr;
  *length = 0;
  FILE *f = FraskOpenRegular(path);
  if (!f)
    return false;
  const uint64 size = FraskFileSize(f);
  bool ok = size < SIZE_MAX;
  if (ok)
  {
    *bytes = (uint8 *)malloc(size ? (size_t)size : 1);
    ok = *bytes && fread(*bytes, 1, (size_t)size, f) == (size_t)size;
    *length = size;
  }
  fclose(f);
  if (!ok)
  {
    free(*bytes);
    *bytes = nullptr;
    *length = 0;
  }
  return ok;
}
