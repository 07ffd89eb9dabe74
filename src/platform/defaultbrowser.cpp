// GIO's headers come before any of Qt's, whose keyword macros would change their declarations.
#include <gio/gio.h>

#include "platform/defaultbrowser.h"

#include <memory>

namespace scrivlet {

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

} // namespace

DefaultBrowserLaunch startDefaultWebBrowser(const std::string& url)
{
    const std::unique_ptr<GAppInfo, ObjectUnref> browser(g_app_info_get_default_for_uri_scheme("http"));
    if (!browser)
        return DefaultBrowserLaunch::NoneKnown;
    GList uris{};
    uris.data = const_cast<char*>(url.c_str());
    GError* error = nullptr;
    const bool started = g_app_info_launch_uris(browser.get(), &uris, nullptr, &error);
    g_clear_error(&error);
    return started ? DefaultBrowserLaunch::Started : DefaultBrowserLaunch::Failed;
}

} // namespace scrivlet
