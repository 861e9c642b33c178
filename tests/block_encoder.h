// Encoder of database blocks for the tests: each stage is the inverse of a
// decoding stage, so that blocks of any content can be made and read back.
//
// Value bytes are 0 to 250. The final run-length stage spends 251 and 252
// on its run digits, so a type-5 block sees at most 253 distinct bytes in
// its Burrows-Wheeler stage, and the move-to-front list positions 0 to 252
// never meet the run digits 253 and 254 of that stage.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

// One entry of a code table: code holds the bits in the order they are read,
// the first in bit 0.
struct HuffmanCode
{
  uint8_t byte;
  int length;
  uint32_t code;
};

inline void PutLE32(Bytes &out, uint32_t v)
{
  for (int i = 0; i < 4; i++)
    out.push_back(uint8_t(v >> 8 * i));
}

// Appends bits least significant first; Flush pads the last byte with 0.
struct BitWriter
{
  Bytes &out;
  uint64_t held_bits = 0;
  int held = 0;

  void Put(uint32_t value, int length)
  {
    held_bits |= uint64_t(value & ((uint64_t(1) << length) - 1)) << held;
    held += length;
    for (; held >= 8; held -= 8, held_bits >>= 8)
      out.push_back(uint8_t(held_bits));
  }
  void Flush()
  {
    if (held)
      out.push_back(uint8_t(held_bits));
    held_bits = 0, held = 0;
  }
};

// The header of a Huffman stream: n stated, the table and its codes.
inline Bytes HuffmanHeader(const std::vector<HuffmanCode> &table, uint32_t n)
{
  Bytes out;
  PutLE32(out, n);
  out.push_back(uint8_t(table.size()));
  out.push_back(0), out.push_back(0);
  for (const HuffmanCode &c : table)
    out.push_back(c.byte), out.push_back(uint8_t(c.length));
  BitWriter writer{out};
  for (const HuffmanCode &c : table)
    writer.Put(c.code, c.length);
  writer.Flush();
  return out;
}

// A Huffman stream of data with the given table (every byte of data must
// have an entry).
inline Bytes HuffmanStream(const std::vector<HuffmanCode> &table, const Bytes &data)
{
  Bytes out = HuffmanHeader(table, uint32_t(data.size()));
  const HuffmanCode *of[256] = {};
  for (const HuffmanCode &c : table)
    of[c.byte] = &c;
  BitWriter writer{out};
  for (uint8_t b : data)
  {
    assert(of[b]);
    writer.Put(of[b]->code, of[b]->length);
  }
  writer.Flush();
  return out;
}

// Code lengths of a Huffman code for the byte counts, no longer than 24
// bits: the counts are halved until the tree is shallow enough.
inline std::vector<int> CodeLengths(std::vector<uint64_t> count)
{
  std::vector<int> length(256, 0);
  std::vector<int> used;
  for (int v = 0; v < 256; v++)
    if (count[v])
      used.push_back(v);
  if (used.size() == 1)
    length[used[0]] = 1;
  if (used.size() < 2)
    return length;
  for (;;)
  {
    // leaves are nodes 0 to k-1; each merge makes a node and is its parent
    const size_t k = used.size();
    std::vector<size_t> parent(2 * k - 1, 0);
    using Node = std::pair<uint64_t, size_t>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
    for (size_t i = 0; i < k; i++)
      queue.push({count[used[i]], i});
    for (size_t next = k; queue.size() > 1; next++)
    {
      const Node a = queue.top();
      queue.pop();
      const Node b = queue.top();
      queue.pop();
      parent[a.second] = parent[b.second] = next;
      queue.push({a.first + b.first, next});
    }
    int longest = 0;
    for (size_t i = 0; i < k; i++)
    {
      int depth = 0;
      for (size_t node = i; node != 2 * k - 2; node = parent[node])
        depth++;
      length[used[i]] = depth;
      longest = std::max(longest, depth);
    }
    if (longest <= 24)
      return length;
    for (int v : used)
      count[v] = (count[v] + 1) / 2;
  }
}

// A canonical code for the lengths, its bits reversed to be read first bit
// first.
inline std::vector<HuffmanCode> CanonicalCodes(const std::vector<int> &length)
{
  std::vector<HuffmanCode> table;
  for (int v = 0; v < 256; v++)
    if (length[v])
      table.push_back({uint8_t(v), length[v], 0});
  assert(table.size() <= 255);
  std::stable_sort(table.begin(), table.end(),
                   [](const HuffmanCode &a, const HuffmanCode &b) { return a.length < b.length; });
  uint32_t code = 0;
  int previous = table.empty() ? 0 : table[0].length;
  for (HuffmanCode &c : table)
  {
    code <<= c.length - previous;
    previous = c.length;
    for (int i = 0; i < c.length; i++)
      c.code |= (code >> (c.length - 1 - i) & 1) << i;
    code++;
  }
  return table;
}

inline Bytes HuffmanEncode(const Bytes &data)
{
  std::vector<uint64_t> count(256, 0);
  for (uint8_t b : data)
    count[b]++;
  return HuffmanStream(CanonicalCodes(CodeLengths(count)), data);
}

// The run count in bijective base 2, least significant digit first: low
// adds 2^k at digit k, low + 1 adds 2 * 2^k.
inline void RunDigits(uint32_t count, uint8_t low, Bytes &out)
{
  for (; count; count = (count - 1) / 2)
    out.push_back(count % 2 ? low : uint8_t(low + 1));
}

// Final run-length stage: each run of one byte is its length less one in
// digits 251 and 252, then the byte.
inline Bytes RunLengthEncode(const Bytes &values)
{
  Bytes out;
  for (size_t i = 0, j; i < values.size(); i = j)
  {
    for (j = i; j < values.size() && values[j] == values[i]; j++)
      ;
    assert(values[i] <= 250);
    RunDigits(uint32_t(j - i - 1), 251, out);
    out.push_back(values[i]);
  }
  return out;
}

// Burrows-Wheeler transform: the last column of the sorted rotations and
// the row of the unrotated text (prefix doubling on the rotations).
inline std::pair<Bytes, uint32_t> BurrowsWheeler(const Bytes &text)
{
  const uint32_t n = uint32_t(text.size());
  std::vector<uint32_t> row(n), rank(n), next_rank(n);
  for (uint32_t i = 0; i < n; i++)
    row[i] = i, rank[i] = text[i];
  for (uint32_t k = 1; n; k *= 2)
  {
    auto key = [&](uint32_t i) { return std::make_pair(rank[i], rank[(i + k) % n]); };
    std::sort(row.begin(), row.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    next_rank[row[0]] = 0;
    for (uint32_t i = 1; i < n; i++)
      next_rank[row[i]] = next_rank[row[i - 1]] + (key(row[i - 1]) < key(row[i]));
    rank.swap(next_rank);
    // sorted on 2k bytes: done when that covers the text or all differ
    if (2 * uint64_t(k) >= n || rank[row[n - 1]] == n - 1)
      break;
  }
  Bytes last(n);
  uint32_t primary = 0;
  for (uint32_t i = 0; i < n; i++)
  {
    last[i] = text[(row[i] + n - 1) % n];
    if (row[i] == 0)
      primary = i;
  }
  return {last, primary};
}

// Move-to-front stage: the list of the bytes in order of first appearance,
// then for each byte its list position, repeats of the front byte counted
// in digits 253 and 254 after it (before the first position code: repeats
// of the initial front).
inline Bytes MoveToFrontEncode(const Bytes &column)
{
  Bytes list;
  for (uint8_t b : column)
    if (std::find(list.begin(), list.end(), b) == list.end())
      list.push_back(b);
  assert(list.size() <= 253);
  Bytes out(1 + list.size());
  out[0] = uint8_t(list.size());
  std::copy(list.begin(), list.end(), out.begin() + 1);
  uint32_t repeats = 0;
  for (uint8_t b : column)
  {
    const auto at = std::find(list.begin(), list.end(), b);
    if (at == list.begin())
    {
      repeats++;
      continue;
    }
    RunDigits(repeats, 253, out);
    out.push_back(uint8_t(at - list.begin()));
    list.erase(at);
    list.insert(list.begin(), b);
    repeats = 0;
  }
  RunDigits(repeats, 253, out);
  return out;
}

// A type-5 block from its move-to-front stream.
inline Bytes Type5FromMoveToFront(uint32_t primary, const Bytes &stream)
{
  Bytes block;
  PutLE32(block, primary);
  const Bytes huffman = HuffmanEncode(stream);
  block.insert(block.end(), huffman.begin(), huffman.end());
  return block;
}

// A block of type 5 or 3 from its run-length stream.
inline Bytes BlockFromRuns(const Bytes &runs, int type)
{
  if (type == 3)
    return HuffmanEncode(runs);
  const auto [column, primary] = BurrowsWheeler(runs);
  return Type5FromMoveToFront(primary, MoveToFrontEncode(column));
}

inline Bytes EncodeBlock(const Bytes &values, int type)
{
  return BlockFromRuns(RunLengthEncode(values), type);
}
