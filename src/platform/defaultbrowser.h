#pragma once

#include <string>

namespace scrivlet {

enum class DefaultBrowserLaunch {
    NoneKnown, // the desktop names no web browser
    Started,
    Failed,    // the browser is known but could not be started
};

// Starts the desktop's default web browser (the handler of http links, as the user's desktop settings
// and the installed desktop entries name it) on `url`, without waiting for it.
DefaultBrowserLaunch startDefaultWebBrowser(const std::string& url);

} // namespace scrivlet
