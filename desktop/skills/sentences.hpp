/*
 * Builds the messages shown when a skill can't be found, read, packed, sent or imported. Each
 * function copies its arguments into a new string, so the views need to live only for the call.
 * Some texts are whole sentences, others are reasons that follow makes_no_skill's colon. Limits
 * are written out as words here and are not enforced, so a limit changed elsewhere must be changed
 * here too.
 */
#pragma once
// The sentences of the skill use-cases, together so that they read as one set.

#include <string>
#include <string_view>

namespace quorvel::skills::sentences {

inline std::string no_skill(std::string_view name) { return "The org has no skill called " + std::string(name); }
inline std::string changed_meanwhile(std::string_view name) {
  return std::string(name) + " changed meanwhile: try again";
}
// What an archive or a set of files is not, after the name, the address or the file it came from.
inline std::string makes_no_skill(std::string_view what, std::string_view reason) {
  // The reason follows a colon, so it starts in lower case unless it begins with a name: "a.zip
  // makes no skill: it is over 100 MB: no skill's file is as large".
  return std::string(what) + " makes no skill: " + std::string(reason);
}
inline std::string not_a_skill_file(std::string_view name) {
  return std::string(name) + " is no skill: Quorvel takes a skill as a .zip or .skill of its folder, or its SKILL.md";
}
inline std::string holds_no(std::string_view name, std::string_view path) {
  return std::string(name) + " holds no " + std::string(path);
}
inline std::string too_big_to_read(std::string_view path) {
  return std::string(path) + " is over 256 KB: read it from the skill's folder, a part at a time";
}
inline std::string not_text(std::string_view path) { return std::string(path) + " is not text"; }
inline std::string a_link(std::string_view name, std::string_view path) {
  return std::string(path) + " in " + std::string(name) +
         "'s folder is a symbolic link or lies behind one, which Quorvel does not follow";
}
// upload puts the message of a failed zip here.
inline std::string not_zipped(std::string_view why) { return "the skill can't be zipped: " + std::string(why); }
inline const std::string file_too_big = "it is over 100 MB: no skill's file is as large";
// The size matches max_zipped in upload.cpp, where 20 MB is counted as 20 x 1024 x 1024 bytes.
inline std::string too_big_zipped(std::string_view name) {
  return std::string(name) + " is over 20 MB zipped: a skill holds at most that";
}

// The GitHub import's, put after "{address} makes no skill: ".
inline std::string no_address(std::string_view given, std::string_view example) {
  return std::string(given) + " is no GitHub repository's address: copy the skill's folder's from GitHub, like " +
         std::string(example);
}
inline std::string github_unreachable(std::string_view why) { return "GitHub can't be reached: " + std::string(why); }
inline const std::string not_public = "the download was sent to an address that is not public";
// Names both causes because GitHub answers 404 for a private repository just as for a missing one.
inline std::string github_shows_no(std::string_view label) {
  return "GitHub shows no " + std::string(label) + ": check the address, and that the repository is public";
}
// Status 503 for the label "a/b" gives "GitHub answered 503 for a/b".
inline std::string github_answered(unsigned status, std::string_view label) {
  return "GitHub answered " + std::to_string(status) + " for " + std::string(label);
}
inline const std::string archive_too_big =
    "the repository is over 100 MB zipped: download the skill's folder and upload it as a zip";
inline std::string download_cut_short(std::string_view why) {
  return "GitHub's download was cut short: " + std::string(why);
}
inline std::string no_files_in(std::string_view label) { return "GitHub shows no files in " + std::string(label); }

}  // namespace quorvel::skills::sentences
