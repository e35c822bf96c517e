#pragma once
// The live messages the server sends on the change stream after "live:": who has which item open,
// and what the members who have the same item open change in it. The changes travel as opaque
// Base64 text that the back end passes on without decoding.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::live {

enum class ItemKind : std::uint8_t {
  publication,
  idea,
  issue,
  project,
  ref,
  org_strategy,
  member_strategy,
  skill,
  lead,
  proposal,
};
constexpr auto describe(ItemKind) {
  using enum ItemKind;
  return json::enumeration<ItemKind>(
      "", json::word(publication, "publication"), json::word(idea, "idea"), json::word(issue, "issue"),
      json::word(project, "project"), json::word(ref, "ref"), json::word(org_strategy, "org-strategy"),
      json::word(member_strategy, "member-strategy"), json::word(skill, "skill"), json::word(lead, "lead"),
      json::word(proposal, "proposal"));
}
QV_JSON(ItemKind);

struct Item {
  ItemKind kind{};
  std::string id;

  static constexpr auto describe() {
    return json::record<Item>("One shared item.", json::field<&Item::kind>("kind", "What sort of item it is."),
                              json::field<&Item::id>("id", "The item's id."))
        .closed();
  }
  friend bool operator==(const Item&, const Item&) = default;
};
QV_JSON(Item);

struct Presence {
  std::string member;
  std::string email;
  Item item;

  static constexpr auto describe() {
    return json::record<Presence>(
               "One member having one item open.",
               json::field<&Presence::member>("member", "The member's user id."),
               json::field<&Presence::email>("email", "The member's e-mail address."),
               json::field<&Presence::item>("item", "The item they have open."))
        .closed();
  }
  friend bool operator==(const Presence&, const Presence&) = default;
};
QV_JSON(Presence);

namespace told {

struct Opened {
  Item item;
  bool keeper = false;
  std::vector<std::string> updates;
  std::int64_t seq = 0;
  static constexpr auto describe() {
    return json::record<Opened>(
               "", json::field<&Opened::item>("item", "The item the message is about."),
               json::field<&Opened::keeper>("keeper",
                                            "Whether this app is the item's keeper: the copy that fills a new shared "
                                            "document from the item's content and compacts its stored updates."),
               json::field<&Opened::updates>("updates",
                                             "The updates the server holds for the item, oldest first, each the "
                                             "standard Base64 text of one binary update."),
               json::field<&Opened::seq>("seq", "The server's sequence number of the newest update it holds."))
        .closed();
  }
};

struct Update {
  Item item;
  std::string data;
  std::int64_t seq = 0;
  static constexpr auto describe() {
    return json::record<Update>(
               "", json::field<&Update::item>("item", "The item the message is about."),
               json::field<&Update::data>("data",
                                          "One update of the item's shared document, made by another member, in "
                                          "standard Base64."),
               json::field<&Update::seq>("seq", "The server's sequence number of this update."))
        .closed();
  }
};

struct Awareness {
  Item item;
  std::string data;
  static constexpr auto describe() {
    return json::record<Awareness>(
               "", json::field<&Awareness::item>("item", "The item the message is about."),
               json::field<&Awareness::data>("data",
                                             "One awareness update: the state another member's copy shares about "
                                             "itself, in standard Base64."))
        .closed();
  }
};

struct Keeper {
  Item item;
  static constexpr auto describe() {
    return json::record<Keeper>("", json::field<&Keeper::item>("item", "The item this app now keeps.")).closed();
  }
};

struct Presence {
  std::vector<live::Presence> members;
  static constexpr auto describe() {
    return json::record<Presence>("", json::field<&Presence::members>(
                                          "members", "Everybody who has an item open now: the whole list."))
        .closed();
  }
};

}  // namespace told

struct Told : std::variant<told::Opened, told::Update, told::Awareness, told::Keeper, told::Presence> {
  using Opened = told::Opened;
  using Update = told::Update;
  using Awareness = told::Awareness;
  using Keeper = told::Keeper;
  using Presence = told::Presence;
  using variant::variant;

  static constexpr auto describe() {
    return json::tagged<Told>("type", "A live message from the server.", json::kind<Opened>("opened"),
                              json::kind<Update>("update"), json::kind<Awareness>("awareness"),
                              json::kind<Keeper>("keeper"), json::kind<Presence>("presence"));
  }
};
QV_JSON(Told);

namespace said {

struct Open {
  Item item;
  static constexpr auto describe() {
    return json::record<Open>("", json::field<&Open::item>("item", "The item the page opened."));
  }
};

struct Close {
  static constexpr auto describe() { return json::record<Close>(""); }
};

struct Update {
  std::string data;
  static constexpr auto describe() {
    return json::record<Update>("", json::field<&Update::data>("data", "A change to the item's content."));
  }
};

struct Awareness {
  std::string data;
  static constexpr auto describe() {
    return json::record<Awareness>(
        "", json::field<&Awareness::data>("data", "The member's awareness state in the item's editor."));
  }
};

struct Compact {
  std::string data;
  std::int64_t up_to = 0;
  static constexpr auto describe() {
    return json::record<Compact>(
        "", json::field<&Compact::data>("data", "The item's whole content so far."),
        json::field<&Compact::up_to>("upTo", "The seq of the last update from the server this content includes."));
  }
};

}  // namespace said

// What the page says to the other members who have the same item open.
struct Said : std::variant<said::Open, said::Close, said::Update, said::Awareness, said::Compact> {
  using Open = said::Open;
  using Close = said::Close;
  using Update = said::Update;
  using Awareness = said::Awareness;
  using Compact = said::Compact;
  using variant::variant;

  static constexpr auto describe() {
    return json::tagged<Said>("type", "A live message from the page.", json::kind<Open>("open"),
                              json::kind<Close>("close"), json::kind<Update>("update"),
                              json::kind<Awareness>("awareness"), json::kind<Compact>("compact"));
  }
};
QV_JSON(Said);

// Reads the text of a frame after its "live:" prefix, all or nothing.
Result<Told> read_told(std::string_view text);

// `type` first, then the kind's fields in their order.
std::string write_told(const Told& told);

// "live:" and the message as one compact JSON object, `type` first: the frame the server hears.
std::string said_frame(const Said& said);

}  // namespace quorvel::core::live
