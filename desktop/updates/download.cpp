#include "updates/download.hpp"

#include <memory>

#include "core/product.hpp"
#include "transport/curl.hpp"

namespace quorvel::updates::http {

namespace {

struct Sink {
  std::string body;
  std::size_t max_bytes;
  bool too_long = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  std::size_t n = size * count;
  if (sink->body.size() + n > sink->max_bytes) {
    sink->too_long = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  sink->body.append(data, n);
  return n;
}

}  // namespace

quorvel::core::Result<std::string> get(std::string_view url, const GetOptions& options) {
  cloud::curl::global_init();
  std::unique_ptr<CURL, decltype(&::curl_easy_cleanup)> curl(::curl_easy_init(), &::curl_easy_cleanup);
  if (!curl) return quorvel::core::fail("could not reach the update host: no HTTP client");
  std::string address(url);
  std::string agent = std::string(quorvel::core::product::name) + "/" + std::string(quorvel::core::product::version);
  const char* protocols = options.allow_plain_http ? "http,https" : "https";
  Sink sink{{}, options.max_bytes};
  char error[CURL_ERROR_SIZE] = {0};

  ::curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
  ::curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, protocols);
  ::curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  ::curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  ::curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  ::curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  ::curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 15L);
  // A stalled transfer ends after a minute below one byte a second, rather than hanging a check forever.
  ::curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  ::curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  ::curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, agent.c_str());
  ::curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
  ::curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &on_data);
  ::curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);

  CURLcode code = ::curl_easy_perform(curl.get());
  if (sink.too_long) return quorvel::core::fail("the update host's answer is too long");
  if (code != CURLE_OK) {
    std::string why = error[0] ? std::string(error) : std::string(::curl_easy_strerror(code));
    if (code == CURLE_UNSUPPORTED_PROTOCOL) return quorvel::core::fail("the update address must use https: " + why);
    return quorvel::core::fail("could not reach the update host: " + why);
  }
  long status = 0;
  ::curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return quorvel::core::fail("the update host answered " + std::to_string(status));
  return std::move(sink.body);
}

}  // namespace quorvel::updates::http
