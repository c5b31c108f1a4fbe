/*
 * Runs the Linux window: a GTK window holding a WebKit view whose every page and API request goes
 * to the private scheme. Each scheme request is copied into a Job and handed to a GTask worker
 * thread, which asks the bridge. The answer is then sent back from the thread that created the
 * task, through answered and finish. One Session on run's stack is shared by all callbacks and
 * records whether the first load finished, crash reloads, requests in flight and a startup
 * failure. run builds the context, window and signal sources, runs gtk_main, then waits for
 * in-flight requests before the window and bridge go away.
 */
#include "shell/desktop_host.h"

#include "shell/bridge.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace shell {

namespace {

constexpr const char* kScheme = "lexiwell";
constexpr const char* kOrigin = "lexiwell://app";
// read_body refuses anything past this many bytes (67108864) with a 413 answer.
constexpr size_t kMaxBody = 64u * 1024 * 1024;  // as in browser mode: backups included
// Counted by Session::reloads: reloads 0, 1 and 2 pass the check, so the fourth crash after
// loading is not reloaded.
constexpr int kMaxReloads = 3;                  // after a crash of the page's process

// The null check lets a GRef hold a call's null result, such as a request without a body.
struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

// The window carries an extra reference taken in run, so destroying it and then unreffing releases
// both GTK's hold and ours.
struct WindowDestroy {
    void operator()(GtkWidget* w) const {
        gtk_widget_destroy(w);
        g_object_unref(w);
    }
};

// What one run of the window shares with its callbacks.
struct Session {
    explicit Session(Bridge& b) : bridge(b) {}
    Bridge& bridge;
    bool loaded = false;
    int reloads = 0;
    // Raised before a task starts and lowered in answered after its answer is sent; run spins the
    // main context until it is zero.
    int in_flight = 0;  // requests being answered on worker threads
    // Set only while the first load has not finished; its presence makes run report unavailable.
    std::optional<std::string> failure;
};

// One request of the scheme, answered by the bridge on a worker thread.
struct Job {
    // Points at run's stack Session, which stays valid because run waits for in_flight to reach
    // zero.
    Session* session = nullptr;
    GRef<WebKitURISchemeRequest> request;
    std::string method;
    std::string path;
    std::string query;
    std::string body;
    Response response;
};

void quit_loop() {
    if (gtk_main_level() > 0) gtk_main_quit();
}

// Moves the body into a heap string that the GBytes owns, so the stream reads it without a copy.
// The free function deletes the string once the stream is done. Paths under /api/ also get
// no-store. This is called from answered, or directly for a 413 refusal.
void finish(Job& job) {
    Response& r = job.response;
    const size_t size = r.body.size();
    auto owner = std::make_unique<std::string>(std::move(r.body));
    const char* data = owner->data();
    GBytes* bytes = g_bytes_new_with_free_func(
        data, size, [](gpointer p) { std::unique_ptr<std::string>(static_cast<std::string*>(p)); }, owner.release());
    GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    // The memory stream holds its own reference to the bytes, so ours is dropped here.
    g_bytes_unref(bytes);
    GRef<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(r.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), r.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", r.content_type.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    if (job.path.rfind("/api/", 0) == 0) soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(job.request.get(), response.get());
}

void answer_on_worker(GTask* task, gpointer, gpointer task_data, GCancellable*) {
    auto* job = static_cast<Job*>(task_data);
    try {
        // Any exception from the bridge becomes a 500 JSON answer. The boolean only completes the
        // task, because the answer travels in the Job.
        job->response = job->session->bridge.handle(job->method, job->path, job->body, job->query);
    } catch (const std::exception& e) {
        job->response = {500, "application/json", error_body(e.what())};
    }
    g_task_return_boolean(task, TRUE);
}

void answered(GObject*, GAsyncResult* result, gpointer) {
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    // Finishing before lowering in_flight keeps run waiting until the answer has really been
    // handed to WebKit.
    finish(*job);
    --job->session->in_flight;
}

// Reads a request body; false when it is larger than the cap.
bool read_body(GInputStream* in, std::string& out) {
    char buffer[64 * 1024];
    while (true) {
        gssize n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
        // End of stream (0) and a read error (<0) both end the body with what was read so far.
        if (n <= 0) return true;
        // Example: after 1024 full reads the body holds exactly kMaxBody bytes. One more byte then
        // makes the sum exceed the cap and the request is refused.
        if (out.size() + static_cast<size_t>(n) > kMaxBody) return false;
        out.append(buffer, static_cast<size_t>(n));
    }
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer user) {
    auto job = std::make_unique<Job>();
    job->session = static_cast<Session*>(user);
    job->request.reset(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    job->method = method ? method : "GET";
    // An empty or missing path is served as the root.
    job->path = path && *path ? path : "/";
    if (const char* uri = webkit_uri_scheme_request_get_uri(request)) {
        const char* mark = std::strchr(uri, '?');
        if (mark) job->query = std::string(mark + 1).substr(0, std::string(mark + 1).find('#'));
    }
    // GRef releases the stream this call returns; a request without a body yields null and skips
    // reading.
    if (GRef<GInputStream> body{webkit_uri_scheme_request_get_http_body(request)}) {
        if (!read_body(body.get(), job->body)) {
            job->response = {413, "application/json", error_body("request body too large")};
            finish(*job);
            return;
        }
    }
    GTask* task = g_task_new(nullptr, nullptr, answered, nullptr);
    // The task now owns the Job and deletes it when the task is finalized, after answered has run.
    g_task_set_task_data(task, job.release(), [](gpointer p) { std::unique_ptr<Job>(static_cast<Job*>(p)); });
    ++static_cast<Session*>(user)->in_flight;
    g_task_run_in_thread(task, answer_on_worker);
    // g_task_run_in_thread keeps its own reference until the task completes, so ours can go now.
    g_object_unref(task);
}

void open_in_system_browser(const char* uri) {
    const gchar* argv[] = {"xdg-open", uri, nullptr};
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD the child is detached and reaped by GLib.
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, nullptr, &error)) {
        g_printerr("lexiwell: cannot open %s: %s\n", uri, error->message);
        g_error_free(error);
    }
}

// The app's own pages stay in the window; http and https addresses go to the system browser;
// everything else (file:, custom schemes of other programs) is refused.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    // Other decisions, such as responses, keep WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view u = uri ? uri : "";
    if (u.rfind(std::string(kOrigin) + "/", 0) == 0) {
        // Navigations inside the app proceed. Requests for a new window are loaded in this same
        // view instead.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        webkit_policy_decision_ignore(decision);  // one window: open it here
        webkit_web_view_load_uri(view, uri);
        return TRUE;
    }
    if (is_external_address(u)) {
        webkit_policy_decision_ignore(decision);
        open_in_system_browser(uri);
        return TRUE;
    }
    // Saved files (blob: and data: downloads) and blank frames stay inside.
    bool inside = u.rfind("blob:", 0) == 0 || u.rfind("data:", 0) == 0 || u.rfind("about:", 0) == 0;
    // These schemes are allowed only as navigations in this view. As new-window requests they are
    // ignored, like every other address.
    if (inside && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer user) {
    // Once this is true, a later failed load no longer ends the run, and a crash of the page's
    // process leads to a reload.
    if (event == WEBKIT_LOAD_FINISHED) static_cast<Session*>(user)->loaded = true;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer user) {
    auto* session = static_cast<Session*>(user);
    // Cancelled loads, as when one navigation replaces another, are not failures.
    if (session->loaded || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
    session->failure = std::string("the web view could not load ") + uri + ": " + error->message;
    quit_loop();
    return FALSE;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer user) {
    auto* session = static_cast<Session*>(user);
    // A crash before the first load counts as the web view failing to start, and run reports
    // unavailable.
    if (!session->loaded) {
        session->failure = "the web view could not start";
        quit_loop();
    } else if (session->reloads++ < kMaxReloads) {
        webkit_web_view_reload(view);
    }
}

void on_destroy(GtkWidget*, gpointer) { quit_loop(); }

gboolean on_stop_signal(gpointer) {
    quit_loop();
    // The source is kept until run removes it after gtk_main returns.
    return G_SOURCE_CONTINUE;
}

}  // namespace

HostResult DesktopHost::run(Bridge& bridge, const std::filesystem::path& data_dir) {
    g_set_prgname("lexiwell");
    g_set_application_name(kMainWindow.title);
    // Without a display, the caller gets unavailable and can fall back to browser mode.
    if (!gtk_init_check(nullptr, nullptr)) return {HostResult::unavailable, "no display"};

    Session session(bridge);
    // The web view keeps its storage under <data_dir>/webview/data and its cache under
    // <data_dir>/webview/cache.
    const std::filesystem::path storage = data_dir / "webview";
    GRef<WebKitWebsiteDataManager> data(
        webkit_website_data_manager_new("base-data-directory", (storage / "data").c_str(), "base-cache-directory",
                                        (storage / "cache").c_str(), nullptr));
    GRef<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);  // the page's process runs under bubblewrap
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The Session is passed as user data. The context is declared after the Session, so it is
    // destroyed before the Session.
    webkit_web_context_register_uri_scheme(context.get(), kScheme, on_scheme_request, &session, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    GRef<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);

    // The extra reference keeps the widget object alive through gtk_widget_destroy, so
    // WindowDestroy can both destroy and unref it.
    std::unique_ptr<GtkWidget, WindowDestroy> window(GTK_WIDGET(g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
    GtkWindow* w = GTK_WINDOW(window.get());
    gtk_widget_set_name(window.get(), kMainWindow.label);
    gtk_window_set_role(w, kMainWindow.label);
    gtk_window_set_title(w, kMainWindow.title);
    gtk_window_set_default_size(w, kMainWindow.width, kMainWindow.height);
    GdkGeometry geometry{};
    geometry.min_width = kMainWindow.min_width;
    geometry.min_height = kMainWindow.min_height;
    gtk_window_set_geometry_hints(w, nullptr, &geometry, GDK_HINT_MIN_SIZE);

    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "settings", settings.get(), nullptr));
    gtk_container_add(GTK_CONTAINER(window.get()), view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &session);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &session);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &session);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &session);
    // The handler id is kept so the handler can be disconnected before run destroys the window
    // itself.
    gulong destroy_handler = g_signal_connect(window.get(), "destroy", G_CALLBACK(on_destroy), nullptr);

    gtk_widget_show_all(window.get());
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), (std::string(kOrigin) + kMainWindow.start_path).c_str());

    // The signals arrive as main-loop sources, so quitting happens on the main thread through
    // quit_loop.
    guint stop_int = g_unix_signal_add(SIGINT, on_stop_signal, nullptr);
    guint stop_term = g_unix_signal_add(SIGTERM, on_stop_signal, nullptr);
    gtk_main();
    g_source_remove(stop_int);
    g_source_remove(stop_term);

    // Requests still being answered hold the bridge; let them finish before it goes away.
    while (session.in_flight > 0) g_main_context_iteration(nullptr, TRUE);
    // Disconnecting first keeps the deliberate destroy below from running on_destroy again.
    if (g_signal_handler_is_connected(window.get(), destroy_handler))
        g_signal_handler_disconnect(window.get(), destroy_handler);
    // Destroys the window and its view; the loop that follows dispatches the events this leaves
    // pending.
    window.reset();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);

    if (session.failure) return {HostResult::unavailable, *session.failure};
    return {HostResult::closed, ""};
}

}  // namespace shell

// The module's one entry point (see host_loader.cpp); the caller owns the host.
extern "C" __attribute__((visibility("default"))) shell::Host* lexiwell_make_host() {
    // Ownership passes to the caller as a raw pointer, which make_platform_host wraps in a
    // unique_ptr.
    return std::make_unique<shell::DesktopHost>().release();
}
