// Another program on the key tests' X server, and the operator's hands.
//
//   xpeer window          a window of another program: prints "window ID",
//                         then one line per key it is given ("key a"),
//                         until its input closes
//   xpeer do STEP...      input through the X server's test extension:
//     stop:PID cont:PID   holds a program still and lets it go on, as a busy
//                         machine does (a program held is let go at the end
//                         whatever happens)
//     gap:MS              the time between keys (0: all at once)
//     keys:K,K,...        keys: a letter or digit, Return, Escape, Tab,
//                         Shift+Tab, Down, Menu, space
//     click:X,Y           the left button pressed and released there
//     focus:W focusnot:W  waits (at most 10 s) until window W has the
//                         keyboard, or no longer has it
//     wait:MS
// Kept free of Qt: a process of its own, to be held or stopped apart from
// the program it plays against.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Keymap {
    xcb_keycode_t first = 0;
    int count = 0;
    int perCode = 0;
    std::vector<xcb_keysym_t> syms;

    explicit Keymap(xcb_connection_t* c) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        first = setup->min_keycode;
        count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t* r =
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, uint8_t(count)), nullptr);
        if (!r)
            return;
        perCode = r->keysyms_per_keycode;
        const xcb_keysym_t* s = xcb_get_keyboard_mapping_keysyms(r);
        syms.assign(s, s + xcb_get_keyboard_mapping_keysyms_length(r));
        free(r);
    }
    xcb_keycode_t code(xcb_keysym_t sym) const {
        for (int i = 0; i < count && perCode; ++i)
            if (syms[size_t(i * perCode)] == sym)
                return xcb_keycode_t(first + i);
        return 0;
    }
    xcb_keysym_t sym(xcb_keycode_t code) const {
        const int i = code - first;
        return i >= 0 && i < count && perCode ? syms[size_t(i * perCode)] : 0;
    }
};

xcb_keysym_t keysymOf(const std::string& name) {
    static const struct {
        const char* name;
        xcb_keysym_t sym;
    } named[] = {{"Return", 0xff0d}, {"Escape", 0xff1b}, {"Tab", 0xff09},  {"Down", 0xff54}, {"Up", 0xff52},
                 {"Left", 0xff51},   {"Right", 0xff53},  {"Menu", 0xff67}, {"space", 0x20}};
    for (const auto& n : named)
        if (name == n.name)
            return n.sym;
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
        return xcb_keysym_t(name[0]);
    return 0;
}

int window(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE |
                                                        XCB_EVENT_MASK_EXPOSURE};
    // Low on the right, clear of the program's windows in the middle.
    const int width = 320, height = 200;
    const int x = screen->width_in_pixels - width - 40, y = screen->height_in_pixels - height - 60;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(x), int16_t(y), width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "xpeer";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1,
                        title);
    // WM_NORMAL_HINTS: placed where the user asked.
    const uint32_t size[18] = {1 | 2, uint32_t(x), uint32_t(y), width, height};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        size);
    // WM_HINTS: it takes the keyboard when given it.
    const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_map_window(c, w);
    xcb_flush(c);
    const Keymap keys(c);
    std::printf("window %u\n", w);
    std::fflush(stdout);
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & ~0x80) == XCB_KEY_PRESS) {
                const xcb_keysym_t sym = keys.sym(reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
                if (sym >= 0x20 && sym < 0x7f)
                    std::printf("key %c\n", char(sym));
                else
                    std::printf("key 0x%x\n", sym);
                std::fflush(stdout);
            }
            free(e);
        }
        if (xcb_connection_has_error(c))
            return 1;
        pollfd p[2] = {{fd, POLLIN, 0}, {0, POLLIN, 0}};
        ::poll(p, 2, 200);
        if (p[1].revents & (POLLIN | POLLHUP)) {
            char buf[64];
            if (::read(0, buf, sizeof buf) <= 0)
                return 0;
        }
    }
}

std::vector<pid_t> held;

void letGo() {
    for (pid_t pid : held)
        ::kill(pid, SIGCONT);
    held.clear();
}

int steps(xcb_connection_t* c, int argc, char** argv) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Keymap keys(c);
    const xcb_keycode_t shift = keys.code(0xffe1);
    auto input = [&](uint8_t type, uint8_t detail, int x = 0, int y = 0) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, int16_t(x), int16_t(y), 0);
    };
    auto sync = [&] { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); };
    int gap = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string step = argv[i];
        const size_t colon = step.find(':');
        const std::string what = step.substr(0, colon);
        const std::string arg = colon == std::string::npos ? std::string() : step.substr(colon + 1);
        if (what == "stop") {
            sync();
            held.push_back(pid_t(std::atoi(arg.c_str())));
            ::kill(held.back(), SIGSTOP);
        } else if (what == "cont") {
            sync();
            ::kill(pid_t(std::atoi(arg.c_str())), SIGCONT);
        } else if (what == "focus" || what == "focusnot") {
            // The operator looks before typing on: until the window manager
            // has given that window the keyboard (or taken it from it), at
            // most ten seconds.
            const xcb_window_t w = xcb_window_t(std::strtoul(arg.c_str(), nullptr, 10));
            for (int waited = 0; waited < 10000; waited += 10) {
                xcb_get_input_focus_reply_t* r =
                    xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
                const bool on = r && r->focus == w;
                free(r);
                if (on == (what == "focus"))
                    break;
                sleepMs(10);
            }
        } else if (what == "gap") {
            gap = std::atoi(arg.c_str());
        } else if (what == "wait") {
            sync();
            sleepMs(std::atoi(arg.c_str()));
        } else if (what == "click") {
            const int x = std::atoi(arg.c_str());
            const int y = std::atoi(arg.c_str() + arg.find(',') + 1);
            input(XCB_MOTION_NOTIFY, 0, x, y);
            sync();
            sleepMs(30);
            input(XCB_BUTTON_PRESS, 1, x, y);
            input(XCB_BUTTON_RELEASE, 1, x, y);
            sync();
            // A window manager that takes the click first (to raise or focus
            // the window) holds the pointer until it passes the click on,
            // while keys typed meanwhile go straight on: the operator's next
            // key comes once the click has reached the window, at most five
            // seconds on.
            for (int waited = 0; waited < 5000; waited += 5) {
                xcb_grab_pointer_reply_t* g = xcb_grab_pointer_reply(
                    c,
                    xcb_grab_pointer(c, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                     XCB_NONE, XCB_CURRENT_TIME),
                    nullptr);
                const bool free = g && g->status == XCB_GRAB_STATUS_SUCCESS;
                std::free(g);
                if (free) {
                    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
                    sync();
                    break;
                }
                sleepMs(5);
            }
        } else if (what == "keys") {
            size_t from = 0;
            while (from <= arg.size()) {
                const size_t comma = arg.find(',', from);
                std::string key =
                    arg.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                from = comma == std::string::npos ? arg.size() + 1 : comma + 1;
                const bool shifted = key.rfind("Shift+", 0) == 0;
                if (shifted)
                    key = key.substr(6);
                const xcb_keycode_t code = keys.code(keysymOf(key));
                if (!code || (shifted && !shift)) {
                    std::fprintf(stderr, "xpeer: no key code for %s\n", key.c_str());
                    letGo();
                    return 2;
                }
                if (shifted)
                    input(XCB_KEY_PRESS, shift);
                input(XCB_KEY_PRESS, code);
                input(XCB_KEY_RELEASE, code);
                if (shifted)
                    input(XCB_KEY_RELEASE, shift);
                if (gap > 0) {
                    xcb_flush(c);
                    sleepMs(gap);
                }
            }
            sync();
        } else {
            std::fprintf(stderr, "xpeer: unknown step %s\n", step.c_str());
            letGo();
            return 2;
        }
    }
    sync();
    letGo();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xpeer: no X server\n");
        return 1;
    }
    int rc = 2;
    if (std::strcmp(argv[1], "window") == 0)
        rc = window(c);
    else if (std::strcmp(argv[1], "do") == 0)
        rc = steps(c, argc - 2, argv + 2);
    xcb_disconnect(c);
    return rc;
}
