#include "shell/gtk.window.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/app_handle.hpp"
#include "base/memory.hpp"
#include "runtime/runtime.hpp"
#include "shell/gtk.hpp"
#include "shell/window_state.hpp"

namespace quorvel::shell {

using json = nlohmann::ordered_json;

namespace {

// Answers a scheme request now; main thread only.
void finish(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string body,
            const Headers& headers = {}) {
  auto* copy = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(copy->data(), copy->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, copy);
  gsize size = g_bytes_get_size(bytes);
  GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GRef<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  if (!content_type.empty()) webkit_uri_scheme_response_set_content_type(response.get(), std::string(content_type).c_str());
  if (!headers.empty()) {
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [k, v] : headers) soup_message_headers_append(h, k.c_str(), v.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), h);  // takes h
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish(WebKitURISchemeRequest* request, const HttpAnswer& answer) {
  finish(request, answer.status, answer.content_type, answer.body);
}

Headers request_headers(WebKitURISchemeRequest* request) {
  Headers out;
  SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request);
  if (!h) return out;
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, h);
  const char* name;
  const char* value;
  while (soup_message_headers_iter_next(&it, &name, &value)) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    out.emplace_back(std::move(n), value);
  }
  return out;
}

// Reads a request's body without holding up the main loop: a page's file may be 1 GiB. The pieces
// land straight in one string, sized from the declared length when there is one; main thread only.
class BodyReader {
 public:
  using Done = std::function<void(std::string body)>;

  static void start(WebKitURISchemeRequest* request, std::optional<std::uint64_t> declared, Done done) {
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) {
      done({});
      return;
    }
    auto* reader = new BodyReader(stream, std::move(done));
    // Room for the last piece too, so that its read never moves what came before.
    if (declared && *declared < largest_reserve) reader->body_.reserve(*declared + piece);
    reader->next();
  }

 private:
  static constexpr std::size_t piece = 1024 * 1024;
  static constexpr std::uint64_t largest_reserve = std::uint64_t{2} << 30;

  BodyReader(GInputStream* stream, Done done) : stream_(stream), done_(std::move(done)) {}

  void next() {
    at_ = body_.size();
    body_.resize(at_ + piece);
    g_input_stream_read_async(stream_, body_.data() + at_, piece, G_PRIORITY_DEFAULT, nullptr, &BodyReader::on_read,
                              this);
  }

  static void on_read(GObject*, GAsyncResult* result, gpointer data) {
    auto* reader = static_cast<BodyReader*>(data);
    gssize n = g_input_stream_read_finish(reader->stream_, result, nullptr);
    if (n > 0) {
      reader->body_.resize(reader->at_ + static_cast<std::size_t>(n));
      reader->next();
      return;
    }
    // The end, or a stream that failed: what came is the body, as the page's command then judges.
    reader->body_.resize(reader->at_);
    Done done = std::move(reader->done_);
    std::string body = std::move(reader->body_);
    g_object_unref(reader->stream_);
    delete reader;
    done(std::move(body));
  }

  GInputStream* stream_;
  Done done_;
  std::string body_;
  std::size_t at_ = 0;
};

std::optional<std::uint64_t> declared_length(const Headers& headers) {
  auto value = find_header(headers, "content-length");
  if (!value || value->empty()) return std::nullopt;
  std::uint64_t length = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), length);
  if (ec != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return length;
}

// A scheme request waiting for an answer from a task. Answered once; one that is dropped unanswered
// is answered with an error, so the page never waits forever.
class PendingRequest {
 public:
  PendingRequest(WebKitURISchemeRequest* request, runtime::MainThread* main, std::shared_ptr<std::atomic<bool>> alive)
      : request_(request), main_(main), alive_(std::move(alive)) {
    g_object_ref(request_);
  }
  ~PendingRequest() {
    if (!answered_.exchange(true)) hand_back(json_answer(500, "the command ended without an answer"), {});
  }

  void answer(HttpAnswer answer, Headers headers = {}) {
    if (answered_.exchange(true)) return;
    hand_back(std::move(answer), std::move(headers));
  }

 private:
  void hand_back(HttpAnswer answer, Headers headers) {
    WebKitURISchemeRequest* request = std::exchange(request_, nullptr);
    main_->post([request, alive = alive_, answer = std::move(answer), headers = std::move(headers)]() mutable {
      if (alive->load()) finish(request, answer.status, answer.content_type, std::move(answer.body), headers);
      g_object_unref(request);
    });
  }

  WebKitURISchemeRequest* request_;
  runtime::MainThread* main_;
  std::shared_ptr<std::atomic<bool>> alive_;
  std::atomic<bool> answered_{false};
};

}  // namespace

struct MainWindow::Impl {
  WindowOptions options;
  GRef<WebKitWebContext> context;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  std::uint64_t listeners = 0;
  gboolean initial_dark = FALSE;
  WindowState normal;  // the last size and position while neither maximised nor full screen
  bool maximized = false, fullscreen = false;
  guint save_timer = 0;
  bool page_loaded = false;
  guint settle_timer = 0;
  // The page's files asked for while it starts come from blocks decoded once; let go once it settled.
  std::optional<assets::Kept> starting_assets{std::in_place};
  // The requests waiting while the window is hidden and a call is being answered, each with the
  // member that serves it; how long they waited in all, and since when these have.
  using Serve = void (Impl::*)(WebKitURISchemeRequest*);
  std::vector<std::pair<WebKitURISchemeRequest*, Serve>> waiting;
  std::chrono::steady_clock::duration waited{};
  std::chrono::steady_clock::time_point waiting_since;
  std::uint64_t wait_round = 0;
  guint wait_timer = 0;

  // --- a hidden window's page waits for the calls being answered ------------------------------

  static void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<Impl*>(data)->arrived(request, &Impl::page_request);
  }

  static void on_server_file(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<Impl*>(data)->arrived(request, &Impl::server_file);
  }

  void arrived(WebKitURISchemeRequest* request, Serve serve) {
    if (!waits()) {
      // Those that waited go first, should their time have just run out.
      go_on();
      return (this->*serve)(request);
    }
    g_object_ref(request);
    waiting.emplace_back(request, serve);
    if (waiting.size() > 1) return;
    waiting_since = std::chrono::steady_clock::now();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(options.hidden_wait - waited);
    wait_timer = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(left.count(), 1)), &Impl::on_waited_enough, this);
    // The count calls back on the thread of the call that ends last; the main loop takes it from there.
    struct Quiet {
      std::shared_ptr<std::atomic<bool>> alive;
      Impl* self;
      std::uint64_t round;
    };
    options.answering->when_quiet([quiet = Quiet{alive, this, ++wait_round}] {
      g_idle_add_full(
          G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
            auto& q = *static_cast<Quiet*>(data);
            if (q.alive->load() && q.self->wait_round == q.round) q.self->go_on();
            return G_SOURCE_REMOVE;
          },
          new Quiet(quiet), [](gpointer data) { delete static_cast<Quiet*>(data); });
    });
  }

  // Whether a request that comes now waits: behind those already waiting, or for a call.
  bool waits() const {
    if (!options.answering || gtk_widget_get_visible(window)) return false;
    auto so_far = waited;
    if (!waiting.empty()) so_far += std::chrono::steady_clock::now() - waiting_since;
    if (so_far >= options.hidden_wait) return false;
    return !waiting.empty() || options.answering->busy();
  }

  static gboolean on_waited_enough(gpointer data) {
    auto& s = *static_cast<Impl*>(data);
    s.wait_timer = 0;
    s.go_on();
    return G_SOURCE_REMOVE;
  }

  // The waiting requests are served, in the order they came.
  void go_on() {
    if (waiting.empty()) return;
    if (wait_timer) g_source_remove(std::exchange(wait_timer, 0));
    ++wait_round;
    waited += std::chrono::steady_clock::now() - waiting_since;
    auto serving = std::move(waiting);
    waiting.clear();
    for (auto [request, serve] : serving) {
      if (alive->load()) (this->*serve)(request);
      g_object_unref(request);
    }
  }

  // --- the page's own scheme -------------------------------------------------------------------

  void page_request(WebKitURISchemeRequest* request) {
    std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
    Headers headers = request_headers(request);
    WebKitWebView* from = webkit_uri_scheme_request_get_web_view(request);
    const char* page_uri = from ? webkit_web_view_get_uri(from) : nullptr;
    // Only the window's own view, showing the application's own page, is served; a page from
    // anywhere else gets nothing, not even the page's files.
    bool own = from == view && is_own_origin(page_uri ? page_uri : "", find_header(headers, "origin"));
    if (!own && !(from == view && !is_ipc_path(path) && !is_upload_path(path))) {
      finish(request, json_answer(403, "only Quorvel's own page may call it"));
      return;
    }
    if (is_ipc_path(path)) {
      ipc_request(request, std::move(path), std::move(headers));
      return;
    }
    if (is_upload_path(path)) {
      upload_part(request, std::move(path), std::move(headers));
      return;
    }
    const assets::Entry* entry = assets::resolve(options.assets, path);
    if (!entry) {
      finish(request, 404, "text/plain", "nothing at that address");
      return;
    }
    auto plain = starting_assets ? starting_assets->decompress(*entry) : assets::decompress(*entry);
    if (!plain) {
      finish(request, 500, "text/plain", plain.error().message);
      return;
    }
    finish(request, 200, assets::mime_type(entry->key), std::move(plain.value()));
  }

  void ipc_request(WebKitURISchemeRequest* request, std::string path, Headers headers) {
    PageRequest page;
    page.method = webkit_uri_scheme_request_get_http_method(request) ? webkit_uri_scheme_request_get_http_method(request) : "GET";
    page.path = std::move(path);
    page.headers = std::move(headers);
    auto declared = declared_length(page.headers);
    g_object_ref(request);
    BodyReader::start(request, declared, [this, request, alive = alive, page = std::move(page)](std::string body) mutable {
      page.body = std::move(body);
      if (alive->load()) routed_request(request, std::move(page));
      g_object_unref(request);
    });
  }

  // A part is a few MiB: appended to its file here, it holds the main loop for a moment only.
  void upload_part(WebKitURISchemeRequest* request, std::string path, Headers headers) {
    PageRequest page;
    page.method = webkit_uri_scheme_request_get_http_method(request) ? webkit_uri_scheme_request_get_http_method(request) : "GET";
    page.path = std::move(path);
    page.headers = std::move(headers);
    if (!options.staged) {
      finish(request, json_answer(404, "nothing at that address"));
      return;
    }
    auto declared = declared_length(page.headers);
    if (declared && *declared > uploads::max_part_bytes) {
      finish(request, json_answer(400, "a part is over 16 MiB"));
      return;
    }
    g_object_ref(request);
    BodyReader::start(request, declared, [this, request, alive = alive, page = std::move(page)](std::string body) mutable {
      page.body = std::move(body);
      if (alive->load()) finish(request, upload_request(*options.staged, page, options.window.label));
      g_object_unref(request);
    });
  }

  void routed_request(WebKitURISchemeRequest* request, PageRequest page) {
    Routed routed = route_ipc(std::move(page), options.window.label, options.staged.get());

    if (auto* refusal = std::get_if<HttpAnswer>(&routed.what)) {
      finish(request, *refusal);
      return;
    }
    if (auto* native = std::get_if<std::pair<NativeCall, json>>(&routed.what)) {
      finish(request, native_call(native->first, native->second));
      return;
    }
    auto& call = std::get<commands::Call>(routed.what);
    auto pending = std::make_shared<PendingRequest>(request, options.main, alive);
    // A file the page sent goes once the call has answered, sent on or not.
    call.respond = [pending, file = std::move(routed.file)](commands::Answer a) {
      pending->answer(json_answer(a.ok ? 200 : 400, a.value));
    };
    if (!options.dispatch || !options.dispatch(call)) {
      pending->answer(json_answer(404, commands::not_found(call.name)));
    }
  }

  HttpAnswer native_call(NativeCall call, const json& args) {
    switch (call) {
      case NativeCall::listen:
        return json_answer(200, ++listeners);
      case NativeCall::unlisten:
        return json_answer(200, nullptr);
      case NativeCall::set_theme: {
        auto it = args.find("theme");
        gboolean dark = initial_dark;
        if (it != args.end() && it->is_string() && *it == "dark") dark = TRUE;
        else if (it != args.end() && it->is_string() && *it == "light") dark = FALSE;
        else if (it != args.end() && !it->is_null()) return json_answer(400, "the theme is light, dark or null");
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
        return json_answer(200, nullptr);
      }
    }
    return json_answer(403, "not allowed");
  }

  // The rooms' messages by the page's channel: taken as a `say` call, whose answer no one waits for,
  // as the page drops a failed one.
  static void on_said(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto& s = *static_cast<Impl*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!s.alive->load() || !jsc_value_is_string(value) || !s.options.dispatch) return;
    // Every byte of the text, a NUL among them, so that the strict reader refuses what it should.
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* said = static_cast<const char*>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
    std::string text(said ? said : "", said ? size : 0);
    if (bytes) g_bytes_unref(bytes);
    const char* page_uri = webkit_web_view_get_uri(s.view);
    auto call = said_call(page_uri ? page_uri : "", std::move(text), s.options.window.label);
    if (!call) return;
    call->respond = [](commands::Answer) {};
    s.options.dispatch(*call);
  }

  // --- the server's files ----------------------------------------------------------------------

  void server_file(WebKitURISchemeRequest* request) {
    protocol::Request asked;
    const char* path = webkit_uri_scheme_request_get_path(request);
    asked.path = path ? path : "";
    // WebKit hands the path as sent; a query, when it kept one, is not part of it.
    asked.path = asked.path.substr(0, asked.path.find_first_of("?#"));
    Headers headers = request_headers(request);
    asked.range = find_header(headers, "range");
    auto pending = std::make_shared<PendingRequest>(request, options.main, alive);
    runtime::spawn(
        options.executor,
        [pending, asked = std::move(asked), lookup = options.server_files,
         built = options.state_built]() -> awaitable<void> {
          if (built) co_await built->wait();
          protocol::Answer a = co_await protocol::serve(asked, lookup);
          std::string type;
          Headers headers;
          for (auto& [k, v] : a.headers) {
            if (k == "content-type") type = v;
            else headers.emplace_back(k, v);
          }
          if (a.headers.empty()) type = "text/plain";
          pending->answer(HttpAnswer{a.status, type, std::move(a.body)}, std::move(headers));
        },
        "server-file");
  }

  // --- navigation --------------------------------------------------------------------------------

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri_c = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string uri = uri_c ? uri_c : "";
    guint modifiers = webkit_navigation_action_get_modifiers(action);
    bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    bool primary = webkit_navigation_action_get_mouse_button(action) == 1;
    bool held = (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
    bool command_held = (modifiers & (GDK_SUPER_MASK | GDK_META_MASK | GDK_MOD1_MASK)) != 0;

    bool leaves = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? primary || !link
                                                                        : link && held && !command_held;
    if (leaves && !command_held) {
      if (opener_allows(uri) && self->options.open_outside) self->options.open_outside(uri);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (stays_in_view(uri) || uri == "about:blank")) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  // A WebDriver session drives the one window the application has; it never opens others.
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Quorvel");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&Impl::on_automation_view), data);
  }

  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
    auto& s = *static_cast<Impl*>(data);
    gtk_widget_show(s.window);
    gtk_window_present(GTK_WINDOW(s.window));
    return s.view;
  }

  // The page's alert and confirm are answered by native dialogs; other kinds keep WebKit's own.
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto kind = webkit_script_dialog_get_dialog_type(dialog);
    if (kind != WEBKIT_SCRIPT_DIALOG_ALERT && kind != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    bool confirm = kind == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    GtkWidget* native = gtk_message_dialog_new(GTK_WINDOW(self->window), GTK_DIALOG_MODAL,
                                               confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                               confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                               webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(native), self->options.window.title.c_str());
    gint response = gtk_dialog_run(GTK_DIALOG(native));
    gtk_widget_destroy(native);
    if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
    return TRUE;
  }

  // The page's title names its screen; the window shows it, and the product's name while there is none.
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto& s = *static_cast<Impl*>(data);
    const char* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(s.window), title && *title ? title : s.options.window.title.c_str());
  }

  // The start frees many blocks the allocator would keep for work that does not come: they go back
  // once the first page has loaded and its first work is done.
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& s = *static_cast<Impl*>(data);
    if (event != WEBKIT_LOAD_FINISHED || s.page_loaded) return;
    s.page_loaded = true;
    s.settle_timer = g_timeout_add(
        1000,
        [](gpointer data) -> gboolean {
          auto& s = *static_cast<Impl*>(data);
          s.settle_timer = 0;
          s.starting_assets.reset();
          memory::give_back_free_pages();
          return G_SOURCE_REMOVE;
        },
        &s);
  }

  // --- the window --------------------------------------------------------------------------------

  static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
    // Closing only hides: the application keeps running with its tray icon.
    gtk_widget_hide(widget);
    return TRUE;
  }

  static void on_visible_or_active(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // A page shown goes on at once, whatever is being answered.
    if (gtk_widget_get_visible(self->window)) self->go_on();
    if (self->options.on_facts)
      self->options.on_facts(gtk_widget_get_visible(self->window), gtk_window_is_active(GTK_WINDOW(self->window)));
  }

  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    static_cast<Impl*>(data)->note_geometry();
    return FALSE;
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    self->fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    self->schedule_save();
    return FALSE;
  }

  void note_geometry() {
    if (!maximized && !fullscreen) {
      gtk_window_get_size(GTK_WINDOW(window), &normal.width, &normal.height);
      int x = 0, y = 0;
      gtk_window_get_position(GTK_WINDOW(window), &x, &y);
      normal.x = x;
      normal.y = y;
    }
    schedule_save();
  }

  void schedule_save() {
    if (!options.state_file || save_timer) return;
    save_timer = g_timeout_add(
        500,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<Impl*>(data);
          self->save_timer = 0;
          self->save();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void save() {
    if (!options.state_file) return;
    WindowState state = normal;
    if (state.width <= 0 || state.height <= 0) gtk_window_get_size(GTK_WINDOW(window), &state.width, &state.height);
    state.maximized = maximized;
    state.fullscreen = fullscreen;
    write_window_state(*options.state_file, options.window.label, state);
  }

  void restore() {
    int width = options.window.width, height = options.window.height;
    std::optional<WindowState> kept;
    if (options.state_file) kept = read_window_state(*options.state_file, options.window.label);
    if (kept) {
      width = std::max(kept->width, options.window.min_width);
      height = std::max(kept->height, options.window.min_height);
    }
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    normal.width = width;
    normal.height = height;
    if (kept && kept->x && kept->y) {
      gtk_window_move(GTK_WINDOW(window), *kept->x, *kept->y);
      normal.x = kept->x;
      normal.y = kept->y;
    }
    if (kept && kept->maximized) gtk_window_maximize(GTK_WINDOW(window));
    if (kept && kept->fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));
  }
};

namespace {

bool has_render_node(const std::filesystem::path& devices) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(devices, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

// A software GL paints a frame of the page several times slower than WebKit's own processor painting:
// the window's first frame came tens of milliseconds later through it.
void paint_on_processor_without_gpu(const std::filesystem::path& devices) {
  constexpr const char* choice = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
  if (g_getenv(choice)) return;
  if (has_render_node(devices)) return;
  g_setenv(choice, "1", FALSE);
}

// Without a GPU the engine composites the page's layers through a software GL on every frame, which
// holds long lists well below the display's rate and makes every key wait for a compositor frame;
// drawn straight into the window they keep up with the display.
void composite_only_with_gpu(const std::filesystem::path& devices) {
  constexpr const char* off = "WEBKIT_DISABLE_COMPOSITING_MODE";
  if (g_getenv(off) || g_getenv("WEBKIT_FORCE_COMPOSITING_MODE")) return;
  if (has_render_node(devices)) return;
  g_setenv(off, "1", FALSE);
}

// Drawn without compositing, each frame of an overlay scrollbar fading in or out is an update of the
// window, and the window shows a page's update only at its next frame: while the scrollbars of the
// view and the sidebar faded, which the moving pointer and every key's layout set off, a key in a text
// area on the page waited behind those frames to reach the screen. GTK's own
// GTK_OVERLAY_SCROLLING only ever turns them off, and WebDriver sets it to "1" on every session.
void steady_scrollbars_without_compositing() {
  const char* off = g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  if (!off || std::string_view(off) == "0") return;
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings || !g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-overlay-scrolling")) return;
  g_object_set(settings, "gtk-overlay-scrolling", FALSE, nullptr);
}

MainWindow::MainWindow(WindowOptions options) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.options = std::move(options);

  if (s.options.web_data) {
    std::string data = (*s.options.web_data / "data").string();
    std::string cache = (*s.options.web_data / "cache").string();
    GRef<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    s.context.reset(webkit_web_context_new_with_website_data_manager(manager.get()));
  } else {
    s.context.reset(webkit_web_context_new_ephemeral());
  }
  std::string page(page_scheme), files(protocol::scheme);
  webkit_web_context_register_uri_scheme(s.context.get(), page.c_str(), &Impl::on_page_request, &s, nullptr);
  webkit_web_context_register_uri_scheme(s.context.get(), files.c_str(), &Impl::on_server_file, &s, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(s.context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, page.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, files.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, files.c_str());

  if (s.options.automation) {
    webkit_web_context_set_automation_allowed(s.context.get(), TRUE);
    g_signal_connect(s.context.get(), "automation-started", G_CALLBACK(&Impl::on_automation_started), &s);
  }
  s.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", s.context.get(),
                                        "is-controlled-by-automation", s.options.automation ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(s.view);
  webkit_settings_set_enable_developer_extras(settings, s.options.developer_tools);
  g_signal_connect(s.view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), &s);
  g_signal_connect(s.view, "create", G_CALLBACK(&Impl::on_create), &s);
  g_signal_connect(s.view, "script-dialog", G_CALLBACK(&Impl::on_script_dialog), &s);
  g_signal_connect(s.view, "notify::title", G_CALLBACK(&Impl::on_title), &s);
  g_signal_connect(s.view, "load-changed", G_CALLBACK(&Impl::on_load_changed), &s);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(s.view);
  const std::string said_signal = "script-message-received::" + std::string(said_channel);
  g_signal_connect(content, said_signal.c_str(), G_CALLBACK(&Impl::on_said), &s);
  webkit_user_content_manager_register_script_message_handler(content, std::string(said_channel).c_str());
  // The window tests look at the page zoomed in, as a member with a magnifier has it; only a window
  // under automation reads the level.
  if (s.options.automation) {
    if (const char* zoom = g_getenv("QUORVEL_AUTOMATION_ZOOM")) webkit_web_view_set_zoom_level(s.view, g_ascii_strtod(zoom, nullptr));
  }

  s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(s.window);
  gtk_window_set_title(GTK_WINDOW(s.window), s.options.window.title.c_str());
  gtk_window_set_role(GTK_WINDOW(s.window), s.options.window.label.c_str());
  GdkGeometry hints{};
  hints.min_width = s.options.window.min_width;
  hints.min_height = s.options.window.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(s.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(s.window), GTK_WIDGET(s.view));
  gtk_widget_show(GTK_WIDGET(s.view));
  s.restore();
  g_signal_connect(s.window, "delete-event", G_CALLBACK(&Impl::on_delete), &s);
  g_signal_connect(s.window, "configure-event", G_CALLBACK(&Impl::on_configure), &s);
  g_signal_connect(s.window, "window-state-event", G_CALLBACK(&Impl::on_window_state), &s);
  g_signal_connect(s.window, "notify::visible", G_CALLBACK(&Impl::on_visible_or_active), &s);
  g_signal_connect(s.window, "notify::is-active", G_CALLBACK(&Impl::on_visible_or_active), &s);
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &s.initial_dark, nullptr);
}

MainWindow::~MainWindow() {
  Impl& s = *impl_;
  s.alive->store(false);
  if (s.save_timer) g_source_remove(s.save_timer);
  if (s.settle_timer) g_source_remove(s.settle_timer);
  if (s.wait_timer) g_source_remove(s.wait_timer);
  for (auto [request, serve] : s.waiting) g_object_unref(request);
  s.waiting.clear();
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(s.view), &s);
  g_signal_handlers_disconnect_by_data(s.view, &s);
  g_signal_handlers_disconnect_by_data(s.window, &s);
  gtk_widget_destroy(s.window);
  g_object_unref(s.window);
}

void MainWindow::load() {
  std::string uri(page_origin);
  uri += "/" + impl_->options.window.page;
  webkit_web_view_load_uri(impl_->view, uri.c_str());
}

void MainWindow::show() {
  GtkWindow* w = GTK_WINDOW(impl_->window);
  gtk_widget_show(impl_->window);
  gtk_window_deiconify(w);
  gtk_window_present(w);
}

void MainWindow::hide() { gtk_widget_hide(impl_->window); }

bool MainWindow::visible() const { return gtk_widget_get_visible(impl_->window); }

void MainWindow::set_title(std::string_view title) {
  // The name the window falls back on: a page that names its screen keeps its own.
  impl_->options.window.title = std::string(title);
  Impl::on_title(impl_->view, nullptr, impl_.get());
}

void MainWindow::emit(std::string_view event, const json& payload) {
  std::string script = event_script(event, payload);
  webkit_web_view_evaluate_javascript(impl_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void MainWindow::save_state() { impl_->save(); }

std::size_t MainWindow::waiting_requests() const { return impl_->waiting.size(); }

const std::string& MainWindow::label() const { return impl_->options.window.label; }
GtkWindow* MainWindow::gtk_window() const { return GTK_WINDOW(impl_->window); }
WebKitWebView* MainWindow::web_view() const { return impl_->view; }
WebKitWebContext* MainWindow::web_context() const { return impl_->context.get(); }

}  // namespace quorvel::shell
