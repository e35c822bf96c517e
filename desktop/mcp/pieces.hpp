#pragma once
// What a client sends, read into pieces as it comes. A line within one piece is taken where it lies;
// a longer one is kept as the pieces it came in, never copied on the sockets' thread, and joined where
// it is worked on.

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/held.hpp"

namespace quorvel::mcp {

struct Piece {
  std::unique_ptr<char[]> bytes{new char[piece_size]};
  std::size_t from = 0;  // where what is not taken yet begins
  std::size_t to = 0;    // how far it is filled

  char* room() { return bytes.get() + to; }
  std::size_t room_left() const { return piece_size - to; }
  std::size_t unread() const { return to - from; }
  std::string_view text(std::size_t from_, std::size_t to_) const { return {bytes.get() + from_, to_ - from_}; }
};

// The pieces of a line not ended yet, each full from where its part begins.
struct LongLine {
  std::vector<Piece> pieces;
  std::size_t size = 0;

  bool empty() const { return pieces.empty(); }

  // Into `text`, with `end` after them; each piece is let go once copied, and `let_go` told how many
  // bytes of it were.
  template <class LetGo>
  void join_into(std::string& text, std::string_view end, LetGo let_go) {
    text.reserve(size + end.size());
    for (auto& piece : pieces) {
      text.append(piece.bytes.get() + piece.from, piece.unread());
      piece.bytes.reset();
      let_go(piece.unread());
    }
    pieces.clear();
    size = 0;
    text.append(end);
  }
};

// A full piece makes room for what comes next: taken whole, it is read into again from its start; a
// short part of a line not ended is moved to its start; a long one goes on with the line's other
// pieces, and `fresh` is told that a new piece is read into. Any other piece is left as it is.
template <class Fresh>
void make_room(Piece& piece, LongLine& line, Fresh fresh) {
  if (piece.unread() == 0) {
    piece.from = piece.to = 0;
    return;
  }
  if (piece.room_left() > 0) return;
  if (line.empty() && piece.from > 0) {
    std::memmove(piece.bytes.get(), piece.bytes.get() + piece.from, piece.unread());
    piece.to -= piece.from;
    piece.from = 0;
    return;
  }
  line.size += piece.unread();
  line.pieces.push_back(std::move(piece));
  piece = Piece{};
  fresh();
}

}  // namespace quorvel::mcp
