// The JSON Schema to zod writer behind the page's generated module, on the cases that are easy to
// get wrong.

#include "support/zod.hpp"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using json = nlohmann::ordered_json;

TEST(ZodWriter, writes_each_form_of_schema) {
  struct Case {
    const char* what;
    const char* schema;
    const char* zod;
  };
  const Case cases[] = {
      {"a nullable record", R"({"anyOf":[{"$ref":"#/$defs/User"},{"type":"null"}]})", "User.nullable()"},
      {"an enumeration by its C++ path", R"({"$ref":"#/$defs/quorvel::cloud::Role"})", "Role"},
      {"nullable text", R"({"type":["string","null"]})", "z.string().nullable()"},
      {"an id", R"({"type":["string","null"],"minLength":1})", "z.string().min(1).nullable()"},
      {"a u32", R"({"type":"integer","format":"uint32","minimum":0,"maximum":4294967295})",
       "z.int().min(0).max(4294967295)"},
      {"a signed whole number", R"({"type":"integer","format":"int64"})", "z.int()"},
      {"a list of records", R"({"type":"array","items":{"$ref":"#/$defs/Session"}})", "z.array(Session)"},
      {"a nullable list of texts", R"({"type":["array","null"],"items":{"type":"string"}})",
       "z.array(z.string()).nullable()"},
      {"words", R"({"type":"string","enum":["admin","member"]})", R"(z.enum(["admin", "member"]))"},
      {"described words", R"({"oneOf":[{"type":"string","const":"low","description":"Quiet."},)"
                          R"({"type":"string","const":"high"}]})",
       R"(z.enum(["low", "high"]))"},
      {"a map", R"({"type":"object","additionalProperties":{"type":"boolean"}})", "z.record(z.string(), z.boolean())"},
      {"any value", "true", "z.unknown()"},
      {"nothing", R"({"type":"null"})", "z.null()"},
      {"a record, read strictly whether or not it is closed",
       R"({"type":"object","properties":{"id":{"type":"string"},"x-name":{"type":["integer","null"]}},"required":["id"]})",
       "z.strictObject({\n  id: z.string(),\n  \"x-name\": z.int().nullable(),\n})"},
      {"a tagged union, its tag first",
       R"({"oneOf":[{"type":"object","properties":{"state":{"type":"string","const":"off"}},"required":["state"]},)"
       R"({"type":"object","properties":{"version":{"type":"string"},"state":{"type":"string","const":"ready"}},)"
       R"("required":["state","version"]}]})",
       "z.discriminatedUnion(\"state\", [\n"
       "  z.strictObject({\n    state: z.literal(\"off\"),\n  }),\n"
       "  z.strictObject({\n    state: z.literal(\"ready\"),\n    version: z.string(),\n  }),\n"
       "])"},
      {"a record with a tagged union flattened into it: the record's members in each alternative",
       R"({"type":"object","properties":{"id":{"type":"string"}},"required":["id"],"oneOf":[)"
       R"({"type":"object","properties":{"part":{"type":"string","const":"repost"}},"required":["part"]},)"
       R"({"type":"object","properties":{"text":{"type":"string"},"part":{"type":"string","const":"comment"}},)"
       R"("required":["part","text"]}]})",
       "z.discriminatedUnion(\"part\", [\n"
       "  z.strictObject({\n    part: z.literal(\"repost\"),\n    id: z.string(),\n  }),\n"
       "  z.strictObject({\n    part: z.literal(\"comment\"),\n    text: z.string(),\n    id: z.string(),\n  }),\n"
       "])"},
  };
  for (const auto& c : cases) EXPECT_EQ(zod_of(json::parse(c.schema)), c.zod) << c.what;
}

TEST(ZodWriter, refuses_what_it_cannot_express) {
  const char* schemas[] = {
      R"({"type":"string","pattern":"^a"})",                                          // a keyword it ignores
      R"({"type":["string","integer"]})",                                             // two types
      R"({"$ref":"#/definitions/X"})",                                                 // outside $defs
      R"({"type":"object","properties":{"a":{"type":"string"}},"oneOf":[{"type":"object","properties":{}}]})",  // flat
  };
  for (const char* schema : schemas) EXPECT_THROW(zod_of(json::parse(schema)), UnwritableSchema) << schema;
}

json schema_with_defs(const char* root, const char* defs) {
  json out = json::parse(root);
  out["$defs"] = json::parse(defs);
  return out;
}

TEST(PageModuleWriter, declares_a_shared_record_once_after_what_it_refers_to) {
  const char* defs =
      R"({"Signed":{"type":"object","properties":{"user":{"$ref":"#/$defs/User"}},"required":["user"]},)"
      R"("User":{"type":"object","properties":{"id":{"type":"string"}},"required":["id"],"description":"An account.\nMore."}})";
  const json no_keys = json::parse(R"({"type":"object","properties":{},"additionalProperties":false})");
  std::vector<PageCommand> commands{
      {"sign_in",
       json::parse(R"({"type":"object","properties":{"email":{"type":"string"},"from":{"type":["string","null"]}},)"
                   R"("required":["email"],"additionalProperties":false})"),
       schema_with_defs(R"({"$ref":"#/$defs/Signed"})", defs)},
      {"pick_picture", no_keys,
       schema_with_defs(R"({"anyOf":[{"$ref":"#/$defs/User"},{"type":"null"}]})",
                        R"({"User":{"type":"object","properties":{"id":{"type":"string"}},"required":["id"],)"
                        R"("description":"An account.\nMore."}})")},
      {"add_file_ref",
       json::parse(R"({"type":"object","properties":{"x-name":{"type":"string"}},"required":["x-name"]})"),
       json::parse(R"({"type":"null"})"), true, {"x-name"}},
  };
  EXPECT_EQ(page_module(commands),
            "// Generated from the records that the back end's commands read and answer, by the test\n"
            "// PageModule.is_generated_from_the_registered_commands (tests/page/generated.test.cpp); do not edit\n"
            "// it by hand. After changing a record or a command, run that test and move generated.ts.new over\n"
            "// this file.\n"
            "import { z } from \"zod\";\n"
            "\n"
            "// The records.\n"
            "\n"
            "/** An account. */\n"
            "export const User = z.strictObject({\n"
            "  id: z.string(),\n"
            "});\n"
            "export type User = z.output<typeof User>;\n"
            "\n"
            "export const Signed = z.strictObject({\n"
            "  user: User,\n"
            "});\n"
            "export type Signed = z.output<typeof Signed>;\n"
            "\n"
            "// Each command's arguments and answer.\n"
            "\n"
            "// sign_in\n"
            "export const SignInArguments = z.strictObject({\n"
            "  email: z.string(),\n"
            "  from: z.string().nullable().optional(),\n"
            "});\n"
            "export type SignInArguments = z.input<typeof SignInArguments>;\n"
            "export const SignInAnswer = Signed;\n"
            "export type SignInAnswer = z.output<typeof SignInAnswer>;\n"
            "\n"
            "// pick_picture\n"
            "export const PickPictureArguments = z.strictObject({});\n"
            "export type PickPictureArguments = z.input<typeof PickPictureArguments>;\n"
            "export const PickPictureAnswer = User.nullable();\n"
            "export type PickPictureAnswer = z.output<typeof PickPictureAnswer>;\n"
            "\n"
            "// add_file_ref\n"
            "export const AddFileRefArguments = z.strictObject({\n"
            "  \"x-name\": z.string(),\n"
            "});\n"
            "export type AddFileRefArguments = z.input<typeof AddFileRefArguments>;\n"
            "export const AddFileRefAnswer = z.null();\n"
            "export type AddFileRefAnswer = z.output<typeof AddFileRefAnswer>;\n"
            "\n"
            "// The commands the back end serves, by name.\n"
            "export const commands = {\n"
            "  sign_in: { arguments: SignInArguments, answer: SignInAnswer, raw: false },\n"
            "  pick_picture: { arguments: PickPictureArguments, answer: PickPictureAnswer, raw: false },\n"
            "  add_file_ref: { arguments: AddFileRefArguments, answer: AddFileRefAnswer, raw: true, headers: "
            "[\"x-name\"] },\n"
            "} as const;\n"
            "\n"
            "export type Command = keyof typeof commands;\n"
            "export type Arguments<C extends Command> = z.input<(typeof commands)[C][\"arguments\"]>;\n"
            "export type Answer<C extends Command> = z.output<(typeof commands)[C][\"answer\"]>;\n");
}

TEST(PageModuleWriter, refuses_two_records_that_would_share_a_name_or_one_that_differs) {
  const json no_keys = json::parse(R"({"type":"object","properties":{}})");
  auto answering = [&](const char* name, const char* key, const char* body) {
    json answer{{"$ref", std::string("#/$defs/") + key}};
    answer["$defs"] = {{key, json::parse(body)}};
    return PageCommand{name, no_keys, answer};
  };
  const char* words = R"({"type":"string","enum":["a"]})";
  EXPECT_THROW(page_module({answering("account", "quorvel::cloud::Role", words),
                            answering("sessions", "quorvel::other::Role", words)}),
               UnwritableSchema);
  EXPECT_THROW(page_module({answering("account", "Role", words),
                            answering("sessions", "Role", R"({"type":"string","enum":["b"]})")}),
               UnwritableSchema);
  EXPECT_THROW(page_module({answering("account", "AccountAnswer", words)}), UnwritableSchema);
  EXPECT_NO_THROW(page_module({answering("account", "Role", words), answering("sessions", "Role", words)}));
}

TEST(PageModuleWriter, names_the_published_cores_words_of_one_bare_name_by_their_modules) {
  const json no_keys = json::parse(R"({"type":"object","properties":{}})");
  json answer = json::parse(R"({"type":"object","properties":{
      "a":{"$ref":"#/$defs/quorvel_core::activities::Kind"},"p":{"$ref":"#/$defs/quorvel_core::proposals::Kind"}},
      "required":["a","p"],"additionalProperties":false})");
  answer["$defs"] = {{"quorvel_core::activities::Kind", json::parse(R"({"type":"string","enum":["post"]})")},
                     {"quorvel_core::proposals::Kind", json::parse(R"({"type":"string","enum":["reply"]})")}};
  const auto module = page_module({PageCommand{"card", no_keys, answer}});
  EXPECT_NE(module.find("export const ActivitiesKind = z.enum([\"post\"]);"), std::string::npos) << module;
  EXPECT_NE(module.find("export const ProposalsKind = z.enum([\"reply\"]);"), std::string::npos) << module;
  EXPECT_NE(module.find("  a: ActivitiesKind,\n  p: ProposalsKind,"), std::string::npos) << module;
  EXPECT_EQ(module.find("const Kind "), std::string::npos);
}

// Two commands' answers: a template's instance for each of two documents, and a page of them.
TEST(PageModuleWriter, names_each_instance_of_a_template_by_the_document_it_holds) {
  const json no_keys = json::parse(R"({"type":"object","properties":{}})");
  auto holding = [&](const char* name, const char* document, const char* member) {
    const std::string ref = std::string("#/$defs/") + document;
    json defs = {
        {"Versioned", {{"type", "object"}, {"properties", {{"strategy", {{"$ref", ref}}}}}, {"required", {"strategy"}}}},
        {"History",
         json::parse(R"({"type":"object","properties":{"versions":{"type":"array","items":{"$ref":"#/$defs/Versioned"}},)"
                     R"("next":{"type":["string","null"]}},"required":["versions","next"]})")},
        {document, {{"type", "object"}, {"properties", {{member, {{"type", "string"}}}}}, {"required", {member}}}},
    };
    json answer = json::parse(R"({"type":"object","properties":{"now":{"$ref":"#/$defs/Versioned"},)"
                              R"("pages":{"$ref":"#/$defs/History"}},"required":["now","pages"]})");
    answer["$defs"] = defs;
    return PageCommand{name, no_keys, answer};
  };
  const auto module = page_module({holding("strategy", "Strategy", "goal"), holding("own", "MemberStrategy", "aim")});
  for (const char* expected : {
           "export const VersionedStrategy = z.strictObject({\n  strategy: Strategy,\n});",
           "export const VersionedMemberStrategy = z.strictObject({\n  strategy: MemberStrategy,\n});",
           "export const HistoryStrategy = z.strictObject({\n  versions: z.array(VersionedStrategy),",
           "export const HistoryMemberStrategy = z.strictObject({\n  versions: z.array(VersionedMemberStrategy),",
           "export const StrategyAnswer = z.strictObject({\n  now: VersionedStrategy,\n  pages: HistoryStrategy,\n});",
           "export const OwnAnswer = z.strictObject({\n  now: VersionedMemberStrategy,\n  pages: HistoryMemberStrategy,\n});",
       })
    EXPECT_NE(module.find(expected), std::string::npos) << expected << "\nin\n" << module;
  EXPECT_EQ(module.find("const Versioned "), std::string::npos);
  EXPECT_EQ(module.find("const History "), std::string::npos);
}

TEST(PageModuleWriter, names_an_unrelated_record_of_a_taken_name_by_the_record_holding_it) {
  const json no_keys = json::parse(R"({"type":"object","properties":{}})");
  json chat = json::parse(R"({"type":"array","items":{"$ref":"#/$defs/Message"}})");
  chat["$defs"] = {{"Message", json::parse(R"({"type":"object","properties":{"body":{"type":"string"}},"required":["body"]})")}};
  json house = json::parse(R"({"$ref":"#/$defs/Messaging"})");
  house["$defs"] = {
      {"Messaging", json::parse(R"({"type":"object","properties":{"messages":{"type":"array","items":{"$ref":"#/$defs/Message"}}},)"
                                R"("required":["messages"]})")},
      {"Message", json::parse(R"({"type":"object","properties":{"text":{"type":"string"}},"required":["text"]})")},
  };
  const auto module = page_module({{"chat", no_keys, chat}, {"house", no_keys, house}, {"again", no_keys, chat}});
  for (const char* expected : {
           "export const Message = z.strictObject({\n  body: z.string(),\n});",
           "export const MessagingMessage = z.strictObject({\n  text: z.string(),\n});",
           "export const Messaging = z.strictObject({\n  messages: z.array(MessagingMessage),\n});",
           "export const ChatAnswer = z.array(Message);",
           "export const AgainAnswer = z.array(Message);",
       })
    EXPECT_NE(module.find(expected), std::string::npos) << expected << "\nin\n" << module;
}

TEST(PageModuleWriter, reads_a_record_that_holds_itself_when_its_member_is_reached) {
  const json no_keys = json::parse(R"({"type":"object","properties":{}})");
  json thread = json::parse(R"({"type":"array","items":{"$ref":"#/$defs/Comment"}})");
  thread["$defs"] = {{"Comment", json::parse(R"({"type":"object","properties":{"body":{"type":"string"},)"
                                             R"("replies":{"type":"array","items":{"$ref":"#/$defs/Comment"}}},)"
                                             R"("required":["body","replies"]})")}};
  json page = json::parse(R"({"type":"object","properties":{"comments":{"type":"array","items":)"
                          R"({"$ref":"#/$defs/Comment"}}},"required":["comments"]})");
  page["$defs"] = thread["$defs"];
  const auto module = page_module({{"thread", no_keys, thread}, {"page", no_keys, page}});
  for (const char* expected : {
           "export const Comment = z.strictObject({\n  body: z.string(),\n"
           "  get replies() {\n    return z.array(Comment);\n  },\n});",
           "export const ThreadAnswer = z.array(Comment);",
           "export const PageAnswer = z.strictObject({\n  comments: z.array(Comment),\n});",
       })
    EXPECT_NE(module.find(expected), std::string::npos) << expected << "\nin\n" << module;
}

TEST(PageModuleWriter, still_refuses_contents_it_cannot_tell_apart_by_name) {
  const json no_keys = json::parse(R"({"type":"object","properties":{}})");
  auto answering = [&](const char* name, json answer, const char* defs) {
    answer["$defs"] = json::parse(defs);
    return PageCommand{name, no_keys, answer};
  };
  // Two instances whose references name the same thing.
  const json versioned = json::parse(R"({"$ref":"#/$defs/Versioned"})");
  EXPECT_THROW(
      page_module({answering("a", versioned,
                             R"({"Versioned":{"type":"object","properties":{"s":{"$ref":"#/$defs/quorvel::a::S"}}},)"
                             R"("quorvel::a::S":{"type":"string","enum":["x"]}})"),
                   answering("b", versioned,
                             R"({"Versioned":{"type":"object","properties":{"s":{"$ref":"#/$defs/quorvel::b::S"}}},)"
                             R"("quorvel::b::S":{"type":"string","enum":["y"]}})")}),
      UnwritableSchema);
  // Records that refer to each other in a circle.
  EXPECT_THROW(page_module({answering("a", versioned,
                                      R"({"Versioned":{"type":"object","properties":{"s":{"$ref":"#/$defs/S"}}},)"
                                      R"("S":{"type":"object","properties":{"v":{"$ref":"#/$defs/Versioned"}}}})")}),
               UnwritableSchema);
}

}  // namespace
}  // namespace quorvel::testing
