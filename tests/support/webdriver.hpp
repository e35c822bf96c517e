#pragma once
// Drives the real executable's web view through WebKitGTK's WebDriver (WebKitWebDriver): the
// driver starts the program with "--automation" and hands the test its page to read, type into,
// click and run scripts in.

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

namespace quorvel::testing {

// WebDriver's code points for the keys that type no character.
namespace keys {
inline constexpr const char* tab = "\uE004";
inline constexpr const char* enter = "\uE007";
inline constexpr const char* shift = "\uE008";
inline constexpr const char* escape = "\uE00C";
inline constexpr const char* f6 = "\uE036";
}  // namespace keys

// Whether WebKitWebDriver is installed and a display is set.
bool webdriver_available();

// Where tests leave their screenshots (the build folder; never committed).
std::filesystem::path screenshot_folder();

class WebDriver {
 public:
  // Starts the driver with env as its whole environment (the program inherits it), then a session
  // that starts program with args and "--automation". The driver's output goes to log.
  WebDriver(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, const std::filesystem::path& log);
  // Ends the session, the program and the driver.
  ~WebDriver();
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;

  // The program the driver started; 0 when it has none.
  int program_pid() const;

  // The first element the XPath finds; empty when none does, or when the page took a node away in
  // the middle of the search.
  std::string find(const std::string& xpath);
  // Waits until the XPath finds an element; throws with the page's text when the limit passes.
  std::string wait_for(const std::string& xpath, std::chrono::milliseconds limit = std::chrono::seconds(30));
  void click(const std::string& element);
  void type(const std::string& element, const std::string& text);
  // Presses a key (one of `keys` below, or a character) on whatever holds the focus, the window's
  // body when nothing does, with Shift held while it goes down when asked.
  enum class Shift { no, yes };
  void press(const std::string& key, Shift shift = Shift::no);
  bool enabled(const std::string& element);
  // The page's visible text.
  std::string page_text();
  // Waits until what the page changed last is painted.
  void painted();
  // Writes what the view shows now as a PNG file, drawn by the web view itself; fails when the
  // file cannot be written or the picture stays blank over several frames (support/images.hpp), the
  // file kept to look at.
  [[nodiscard]] ::testing::AssertionResult screenshot(const std::filesystem::path& file);
  // Sets the window's outer size, in logical pixels.
  void resize(int width, int height);
  // Moves the pointer to a point of the view (CSS pixels from its top left), as a mouse does; and
  // turns the wheel there by delta_y pixels (down when positive).
  void point(int x, int y);
  void wheel(int x, int y, int delta_y);
  // Runs a script in the page and answers its value.
  nlohmann::json script(const std::string& body);
  // As script, but null while the page is between two documents, where the driver finds no frame.
  nlohmann::json script_while_loading(const std::string& body);

  // An XPath for the input that the label with this text names.
  static std::string input_labelled(const std::string& label);
  // An XPath for the button whose text is this.
  static std::string button(const std::string& text);

 private:
  nlohmann::json call(const char* method, const std::string& path, const nlohmann::json* body);
  nlohmann::json session_call(const char* method, const std::string& path, const nlohmann::json* body);
  void start_driver(const std::vector<std::string>& env, const std::filesystem::path& log);
  void stop();

  int driver_pid_ = -1;
  unsigned short port_ = 0;
  std::string session_;
};

// Calls a command the way the page's bridge does, answering {ok, body}.
nlohmann::json bridge_call(WebDriver& page, const std::string& command, const nlohmann::json& args);

}  // namespace quorvel::testing
