/*
 * Describes the JSON of uploads through a constexpr describe() in each type. An UploadOutcome
 * holds either Added with the new Asset or Failed with an UploadFailure, whose alternatives give
 * the reason. For an upload in parts, NewUpload opens it, StartedUpload names the asset and the
 * upload, each SentPart pairs a part number with its etag, and FinishedUpload sends the upload's
 * id with the collected parts. Types marked QV_JSON here need their QV_JSON_DEFINE in records.cpp.
 */
#pragma once
// The page's tracked uploads: how one ended, how far one has come, the files chosen in the dialog,
// and the records of an upload sent in parts.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/assets/asset.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::assets {

// Why an upload added nothing; the page words each reason.
struct TooLarge {
  // With no members described, the reason is all that gets written: {"reason":"too-large"}.
  static constexpr auto describe() { return json::record<TooLarge>(""); }
};
struct Unreadable {
  static constexpr auto describe() { return json::record<Unreadable>(""); }
};
struct Unreachable {
  static constexpr auto describe() { return json::record<Unreachable>(""); }
};
struct ServerFailed {
  static constexpr auto describe() { return json::record<ServerFailed>(""); }
};
// The one failure with text of its own: the message is written beside the reason, in the same
// object.
struct Refused {
  std::string message;
  static constexpr auto describe() {
    return json::record<Refused>("", json::field<&Refused::message>("message", "The sentence for the member."));
  }
};
struct SignedOut {
  static constexpr auto describe() { return json::record<SignedOut>(""); }
};
struct Cancelled {
  static constexpr auto describe() { return json::record<Cancelled>(""); }
};

// Deriving from the variant gives the type its own describe(), and the inherited constructors let
// an alternative be used where an UploadFailure is wanted, as in Failed{Refused{…}}. An
// alternative added here needs a json::kind line with its word below.
struct UploadFailure : std::variant<TooLarge, Unreadable, Unreachable, ServerFailed, Refused, SignedOut, Cancelled> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<UploadFailure>(
        "reason", "Why the file was not added.",
        json::kind<TooLarge>("too-large", "It holds more than 1 GiB."),
        json::kind<Unreadable>("unreadable", "It can't be read."),
        json::kind<Unreachable>("unreachable", "The server gave no answer."),
        json::kind<ServerFailed>("server-failed", "The server failed."),
        json::kind<Refused>("refused", "The server refused it, or nobody is signed in to an org."),
        json::kind<SignedOut>("signed-out", "The sign-in is no longer valid."),
        json::kind<Cancelled>("cancelled", "The upload was cancelled."));
  }
};
QV_JSON(UploadFailure);

struct Added {
  Asset asset;
  static constexpr auto describe() { return json::record<Added>("", json::field<&Added::asset>("asset")); }
};
struct Failed {
  // Nested under its own name, so the failure's reason stays apart from the outcome's tag.
  UploadFailure failure;
  static constexpr auto describe() { return json::record<Failed>("", json::field<&Failed::failure>("failure")); }
};

// A default-constructed outcome holds the first alternative, Added with an empty Asset, so a value
// must be assigned before it means anything.
struct UploadOutcome : std::variant<Added, Failed> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<UploadOutcome>("outcome", "How an upload ended.", json::kind<Added>("added", "The new asset."),
                                       json::kind<Failed>("failed", "Why nothing was added."));
  }
};
QV_JSON(UploadOutcome);

// The payload of the event `upload-progress`.
struct UploadProgress {
  std::string upload;
  // Counts bytes handed over, not bytes the server confirmed, so reaching total doesn't yet mean
  // success; the UploadOutcome tells that.
  std::uint64_t sent = 0;
  std::uint64_t total = 0;

  static constexpr auto describe() {
    return json::record<UploadProgress>(
        "How far an upload has come.", json::field<&UploadProgress::upload>("upload", "The upload's id."),
        json::field<&UploadProgress::sent>("sent", "The bytes of the file handed to the connection so far."),
        json::field<&UploadProgress::total>("total", "The file's size."));
  }
};
QV_JSON(UploadProgress);

// A file chosen in the dialog, named by its token until it is added.
struct ChosenFile {
  std::string token;
  std::string name;
  std::string mime;
  // Zero also stands for a file that can't be read, so by itself it doesn't tell such a file from
  // an empty one.
  std::uint64_t bytes = 0;

  static constexpr auto describe() {
    return json::record<ChosenFile>(
        "A file chosen in the dialog.",
        json::field<&ChosenFile::token>("token", "Names the file from now on, and its upload."),
        json::field<&ChosenFile::name>("name"), json::field<&ChosenFile::mime>("mime"),
        json::field<&ChosenFile::bytes>("bytes", "Its size; 0 when it can't be read."));
  }
};
QV_JSON(ChosenFile);

// An upload in parts: its start, each part's answer and its completion.
struct NewUpload {
  std::string name;
  std::string mime;
  // Unsigned, while Asset::bytes is a signed 64-bit number; mind the conversion when comparing the
  // two.
  std::uint64_t bytes = 0;
  // Value-initialised to the first enumerator, content, when no purpose is set.
  Purpose purpose{};

  static constexpr auto describe() {
    return json::record<NewUpload>("", json::field<&NewUpload::name>("name"), json::field<&NewUpload::mime>("mime"),
                                   json::field<&NewUpload::bytes>("bytes"), json::field<&NewUpload::purpose>("purpose"));
  }
};
QV_JSON(NewUpload);

// The answer may also come as a pair, read in described order: ["a-1","up-9"] gives asset a-1 and
// upload up-9. Both are strings, so swapping the two fields would swap the ids without an error.
struct StartedUpload {
  std::string asset;
  std::string upload;

  static constexpr auto describe() {
    return json::record<StartedUpload>("", json::field<&StartedUpload::asset>("asset"),
                                       json::field<&StartedUpload::upload>("upload"));
  }
};
QV_JSON(StartedUpload);

struct SentPart {
  // The type sets the range: a number outside 0 to 65535 fails to read.
  std::uint16_t part = 0;
  std::string etag;

  // Left open, without closed(), so further members in a part's answer don't make it fail.
  static constexpr auto describe() {
    return json::record<SentPart>("", json::field<&SentPart::part>("part"), json::field<&SentPart::etag>("etag"));
  }
};
QV_JSON(SentPart);

struct FinishedUpload {
  std::string upload;
  // Nothing here sorts the parts or checks for gaps; their order is up to whoever fills the list.
  std::vector<SentPart> parts;

  static constexpr auto describe() {
    return json::record<FinishedUpload>("", json::field<&FinishedUpload::upload>("upload"),
                                        json::field<&FinishedUpload::parts>("parts"));
  }
};
QV_JSON(FinishedUpload);

}  // namespace quorvel::core::assets
