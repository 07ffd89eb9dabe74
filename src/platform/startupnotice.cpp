#include "platform/startupnotice.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace scrivlet {

QByteArray launcherStartupId()
{
    return qgetenv("DESKTOP_STARTUP_ID");
}

void completeStartupNotice(const QByteArray& startupId)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display || startupId.isEmpty())
        return;
    // The startup-notification message: "remove: ID=..." with its closing NUL, sent to the root
    // window in pieces of 20 bytes, the first as _NET_STARTUP_INFO_BEGIN, the rest as _NET_STARTUP_INFO.
    QByteArray message = "remove: ID=\"";
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += '"';
    message += '\0';
    const Window root = DefaultRootWindow(display);
    // The sender names a window of its own; an unmapped one serves.
    const Window sender = XCreateSimpleWindow(display, root, -100, -100, 1, 1, 0, 0, 0);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    for (qsizetype offset = 0; offset < message.size(); offset += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = sender;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        const QByteArray piece = message.mid(offset, 20);
        for (qsizetype i = 0; i < piece.size(); ++i)
            event.xclient.data.b[i] = piece.at(i);
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
    XDestroyWindow(display, sender);
    XFlush(display);
}

} // namespace scrivlet
