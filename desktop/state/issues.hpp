#pragma once
// The issues service: the organisation's issues, their comment threads and its issue labels. Nothing
// is kept here: every call reads from or writes to the server. A write announces its topics once the
// server took it (an issue `issues` and `ideas`, a comment `issues`, a label `issue-labels`, and its
// removal `issues` too), also when the server's 2xx answer does not read, for the change was made
// all the same; a removal answers false when the server had nothing to remove, and then announces
// nothing.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/announce.hpp"
#include "core/edits.hpp"
#include "core/issues/comment.hpp"
#include "core/issues/issue.hpp"
#include "core/issues/label.hpp"
#include "core/issues/requests.hpp"
#include "core/topics.hpp"
#include "remote/issues.hpp"
#include "runtime/asio.hpp"
#include "state/issue_edits.hpp"
#include "state/through.hpp"

namespace quorvel::state {

// Settles a write's outcome: on success, or a 2xx answer that did not read, its topics are announced
// first; a not-found answer is the sentence given, when one is, and announces nothing.
template <class T>
core::Result<T> settle_write(const Announcer& announce, const cloud::Scope& scope, remote::Written<T> outcome,
                             std::initializer_list<core::Topic> topics, const char* not_found = nullptr) {
  if (outcome.ok() || remote::taken_despite_shape(outcome.error())) announce(topics);
  if (!outcome.ok() && not_found && outcome.error().kind == remote::ApiErrorKind::not_found)
    return core::fail(not_found);
  return remote::settled<T>(scope, std::move(outcome));
}

// The rule of a row whose write comes unsettled: settle_write with these topics and not-found sentence.
template <const char* NotFound, core::Topic... Topics>
struct Settled {
  template <class T>
  static core::Result<T> settle(Shared& shared, const cloud::Scope& scope, remote::Written<T>&& outcome) {
    return settle_write(shared.announce, scope, std::move(outcome), {Topics...}, NotFound);
  }
};

class Issues {
 public:
  using IssuePage = core::issues::issue::IssuePage;
  using IssueFilter = core::issues::issue::IssueFilter;
  using IssueChange = core::issues::issue::IssueChange;
  using IssueCommentPage = core::issues::comment::IssueCommentPage;

  // The sentences of things the server does not have.
  static constexpr char no_such_issue[] = "no such issue";
  static constexpr char no_such_comment[] = "no such comment";
  static constexpr char no_such_label[] = "no such label";

  // The pages the page's lists ask for; a caller may ask for 1 to 100 (0 asks for 1, more for 100).
  static constexpr std::uint32_t page_size = 50;
  static constexpr std::uint32_t largest_page = 100;

  explicit Issues(Shared& shared) : shared_(shared) {}

  // One page in the server's order; the filter's texts go as they are.
  Task<IssuePage> issues(IssueFilter filter, std::optional<std::string> from, std::uint32_t limit);
  // Defined with the description locks: reads the issue, makes the edits in turn on its description
  // (none reads as the empty text) and sends the whole result as the one change of `description`,
  // null when it is empty or only white space, holding the issue's lock from the read to the write;
  // nothing is sent when the read or an edit fails. Answers what the edits made.
  Task<core::edits::Applied> edit_issue(std::string key, std::vector<core::edits::Edit> edits);

  // One page of an issue's threads; "no such issue" when the server has none.
  Task<IssueCommentPage> issue_comments(std::string key, std::optional<std::string> from, std::uint32_t limit);


 private:
  Shared& shared_;
  DescriptionLocks edit_locks_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // By its key: its id, or its number in decimal. "no such issue" when the server has none.
  Through<remote::issues::issue, Found<no_such_issue>> issue{shared_};
  Through<remote::issues::remove, Announce<Topic::issues, Topic::ideas>> remove_issue{shared_};
  Through<remote::issues::remove_comment, Announce<Topic::issues>> remove_issue_comment{shared_};
  // In the server's order.
  Through<remote::issues::labels, Field<&core::issues::label::Labels::labels>> issue_labels{shared_};
  // The server takes a removed label off every issue that had it.
  Through<remote::issues::remove_label, Announce<Topic::issue_labels, Topic::issues>> remove_issue_label{shared_};
  Through<remote::issues::add, Settled<nullptr, Topic::issues, Topic::ideas>> add_issue{shared_};
  // Sends the given fields alone, `description` included; "no such issue" when the server has none.
  Through<remote::issues::update, Settled<no_such_issue, Topic::issues, Topic::ideas>> update_issue{shared_};
  // Opens a thread, or replies in the one the comment replied to opens; the server judges both.
  Through<&remote::issues::comment, Settled<nullptr, Topic::issues>> comment_on_issue{shared_};
  // "no such comment" when the server has none.
  Through<remote::issues::edit_comment, Settled<no_such_comment, Topic::issues>> edit_issue_comment{shared_};
  Through<remote::issues::add_label, Settled<nullptr, Topic::issue_labels>> add_issue_label{shared_};
  // "no such label" when the server has none.
  Through<remote::issues::rename_label, Settled<no_such_label, Topic::issue_labels>> rename_issue_label{shared_};
};


}  // namespace quorvel::state
