/*
 * Builds the paths and JSON bodies for the chat calls that need more than a fixed template.
 * message_body and tool_body send nothing themselves: the add_message and end_tool endpoints call
 * them to make their bodies. Optional values pass through or_null and lists through each, so a key
 * is never dropped for want of a value.
 */
#include "remote/chats.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::chats {

using json = nlohmann::ordered_json;
namespace write = quorvel::core::json;

namespace {

std::string chat_path(const std::string& id) { return "/chats/" + encode(id); }

template <class T>
json or_null(const std::optional<T>& value) {
  return value ? json(write::write(*value)) : json(nullptr);
}

template <class T>
json each(const std::vector<T>& values) {
  // Starts as an array, because a default json is null and an empty list has to be written as [].
  json out = json::array();
  for (const auto& value : values) out.push_back(write::write(value));
  return out;
}

}  // namespace

Task<std::optional<records::Changed>> changes(const cloud::Scope& scope, const std::string& id,
                                              const records::ChatSince& since) {
  return get<std::optional<records::Changed>>(
      scope, path_with_query(chat_path(id) + "/messages", {{"after", since.after}, {"refresh", joined(since.refresh)}}));
}

// ordered_json writes keys in the order they are set here, and the tests compare the body as text,
// so moving a line changes the result.
json message_body(const NewMessage& message) {
  json body = json::object();
  body["role"] = write::write(message.role);
  body["text"] = message.text;
  body["proposalId"] = or_null(message.proposal_id);
  body["page"] = or_null(message.page);
  body["images"] = each(message.images);
  body["files"] = each(message.files);
  body["attachments"] = each(message.attachments);
  body["compacted"] = or_null(message.compacted);
  return body;
}

Task<std::optional<records::FileToSend>> message_file(const cloud::Scope& scope, const std::string& id) {
  // A file of up to 10 MB comes as Base64 inside JSON: it takes a file transfer's time, not a call's.
  return get<std::optional<records::FileToSend>>(scope, "/message-files/" + encode(id),
                                                  Options{.limit = cloud::limits::bytes});
}

Task<records::Message> add_tool(const cloud::Scope& scope, const std::string& chat_id, const std::string& name,
                                const json& input) {
  json body = json::object();
  body["name"] = name;
  // The input is nested as JSON, not as a string holding JSON.
  body["input"] = input;
  return post<records::Message>(scope, chat_path(chat_id) + "/tools", body);
}

// The output is written even when empty, as "", whereas a missing proposal id becomes null.
json tool_body(const ToolEnded& ended) {
  json body = json::object();
  body["status"] = write::write(ended.status);
  body["output"] = ended.output;
  body["proposalId"] = or_null(ended.proposal_id);
  body["attachments"] = each(ended.attachments);
  return body;
}

}  // namespace quorvel::remote::chats
