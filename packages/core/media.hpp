/*
 * Declares plain value types for pictures and cards, with a constexpr describe for each that gives
 * its JSON words or fields, and a QV_JSON line that ties it to the JSON layer. A Media owns a list
 * of Image and at most one Card, and both of these carry an enum for their kind. The two enums are
 * read through the json_ops overloads in media.cpp, which take a plain word or an object of that
 * word holding null.
 */
#pragma once
// What a lead's post shows besides its text, as the scraping service reads it: its pictures and the
// card of what it links to or attaches.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::media {

// JSON carries the word given in describe, not the number, so a new enumerator needs its word
// there too.
enum class ImageKind : std::uint8_t { photo, video, page };
constexpr auto describe(ImageKind) {
  using enum ImageKind;
  return json::enumeration<ImageKind>(
      "What a picture is of.", json::word(photo, "photo", "A photo posted with the post."),
      json::word(video, "video", "The cover of a video: the video itself is not read."),
      json::word(page, "page", "A page of an attached document (a PDF carousel)."));
}
QV_JSON(ImageKind);

// A default-built image has the kind photo, the enumerator of value zero, so the kind can't tell
// that nothing was set.
struct Image {
  ImageKind kind{};
  std::string url;
  // Holds 0 to 4294967295. A size outside that range, or written with a fraction, makes the whole
  // read fail; it is not clamped or dropped.
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;

  // The link takes part in the comparison, so one picture under two differently signed links
  // compares as unequal.
  bool operator==(const Image&) const = default;
  static constexpr auto describe() {
    // Fields are written in the order listed here. The record is not closed, so keys it does not
    // know are skipped on reading.
    return json::record<Image>(
        "One picture of a post.", json::field<&Image::kind>("kind"),
        json::field<&Image::url>("url", "LinkedIn's link to it, signed: it stops working after a few weeks."),
        json::field<&Image::width>("width", "Its size in pixels, when the actor gives it."),
        json::field<&Image::height>("height"));
  }
};
QV_JSON(Image);

// A document is a kind of card but not of picture; its pages are pictures of kind page.
enum class CardKind : std::uint8_t { article, job, document };
constexpr auto describe(CardKind) {
  using enum CardKind;
  return json::enumeration<CardKind>("", json::word(article, "article"), json::word(job, "job"),
                                     json::word(document, "document"));
}
QV_JSON(CardKind);

// Kind and title must be present. The three optional fields may be left out, and are then written
// back as null.
struct Card {
  CardKind kind{};
  std::string title;
  std::optional<std::string> subtitle;
  std::optional<std::string> url;
  std::optional<std::string> image;

  bool operator==(const Card&) const = default;
  static constexpr auto describe() {
    return json::record<Card>(
        "What a post links to or attaches, as LinkedIn shows it in a card under the text.",
        json::field<&Card::kind>("kind"),
        json::field<&Card::title>("title", R"("Why we hire slowly", "Staff Engineer", "Q3 results.pdf".)"),
        json::field<&Card::subtitle>("subtitle"),
        json::field<&Card::url>("url", "Where it opens; `None` for a document, which opens on the post."),
        json::field<&Card::image>("image", "Its picture: an article's preview, a job's company logo."));
  }
};
QV_JSON(Card);

// The list of images must be present, though it may be empty: `{}` is refused, while `{"images":
// []}` reads as a post of text alone.
struct Media {
  std::vector<Image> images;
  std::optional<Card> card;

  bool operator==(const Media&) const = default;
  static constexpr auto describe() {
    return json::record<Media>(
        "What a post shows besides its text. Empty for a post of text alone. Read back from JSON as written, so "
        "the API keeps it as JSON.",
        json::field<&Media::images>("images",
                                    "Its pictures in the order LinkedIn shows them: the photos, a video's cover, a "
                                    "document's first pages; then those of the post it quotes, if it quotes one."),
        json::field<&Media::card>("card",
                                  "The card of what it links to or attaches, if any: the first of its article, job "
                                  "or document, else the quoted post's."));
  }
};
QV_JSON(Media);

}  // namespace quorvel::core::media
