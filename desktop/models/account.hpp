/*
 * Gives each record as a plain struct whose static describe() ties its members to their JSON names
 * and a short explanation, followed by QV_JSON for that type. The records build on each other: a
 * started session carries a User, Signed joins that User with its Orgs, and Standing holds Signed
 * as one of three states. They carry data only, so expiry, roles and which organisation is current
 * are stored here and acted on by their users. A nested type has to stand above the record that
 * holds it.
 */
#pragma once
// The account records as the API server sends them and the page and the assistant read them: the
// account, its organisations and roles, an organisation's members and invitations, the sessions on
// the account's devices, and where this device stands.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel {

namespace cloud {

namespace records = quorvel::core::json;

// admin comes first and so has the value 0: a `Role role{}` in the records below reads as admin
// until a role has been read into it. Reordering the words would change that default, though not
// the JSON, which goes by name.
enum class Role : std::uint8_t { admin, member };
// An enum can have no member functions, so its description is a free function beside it; the
// unnamed parameter serves only to pick the overload by type.
constexpr auto describe(Role) {
  using enum Role;
  return records::enumeration<Role>("", records::word(admin, "admin"), records::word(member, "member"));
}
QV_JSON(Role);

struct User {
  std::string id;
  std::string email;
  std::string name;
  // Optional rather than 0 for no picture, since 0 is itself a moment, the start of 1970.
  std::optional<std::int64_t> picture_at;

  static constexpr auto describe() {
    return records::record<User>(
        "An account as the API server shows it.",
        records::field<&User::id>("id", "The account's id.").non_empty(),
        records::field<&User::email>("email", "The account's e-mail address."),
        records::field<&User::name>("name", "What the organisation sees them by."),
        records::field<&User::picture_at>("pictureAt",
                                       "When their picture was last set (milliseconds since 1970); null when they "
                                       "have none."));
  }
  // Compares each member, so a new picture time alone makes two otherwise equal users differ.
  // Signed's own comparison rests on this one.
  friend bool operator==(const User&, const User&) = default;
};
QV_JSON(User);

struct Org {
  std::string id;
  std::string name;
  // Belongs to the pair of user and organisation, not to the organisation: the same organisation
  // read for two users may compare unequal.
  Role role{};

  static constexpr auto describe() {
    return records::record<Org>("An organisation the user belongs to, with their role in it.",
                             records::field<&Org::id>("id", "The organisation's id.").non_empty(),
                             records::field<&Org::name>("name", "Its name."),
                             records::field<&Org::role>("role", "The user's role in it."));
  }
  friend bool operator==(const Org&, const Org&) = default;
};
QV_JSON(Org);

// Holds the person's details flat, beside role and joining time, instead of nesting a User; a
// field added to User does not appear here by itself.
struct Member {
  // The account's id under the name `userId`, where User calls it `id`.
  std::string user_id;
  std::string email;
  std::string name;
  std::optional<std::int64_t> picture_at;
  Role role{};
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    return records::record<Member>(
        "A member of an organisation.",
        records::field<&Member::user_id>("userId", "The member's account id.").non_empty(),
        records::field<&Member::email>("email", "Their e-mail address."),
        records::field<&Member::name>("name", "What the organisation sees them by."),
        records::field<&Member::picture_at>("pictureAt",
                                         "When their picture was last set; null when their initials show."),
        records::field<&Member::role>("role", "Their role in the organisation."),
        records::field<&Member::created_at>("createdAt", "When they joined (milliseconds since 1970)."));
  }
  // Takes in role and picture time, so a promotion or a new picture makes the member count as
  // changed.
  friend bool operator==(const Member&, const Member&) = default;
};
QV_JSON(Member);

// An invitation just made: the only record that carries its code.
struct Made {
  std::string id;
  // Has to be taken from this answer: Invitation, which lists the open ones afterwards, has no
  // member for it.
  std::string code;
  std::string email;
  Role role{};
  std::int64_t expires_at = 0;

  static constexpr auto describe() {
    return records::record<Made>("An invitation just made.", records::field<&Made::id>("id", "The invitation's id."),
                              records::field<&Made::code>("code", "The code the invitee enters."),
                              records::field<&Made::email>("email", "Whom it invites."),
                              records::field<&Made::role>("role", "The role they get."),
                              records::field<&Made::expires_at>("expiresAt", "When the invitation expires."));
  }
  friend bool operator==(const Made&, const Made&) = default;
};
QV_JSON(Made);

// What a change of the account sends; a name left out is kept.
struct AccountChange {
  // No value and an empty string are different things here: the first keeps the name, the second
  // is a name that is sent.
  std::optional<std::string> name;

  // closed(), as on the tools' argument records, where a member the record does not know is
  // refused. The records the server sends in this header are left without it.
  static constexpr auto describe() {
    return records::record<AccountChange>("What changes of the account.",
                                       records::field<&AccountChange::name>("name", "Their new name, 1 to 100 characters."))
        .closed();
  }
};
QV_JSON(AccountChange);

// Wraps the list in an object, `{"orgs":[...]}`, so the JSON has a named member where a bare array
// would have none.
struct Orgs {
  std::vector<Org> orgs;
  static constexpr auto describe() {
    return records::record<Orgs>("The member's organisations.", records::field<&Orgs::orgs>("orgs", "In the server's order."));
  }
};
QV_JSON(Orgs);

// The answer when a session starts.
struct Started {
  // Stays in this record: Signed, which the window and the assistant see, has no member for a
  // token.
  std::string token;
  User user;
  // None when the session starts in no organisation, so a reader has to check before using it in a
  // path.
  std::optional<std::string> org_id;

  static constexpr auto describe() {
    return records::record<Started>("A session just started.", records::field<&Started::token>("token", "Its bearer token."),
                                 records::field<&Started::user>("user", "The account."),
                                 records::field<&Started::org_id>("orgId", "The organisation it starts in."));
  }
};
QV_JSON(Started);

}  // namespace cloud

namespace account {

namespace records = quorvel::core::json;

// Who is signed in, as the window and the assistant see it.
struct Signed {
  cloud::User user;
  std::vector<cloud::Org> orgs;
  // An id and not an Org: name and role are found by looking it up in `orgs`, and nothing in this
  // type ensures that it is there. No organisation is told by null; non_empty() rules out an empty
  // string for it.
  std::optional<std::string> org;

  static constexpr auto describe() {
    return records::record<Signed>("Who is signed in.", records::field<&Signed::user>("user", "The account."),
                                records::field<&Signed::orgs>("orgs", "Their organisations, in the server's order."),
                                records::field<&Signed::org>("org", "The organisation this device works in.")
                                    .non_empty());
  }
  // Lists compare element by element, so the same organisations in another order count as a
  // change. Dropping operator== from User or Org would leave this one deleted.
  friend bool operator==(const Signed&, const Signed&) = default;
};
QV_JSON(Signed);

// One signed-in device of the account.
struct Session {
  std::string id;
  std::string device;
  // Both times are 0 until read, which would show as 1970 rather than as unknown.
  std::int64_t created_at = 0;
  std::int64_t used_at = 0;
  // Marks the session of the device that asks, so that it can be told from the others in the list.
  bool current = false;

  static constexpr auto describe() {
    return records::record<Session>(
        "One signed-in device of the account.",
        records::field<&Session::id>("id", "The session's id.").non_empty(),
        records::field<&Session::device>("device", "The device name sent when it started."),
        records::field<&Session::created_at>("createdAt", "When it started."),
        records::field<&Session::used_at>("usedAt", "When it was last used."),
        records::field<&Session::current>("current", "Whether it is this device's session."));
  }
};
QV_JSON(Session);

struct Sessions {
  std::vector<Session> sessions;
  static constexpr auto describe() {
    return records::record<Sessions>("The account's sessions.", records::field<&Sessions::sessions>("sessions"));
  }
};
QV_JSON(Sessions);

// The states of Standing beside signed-in.
struct SignedOut {
  // Has no fields because the tag says it all: in Standing it is written as
  // `{"state":"signed-out"}`.
  static constexpr auto describe() { return records::record<SignedOut>(""); }
};
// Kept apart from SignedOut: the account could not be confirmed, which does not mean that the
// session is gone. Its reason travels beside the tag.
struct Unreachable {
  std::string reason;
  static constexpr auto describe() {
    return records::record<Unreachable>("", records::field<&Unreachable::reason>("reason", "Why it couldn't be confirmed."));
  }
};

// Where this device stands with its account.
struct Standing : std::variant<SignedOut, Signed, Unreachable> {
  using variant::variant;
  // The tag `state` decides which alternative is read, so each one in the variant needs its kind
  // here. SignedOut stands first in the variant, so a default-made Standing is signed out. Being a
  // struct of its own rather than an alias lets the variant carry this description.
  static constexpr auto describe() {
    return records::tagged<Standing>("state", "Where this device stands with its account.",
                                  records::kind<SignedOut>("signed-out"), records::kind<Signed>("signed-in"),
                                  records::kind<Unreachable>("unreachable"));
  }
};
QV_JSON(Standing);

// An object around the list, as with Orgs; an organisation with nobody to show gives an empty
// array, not null.
struct Members {
  std::vector<cloud::Member> members;
  static constexpr auto describe() {
    return records::record<Members>("An organisation's members.", records::field<&Members::members>("members"));
  }
};
QV_JSON(Members);

// One open invitation; never its code.
struct Invitation {
  std::string id;
  std::string email;
  cloud::Role role{};
  std::string created_by;
  std::int64_t created_at = 0;
  // Stored as it came: no code here compares it with the clock, so a record kept for a while may
  // be past its time.
  std::int64_t expires_at = 0;

  static constexpr auto describe() {
    return records::record<Invitation>(
        "One open invitation.", records::field<&Invitation::id>("id", "The invitation's id."),
        records::field<&Invitation::email>("email", "The address invited."),
        records::field<&Invitation::role>("role", "The role it gives."),
        records::field<&Invitation::created_by>("createdBy", "Who made it."),
        records::field<&Invitation::created_at>("createdAt", "When it was made."),
        records::field<&Invitation::expires_at>("expiresAt", "When its code stops working."));
  }
};
QV_JSON(Invitation);

struct Invitations {
  std::vector<Invitation> invitations;
  static constexpr auto describe() {
    return records::record<Invitations>("An organisation's open invitations.",
                                     records::field<&Invitations::invitations>("invitations"));
  }
};
QV_JSON(Invitations);

// Org without the role, which that record describes as the user's own; someone holding a code may
// not belong to the organisation yet. The role on offer stands beside this in Invited.
struct OrgNamed {
  std::string id;
  std::string name;
  static constexpr auto describe() {
    return records::record<OrgNamed>("An organisation named in an invitation.",
                                     records::field<&OrgNamed::id>("id").non_empty(),
                                     records::field<&OrgNamed::name>("name"));
  }
};
QV_JSON(OrgNamed);

// What an invitation code offers.
struct Invited {
  std::string email;
  // Organisation and role are separately optional, so one being there does not promise the other;
  // check each before use.
  std::optional<OrgNamed> org;
  std::optional<cloud::Role> role;
  // false is also its value before anything is read, so it means something only in a record that
  // was filled from an answer.
  bool has_account = false;

  static constexpr auto describe() {
    return records::record<Invited>("What an invitation code offers.",
                                 records::field<&Invited::email>("email", "The address it was sent to."),
                                 records::field<&Invited::org>("org", "The organisation it is for."),
                                 records::field<&Invited::role>("role", "The role it gives."),
                                 records::field<&Invited::has_account>("hasAccount", "Whether that address has an account."));
  }
};
QV_JSON(Invited);

}  // namespace account

}  // namespace quorvel
