// Block decompression of the exact-value databases: one compressed block
// turned back into its value bytes (65536 of them for a full block).
//
// A block of type 5 is a 4-byte primary index followed by a Huffman stream;
// the stream decodes to a move-to-front stream with zero runs, that to the
// last column of a Burrows-Wheeler transform, and its inverse to a byte
// run-length stream, which gives the values. A block of type 3 is a Huffman
// stream that decodes straight to the run-length stream. All numbers in a
// block are little-endian; bits are read least significant first.
//
// Every routine that decodes refuses a corrupt stream: it returns
// BLOCK_REFUSED and reads and writes nothing outside the buffers it is given
// (its output buffer may then hold partial data); a code table with a code
// longer than 24 bits is such a corruption. No routine writes more than 2^30
// bytes, so that every count fits its int result.
#pragma once

#include <cstdint>

constexpr int BLOCK_REFUSED = -1;

// the little-endian 32-bit number at p; every file of the layer stores them so
inline uint32_t ReadLE32(const uint8_t *p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// the value bytes of one full block, and the room of every block buffer
constexpr uint32_t BLOCK_BYTES = 65536;

// Decodes the block I of lun bytes and type TYPE (5 or 3) into O, which has
// room for BLOCK_BYTES. Returns the number of bytes written (BLOCK_BYTES for
// a full block) or BLOCK_REFUSED. No byte at or past I + lun is read.
int blocco_decompressa(uint8_t *O, const uint8_t *I, uint32_t lun, int TYPE);

// Decodes the Huffman stream I of lun bytes into O, which has room for room
// bytes. Returns the number of bytes decoded or BLOCK_REFUSED.
int huffman_annul(const uint8_t *I, uint32_t lun, uint8_t *O, uint32_t room);

// The stages after the Huffman code, each from I (n bytes) into O.
// Move-to-front stream (its length byte, its initial list, then list
// positions and the run digits 253 and 254) into at most room bytes:
int mtf_annul(const uint8_t *I, uint32_t n, uint8_t *O, uint32_t room);
// Inverse Burrows-Wheeler transform of the last column I with the given
// primary index; writes n bytes:
int bwt_annul(const uint8_t *I, uint32_t n, uint32_t primary, uint8_t *O);
// Byte run-length stream (the run digits 251 and 252 before the byte they
// repeat) into at most room bytes:
int rle_annul(const uint8_t *I, uint32_t n, uint8_t *O, uint32_t room);

// Buffer decoders: A holds a Huffman stream and has room for PRO bytes.
// dehuffman1 (PRO of 1024 or more) writes the PRO bytes that the stream and
// the run-length stage decode to back over A. dehuffman2 (PRO above 256)
// decodes 2 * PRO values and packs them two to a byte into A as data_ripar
// does. Each returns the bytes written to A, 0 when PRO is below its
// threshold, or BLOCK_REFUSED when the stream is corrupt or decodes to
// another size; A is changed only on success.
int dehuffman1(uint8_t *A, uint32_t PRO);
int dehuffman2(uint8_t *A, uint32_t PRO);

// Packs pairs of 4-bit values: O[i] = I[2i + 1] * 16 + I[2i] for i < n.
void data_ripar(const uint8_t *I, uint8_t *O, uint32_t n);
