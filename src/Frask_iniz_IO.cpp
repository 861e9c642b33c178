// The directory scans of the endgame-database layer and the file helpers
// they share.
//
// A scan reads one directory, in the order its listing gives, and hands
// every entry with a database prefix to the registration of its kind; every
// other entry, "." and ".." included, is skipped. Names are bounded: what
// does not fit a buffer is refused, never cut.
#include "FraskTripleBase.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace
{
const char TRIPLE_PREFIX[] = "TRIPLE.", TRIPLE_PREFIX_LOWER[] = "triple.";
const char TOTAL_PREFIX_LOWER[] = "icomp.";

bool StartsWith(const char *name, const char *prefix, size_t length)
{
  return strncmp(name, prefix, length) == 0;
}

// Runs each entry of directory A through take, between the two lines that
// report the directory.
void ScanDirectory(const char *A, void (*take)(const char *name, const char *A))
{
  SEND("info string Reading directory %s\n", A);
  DIR *directory = opendir(A);
  if (!directory)
  {
    SEND("info string Directory %s not found\n", A);
    return;
  }
  while (struct dirent *entry = readdir(directory))
    take(entry->d_name, A);
  closedir(directory);
}

void add_nome_total(const char *name, const char *A)
{
  const size_t L = strlen(COMPRESSA_PREFISSO);
  if (StartsWith(name, COMPRESSA_PREFISSO, L) || StartsWith(name, TOTAL_PREFIX_LOWER, L))
    FraskTotal_registro(name + L, A);
}

void add_nome_triple(const char *name, const char *A)
{
  const size_t L = strlen(TRIPLE_PREFIX);
  if (StartsWith(name, TRIPLE_PREFIX, L) || StartsWith(name, TRIPLE_PREFIX_LOWER, L))
    load_triple(name + L, A);
}
}  // namespace

void GetTotalBase(const char *A) { ScanDirectory(A, add_nome_total); }

void GetTripleBase(const char *A) { ScanDirectory(A, add_nome_triple); }

int STAT(const char *path)
{
  struct stat st;
  return stat(path, &st);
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

bool FraskReadFile(const char *path, uint8 **bytes, uint64 *length)
{
  *bytes = nullptr;
  *length = 0;
  FILE *f = fopen(path, "rb");
  if (!f)
    return false;
  struct stat st;
  bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && (uint64)st.st_size < SIZE_MAX;
  if (ok)
  {
    const size_t size = (size_t)st.st_size;
    *bytes = (uint8 *)malloc(size ? size : 1);
    ok = *bytes && fread(*bytes, 1, size, f) == size;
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

uint32 ReadLE32(const uint8 *b)
{
  return (uint32)b[0] | (uint32)b[1] << 8 | (uint32)b[2] << 16 | (uint32)b[3] << 24;
}

uint16 ReadLE16(const uint8 *b) { return (uint16)(b[0] | b[1] << 8); }
