#pragma once
// The publications service: the organisation's publications at the publishing service, the channels
// they go out on, the social accounts its keys reach and the keys themselves. Nothing is kept between
// calls: each use-case is one or a few calls to the API server, and each write announces its topics
// once it succeeded.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets/asset.hpp"
#include "core/channels.hpp"
#include "core/edits.hpp"
#include "core/publications.hpp"
#include "core/zezarir.hpp"
#include "runtime/asio.hpp"
#include "state/publication_edits.hpp"
#include "state/through.hpp"
#include "remote/publications.hpp"
#include "remote/channels.hpp"
#include "remote/zezarir.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

namespace publishing {

// The machine's wall clock in whole milliseconds since 1970: 0 before 1970, held at the largest
// signed 64-bit value past it.
std::int64_t wall_clock_ms();

// The window a publication may be scheduled in, from now.
inline constexpr std::int64_t least_ahead_ms = 60'000;
inline constexpr std::int64_t most_ahead_ms = 31'536'000'000;  // 365 days

// Refuses a time outside the window, with its sentence.
quorvel::core::Result<void> check_schedule(std::int64_t at, std::int64_t now);

// The check of a post against its platforms' limits, once its parts are resolved: the text, the
// channels in order and the kinds of its files.
quorvel::core::Result<core::publications::Checked> check_parts(const std::string& text,
                                                                const std::vector<std::string>& channels,
                                                                const std::vector<core::publications::MediumKind>& kinds);

// What a library file is in a post, from its media type; the sentence naming it when a post can't
// carry it.
quorvel::core::Result<core::publications::MediumKind> kind_of(const core::assets::Asset& asset);

}  // namespace publishing

class Publications {
 public:
  // What a read of a publication the server does not have fails with.
  static constexpr std::string_view no_publication =
      "there is no such publication: list_publications gives the org's";
  using Clock = std::function<std::int64_t()>;
  explicit Publications(Shared& shared) : shared_(shared) {}

  // Tests put a fixed clock in; scheduling reads it once per call.
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  // Publications. Each answers the publication as the server has it after the call.
  Task<core::publications::PublicationPage> list(std::optional<core::publications::Status> status,
                                                 std::optional<core::publications::Span> span,
                                                 std::optional<std::string> from);
  Task<core::publications::Publication> update(std::string id, core::publications::PublicationChange change);
  // The window is checked before the scope is taken, so it answers even while signed out.
  Task<core::publications::Publication> schedule(std::string id, std::int64_t at);
  // Reads the publication and the library files at once, the first failure ending the check; reads
  // only and announces nothing.
  Task<core::publications::Checked> check(core::publications::ToCheck asked);

  // Defined with the edit locks: reads the publication, makes the edits in turn on one of its texts
  // and writes that text back alone, holding the publication's lock from the read to the write. A
  // first comment edited blank is sent as "", which takes it off. Answers what the edits made.
  Task<core::edits::Applied> edit(std::string id, core::publications::Part part, std::vector<core::edits::Edit> edits);

  // None: nobody's. The server decides who may set which owner.
  Task<core::channels::Channel> set_channel_owner(std::string channel, std::optional<core::channels::Owner> owner);

  Task<core::zezarir::Account> set_zezarir_account_owner(std::string id, std::optional<core::channels::Owner> owner);
  // Chooses the member's LinkedIn account among the LinkedIn accounts a key reaches, matched exactly.
  Task<void> set_zezarir_platform(std::string platform_id);

  // The keys. A key's value is never answered, announced or logged; a key offered is checked for its
  // form before the scope is taken.
  Task<core::zezarir::AddedKey> add_zezarir_key(std::string name, std::string key);
  Task<core::zezarir::ZezarirKey> update_zezarir_key(std::string id, core::zezarir::KeyChange change);

  // How many publications have an edit in flight or waiting (for tests).
  std::size_t edits_in_flight() { return edit_locks_.in_use(); }

 private:
  Shared& shared_;
  Clock clock_ = &publishing::wall_clock_ms;
  PublicationLocks edit_locks_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  Through<remote::publications::publication, Found<no_publication>> publication{shared_};
  Through<remote::publications::draft, Announce<Topic::publications>> draft{shared_};
  // False when the server had none; announces only when one went.
  Through<remote::publications::remove, Announce<Topic::publications>> remove{shared_};
  Through<remote::publications::add_medium, Announce<Topic::publications>> add_medium{shared_};
  Through<remote::publications::remove_medium, Announce<Topic::publications>> remove_medium{shared_};
  Through<remote::publications::unschedule, Announce<Topic::publications>> unschedule{shared_};
  Through<remote::publications::publish, Announce<Topic::publications>> publish_now{shared_};
  // Channels and the connections of the engagement key, in the server's order.
  Through<remote::channels::list> channels{shared_};
  Through<remote::zezarir::connections, Field<&core::zezarir::Connections::connections>> zezarir_connections{shared_};
  Through<remote::zezarir::keys> zezarir_keys{shared_};
  Through<remote::zezarir::sync_key, Announce<Topic::settings>> sync_zezarir_key{shared_};
  // False when the server had none; announces either way.
  Through<remote::zezarir::delete_key, AnnounceAnyway<Topic::settings, Topic::channels>> delete_zezarir_key{shared_};
  // The social accounts the keys reach, in the server's order.
  Through<&remote::zezarir::accounts> zezarir_accounts{shared_};
};

}  // namespace quorvel::state
