/*
 * Runs WebKitWebDriver as a child process and speaks the WebDriver protocol to it over HTTP on the
 * loopback address. The page methods build a JSON request and pass it through session_call and
 * call to http; transport failures, answers that are not JSON and errors the driver reports come
 * back as exceptions. The port, the driver's pid and the session id are the shared state:
 * start_driver sets the first two, the constructor the third, and stop uses all three to take
 * things down. Elements are plain id strings that find reads out of the driver's answer.
 */
#include "support/webdriver.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include "support/images.hpp"
#include "support/process.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {

namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* driver_program = "/usr/bin/WebKitWebDriver";
// The property name under which the WebDriver standard wraps an element's id in JSON; find and
// press read the id from it.
constexpr const char* element_key = "element-6066-11e4-a52e-4f735466cecf";

// A port nobody listens on now; the driver binds it a moment later.
unsigned short free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port in address is still 0, so the kernel picks an unused one at bind, and getsockname
  // reads back which.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error(std::string("no free port: ") + std::strerror(errno));
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// libcurl may hand over one answer in several pieces, so each is appended. Returning anything but
// the full byte count would make libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

struct Answer {
  long status = 0;
  json value;
};

// Makes one request on a handle of its own. An HTTP error status is returned like any other, for
// call to judge; only a failed transfer or a body that is not JSON throws. The limit covers the
// whole transfer, connecting included.
Answer http(const char* method, const std::string& url, const json* body, std::chrono::seconds limit) {
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("curl_easy_init failed");
  // libcurl keeps only a pointer to the request body, so sent has to live until the transfer is
  // over.
  std::string text, sent = body ? body->dump() : std::string();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Keeps libcurl from using signals for its timeouts, which would disturb a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(limit.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &text);
  if (body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sent.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(sent.size()));
  }
  CURLcode rc = curl_easy_perform(curl);
  Answer answer;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // Checked only after the list and the handle are freed, so that throwing leaks neither.
  if (rc != CURLE_OK) throw std::runtime_error(std::string(method) + " " + url + ": " + curl_easy_strerror(rc));
  // With false as the last argument a bad body gives a discarded value instead of a parse
  // exception, so the error can quote the start of what came.
  answer.value = json::parse(text, nullptr, false);
  if (answer.value.is_discarded())
    throw std::runtime_error(std::string(method) + " " + url + " answered no JSON: " + text.substr(0, 200));
  return answer;
}

bool running(int pid) { return process_stat(pid).running(); }

// Four characters hold three bytes, and the extra 3 covers what the division drops: 10 characters
// get room for 9 bytes and decode to at most 7. Line breaks are skipped, any other foreign
// character fails, and the final resize cuts the text to the decoded size.
std::string from_base64(const std::string& text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t size = 0;
  if (::sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), "\r\n",
                          &size, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    throw std::runtime_error("the driver's screenshot is not Base64");
  out.resize(size);
  return out;
}

}  // namespace

std::filesystem::path screenshot_folder() {
  return std::filesystem::path(quorvel_executable()).parent_path() / "screenshots";
}

bool webdriver_available() { return std::getenv("DISPLAY") != nullptr && ::access(driver_program, X_OK) == 0; }

WebDriver::WebDriver(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::filesystem::path& log) {
  std::vector<std::string> env_s;
  for (const auto& [k, v] : env) env_s.push_back(k + "=" + v);
  json arguments = args;
  arguments.push_back("--automation");
  // Each inner pair of a name and a value becomes an object member. Under alwaysMatch the options
  // are required, so the driver must start this program or refuse the session.
  json capabilities = {
      {"capabilities",
       {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", program}, {"args", arguments}}}}}}}};
  // The driver picks the port the program's inspector listens on, free when it looked; with many
  // drivers starting at once another program may take it first, and the session never opens. The
  // program says so in the log, and then it is all started once more.
  for (int attempt = 1;; ++attempt) {
    // The log is appended to, so it may hold output from before this attempt. Its length now marks
    // where the attempt's own lines begin: with 1200 bytes present, the search below starts at
    // byte 1200, and an old message cannot cause a retry.
    std::error_code ec;
    const auto logged = std::filesystem::exists(log, ec) ? std::filesystem::file_size(log, ec) : 0;
    try {
      start_driver(env_s, log);
      session_ = call("POST", "/session", &capabilities)["sessionId"].get<std::string>();
      return;
    } catch (const std::exception&) {
      std::ifstream in(log);
      in.seekg(static_cast<std::streamoff>(logged));
      const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const bool port_taken = said.find("Failed to start remote inspector server") != std::string::npos;
      // A constructor that throws gets no destructor call, so the processes are ended here. This
      // also clears the session and the pid before a second attempt.
      stop();
      // Rethrows the error that led here. Only a first attempt that lost its port goes round
      // again.
      if (attempt == 2 || !port_taken) throw;
    }
  }
}

void WebDriver::start_driver(const std::vector<std::string>& env, const std::filesystem::path& log) {
  port_ = free_port();
  // posix_spawn takes arrays of char pointers ending in null. The strings in argv_s and env_s own
  // the text behind them and must stay unchanged until the spawn.
  std::vector<std::string> argv_s{driver_program, "--host=127.0.0.1", "--port=" + std::to_string(port_)};
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s = env;
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in this order in the child: standard error is copied from standard output, so
  // the log must be open on 1 first. O_APPEND keeps earlier output, which the constructor's log
  // offset relies on.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  int rc = ::posix_spawn(&driver_pid_, driver_program, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the message comes from rc and not from errno.
  if (rc != 0) throw std::runtime_error(std::string("spawn WebKitWebDriver: ") + std::strerror(rc));

  // Until the driver listens, connecting fails and call throws; that counts as not ready yet, and
  // the poll goes on.
  bool ready = eventually(
      [&] {
        try {
          return call("GET", "/status", nullptr)["ready"].get<bool>();
        } catch (const std::exception&) {
          return false;
        }
      },
      20s);
  if (!ready) throw std::runtime_error("WebKitWebDriver never answered on port " + std::to_string(port_));
}

WebDriver::~WebDriver() { stop(); }

void WebDriver::stop() {
  // Read before anything is ended: the program is found as a child of the driver, and that link is
  // gone once either has exited.
  int program = program_pid();
  // A failed DELETE is ignored, since the steps below end both processes anyway and an exception
  // leaving the destructor would terminate the test program.
  if (!session_.empty()) {
    try {
      (void)http("DELETE", "http://127.0.0.1:" + std::to_string(port_) + "/session/" + session_, nullptr, 10s);
    } catch (const std::exception&) {
    }
    session_.clear();
  }
  // The driver ends the program with the session; a program that outlives it is ended here.
  if (program > 0 && !eventually([&] { return !running(program); }, 5s)) ::kill(program, SIGKILL);
  if (driver_pid_ > 0) {
    ::kill(driver_pid_, SIGTERM);
    // The driver is this process's own child, so waitpid both notices its end and reaps it. After
    // SIGKILL the wait may block, because that signal cannot be refused.
    if (!eventually([&] { return ::waitpid(driver_pid_, nullptr, WNOHANG) == driver_pid_; }, 5s)) {
      ::kill(driver_pid_, SIGKILL);
      ::waitpid(driver_pid_, nullptr, 0);
    }
    driver_pid_ = -1;
  }
}

int WebDriver::program_pid() const {
  for (int pid : children_of(driver_pid_))
    if (running(pid)) return pid;
  return 0;
}

// Unwraps the "value" member that holds a WebDriver result. An error becomes an exception whose
// text starts with method, path and error name, such as "POST /session/7/elements: stale element
// reference: ...". find and script_while_loading search that text, so the error name must stay in
// it.
json WebDriver::call(const char* method, const std::string& path, const json* body) {
  auto answer = http(method, "http://127.0.0.1:" + std::to_string(port_) + path, body, 60s);
  const json& value = answer.value.contains("value") ? answer.value["value"] : answer.value;
  if (answer.status >= 400 || (value.is_object() && value.contains("error"))) {
    std::string error = value.value("error", "error " + std::to_string(answer.status));
    throw std::runtime_error(std::string(method) + " " + path + ": " + error + ": " + value.value("message", ""));
  }
  return value;
}

json WebDriver::session_call(const char* method, const std::string& path, const json* body) {
  return call(method, "/session/" + session_ + path, body);
}

std::string WebDriver::find(const std::string& xpath) {
  // The plural /elements answers an empty list when nothing matches, where /element would answer
  // an error.
  json request = {{"using", "xpath"}, {"value", xpath}};
  json found;
  try {
    found = session_call("POST", "/elements", &request);
  } catch (const std::runtime_error& error) {
    // The page took a node away between the driver's search and its handle (a view drawn
    // again as a chunk arrives): nothing is found this time, and a wait looks again.
    if (std::string_view(error.what()).find("stale element reference") == std::string_view::npos) throw;
    return {};
  }
  if (found.empty()) return {};
  return found.front()[element_key].get<std::string>();
}

// The predicate stores each result in element, so the one that ended the wait is returned without
// another search. Driver errors that find rethrows end the wait at once.
std::string WebDriver::wait_for(const std::string& xpath, std::chrono::milliseconds limit) {
  std::string element;
  if (eventually([&] { return !(element = find(xpath)).empty(); }, limit)) return element;
  throw std::runtime_error("nothing matched " + xpath + " in time; the page shows:\n" + page_text());
}

void WebDriver::click(const std::string& element) {
  // The protocol wants a JSON object as the body of a POST, even with nothing to say.
  json none = json::object();
  session_call("POST", "/element/" + element + "/click", &none);
}

// Nothing is cleared first: the text is added to what the field already holds.
void WebDriver::type(const std::string& element, const std::string& text) {
  json request = {{"text", text}};
  session_call("POST", "/element/" + element + "/value", &request);
}

// Asks for the focused element on each call, as an earlier key may have moved the focus. Shift+Tab
// goes out as one text of two code points, U+E008 and then U+E004.
void WebDriver::press(const std::string& key, Shift shift) {
  const auto focused = session_call("GET", "/element/active", nullptr);
  // The keys go down in turn and come up together at the end: Shift is held over the key.
  json request = {{"text", (shift == Shift::yes ? std::string(keys::shift) : std::string()) + key}};
  session_call("POST", "/element/" + focused[element_key].get<std::string>() + "/value", &request);
}

bool WebDriver::enabled(const std::string& element) {
  return session_call("GET", "/element/" + element + "/enabled", nullptr).get<bool>();
}

std::string WebDriver::page_text() {
  // A document still loading may have no body yet; that gives an empty text, not a script error.
  auto text = script("return document.body ? document.body.innerText : '';");
  return text.is_string() ? text.get<std::string>() : std::string();
}

// The driver passes its completion callback as the last argument and waits for it. A frame's
// callback runs before that frame is painted, so only the second one, a frame later, comes after a
// paint.
void WebDriver::painted() {
  // A change the page just made is painted at the next frames, not at once.
  json frames = {{"script", "const done = arguments[arguments.length - 1];"
                            "requestAnimationFrame(() => requestAnimationFrame(() => done(null)));"},
                 {"args", json::array()}};
  session_call("POST", "/execute/async", &frames);
}

::testing::AssertionResult WebDriver::screenshot(const std::filesystem::path& file) {
  painted();
  // The engine answers a picture after the page's next rendering update, which a still page drawn
  // without compositing never makes: while the picture is taken, a dot of one pixel changes on every
  // frame, too faint to see.
  script("const dot = document.createElement('div');"
         "dot.setAttribute('aria-hidden', 'true');"
         "dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none';"
         "document.documentElement.append(dot);"
         "window.__pictureDot = dot;"
         "let on = false;"
         "const step = () => {"
         "  if (!dot.isConnected) return;"
         "  on = !on;"
         "  dot.style.background = on ? 'rgba(0,0,0,0.01)' : 'transparent';"
         "  requestAnimationFrame(step);"
         "};"
         "requestAnimationFrame(step);"
         "return null;");
  // On a loaded machine the engine may answer with the view not yet composed after a change (one
  // colour over the whole window): the picture is taken again after the next frames, a few times, so
  // that only a view that stays blank fails.
  std::string png;
  // Takes at most 8 pictures, waiting for new frames before each but the first. If all are blank,
  // the last one is kept and written.
  for (int tries = 0; tries < 8; ++tries) {
    if (tries > 0) painted();
    png = from_base64(session_call("GET", "/screenshot", nullptr).get<std::string>());
    if (drawn(png)) break;
  }
  // Once the dot is out of the document its step function stops asking for frames. The ?. covers a
  // page that has no dot any more.
  script("window.__pictureDot?.remove(); delete window.__pictureDot; return null;");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << png;
  // Closing flushes the buffered bytes, so a write that fails late still shows in the check below.
  out.close();
  if (!out) return ::testing::AssertionFailure() << "could not write " << file.string();
  auto looks = drawn(png);
  if (!looks) return ::testing::AssertionFailure() << file.string() << ": " << looks.message();
  return ::testing::AssertionSuccess();
}

void WebDriver::resize(int width, int height) {
  json rect = {{"width", width}, {"height", height}};
  session_call("POST", "/window/rect", &rect);
}

// Only a move is sent, with no button pressed. The explicit json::array calls matter: nested
// braces alone could be read as an object instead of a list of one.
void WebDriver::point(int x, int y) {
  json request = {{"actions", json::array({{{"type", "pointer"}, {"id", "mouse"}, {"parameters", {{"pointerType", "mouse"}}},
                                            {"actions", json::array({{{"type", "pointerMove"}, {"x", x}, {"y", y}, {"origin", "viewport"}}})}}})}};
  session_call("POST", "/actions", &request);
}

// The scroll action carries its own position, so no call to point is needed first.
void WebDriver::wheel(int x, int y, int delta_y) {
  json request = {{"actions", json::array({{{"type", "wheel"}, {"id", "wheel"},
                                            {"actions", json::array({{{"type", "scroll"}, {"x", x}, {"y", y}, {"deltaX", 0},
                                                                      {"deltaY", delta_y}, {"origin", "viewport"}}})}}})}};
  session_call("POST", "/actions", &request);
}

// The body runs as the body of a function: without a return the answer is null. A promise it
// returns is waited for, which bridge_call relies on.
json WebDriver::script(const std::string& body) {
  json request = {{"script", body}, {"args", json::array()}};
  return session_call("POST", "/execute/sync", &request);
}

// Other errors still throw. A script that returns nothing also gives null, so one polled this way
// should return something else once the page is there.
json WebDriver::script_while_loading(const std::string& body) {
  try {
    return script(body);
  } catch (const std::runtime_error& error) {
    if (std::string_view(error.what()).find("no such frame") == std::string_view::npos) throw;
    return nullptr;
  }
}

// The arguments are pasted in as JSON, which is also a JavaScript expression; command goes inside
// single quotes and must not contain one. An HTTP error status gives ok false instead of an
// exception, and body is the unparsed text.
json bridge_call(WebDriver& page, const std::string& command, const json& args) {
  return page.script("return fetch('/ipc/" + command +
                     "', {method: 'POST', headers: {'content-type': 'application/json'}, body: JSON.stringify(" +
                     args.dump() + ")}).then(async (r) => ({ok: r.ok, body: await r.text()}));");
}

// Matches through the label's for attribute, so an input merely nested in its label is not found.
// Spaces are trimmed and collapsed before comparing: "  Due   day " matches "Due day". The text
// must hold no single quote.
std::string WebDriver::input_labelled(const std::string& label) {
  return "//input[@id=//label[normalize-space()='" + label + "']/@for]";
}

// Compares the whole text, so "Save" does not find a button reading "Save all".
std::string WebDriver::button(const std::string& text) { return "//button[normalize-space()='" + text + "']"; }

}  // namespace quorvel::testing
