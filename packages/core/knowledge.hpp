#pragma once
// The member's knowledge as the API server keeps it and the page and the assistant read it: the
// kept files and links, one file's contents, and the knowledge view with the member's own folders.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::knowledge {

// One uploaded file as the server keeps it.
struct KeptFile {
  std::string name;
  std::uint64_t bytes = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<KeptFile>(
        "One uploaded file as the server keeps it.",
        json::field<&KeptFile::name>("name", "Its name in the uploads, such as cv.pdf."),
        json::field<&KeptFile::bytes>("bytes", "Its size in bytes."),
        json::field<&KeptFile::updated_at>("updatedAt", "When it was last stored (milliseconds since 1970)."));
  }
  friend bool operator==(const KeptFile&, const KeptFile&) = default;
};
QV_JSON(KeptFile);

// One saved web page.
struct Link {
  std::string id;
  std::string url;
  std::optional<std::string> title;
  std::string file;
  std::int64_t fetched_at = 0;
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    return json::record<Link>(
        "One saved web page.", json::field<&Link::id>("id", "The server's id of the link."),
        json::field<&Link::url>("url", "The page's address."),
        json::field<&Link::title>("title", "The page's own title; null when it has none."),
        json::field<&Link::file>("file",
                                 "The saved body's file name in the knowledge folder's links: <id>.md, or <id>.pdf "
                                 "for a PDF."),
        json::field<&Link::fetched_at>("fetchedAt", "When the page was fetched (milliseconds since 1970)."),
        json::field<&Link::created_at>("createdAt", "When the link was first saved (milliseconds since 1970)."));
  }
  friend bool operator==(const Link&, const Link&) = default;
};
QV_JSON(Link);

// The server's listing of the knowledge.
struct Kept {
  std::vector<KeptFile> files;
  std::vector<Link> links;

  static constexpr auto describe() {
    return json::record<Kept>("The organisation's kept files and links.",
                              json::field<&Kept::files>("files", "The uploaded files."),
                              json::field<&Kept::links>("links", "The saved links, oldest first."));
  }
};
QV_JSON(Kept);

// One file's contents as the server sends them.
struct Data {
  std::string data;

  static constexpr auto describe() {
    return json::record<Data>("One file's contents.",
                              json::field<&Data::data>("data", "The bytes in standard base64 with padding."));
  }
};
QV_JSON(Data);

// One uploaded file as the commands and the view answer it. The page knows these three records by
// longer names, so that none of them hides a browser type such as File.
struct File {
  std::string name;
  std::uint64_t size = 0;

  static constexpr auto describe() {
    return json::record<File>("An uploaded file.",
                              json::field<&File::name>("name", "The name it is kept under."),
                              json::field<&File::size>("size", "Its size in bytes."))
        .named("KnowledgeFile");
  }
  friend bool operator==(const File&, const File&) = default;
};
QV_JSON(File);

// One of the member's own folders.
struct Folder {
  std::string path;
  bool found = false;
  std::uint64_t files = 0;

  static constexpr auto describe() {
    return json::record<Folder>(
        "One of the member's own folders that the AI engine may read.",
        json::field<&Folder::path>("path", "Where it is, as a full path; what removing it names it by."),
        json::field<&Folder::found>("found", "Whether it is a folder on this device."),
        json::field<&Folder::files>("files",
                                    "How many files in it the AI engine reads well, among the first 10,000 entries."))
        .named("KnowledgeFolder");
  }
  friend bool operator==(const Folder&, const Folder&) = default;
};
QV_JSON(Folder);

// Everything the assistant knows about the member.
struct View {
  std::optional<std::string> instructions;
  std::vector<Folder> folders;
  std::vector<File> files;
  std::vector<Link> links;

  static constexpr auto describe() {
    return json::record<View>(
        "Everything the assistant knows about the member it writes for.",
        json::field<&View::instructions>("instructions", "The member's instructions; null when they have none."),
        json::field<&View::folders>("folders", "The member's own folders, in the order they were added."),
        json::field<&View::files>("files", "The uploaded files, by name."),
        json::field<&View::links>("links", "The saved links, oldest first."))
        .named("KnowledgeView");
  }
};
QV_JSON(View);

}  // namespace quorvel::core::knowledge
