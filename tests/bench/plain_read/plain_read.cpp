// The floor of first_lead_list.bench.cpp's CPU: the lead list and the run candidates, the same bytes
// the application is answered, read straight into plain structs of strings, optionals and vectors by
// Boost.JSON's parser, in a process of its own started for it, as the application's first read is
// the first of its process. The answers' files are mapped and faulted in before the clock starts,
// which leaves the allocator as a fresh process has it; the lists grow as a plain vector grows.
// --through-heap reads the files into strings instead, as this floor once did: freeing the growing
// strings' buffers raises glibc's mmap threshold to 32 MiB and keeps the heap's freed pages, so the
// vectors then grow into pages already faulted in, which a process receiving its first answers has not.
//
//   quorvel_plain_read [--through-heap] LEADS_FILE CANDIDATES_FILE
//   quorvel_plain_read --fetch|--stream LEADS_URL CANDIDATES_URL
//
// prints "cpu_ms wall_ms leads candidates minor_faults" for the two reads together. With --fetch or
// --stream the answers are not read from files but fetched inside the clock, both at once, by a bare
// libcurl: the same work as the application's receive and read, at its plainest. --fetch keeps each
// answer whole, in a string given the answer's length once it is known, and reads it once received;
// --stream reads each as it arrives and keeps none of its text.

#include <time.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json/basic_parser_impl.hpp>
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct PlainLead {
  std::string id;
  std::string owner_id;
  std::string linkedin_url;
  std::optional<std::string> name;
  std::optional<std::string> picture_url;
  std::optional<std::string> headline;
  std::optional<std::string> location;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> removed_at;
  std::optional<std::int64_t> archived_at;
  std::vector<std::string> tag_ids;
  std::vector<std::string> company_tag_ids;
  std::optional<std::string> stage;
};

struct PlainCandidate {
  std::string lead_id;
  std::optional<std::int64_t> checked_at;
  std::optional<std::int64_t> posted_at;
  bool looked_up = false;
  std::uint32_t high = 0;
  std::uint32_t medium = 0;
  std::vector<std::string> tags;
  std::optional<std::string> stage;
};

// Where the next value goes in the item being read: a text, a number, a flag, or a list of texts.
struct Slot {
  std::string* text = nullptr;
  std::optional<std::string>* maybe_text = nullptr;
  std::int64_t* number = nullptr;
  std::optional<std::int64_t>* maybe_number = nullptr;
  std::uint32_t* count = nullptr;
  bool* flag = nullptr;
  std::vector<std::string>* texts = nullptr;
};

Slot lead_slot(PlainLead& l, std::string_view key) {
  if (key == "id") return {.text = &l.id};
  if (key == "ownerId") return {.text = &l.owner_id};
  if (key == "linkedinUrl") return {.text = &l.linkedin_url};
  if (key == "name") return {.maybe_text = &l.name};
  if (key == "pictureUrl") return {.maybe_text = &l.picture_url};
  if (key == "headline") return {.maybe_text = &l.headline};
  if (key == "location") return {.maybe_text = &l.location};
  if (key == "createdAt") return {.number = &l.created_at};
  if (key == "removedAt") return {.maybe_number = &l.removed_at};
  if (key == "archivedAt") return {.maybe_number = &l.archived_at};
  if (key == "tagIds") return {.texts = &l.tag_ids};
  if (key == "companyTagIds") return {.texts = &l.company_tag_ids};
  if (key == "stage") return {.maybe_text = &l.stage};
  return {};
}

Slot candidate_slot(PlainCandidate& c, std::string_view key) {
  if (key == "leadId") return {.text = &c.lead_id};
  if (key == "checkedAt") return {.maybe_number = &c.checked_at};
  if (key == "postedAt") return {.maybe_number = &c.posted_at};
  if (key == "lookedUp") return {.flag = &c.looked_up};
  if (key == "high") return {.count = &c.high};
  if (key == "medium") return {.count = &c.medium};
  if (key == "tags") return {.texts = &c.tags};
  if (key == "stage") return {.maybe_text = &c.stage};
  return {};
}

// The envelope {"leads": [item, …]} and its items, one level of lists of texts inside an item.
template <class Item, Slot (*slot_of)(Item&, std::string_view)>
struct Handler {
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  std::vector<Item>* items = nullptr;
  int depth = 0;  // 1: the envelope, 2: the list, 3: an item, 4: a list inside it
  Slot slot;
  std::string part;

  void value_text(std::string_view s) {
    if (depth == 4 && slot.texts) slot.texts->emplace_back(s);
    else if (slot.text) slot.text->assign(s);
    else if (slot.maybe_text) slot.maybe_text->emplace(s);
    if (depth == 3) slot = {};
  }
  void value_number(std::int64_t v) {
    if (slot.number) *slot.number = v;
    else if (slot.maybe_number) *slot.maybe_number = v;
    else if (slot.count) *slot.count = std::uint32_t(v);
    slot = {};
  }

  bool on_document_begin(boost::json::error_code&) { return true; }
  bool on_document_end(boost::json::error_code&) { return true; }
  bool on_object_begin(boost::json::error_code&) {
    if (++depth == 3) items->emplace_back();
    return true;
  }
  bool on_object_end(std::size_t, boost::json::error_code&) {
    --depth;
    return true;
  }
  bool on_array_begin(boost::json::error_code&) {
    ++depth;
    return true;
  }
  bool on_array_end(std::size_t, boost::json::error_code&) {
    if (--depth == 3) slot = {};
    return true;
  }
  bool on_key_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    part.append(s.data(), s.size());
    return true;
  }
  bool on_key(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    std::string_view key(s.data(), s.size());
    if (!part.empty()) key = part.append(s.data(), s.size());
    if (depth == 3) slot = slot_of(items->back(), key);
    part.clear();
    return true;
  }
  bool on_string_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    part.append(s.data(), s.size());
    return true;
  }
  bool on_string(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    if (part.empty()) {
      value_text({s.data(), s.size()});
    } else {
      part.append(s.data(), s.size());
      value_text(part);
      part.clear();
    }
    return true;
  }
  bool on_number_part(boost::json::string_view, boost::json::error_code&) { return true; }
  bool on_int64(std::int64_t v, boost::json::string_view, boost::json::error_code&) {
    value_number(v);
    return true;
  }
  bool on_uint64(std::uint64_t v, boost::json::string_view, boost::json::error_code&) {
    value_number(std::int64_t(v));
    return true;
  }
  bool on_double(double, boost::json::string_view, boost::json::error_code&) {
    slot = {};
    return true;
  }
  bool on_bool(bool v, boost::json::error_code&) {
    if (slot.flag) *slot.flag = v;
    slot = {};
    return true;
  }
  bool on_null(boost::json::error_code&) {
    slot = {};
    return true;
  }
  bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
  bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }
};

template <class Item, Slot (*slot_of)(Item&, std::string_view)>
using Parser = boost::json::basic_parser<Handler<Item, slot_of>>;

template <class Item, Slot (*slot_of)(Item&, std::string_view)>
bool read_into(std::string_view text, std::vector<Item>& items) {
  Parser<Item, slot_of> parser(boost::json::parse_options{});
  parser.handler().items = &items;
  boost::json::error_code ec;
  const std::size_t read = parser.write_some(false, text.data(), text.size(), ec);
  return !ec && read == text.size();
}

std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file's text mapped and faulted in, no allocation made; empty when it cannot be mapped.
std::string_view mapped_text(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st{};
  void* at = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && st.st_size > 0)
    at = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  return at == MAP_FAILED ? std::string_view() : std::string_view(static_cast<const char*>(at), std::size_t(st.st_size));
}

long minor_faults() {
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  return used.ru_minflt;
}

// One answer being received: kept whole in `text`, given the answer's length once it is known, or,
// with a parser, read as it arrives and not kept.
template <class Item, Slot (*slot_of)(Item&, std::string_view)>
struct Receiving {
  CURL* easy = nullptr;
  std::string* text = nullptr;
  Parser<Item, slot_of>* parser = nullptr;
  bool failed = false;

  static std::size_t arrived(char* data, std::size_t size, std::size_t count, void* into) {
    auto& r = *static_cast<Receiving*>(into);
    const std::size_t n = size * count;
    if (r.parser) {
      boost::json::error_code ec;
      if (r.parser->write_some(true, data, n, ec) != n || ec) r.failed = true;
      return r.failed ? 0 : n;
    }
    if (r.text->empty()) {
      curl_off_t length = -1;
      if (curl_easy_getinfo(r.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
        r.text->reserve(std::size_t(length));
    }
    r.text->append(data, n);
    return n;
  }

  bool ended() {
    if (!parser) return true;
    boost::json::error_code ec;
    parser->write_some(false, nullptr, 0, ec);
    return !failed && !ec && parser->done();
  }
};

// Both answers fetched at once over one multi handle, as the application fetches them; false when
// either failed, was not a 200 or, read as it arrived, was not read whole.
template <class Leads, class Candidates>
bool fetch_both(const char* leads_url, const char* candidates_url, Leads& leads, Candidates& candidates) {
  CURLM* multi = curl_multi_init();
  curl_slist* headers = curl_slist_append(nullptr, "Authorization: Bearer t0");
  headers = curl_slist_append(headers, "Accept: application/json");
  CURL* easy[2] = {curl_easy_init(), curl_easy_init()};
  leads.easy = easy[0];
  candidates.easy = easy[1];
  const char* urls[2] = {leads_url, candidates_url};
  for (int i = 0; i < 2; ++i) {
    curl_easy_setopt(easy[i], CURLOPT_URL, urls[i]);
    curl_easy_setopt(easy[i], CURLOPT_HTTPHEADER, headers);
    curl_multi_add_handle(multi, easy[i]);
  }
  curl_easy_setopt(easy[0], CURLOPT_WRITEFUNCTION, &Leads::arrived);
  curl_easy_setopt(easy[0], CURLOPT_WRITEDATA, &leads);
  curl_easy_setopt(easy[1], CURLOPT_WRITEFUNCTION, &Candidates::arrived);
  curl_easy_setopt(easy[1], CURLOPT_WRITEDATA, &candidates);
  int running = 2;
  while (running > 0) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  bool ok = running == 0;
  for (CURL* e : easy) {
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    ok &= status == 200;
    curl_multi_remove_handle(multi, e);
    curl_easy_cleanup(e);
  }
  curl_slist_free_all(headers);
  curl_multi_cleanup(multi);
  return ok && leads.ended() && candidates.ended();
}

double process_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 4 ? argv[1] : "";
  const bool fetching = mode == "--fetch" || mode == "--stream";
  const bool through_heap = mode == "--through-heap";
  if (argc != 3 && !fetching && !through_heap) {
    std::fprintf(stderr, "usage: %s [--through-heap] LEADS_FILE CANDIDATES_FILE | --fetch|--stream LEADS_URL CANDIDATES_URL\n",
                 argv[0]);
    return 2;
  }
  if (fetching) curl_global_init(CURL_GLOBAL_DEFAULT);
  std::string leads_text, candidates_text;
  std::string_view leads_read, candidates_read;
  if (through_heap) {
    leads_text = file_text(argv[2]);
    candidates_text = file_text(argv[3]);
  } else if (!fetching) {
    leads_read = mapped_text(argv[1]);
    candidates_read = mapped_text(argv[2]);
    if (leads_read.empty() || candidates_read.empty()) {
      std::fprintf(stderr, "the answers' files could not be mapped\n");
      return 1;
    }
  }
  std::vector<PlainLead> leads;
  std::vector<PlainCandidate> candidates;
  Parser<PlainLead, &lead_slot> leads_parser(boost::json::parse_options{});
  Parser<PlainCandidate, &candidate_slot> candidates_parser(boost::json::parse_options{});
  leads_parser.handler().items = &leads;
  candidates_parser.handler().items = &candidates;
  Receiving<PlainLead, &lead_slot> leads_in{.text = &leads_text};
  Receiving<PlainCandidate, &candidate_slot> candidates_in{.text = &candidates_text};
  if (mode == "--stream") {
    leads_in.parser = &leads_parser;
    candidates_in.parser = &candidates_parser;
  }
  const auto wall_from = std::chrono::steady_clock::now();
  const double cpu_from = process_cpu_ms();
  const long faults_from = minor_faults();
  const bool fetched = !fetching || fetch_both(argv[2], argv[3], leads_in, candidates_in);
  if (fetching || through_heap) {
    leads_read = leads_text;
    candidates_read = candidates_text;
  }
  const bool ok = fetched && (mode == "--stream" || (read_into<PlainLead, &lead_slot>(leads_read, leads) &&
                                                     read_into<PlainCandidate, &candidate_slot>(candidates_read, candidates)));
  const double cpu_ms = process_cpu_ms() - cpu_from;
  const long faults = minor_faults() - faults_from;
  const double wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_from).count();
  if (!ok) {
    std::fprintf(stderr, fetched ? "the answers were not read\n" : "the answers were not fetched\n");
    return 1;
  }
  std::printf("%.3f %.3f %zu %zu %ld\n", cpu_ms, wall_ms, leads.size(), candidates.size(), faults);
  return 0;
}
