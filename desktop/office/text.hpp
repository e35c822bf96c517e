#pragma once
// The text of a Word, Excel or PowerPoint file held in memory, for the plain text twin kept beside
// a message's file: a Word document's body, every sheet's cells with the shared strings, every
// slide's text. Failures are sentences that read on from "its text could not be taken out: ".
// Pure functions of their input: any thread, several at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

struct zip;

namespace quorvel::office {

enum class OfficeKind { Word, PowerPoint, Excel };

// One sheet or slide named in a package's main part.
struct PartEntry {
  std::string name;  // the sheet's "name" attribute as stored, empty when absent
  std::string path;  // the part's name inside the archive
  friend bool operator==(const PartEntry&, const PartEntry&) = default;
};

namespace limits {
inline constexpr std::uint64_t part_bytes = 67'108'864;  // unpacked, per part
inline constexpr std::size_t text_chars = 2'000'000;     // Unicode scalar values, per file
}  // namespace limits

// 74 bytes after the first 2,000,000 characters of a text that goes on past them.
inline constexpr std::string_view cut_note =
    "\n\n[Cut here: the file's text goes on past its first 2 million characters.]";

// An Office file's bytes opened as a ZIP archive; it borrows the bytes.
class Archive {
 public:
  static core::Result<Archive> open(std::string_view bytes);
  Archive(Archive&& other) noexcept : zip_(std::exchange(other.zip_, nullptr)) {}
  Archive& operator=(Archive&&) = delete;
  ~Archive();

  bool holds(std::string_view part) const;
  struct zip* handle() const { return zip_; }

 private:
  explicit Archive(struct zip* z) : zip_(z) {}
  struct zip* zip_;
};

// The file's text (UTF-8), or the sentence of the first failure; never a partial text.
core::Result<std::string> text(OfficeKind kind, std::string_view bytes);

// The part of exactly that name, unpacked (at most 64 MiB) and checked as UTF-8.
core::Result<std::string> read_part(const Archive& archive, std::string_view part);

// The sheets or slides a main part lists by `element`, resolved through its relationships part,
// in the main part's order; an element without a known relationship is left out.
core::Result<std::vector<PartEntry>> part_list(const Archive& archive, std::string_view main_part,
                                               std::string_view relationships_part, std::string_view element);

}  // namespace quorvel::office
