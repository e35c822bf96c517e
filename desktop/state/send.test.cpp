/*
 * Pins the exact wording that describe_attachment, size_text and compose_prompt produce, down to
 * blank lines and JSON indentation. The first tests turn snapshots into a sentence followed by a
 * fenced JSON block, and one checks that a snapshot that cannot be written comes back as an error.
 * The size table fixes the rounding that the file lines of the prompt then show. The prompt tests
 * build on posted(), first with text alone, then with every part present, then with images only,
 * so a change of order or spacing shows up as a failed comparison.
 */
#include "state/send.hpp"

#include <gtest/gtest.h>

namespace quorvel::state {
namespace {

using core::messages::Attachment;
using core::messages::AttachmentKind;
using core::messages::IdeaSnapshot;
using core::messages::PublicationSnapshot;
using core::messages::Snapshot;

TEST(DescribeAttachment, heads_each_kind_and_fences_its_pretty_json) {
  // An empty tag list is still written, as [], so the block has the same keys whether or not the
  // idea has tags.
  const auto idea = describe_attachment(Attachment(IdeaSnapshot{"i1", "# Why", {}, 7}));
  ASSERT_TRUE(idea.ok());
  EXPECT_EQ(*idea,
            "The idea I referenced as idea:i1, as it stands now:\n```json\n{\n  \"kind\": \"idea\",\n  \"id\": \"i1\",\n"
            "  \"body\": \"# Why\",\n  \"tags\": [],\n  \"takenAt\": 7\n}\n```");

  // Status, schedule and first comment are left at their defaults, which the block must spell out
  // as "draft" and two nulls instead of dropping the keys.
  PublicationSnapshot draft{.id = "p1", .content = "Hi", .channels = {"ch1"}, .files = {"a.png"}, .tags = {"Hiring"}};
  draft.taken_at = 8;
  const auto post = describe_attachment(Attachment(draft));
  ASSERT_TRUE(post.ok());
  // The sentence says "post" while the reference and the JSON kind say "publication": this kind
  // has a separate word for its heading, unlike the channel and the lead below.
  EXPECT_EQ(*post,
            "The post I referenced as publication:p1, as it stands now:\n```json\n{\n  \"kind\": \"publication\",\n"
            "  \"id\": \"p1\",\n  \"status\": \"draft\",\n  \"content\": \"Hi\",\n  \"channels\": [\n    \"ch1\"\n  ],\n"
            "  \"scheduledAt\": null,\n  \"firstComment\": null,\n  \"files\": [\n    \"a.png\"\n  ],\n"
            "  \"tags\": [\n    \"Hiring\"\n  ],\n  \"takenAt\": 8\n}\n```");

  // The six plain kinds name their word twice, then the id; data nests in insertion order.
  const auto channel = describe_attachment(Attachment::of(
      AttachmentKind::channel, Snapshot{"linkedin-1", "Veskand", {{"z", 1}, {"a", {}}}, 9}));
  ASSERT_TRUE(channel.ok());
  EXPECT_EQ(*channel,
            "The channel I referenced as channel:linkedin-1, as it stands now:\n```json\n{\n  \"kind\": \"channel\",\n"
            "  \"id\": \"linkedin-1\",\n  \"title\": \"Veskand\",\n  \"data\": {\n    \"z\": 1,\n    \"a\": null\n  },\n"
            "  \"takenAt\": 9\n}\n```");
  const auto lead = describe_attachment(Attachment::of(AttachmentKind::lead, Snapshot{"l1", "Ada", {}, 1}));
  ASSERT_TRUE(lead.ok());
  // Only the head is compared, since the channel case has already pinned the full layout of this
  // snapshot type.
  EXPECT_TRUE(lead->starts_with("The lead I referenced as lead:l1, as it stands now:\n```json\n{\n  \"kind\": \"lead\""))
      << *lead;
}

TEST(DescribeAttachment, a_snapshot_whose_json_cannot_be_written_gives_the_sentence) {
  // The byte 0xff can never occur in UTF-8, so the JSON library refuses to write this string. The
  // failure has to arrive as an error result, not as an exception.
  const auto broken =
      describe_attachment(Attachment::of(AttachmentKind::setting, Snapshot{"s", "S", std::string("\xff"), 1}));
  ASSERT_FALSE(broken.ok());
  // Only the opening of the message is checked, because what follows the colon is the detail of
  // the particular failure.
  EXPECT_TRUE(broken.error().message.starts_with("could not describe what you referenced: ")) << broken.error().message;
}

TEST(SizeText, rounds_to_whole_kilobytes_below_a_mebibyte_and_one_decimal_from_it) {
  // Kilobytes are units of 1024 bytes: 1,535 is 1.499 of them and gives 1, while 1,536 is exactly
  // 1.5 and gives 2. One byte would round to 0 but shows as 1 KB. The unit is chosen by the byte
  // count before rounding, so 1,048,575 reads "1024 KB" and one byte more reads "1.0 MB".
  const std::pair<std::int64_t, const char*> rows[] = {
      {1, "1 KB"},          {1'000, "1 KB"},          {1'535, "1 KB"},          {1'536, "2 KB"},
      {524'288, "512 KB"},  {1'048'575, "1024 KB"},   {1'048'576, "1.0 MB"},    {1'572'864, "1.5 MB"},
      {2'516'582, "2.4 MB"}, {10'485'760, "10.0 MB"},
  };
  for (const auto& [bytes, text] : rows) EXPECT_EQ(size_text(bytes), text) << bytes;
}

// The text names file:0, so the tests can show that the mention passes through unchanged whether
// or not files come with the message.
core::chats::Message posted(std::vector<core::chats::Attached> images = {}) {
  core::chats::Message message;
  message.id = "m1";
  message.chat_id = "c1";
  message.text = "Look at @[Q3.docx](file:0)";
  message.images = std::move(images);
  return message;
}

TEST(ComposePrompt, a_message_of_text_alone_is_its_text) {
  const auto message = posted();
  const std::optional<std::string> no_proposal;
  const std::vector<std::string> no_references;
  const std::vector<uploads::KeptCopy> no_files;
  // The page is left out of the braces, so it keeps its default and adds no part. With the other
  // parts empty too, the result must equal the text, with no trailing blank line.
  EXPECT_EQ(compose_prompt({.message = message, .proposal = no_proposal, .references = no_references, .files = no_files}),
            message.text);
}

TEST(ComposePrompt, puts_the_parts_in_order_a_blank_line_apart_numbering_images_from_1_and_files_from_0) {
  const auto message = posted({{"img-a", "image/png"}, {"img-b", "image/jpeg"}});
  const std::optional<std::string> proposal = "PROPOSAL";
  const std::vector<std::string> references{"REF ONE", "REF TWO"};
  // The quotes inside the title are deliberate: the prompt is prose, so they are expected to
  // appear as they are, without escaping.
  const page::KeptPage page{.id = "p-1", .url = "https://example.org/a", .title = "A \"page\""};
  // The three files cover the three outcomes of taking text out: kept, which adds the path of the
  // text; none, which adds nothing; and failed, which adds the reason. Their sizes also go through
  // size_text, so 10 bytes are listed as 1 KB.
  const std::vector<uploads::KeptCopy> files{
      {uploads::TextKept{"/k/chats/c1/m1/Q3.docx.txt"}, "f1", "Q3.docx", "application/msword", 1'536,
       "/k/chats/c1/m1/Q3.docx"},
      {uploads::NoText{}, "f2", "shot.png", "image/png", 1'048'576, "/k/chats/c1/m1/shot.png"},
      {uploads::TextFailed{"it isn't a valid Office file"}, "f3", "b.xlsx", "application/zip", 10,
       "/k/chats/c1/m1/b.xlsx"},
  };
  // Files count from 0 because the message text refers to them as file:0, so the list must use the
  // same numbers. Images are told apart by id, and their numbers only give the order.
  EXPECT_EQ(compose_prompt({message, proposal, references, &page, files}),
            "Look at @[Q3.docx](file:0)\n\nPROPOSAL\n\nREF ONE\n\nREF TWO\n\n"
            "(The page I have open in Chrome: \"A \"page\"\", https://example.org/a; read it with the page tools, page "
            "id p-1.)\n\n"
            "The images I sent with this message, in order, by id (to save one as a ref: add_refs, a file's "
            "`imageId`): 1. img-a (image/png); 2. img-b (image/jpeg)\n\n"
            "The files I sent, which my message names by place (file:0, file:1…); read each with Read:\n"
            "- file:0 \"Q3.docx\" (application/msword, 2 KB): /k/chats/c1/m1/Q3.docx; its text: "
            "/k/chats/c1/m1/Q3.docx.txt\n"
            "- file:1 \"shot.png\" (image/png, 1.0 MB): /k/chats/c1/m1/shot.png\n"
            "- file:2 \"b.xlsx\" (application/zip, 1 KB): /k/chats/c1/m1/b.xlsx; its text could not be taken out: "
            "it isn't a valid Office file");

  // Each part stands alone too: the images line without any other.
  const std::optional<std::string> none;
  const std::vector<std::string> no_references;
  const std::vector<uploads::KeptCopy> no_files;
  // With the parts between them absent, the images line follows the text after a single blank
  // line: an empty part must not leave a gap behind.
  EXPECT_EQ(compose_prompt({.message = message, .proposal = none, .references = no_references, .files = no_files}),
            "Look at @[Q3.docx](file:0)\n\nThe images I sent with this message, in order, by id (to save one as a "
            "ref: add_refs, a file's `imageId`): 1. img-a (image/png); 2. img-b (image/jpeg)");
}

}  // namespace
}  // namespace quorvel::state
