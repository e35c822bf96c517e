#include "core/issues/requests.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::issues {

namespace {

// A record's schema with one of its properties left out, for a key its reader still takes.
template <class T>
void schema_without_description(json::SchemaContext& context, json::Value& out) {
  out = json::RecordCodec<T>::schema(context);
  out["properties"].erase("description");
}

}  // namespace

namespace issue {

QV_JSON_DEFINE(IssueFilter)

// `ideaIds` may be left out like `labelIds`, but only `labelIds` shows its default.
const json::Ops& json_ops(const NewIssue*) {
  static constexpr json::Ops ops = [] {
    auto o = json::make_ops<NewIssue>();
    o.schema = [](json::SchemaContext& context, json::Value& out) {
      out = json::RecordCodec<NewIssue>::schema(context);
      out["properties"]["ideaIds"].erase("default");
    };
    return o;
  }();
  return ops;
}

const json::Ops& json_ops(const IssueChange*) {
  static constexpr json::Ops ops = [] {
    auto o = json::make_ops<IssueChange>();
    o.schema = &schema_without_description<IssueChange>;
    return o;
  }();
  return ops;
}

json::Value body_of(const NewIssue& issue) {
  json::Value body = json::write(issue);
  if (issue.idea_ids.empty()) body.erase("ideaIds");
  return body;
}

}  // namespace issue

namespace project {

QV_JSON_DEFINE(NewProject)

const json::Ops& json_ops(const ProjectChange*) {
  static constexpr json::Ops ops = [] {
    auto o = json::make_ops<ProjectChange>();
    o.schema = &schema_without_description<ProjectChange>;
    return o;
  }();
  return ops;
}

}  // namespace project

}  // namespace quorvel::core::issues
