/*
 * Runs an actor on Apify and brings back its items. run_actor chains the steps: start the run,
 * poll until its status is final, then read its default dataset; the first error ends the chain
 * and is returned. Every request goes through Apify::send, which adds the token and turns
 * transport and status failures into an ApifyError. Run answers are read strictly, while dataset
 * items tolerate damage to single items.
 */
#include "apify/client.hpp"

#include <array>
#include <set>

#include "base/dev_config.hpp"
#include "core/json/codec.hpp"
#include "core/texts.hpp"
#include "transport/api.hpp"
#include "transport/client.hpp"
#include "transport/http.hpp"
#include "transport/strict_json.hpp"

namespace quorvel::apify {

using quorvel::core::fail;

QV_JSON_DEFINE(ActorRun)

namespace {

// Every answer of the start and poll calls wraps the run in `data`.
struct Envelope {
  // Only this member is used; callers move it out and drop the wrapper.
  ActorRun data;
  static constexpr auto describe() {
    namespace json = quorvel::core::json;
    return json::record<Envelope>("Apify's answer around one actor run.", json::field<&Envelope::data>("data"));
  }
};
QV_JSON(Envelope);
QV_JSON_DEFINE(Envelope)

constexpr std::string_view get = "GET";
constexpr std::string_view post = "POST";

// Also used for answers that arrived but cannot be read, so this kind covers more than a lost
// connection. Status 0 marks that no HTTP status is being reported.
ApifyError unreachable(std::string why) { return {ApifyError::Kind::unreachable, 0, std::move(why)}; }

// A 2xx body read strictly as the record asked for.
template <class T>
Outcome<T> decoded(const Apify::Answer& answer) {
  auto value = cloud::read_json_strictly(answer.body);
  if (!value) return fail(unreachable("the answer is not JSON"));
  auto read = quorvel::core::json::read<T>(*value);
  if (!read) return fail(unreachable("the answer does not read: " + read.error().message));
  return std::move(read).value();
}

// A dataset's items, where a member given twice makes only its own item unreadable: that item is
// kept as null, which no item record reads, instead of the whole answer being refused.
Outcome<std::vector<Value>> read_items(const std::string& text) {
  using Event = Value::parse_event_t;
  // One set of keys per object now open, innermost last, so the same key in a parent and its child
  // is no repeat.
  std::vector<std::set<std::string>> open_objects;
  // Positions in the top list of the items to blank. For [{"a":1},{"b":1,"b":2},{"c":3}] it holds
  // 1, and the second item comes back as null.
  std::set<std::size_t> repeated;
  std::size_t element = 0;
  bool too_deep = false;
  // Depth 1 is an item of the list: an item ends with its scalar value or its closing bracket.
  auto watch = [&](int depth, Event event, Value& parsed) {
    // Only noted here and judged after the parse, since the callback has no way to report an error
    // itself.
    if (depth > static_cast<int>(quorvel::core::json::deepest_nesting)) too_deep = true;
    switch (event) {
      case Event::object_start: open_objects.emplace_back(); break;
      case Event::key:
        // A repeat at any depth inside an item marks that whole item.
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second)
          repeated.insert(element);
        break;
      case Event::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        // Counting at the end, not the start, keeps `element` on the current item while its keys
        // are read.
        if (depth == 1) ++element;
        break;
      case Event::array_end:
      case Event::value:
        if (depth == 1) ++element;
        break;
      default: break;
    }
    // Returning false would make the parser drop the value, and the positions in `repeated` would
    // no longer match the list.
    return true;
  };
  // The last argument turns exceptions off, so broken text yields a discarded value, tested next.
  Value value = Value::parse(text.begin(), text.end(), watch, false);
  if (value.is_discarded() || too_deep) return fail(unreachable("the items are not JSON"));
  if (!value.is_array()) return fail(unreachable("the items are not a list"));
  std::vector<Value> items;
  items.reserve(value.size());
  // Blanked items keep their place, so the result is as long as the dataset's list.
  for (std::size_t i = 0; i < value.size(); ++i) items.push_back(repeated.contains(i) ? Value() : std::move(value[i]));
  return items;
}

awaitable<Outcome<ActorRun>> poll(const Apify& apify, const std::string& id) {
  // waitForFinish has Apify hold the request until the run ends or the seconds pass, which is why
  // the polling loop has no pause of its own.
  const std::string path = "/actor-runs/" + remote::encode(id) + "?waitForFinish=" +
                           std::to_string(limits::poll_hold_seconds);
  const std::optional<std::string> no_body;
  auto answer = co_await apify.send(get, path, no_body);
  if (!answer) co_return fail(std::move(answer).error());
  auto envelope = decoded<Envelope>(*answer);
  if (!envelope) co_return fail(std::move(envelope).error());
  co_return std::move(envelope->data);
}

}  // namespace

// Any other word, even an unfamiliar one, counts as not finished, so polling goes on.
bool is_final(std::string_view status) {
  static constexpr std::array<std::string_view, 4> words{"SUCCEEDED", "FAILED", "ABORTED", "TIMED-OUT"};
  return std::ranges::find(words, status) != words.end();
}

// What `detail` holds depends on the kind: a reason, the body of an answer, or the final status
// word. A body is cut to 200 characters to keep the sentence short.
std::string ApifyError::sentence() const {
  switch (kind) {
    case Kind::unreachable: return "could not reach Apify: " + detail;
    case Kind::answered:
      if (status == 401) return "Apify rejected the API token (401)";
      if (status == 402) return "the Apify account is out of credit (402)";
      return "Apify answered " + std::to_string(status) + ": " + std::string(quorvel::core::take_chars(detail, 200));
    case Kind::ended: return "the actor run ended as " + detail;
    case Kind::timed_out: return "the actor run did not finish in time";
  }
  return {};
}

// The timeout is not a limit on single requests: start_run sends it to Apify as the run's own
// limit.
Apify::Apify(const asio::any_io_executor& ex, std::string base, std::string token, std::chrono::seconds timeout)
    : base_(std::move(base)),
      token_(std::move(token)),
      timeout_(timeout),
      http_(std::make_unique<cloud::http::Engine>(ex)) {}

Apify::Apify(const asio::any_io_executor& ex, std::string token, std::chrono::seconds timeout)
    : Apify(ex, dev_config::addresses().apify, std::move(token), timeout) {}

Apify::~Apify() = default;

awaitable<Outcome<Apify::Answer>> Apify::send(std::string_view method, std::string path_and_query,
                                              std::optional<std::string> body) const {
  cloud::http::Request request;
  request.method = std::string(method);
  request.url = base_ + path_and_query;
  request.headers = {"Authorization: Bearer " + token_, "Accept: application/json"};
  if (body) {
    request.headers.push_back("Content-Type: application/json");
    request.body = std::move(body);
  }
  request.limit = limits::request;
  auto response = co_await http_->perform(std::move(request));
  using Failure = cloud::http::Response::Failure;
  // The order of these checks matters. Without an answer the status means nothing, so this comes
  // first. A bad status is then reported even if its body broke off, so a 401 still reads as a
  // rejected token. Only a 2xx needs its body whole.
  if (response.failure == Failure::no_answer) co_return fail(unreachable(cloud::error_text(response.failure_texts)));
  if (response.status < 200 || response.status > 299) {
    // A body that did not arrive whole counts as empty.
    std::string text = response.failure == Failure::none ? cloud::body_text(response.body, response.content_type) : "";
    co_return fail(ApifyError{ApifyError::Kind::answered, static_cast<std::uint16_t>(response.status), std::move(text)});
  }
  if (response.failure != Failure::none) co_return fail(unreachable(cloud::error_text(response.failure_texts)));
  co_return Answer{response.status, std::move(response.body)};
}

std::string runs_path(std::string_view actor) {
  std::string id(actor);
  // Apify's paths join user and actor name with a tilde, because a slash would split the path:
  // "user/actor" becomes /acts/user~actor/runs.
  std::ranges::replace(id, '/', '~');
  return "/acts/" + id + "/runs";
}

std::string charge_text(double usd) { return quorvel::core::json::reason::shortest(usd); }

// The limits travel in the query and the actor's input is the JSON body. Without a charge cap the
// parameter is left out altogether, not sent as zero. The returned run is normally still going, so
// its status must be waited for.
awaitable<Outcome<ActorRun>> start_run(const Apify& apify, std::string actor, Value input, std::uint32_t max_items,
                                       std::optional<double> charge_cap) {
  std::string path = runs_path(actor) + "?timeout=" + std::to_string(apify.timeout().count()) +
                     "&maxItems=" + std::to_string(max_items);
  if (charge_cap) path += "&maxTotalChargeUsd=" + charge_text(*charge_cap);
  std::optional<std::string> body = input.dump();
  auto answer = co_await apify.send(post, path, std::move(body));
  if (!answer) co_return fail(std::move(answer).error());
  auto envelope = decoded<Envelope>(*answer);
  if (!envelope) co_return fail(std::move(envelope).error());
  co_return std::move(envelope->data);
}

awaitable<Outcome<ActorRun>> wait_for_run(const Apify& apify, ActorRun run) {
  // A run that is already final costs no request. `left` bounds the polls, and one failed poll
  // ends the wait with its error.
  for (int left = apify.polls(); !is_final(run.status) && left > 0; --left) {
    auto polled = co_await poll(apify, run.id);
    if (!polled) co_return fail(std::move(polled).error());
    // poll borrows run.id by reference, so `run` is replaced only after the await is over.
    run = std::move(polled).value();
  }
  // Tested again because the loop also stops when the polls run out; a run that ended on the very
  // last poll still counts.
  if (!is_final(run.status)) co_return fail(ApifyError{ApifyError::Kind::timed_out, 0, {}});
  co_return run;
}

// Asks for JSON because read_items accepts only a JSON list.
awaitable<Outcome<std::vector<Value>>> dataset_items(const Apify& apify, std::string dataset) {
  const std::string path = "/datasets/" + remote::encode(dataset) + "/items?clean=true&format=json";
  const std::optional<std::string> no_body;
  auto answer = co_await apify.send(get, path, no_body);
  if (!answer) co_return fail(std::move(answer).error());
  co_return read_items(answer->body);
}

awaitable<Outcome<Finished>> run_actor(const Apify& apify, std::string actor, Value input, std::uint32_t max_items,
                                       std::optional<double> charge_cap) {
  auto started = co_await start_run(apify, std::move(actor), std::move(input), max_items, charge_cap);
  if (!started) co_return fail(std::move(started).error());
  auto run = std::move(started).value();
  auto ended = co_await wait_for_run(apify, std::move(run));
  if (!ended) co_return fail(std::move(ended).error());
  // Final is not the same as successful: a run that failed, was aborted or timed out at Apify is
  // reported by its status word, and its dataset is not read.
  if (ended->status != "SUCCEEDED") co_return fail(ApifyError{ApifyError::Kind::ended, 0, ended->status});
  // A copy, since the run itself is still needed for the result below.
  auto dataset = ended->default_dataset_id;
  auto items = co_await dataset_items(apify, std::move(dataset));
  if (!items) co_return fail(std::move(items).error());
  co_return Finished{std::move(ended).value(), std::move(items).value()};
}

}  // namespace quorvel::apify
