// Endgame-database files written by the tests themselves, in the formats
// the layer reads, into directory trees of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FraskTripleBase.h"
#include "block_encoder.h"
#include "fixtures.h"

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds.
class TempTree
{
public:
  TempTree()
  {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/talvorn-frask-XXXXXX";
    if (mkdtemp(pattern.data()))
      root = pattern;
    EXPECT_FALSE(root.empty()) << "no temporary directory";
  }
  ~TempTree()
  {
    if (!root.empty())
      nftw(
          root.c_str(), [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); }, 16,
          FTW_DEPTH | FTW_PHYS);
  }
  // the subdirectory (made when missing); "" is the root itself
  std::string Dir(const std::string &sub = "") const
  {
    if (sub.empty())
      return root;
    const std::string path = root + "/" + sub;
    mkdir(path.c_str(), 0700);
    return path;
  }
  std::string root;
};

inline void WriteFile(const std::string &path, const Bytes &bytes)
{
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  if (!bytes.empty())
    fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// A file of the given size that holds nothing: no disk space is used.
inline void WriteSparseFile(const std::string &path, uint64 size)
{
  const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(ftruncate(fd, (off_t)size), 0) << path;
  close(fd);
}

// Writes bytes into an existing file at a 64-bit offset.
inline void WriteAt(const std::string &path, uint64 offset, const Bytes &bytes)
{
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), (off_t)offset), (ssize_t)bytes.size()) << path;
  close(fd);
}

inline void PutLE16(Bytes &b, uint16 v)
{
  b.push_back((uint8)v);
  b.push_back((uint8)(v >> 8));
}

// ---- exact-value index files ----

inline Bytes IndexFile(const std::vector<uint32> &offsets, uint32 block_positions = 65536)
{
  Bytes b = {0xCA, 0x7F, 0x0B, 0xAA};
  PutLE32(b, block_positions);
  PutLE32(b, 0);
  PutLE32(b, (uint32)offsets.size());
  for (uint32 o : offsets)
    PutLE32(b, o);
  return b;
}

// n over k, for the test's own counts.
inline uint64 Binomial(uint64 n, int k)
{
  uint64 r = 1;
  for (int i = 1; i <= k; i++)
    r = r * (n + 1 - (uint64)i) / (uint64)i;
  return r;
}

// Positions of an internal-form material: king pairs times the squares of
// its slots, identical men counted once.
inline uint64 MaterialPositions(const std::string &name)
{
  uint64 positions = 1;
  bool pawns = false;
  for (size_t i = 0; i < name.size();)
  {
    size_t j = i;
    while (j < name.size() && name[j] == name[i])
      j++;
    const char c = name[i];
    const uint64 squares = c == 'Z' ? 40 : (c == 'P' || c == 'p') ? 48 : 64;
    pawns |= c == 'Z' || c == 'P' || c == 'p';
    positions *= Binomial(squares, (int)(j - i));
    i = j;
  }
  return positions * (pawns ? 1806 : 462);
}

inline uint64 MaterialBlocks(const std::string &name) { return (MaterialPositions(name) + 65535) / 65536; }

// The index and data files of an exact-value database of the given number
// of blocks: block b holds the compressed bytes encoded(b). With block groups
// (1048576 positions an index entry) a group's blocks follow its table of
// 16 offsets and lengths, and a block equal to the one before it is stored
// once and shared.
inline void WriteExactFiles(const std::string &dir, const std::string &name, uint64 blocks,
                            const std::function<Bytes(uint64)> &encoded, uint32 block_positions = 65536)
{
  const uint64 per_entry = block_positions == FRASK_GROUP_POSITIONS ? 16 : 1;
  std::vector<uint32> offsets;
  Bytes data;
  for (uint64 first = 0; first < blocks; first += per_entry)
  {
    offsets.push_back((uint32)data.size());
    if (per_entry == 1)
    {
      const Bytes block = encoded(first);
      data.insert(data.end(), block.begin(), block.end());
      continue;
    }
    Bytes table, body, last;
    uint32 last_at = 0;
    for (uint64 b = first; b < first + 16; b++)
    {
      const Bytes block = b < blocks ? encoded(b) : Bytes();
      if (b == first || block != last)
      {
        last_at = 16 * 8 + (uint32)body.size();
        body.insert(body.end(), block.begin(), block.end());
        last = block;
      }
      PutLE32(table, last_at);
      PutLE32(table, (uint32)block.size());
    }
    data.insert(data.end(), table.begin(), table.end());
    data.insert(data.end(), body.begin(), body.end());
  }
  offsets.push_back((uint32)data.size());
  WriteFile(dir + "/iCOMP." + name, IndexFile(offsets, block_positions));
  WriteFile(dir + "/COMP." + name, data);
}

// An index file whose blocks are all empty, and its empty data file: enough
// for a database to be registered and indexed.
inline void WriteEmptyDatabase(const std::string &dir, const std::string &name)
{
  WriteExactFiles(dir, name, MaterialBlocks(name), [](uint64) { return Bytes(); });
}

// An exact-value database of the values, position by position.
inline void WriteExactDatabase(const std::string &dir, const std::string &name, const Bytes &values,
                               uint32 block_positions = 65536)
{
  EXPECT_EQ(values.size(), MaterialPositions(name)) << name;
  WriteExactFiles(
      dir, name, MaterialBlocks(name),
      [&](uint64 b) {
        const size_t first = (size_t)b * 65536, last = std::min(values.size(), first + 65536);
        return EncodeBlock(Bytes(values.begin() + (long)first, values.begin() + (long)last), 5);
      },
      block_positions);
}

// An exact-value database in which every position has the same value: one
// block shared by every block group.
inline void WriteConstantDatabase(const std::string &dir, const std::string &name, uint8 value)
{
  const Bytes block = EncodeBlock(Bytes(65536, value), 5);
  WriteExactFiles(dir, name, MaterialBlocks(name), [&](uint64) { return block; }, FRASK_GROUP_POSITIONS);
}

// ---- win/draw/loss table files ----

// One run record: switching (or, with exception, one position of the other
// state), `other` 0 for the lower-numbered of the two other states.
inline void PutRunRecord(Bytes &b, bool exception, int other, uint64 length)
{
  uint8 first = (uint8)((exception ? 0x20 : 0) | (other ? 0x40 : 0) | (length & 31));
  length >>= 5;
  b.push_back((uint8)(first | (length ? 0x80 : 0)));
  while (length)
  {
    const uint8 d = (uint8)(length & 0x7f);
    length >>= 7;
    b.push_back((uint8)(d | (length ? 0x80 : 0)));
  }
}

// The table file of the value codes of every position, with the value codes
// w[1..3] of the run states and block_bytes bytes of run data per block.
// Every run is written out, so no block is ever read past its last record;
// a lone position between two runs of one state becomes an exception.
inline Bytes TripleFile(const std::vector<uint8> &codes, const uint8 w[4], int block_bytes)
{
  static const uint8 OTHER[4][2] = {{0, 0}, {2, 3}, {1, 3}, {1, 2}};
  int state_of[4] = {0, 0, 0, 0};
  for (int s = 1; s <= 3; s++)
    state_of[w[s]] = s;
  const size_t cnt = codes.size();
  auto state_at = [&](size_t i) { return state_of[codes[i]]; };
  auto run_end = [&](size_t i) {
    size_t j = i;
    while (j < cnt && state_at(j) == state_at(i))
      j++;
    return j;
  };

  std::vector<uint32> index;
  Bytes data;
  for (size_t i = 0; i < cnt;)
  {
    // a block starts in a state other than its first run's, which it then
    // switches to
    int state = state_at(i) % 3 + 1;
    index.push_back((uint32)(i * 4 + w[state]));
    Bytes block;
    while (i < cnt)
    {
      const int next = state_at(i);
      const size_t j = run_end(i);
      Bytes record;
      size_t covered;
      const int other = OTHER[state][1] == next;
      if (j - i == 1 && j < cnt && state_at(j) == state)
      {
        const size_t k = run_end(j);
        PutRunRecord(record, true, other, k - j);
        covered = k - i;
      }
      else
      {
        PutRunRecord(record, false, other, j - i);
        covered = j - i;
      }
      if (block.size() + record.size() > (size_t)block_bytes)
        break;
      block.insert(block.end(), record.begin(), record.end());
      if (covered == j - i)
        state = next;
      i += covered;
    }
    EXPECT_FALSE(block.empty()) << "block too small for one record";
    if (block.empty())
      break;
    block.resize((size_t)block_bytes, 0);  // padding that no walk reaches
    data.insert(data.end(), block.begin(), block.end());
  }

  Bytes file = {w[1], w[2], w[3], 0};
  PutLE32(file, (uint32)data.size());
  PutLE32(file, (uint32)cnt);
  PutLE16(file, (uint16)block_bytes);
  PutLE16(file, 0);
  for (uint32 e : index)
    PutLE32(file, e);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// A table file: value codes, then by, cnt and PR, the block index and the
// run data as given.
inline Bytes TableBytes(uint8 w1, uint8 w2, uint8 w3, uint32 cnt, uint16 PR, const std::vector<uint32> &index,
                 const Bytes &data)
{
  Bytes b = {w1, w2, w3, 0};
  PutLE32(b, (uint32)(PR * index.size()));
  PutLE32(b, cnt);
  PutLE16(b, PR);
  PutLE16(b, 0);
  for (uint32 e : index)
    PutLE32(b, e);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// What the layer printed while f ran.
template <class F> std::string Printed(F f)
{
  testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// A started layer with nothing registered or loaded.
inline void FreshLayer()
{
  EnsureTables();
  Printed([] { total_iniz(); });
}

inline void SetDirectory(char *setting, const std::string &dir)
{
  ASSERT_LT(dir.size(), (size_t)FRASK_PATH_SIZE);
  strcpy(setting, dir.c_str());
}

// Registers the exact-value databases of the directory tree; what it printed.
inline std::string RegisterFrom(const std::string &dir)
{
  SetDirectory(FRASK_TOTAL_DIR, dir);
  return Printed([] { RegisterFraskTotalBases(); });
}

// Loads the win/draw/loss tables of the directory tree; what it printed.
inline std::string LoadFrom(const std::string &dir)
{
  SetDirectory(FRASK_TRIPLE_DIR, dir);
  return Printed([] { LoadFraskTripleBases(); });
}

inline bool Contains(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// How often what stands in the text.
inline size_t Count(const std::string &text, const std::string &what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    n++;
  return n;
}
