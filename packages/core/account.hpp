/*
 * Defines plain value types for accounts, organisations, sessions and invitations, each with a
 * describe function that ties its C++ members to their JSON names and texts. The small records are
 * built into larger ones: User and Org into Signed, Signed into Standing, and the list types each
 * wrap a vector of one record. A type therefore has to stand above those that hold it. A secret
 * has one record to travel in: the session token is in Started, the invitation code in Made, and
 * the records for showing the same things later have no field for them.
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

namespace quorvel::core::account {

// Admin is the zero value, so a `Role role{}` member holds admin until it is filled in.
enum class Role : std::uint8_t { admin, member };
// An enum can't have member functions, so its description is a free function in the enum's own
// namespace, where argument-dependent lookup finds it. The parameter has no name because only its
// type is used, to pick the overload.
constexpr auto describe(Role) {
  using enum Role;
  return json::enumeration<Role>("", json::word(admin, "admin"), json::word(member, "member"));
}
QV_JSON(Role);

// The id tells accounts apart; the name and picture may change while it stays the same.
struct User {
  std::string id;
  std::string email;
  std::string name;
  // Holds a time, not a picture or a link. An empty optional means there is no picture, which is
  // not the same as a time of 0.
  std::optional<std::int64_t> picture_at;

  static constexpr auto describe() {
    return json::record<User>(
        "An account as the API server shows it.",
        json::field<&User::id>("id", "The account's id.").non_empty(),
        json::field<&User::email>("email", "The account's e-mail address."),
        json::field<&User::name>("name", "What the organisation sees them by."),
        json::field<&User::picture_at>("pictureAt",
                                       "When their picture was last set (milliseconds since 1970); null when they "
                                       "have none."));
  }
  // Compares every member, so two copies of one account differ once the name or the picture time
  // has changed. Compare the ids to ask whether it is the same account.
  friend bool operator==(const User&, const User&) = default;
};
QV_JSON(User);

// The role belongs to the pair of user and organisation, so the same organisation can carry
// another role in another user's list.
struct Org {
  std::string id;
  std::string name;
  Role role{};

  static constexpr auto describe() {
    return json::record<Org>("An organisation the user belongs to, with their role in it.",
                             json::field<&Org::id>("id", "The organisation's id.").non_empty(),
                             json::field<&Org::name>("name", "Its name."),
                             json::field<&Org::role>("role", "The user's role in it."));
  }
  friend bool operator==(const Org&, const Org&) = default;
};
QV_JSON(Org);

// The user_id is the account's id, the same kind of value as User::id; a membership has no id of
// its own here. The role and created_at are what it adds to the account's details.
struct Member {
  std::string user_id;
  std::string email;
  std::string name;
  std::optional<std::int64_t> picture_at;
  Role role{};
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    return json::record<Member>(
        "A member of an organisation.",
        json::field<&Member::user_id>("userId", "The member's account id.").non_empty(),
        json::field<&Member::email>("email", "Their e-mail address."),
        json::field<&Member::name>("name", "What the organisation sees them by."),
        json::field<&Member::picture_at>("pictureAt",
                                         "When their picture was last set; null when their initials show."),
        json::field<&Member::role>("role", "Their role in the organisation."),
        json::field<&Member::created_at>("createdAt", "When they joined (milliseconds since 1970)."));
  }
  friend bool operator==(const Member&, const Member&) = default;
};
QV_JSON(Member);

// An invitation just made: the only record that carries its code.
struct Made {
  std::string id;
  std::string code;
  std::string email;
  Role role{};
  std::int64_t expires_at = 0;

  static constexpr auto describe() {
    return json::record<Made>("An invitation just made.", json::field<&Made::id>("id", "The invitation's id."),
                              json::field<&Made::code>("code", "The code the invitee enters."),
                              json::field<&Made::email>("email", "Whom it invites."),
                              json::field<&Made::role>("role", "The role they get."),
                              json::field<&Made::expires_at>("expiresAt", "When the invitation expires."));
  }
  friend bool operator==(const Made&, const Made&) = default;
};
QV_JSON(Made);

// What a change of the account sends; a name left out is kept.
struct AccountChange {
  std::optional<std::string> name;

  static constexpr auto describe() {
    // The one closed record in this header: it describes what is sent in, and closing it is for
    // keeping out keys other than "name".
    return json::record<AccountChange>("What changes of the account.",
                                       json::field<&AccountChange::name>("name", "Their new name, 1 to 100 characters."))
        .closed();
  }
};
QV_JSON(AccountChange);

// The list sits in an object under a key, {"orgs": [...]}, so other fields can be added later
// without changing the shape of what is there.
struct Orgs {
  std::vector<Org> orgs;
  static constexpr auto describe() {
    return json::record<Orgs>("The member's organisations.", json::field<&Orgs::orgs>("orgs", "In the server's order."));
  }
};
QV_JSON(Orgs);

// The answer when a session starts.
struct Started {
  // This is the secret for the session. Signed, which the window and the assistant see, has the
  // user and organisation but no token.
  std::string token;
  User user;
  std::optional<std::string> org_id;

  static constexpr auto describe() {
    return json::record<Started>("A session just started.", json::field<&Started::token>("token", "Its bearer token."),
                                 json::field<&Started::user>("user", "The account."),
                                 json::field<&Started::org_id>("orgId", "The organisation it starts in."));
  }
};
QV_JSON(Started);

// Who is signed in, as the window and the assistant see it.
struct Signed {
  User user;
  std::vector<Org> orgs;
  // Holds an organisation's id and not an Org, so its name and role are looked up in orgs. None
  // chosen is the empty optional, not an empty string.
  std::optional<std::string> org;

  static constexpr auto describe() {
    return json::record<Signed>("Who is signed in.", json::field<&Signed::user>("user", "The account."),
                                json::field<&Signed::orgs>("orgs", "Their organisations, in the server's order."),
                                json::field<&Signed::org>("org", "The organisation this device works in.")
                                    .non_empty());
  }
  // Uses the equality of User and Org, so both need theirs. The order of orgs counts: the same two
  // organisations the other way round compare as different.
  friend bool operator==(const Signed&, const Signed&) = default;
};
QV_JSON(Signed);

// One signed-in device of the account.
struct Session {
  std::string id;
  std::string device;
  std::int64_t created_at = 0;
  std::int64_t used_at = 0;
  // Lets a reader pick out its own session from the list without comparing ids.
  bool current = false;

  static constexpr auto describe() {
    return json::record<Session>(
        "One signed-in device of the account.",
        json::field<&Session::id>("id", "The session's id.").non_empty(),
        json::field<&Session::device>("device", "The device name sent when it started."),
        json::field<&Session::created_at>("createdAt", "When it started."),
        json::field<&Session::used_at>("usedAt", "When it was last used."),
        json::field<&Session::current>("current", "Whether it is this device's session."));
  }
};
QV_JSON(Session);

struct Sessions {
  std::vector<Session> sessions;
  static constexpr auto describe() {
    return json::record<Sessions>("The account's sessions.", json::field<&Sessions::sessions>("sessions"));
  }
};
QV_JSON(Sessions);

// The states of Standing beside signed-in.
struct SignedOut {
  // Has no fields because the tag in Standing says it all. It gets no QV_JSON line of its own, and
  // neither does Unreachable.
  static constexpr auto describe() { return json::record<SignedOut>(""); }
};
// Kept apart from SignedOut: here the account could not be confirmed, so a reader must not take it
// as signed out.
struct Unreachable {
  std::string reason;
  static constexpr auto describe() {
    return json::record<Unreachable>("", json::field<&Unreachable::reason>("reason", "Why it couldn't be confirmed."));
  }
};

// Where this device stands with its account.
struct Standing : std::variant<SignedOut, Signed, Unreachable> {
  using variant::variant;
  // The "state" key names the case, "signed-in" for a Signed. A new alternative needs a kind here
  // as well as its place in the variant. The order matters too: a default-made Standing holds the
  // first alternative, SignedOut.
  static constexpr auto describe() {
    return json::tagged<Standing>("state", "Where this device stands with its account.",
                                  json::kind<SignedOut>("signed-out"), json::kind<Signed>("signed-in"),
                                  json::kind<Unreachable>("unreachable"));
  }
};
QV_JSON(Standing);

struct Members {
  std::vector<Member> members;
  static constexpr auto describe() {
    return json::record<Members>("An organisation's members.", json::field<&Members::members>("members"));
  }
};
QV_JSON(Members);

// One open invitation; never its code.
struct Invitation {
  std::string id;
  std::string email;
  Role role{};
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t expires_at = 0;

  static constexpr auto describe() {
    return json::record<Invitation>(
        "One open invitation.", json::field<&Invitation::id>("id", "The invitation's id."),
        json::field<&Invitation::email>("email", "The address invited."),
        json::field<&Invitation::role>("role", "The role it gives."),
        json::field<&Invitation::created_by>("createdBy", "Who made it."),
        json::field<&Invitation::created_at>("createdAt", "When it was made."),
        json::field<&Invitation::expires_at>("expiresAt", "When its code stops working."));
  }
};
QV_JSON(Invitation);

struct Invitations {
  std::vector<Invitation> invitations;
  static constexpr auto describe() {
    return json::record<Invitations>("An organisation's open invitations.",
                                     json::field<&Invitations::invitations>("invitations"));
  }
};
QV_JSON(Invitations);

// An organisation without a role, unlike Org: the invitee need not belong to it yet, and the role
// on offer stands beside it in Invited.
struct OrgNamed {
  std::string id;
  std::string name;
  static constexpr auto describe() {
    return json::record<OrgNamed>("An organisation named in an invitation.",
                                  json::field<&OrgNamed::id>("id").non_empty(),
                                  json::field<&OrgNamed::name>("name"));
  }
};
QV_JSON(OrgNamed);

// What an invitation code offers.
struct Invited {
  std::string email;
  // The organisation and the role are separate optionals, so check each before use.
  std::optional<OrgNamed> org;
  std::optional<Role> role;
  bool has_account = false;

  static constexpr auto describe() {
    return json::record<Invited>("What an invitation code offers.",
                                 json::field<&Invited::email>("email", "The address it was sent to."),
                                 json::field<&Invited::org>("org", "The organisation it is for."),
                                 json::field<&Invited::role>("role", "The role it gives."),
                                 json::field<&Invited::has_account>("hasAccount", "Whether that address has an account."));
  }
};
QV_JSON(Invited);

}  // namespace quorvel::core::account
