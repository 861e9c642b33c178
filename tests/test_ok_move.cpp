// Stored-move test: hash moves, killers and PV moves from other positions
// are accepted only when they are pseudo-legal here. Every case is also run
// on its colour twin (ranks mirrored, colours exchanged): a rule written for
// one side must hold for the other.
#include <gtest/gtest.h>

#include "fen_flip.h"
#include "perft.h"
#include "search_root.h"

namespace
{
using perft::Code;
using perft::FromFEN;

// The answer comes back as a number that the callers compare by equality with 0 or 1, so an
// accepted move has to yield exactly 1, not just something nonzero.
uint8_t StoredOK(typePOS *POSITION, uint32_t move)
{
  // The side is read from the position at the time of the call. After a Make the same helper
  // therefore asks for the opponent, which NeverOntoTheKing relies on when it offers the rook's
  // moves right after the bishop's.
  return POSITION->wtm ? WhiteOK(POSITION, move) : BlackOK(POSITION, move);
}

// The rows of CASES fill these fields by position, so the order of the declarations is part of the
// table: swapping kind and ok would still compile and silently change what the rows mean.
struct Case
{
  // Written for one colour only; the twin is derived from it at run time, so a row needs no
  // hand-made mirror.
  const char *fen;
  // Origin and destination squares only. A promotion piece is not spelled here as a fifth letter;
  // it goes in kind.
  const char *move;
  // The move's kind, handed to Code beside the squares: FlagEP, FlagOO or one of the FlagProm
  // values. Ordinary moves use 0, and that includes plain captures and the pawn's double push.
  uint32_t kind;
  // 1 for accepted, 0 for refused. King moves are held to more than piece movement: a step onto an
  // attacked square expects 0, as does castling out of, over or onto an attacked square.
  int ok;
  const char *why;
};

// Many rows differ from a neighbour in a single feature, so a failure points at one rule. The
// queen's d5e6 is accepted with kind 0 and refused with FlagEP, while the pawn's f5e6 on the same
// board is accepted with FlagEP. For long castling b1 may be attacked, because the king does not
// cross it, but it may not be occupied, because the rook does. When adding a refusal, keep an
// accepted near-copy beside it, or the row may pass for an unrelated reason.
const Case CASES[] = {
    // pawn pushes
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 0, 1, "double push"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e3", 0, 1, "single push"},
    {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4", 0, 0, "double push over a man"},
    {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2e4", 0, 0, "double push onto a man"},
    {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e6", 0, 0, "double push off the second rank"},
    {"4k3/8/8/8/8/8/P6n/4K3 w - - 0 1", "a2h2", 0, 0, "a rook's move for a pawn"},
    // the diagonals stop at the board's edge: a2 + 7 is h2, h2 + 9 is a4
    // (and for Black a7 - 9 is h5, h7 - 7 is a7)
    {"4k3/8/8/8/n7/8/7P/4K3 w - - 0 1", "h2a4", 0, 0, "a capture from the h-file does not wrap to the a-file"},
    {"4k3/p7/8/7N/8/8/8/4K3 b - - 0 1", "a7h5", 0, 0, "a Black capture from the a-file does not wrap to the h-file"},
    {"4k3/N6p/8/8/8/8/8/4K3 b - - 0 1", "h7a7", 0, 0, "a Black capture from the h-file does not wrap to the a-file"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "e2e4", 0, 0, "a man of the other side"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e3e4", 0, 0, "an empty origin"},
    // pawn captures and en passant
    {"4k3/8/3n4/4P3/8/8/8/4K3 w - - 0 1", "e5d6", 0, 1, "capture"},
    {"4k3/8/5n2/4P3/8/8/8/4K3 w - - 0 1", "e5f6", 0, 1, "capture toward the h-file"},
    {"4k3/8/4n3/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 0, 0, "push onto a man"},
    {"4k3/8/3n4/4P3/8/8/8/4K3 w - - 0 1", "e5d6", FlagEP, 0, "en passant without its square"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", FlagEP, 1, "en passant"},
    {"4k3/8/8/2pPp3/8/8/8/4K3 w - e6 0 1", "d5c6", FlagEP, 0, "en passant onto another square than the open one"},
    {"4k3/8/8/1P1pP3/8/8/8/4K3 w - d6 0 1", "b5d6", FlagEP, 0, "en passant onto the open square from a pawn not beside it"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0, 0, "capture onto the empty square"},
    // promotions
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", FlagPromQ, 1, "promotion"},
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", FlagPromN, 1, "under-promotion"},
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", FlagPromB, 1, "promotion to a bishop"},
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", FlagPromR, 1, "promotion to a rook"},
    {"k3n3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", FlagPromQ, 0, "promotion onto a man"},
    {"3rk3/4P3/8/8/8/8/8/K7 w - - 0 1", "e7d8", FlagPromQ, 1, "capture-promotion"},
    {"3rk3/4P3/8/8/8/8/8/K7 w - - 0 1", "e7d8", 0, 0, "a capture onto the last rank must promote"},
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8", FlagPromQ, 0, "capture-promotion onto an empty square"},
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", 0, 0, "a push onto the last rank must promote"},
    {"4k3/8/8/8/8/8/3p4/K7 b - - 0 1", "d2d1", FlagPromQ, 1, "Black promotion"},
    {"4k3/8/8/8/8/8/3p4/K7 b - - 0 1", "d2d1", 0, 0, "Black push must promote"},
    // the kinds that change what making the move does belong to pawns
    {"4k3/8/8/3QpP2/8/8/8/4K3 w - e6 0 1", "f5e6", FlagEP, 1, "en passant beside a queen"},
    {"4k3/8/8/3QpP2/8/8/8/4K3 w - e6 0 1", "d5e6", FlagEP, 0, "en-passant kind for a queen"},
    {"4k3/8/8/3QpP2/8/8/8/4K3 w - e6 0 1", "d5e6", 0, 1, "the same queen move"},
    {"k7/4R3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", FlagPromQ, 0, "promotion kind for a rook"},
    {"k7/4R3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", 0, 1, "the same rook move"},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3", FlagPromQ, 0, "promotion kind short of the last rank"},
    // castling
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", FlagOO, 1, "short castling"},
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1g1", FlagOO, 0, "short castling without the right"},
    {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1g1", FlagOO, 0, "short castling with only the long right"},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, 0, "the king's two-square move without the castling kind"},
    {"4k2r/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", FlagOO, 1, "short castling, h1 attacked"},
    {"4k3/4r3/8/8/8/8/8/4K2R w K - 0 1", "e1g1", FlagOO, 0, "castling out of check"},
    {"4k3/5r2/8/8/8/8/8/4K2R w K - 0 1", "e1g1", FlagOO, 0, "castling over an attacked f1"},
    {"4k3/6r1/8/8/8/8/8/4K2R w K - 0 1", "e1g1", FlagOO, 0, "castling onto an attacked g1"},
    {"4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "e1g1", FlagOO, 0, "castling over a man on f1"},
    {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "e1g1", FlagOO, 0, "castling onto a man on g1"},
    {"4k3/8/8/8/8/8/8/4K1nR w K - 0 1", "e1g1", FlagOO, 0, "castling onto an enemy man on g1"},
    {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", FlagOO, 1, "long castling"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "e1c1", FlagOO, 0, "long castling without the right"},
    {"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", "e1c1", FlagOO, 0, "long castling with only the short right"},
    {"4k3/4r3/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", FlagOO, 0, "long castling out of check"},
    {"2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", FlagOO, 0, "long castling onto an attacked c1"},
    {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", FlagOO, 1, "long castling, b1 attacked"},
    {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", FlagOO, 0, "long castling over a man on b1"},
    {"4k3/8/8/8/8/8/8/R1n1K3 w Q - 0 1", "e1c1", FlagOO, 0, "long castling onto an enemy man on c1"},
    {"4k3/8/8/8/8/8/8/R2NK3 w Q - 0 1", "e1c1", FlagOO, 0, "long castling over a man on d1"},
    {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", FlagOO, 0, "long castling over an attacked d1"},
    {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8g8", FlagOO, 0, "Black castling over an attacked f8"},
    {"4k2r/8/8/8/8/8/8/4K3 b k - 0 1", "e8g8", FlagOO, 1, "Black short castling"},
    {"4kn1r/8/8/8/8/8/8/4K3 b k - 0 1", "e8g8", FlagOO, 0, "Black castling over a man on f8"},
    {"4k1nr/8/8/8/8/8/8/4K3 b k - 0 1", "e8g8", FlagOO, 0, "Black castling onto a man on g8"},
    {"4k1Nr/8/8/8/8/8/8/4K3 b k - 0 1", "e8g8", FlagOO, 0, "Black castling onto an enemy man on g8"},
    {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8c8", FlagOO, 1, "Black long castling"},
    {"rn2k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", FlagOO, 0, "Black long castling over a man on b8"},
    {"r1N1k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", FlagOO, 0, "Black long castling onto an enemy man on c8"},
    {"r2nk3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", FlagOO, 0, "Black long castling over a man on d8"},
    // pieces
    {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1e2", 0, 0, "king onto an attacked square"},
    {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", 0, 1, "king takes an undefended rook"},
    {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1f1", 0, 1, "king step"},
    {"4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", "a1c1", 0, 0, "rook through a man"},
    {"4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", "a1a8", 0, 1, "rook along the file"},
    {"4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", "a1b2", 0, 0, "not a rook's move"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1d1", 0, 1, "rook along the rank"},
    {"4k3/8/8/8/8/2p5/8/RN2K3 w - - 0 1", "b1c3", 0, 1, "knight takes"},
    {"4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", "b1d2", 0, 1, "knight"},
    {"4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", "b1b3", 0, 0, "not a knight's move"},
    {"4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", "a1b1", 0, 0, "onto an own man"},
    // a bishop's code follows its square: c1 is dark, f1 light (and in the
    // colour twin c8 is light, f8 dark)
    {"4k3/8/8/8/8/8/1P6/2B1K3 w - - 0 1", "c1a3", 0, 0, "dark-square bishop through a man"},
    {"4k3/8/8/8/8/8/1P6/2B1K3 w - - 0 1", "c1h6", 0, 1, "dark-square bishop"},
    {"4k3/8/8/8/8/8/1P6/2B1K3 w - - 0 1", "c1c4", 0, 0, "not a bishop's move"},
    {"4k3/8/8/8/8/8/6P1/4KB2 w - - 0 1", "f1a6", 0, 1, "light-square bishop"},
    {"4k3/8/8/8/8/8/6P1/4KB2 w - - 0 1", "f1h3", 0, 0, "light-square bishop through a man"},
    {"4k3/8/8/8/8/8/6P1/4KB2 w - - 0 1", "f1f4", 0, 0, "not a bishop's move from a light square"},
    {"4k3/8/8/8/8/8/6p1/4KB2 w - - 0 1", "f1g2", 0, 1, "light-square bishop takes"},
    {"4k3/8/8/8/8/8/1P6/3QK3 w - - 0 1", "d1h5", 0, 1, "queen on the diagonal"},
    {"4k3/8/8/8/8/8/1P6/3QK3 w - - 0 1", "d1e2", 0, 1, "queen step"},
    {"4k3/8/8/8/8/8/1P6/3QK3 w - - 0 1", "d1f2", 0, 0, "not a queen's move"},
    {"4k3/8/8/8/8/8/1P6/Q3K3 w - - 0 1", "a1c3", 0, 0, "queen through a man on the diagonal"},
    {"4k3/8/8/8/8/8/1P6/Q3K3 w - - 0 1", "a1a8", 0, 1, "queen along the file"},
    {"4k3/8/8/8/8/8/1P6/Q3K3 w - - 0 1", "a1d1", 0, 1, "queen along the rank"},
    {"4k3/8/8/8/8/8/8/Q1N1K3 w - - 0 1", "a1d1", 0, 0, "queen through a man on the rank"},
};

TEST(OKMove, StoredMoves)
{
  for (const Case &c : CASES)
    for (bool twin : {false, true})
    {
      // Board and move have to be flipped together: e2e4 with White to move becomes e7e5 with
      // Black to move. The kind passes through unchanged, as it holds no colour, and so does the
      // expected answer.
      const std::string fen = twin ? FlipFEN(c.fen) : c.fen;
      const std::string move = twin ? FlipSquareText(c.move) : c.move;
      // The position is set up afresh for each run, so no row depends on the one before it.
      typePOS *POSITION = FromFEN(fen);
      EXPECT_EQ(StoredOK(POSITION, Code(move.c_str(), c.kind)), c.ok)
          << c.why << (twin ? " (colour twin)" : "") << ": " << move << " in " << fen;
    }
}

// A move onto the enemy king's square is refused: after a move that left the
// own king attacked, the rook could otherwise "take" it.
TEST(OKMove, NeverOntoTheKing)
{
  for (bool twin : {false, true})
  {
    // Returns an owned string in both branches. The temporary lives to the end of the full
    // expression, long enough for the c_str() passed to Code.
    auto text = [&](const char *move) { return twin ? FlipSquareText(move) : std::string(move); };
    // On the e-file stand, from the top, Black's king and rook, then White's bishop and king. The
    // bishop on e2 is all that shields e1 from the rook on e7.
    const std::string fen = "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1";
    typePOS *POSITION = FromFEN(twin ? FlipFEN(fen) : fen);
    const uint32_t pinned = Code(text("e2d3").c_str());  // the bishop was pinned
    // Make plays the illegal move as given. Now e6 down to e2 are empty, the rook's line reaches
    // the king on e1, and the other side is to move.
    Make(POSITION, pinned);
    Mobility(POSITION);
    // The rook's path to e1 is clear, so the king standing there is the only ground for refusing
    // this move.
    EXPECT_EQ(StoredOK(POSITION, Code(text("e7e1").c_str())), 0) << "twin " << twin;
    // The control: the same rook on the same file, stopping one square short, has to be accepted.
    // Without it, a check that refused the rook altogether would pass the line above.
    EXPECT_EQ(StoredOK(POSITION, Code(text("e7e2").c_str())), 1) << "twin " << twin;
    // Takes back the same move code that Make was given, before the next pass sets up the twin.
    Undo(POSITION, pinned);
  }
}

// The legality test of the best-move and ponder output and of the root's
// instant move: a pseudo-legal move that leaves the own king attacked is
// refused, and the test leaves the board, its record and the node count as
// they were.
TEST(OKMove, StoredMoveIsLegal)
{
  // Holds two expected answers per move, because two functions are asked about it.
  struct LegalCase
  {
    const char *fen, *move;
    uint32_t kind;
    // In these rows legal implies pseudo_legal. The rows with false for both show that the
    // legality test also turns down a move that fails the weaker test, and does not rely on the
    // caller having asked that first.
    bool pseudo_legal, legal;
    const char *why;
  };
  // The en passant row needs its own check for exposure: b5c6 removes the pawns on b5 and c5 at
  // once, so the rook on h5 sees along the whole rank to the king on a5. Neither pawn is pinned
  // alone, and after b5b6 the c5 pawn still blocks.
  const LegalCase cases[] = {
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", 0, true, false, "the pinned bishop steps off the file"},
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e1d1", 0, true, true, "the king steps aside"},
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2e4", 0, false, false, "not a bishop's move"},
      {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "b5c6", FlagEP, true, false, "en passant opens the rank to the king"},
      {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "b5b6", 0, true, true, "the push keeps the rank shut"},
      {"4k3/4n3/8/8/8/8/4R3/4K3 b - - 0 1", "e7c6", 0, true, false, "the pinned Black knight"},
      {"4k3/4n3/8/8/8/8/4R3/4K3 b - - 0 1", "e8d8", 0, true, true, "the Black king steps aside"},
      {"4k3/4n3/8/8/8/8/4R3/4K3 b - - 0 1", "e2e3", 0, false, false, "a man of the other side"},
  };
  for (const LegalCase &c : cases)
    for (bool twin : {false, true})
    {
      const std::string fen = twin ? FlipFEN(c.fen) : c.fen;
      const std::string text = twin ? FlipSquareText(c.move) : c.move;
      // Built once as a string because all five expectations below print it.
      const std::string why = std::string(c.why) + (twin ? " (colour twin)" : "");
      typePOS *POSITION = FromFEN(fen);
      // Keeps the address of the current record, so that a trial move which is made but not taken
      // back shows up as a moved DYN pointer.
      const typeDYNAMIC *record = POSITION->DYN;
      // Copied by value before the tests run. Reading the key through record afterwards would
      // compare the record with itself and miss a change made in place.
      const uint64_t key = record->HASH, nodes = POSITION->nodes;
      const uint32_t move = Code(text.c_str(), c.kind);
      // Both functions run before the state is compared, so the three checks that follow cover
      // them together.
      EXPECT_EQ(StoredMoveOKToMove(POSITION, move), c.pseudo_legal) << why;
      EXPECT_EQ(StoredMoveIsLegal(POSITION, move), c.legal) << why << ": " << text << " in " << fen;
      EXPECT_EQ(POSITION->DYN, record) << why;
      // An unmoved pointer does not prove unchanged contents; the hash key catches a record that
      // was overwritten where it stands.
      EXPECT_EQ(POSITION->DYN->HASH, key) << why;
      EXPECT_EQ(POSITION->nodes, nodes) << why;
    }
  // Move 0 has square 0, a1, as both origin and destination, and a1 is empty on this board. An
  // empty move slot read as a move must therefore come out as not legal.
  EXPECT_FALSE(StoredMoveIsLegal(FromFEN("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 0));
}
}  // namespace
