// Waits for a top-level X window whose title contains a text and asks it to close, as a window
// manager's close button does (WM_DELETE_WINDOW).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <xcb/xcb.h>

namespace {
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

std::string title(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string text;
    if (reply)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}

bool viewable(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return shown;
}

// Toolkits keep hidden helper windows with the same title; only a shown one is the real window.
xcb_window_t findWindow(xcb_connection_t* c, xcb_window_t root, const std::string& wanted) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        if (viewable(c, children[i]) && title(c, children[i]).find(wanted) != std::string::npos)
            found = children[i];
    }
    std::free(tree);
    return found;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: windowcloser TITLE SECONDS\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 3;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    // Ask until the window is gone: a request that arrives while the program is still starting
    // up may be lost, as a user's first click on the close button can be.
    bool seen = false;
    while (std::chrono::steady_clock::now() < deadline) {
        const xcb_window_t window = findWindow(c, root, argv[1]);
        if (window == XCB_WINDOW_NONE) {
            if (seen)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (!seen) {
            seen = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(c, "WM_PROTOCOLS");
        event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    if (!seen) {
        std::fprintf(stderr, "windowcloser: no window titled '%s'\n", argv[1]);
        return 1;
    }
    xcb_disconnect(c);
    return 0;
}
