/*
 * Runs a virtual X server with a window manager for GUI tests, and lets the tests act on its
 * windows and read their state. The XDesktop constructor puts DISPLAY, the Qt platform and the
 * screen's scaling into the environment, so it must run before RunScreenTests creates the
 * QApplication. From then on most helpers share Qt's own X connection through xcb(): reports read
 * window properties, requests reach the manager as client messages, and key and mouse input is
 * injected with XTEST. The settle functions poll those reports until a window holds still. Where
 * xcb() gives null, as on the offscreen platform, the helpers that ask it directly return an empty
 * answer or do nothing.
 */
#include "xdesktop.h"

#include "app/appsetup.h"
#include "kit/os/os.h"
#include "support/support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

// Started programs get the environment as it stands at the moment of the spawn, so DISPLAY and
// HOME have to be set before the call that needs them.
extern char** environ;

using namespace Qt::StringLiterals;

// Sizes are in X pixels; the environment decides how much room Qt sees in them. 1600x900 at a
// factor of 1.5 leaves about 1067x600 logical pixels, and 168 dpi over the usual 96 gives the
// 1.75.
const QList<ScreenSpec>& CommonScreens() {
    // A larger font alone (the dpi a desktop sets) keeps the screen's pixels;
    // a scaled desktop makes every pixel larger.
    static const QList<ScreenSpec> screens{
        {u"1366x768"_s, 1366, 768, {}},
        {u"1366x768_120dpi"_s, 1366, 768, {{"QT_ENABLE_HIGHDPI_SCALING", "0"}, {"QT_FONT_DPI", "120"}}},
        {u"1366x768_144dpi"_s, 1366, 768, {{"QT_ENABLE_HIGHDPI_SCALING", "0"}, {"QT_FONT_DPI", "144"}}},
        {u"1024x768"_s, 1024, 768, {}},
        {u"1280x720"_s, 1280, 720, {}},
        {u"1600x900_150pc"_s, 1600, 900, {{"QT_SCALE_FACTOR", "1.5"}}},
        {u"1920x1080_200pc"_s, 1920, 1080, {{"QT_SCALE_FACTOR", "2"}}},
        {u"800x600"_s, 800, 600, {}},
        {u"1280x800"_s, 1280, 800, {}},
        {u"1440x900"_s, 1440, 900, {}},
        {u"2560x1440_200pc"_s, 2560, 1440, {{"QT_SCALE_FACTOR", "2"}}},
        // A desktop set to 168 dpi: Qt scales every pixel by 1.75.
        {u"1920x1080_168dpi"_s, 1920, 1080, {{"QT_FONT_DPI", "168"}}},
    };
    // Built once and kept until the program ends, so the pointers FindScreen hands out stay valid.
    return screens;
}

// Names must match exactly, case included; an unknown name gives null, which the caller has to
// check.
const ScreenSpec* FindScreen(const QString& name) {
    for (const ScreenSpec& s : CommonScreens())
        if (s.name == name)
            return &s;
    return nullptr;
}

namespace {

// `said`: where its output goes, else nowhere.
pid_t spawn(const QStringList& args, int keepFd = -1, const QByteArray& said = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* out = said.isEmpty() ? "/dev/null" : said.constData();
    // Both outputs open the same file in append mode, so that lines from one descriptor do not
    // overwrite those from the other.
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, out, O_WRONLY | O_CREAT | O_APPEND, 0600);
    QList<QByteArray> bytes;
    for (const QString& a : args)
        bytes << a.toLocal8Bit();
    // These pointers lead into `bytes`, which must stay alive and unchanged until the spawn has
    // returned. The list ends with a null, as argv must.
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    (void)keepFd;
    // posix_spawnp returns an error number instead of setting errno. A failed start becomes pid 0,
    // which stop() ignores and the constructor takes as not started.
    return rc == 0 ? pid : 0;
}

// Asked to end, then made to after a few seconds: a program that does not
// answer its end never holds the test's own end.
void stop(pid_t pid) {
    // A pid of 0 or below would make kill() address a whole process group, the test's own among
    // them. SIGCONT follows SIGTERM because a stopped process acts on SIGTERM only once it is
    // continued, and stallManager may have stopped this one.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        // Non-zero means either reaped now or no longer a child of ours; both end the wait. 100
        // rounds of 50 ms give the program about five seconds before SIGKILL.
        if (::waitpid(pid, &status, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// The connection belongs to Qt: callers must not disconnect it. Null without an application or on
// any platform but X11.
xcb_connection_t* xcb() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 asks the server to create the atom if it does not exist yet, so NONE comes back only when
// the request itself fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(r);
    return a;
}

// The first screen's root; the server is started with screen 0 alone.
xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The 32-bit values of a window's property.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name) {
    // At most 64 values are read, so longer lists are cut there. A missing property, a failed
    // request and a property of another format all give an empty list.
    std::vector<uint32_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        // The length is in bytes: 16 bytes make 4 values.
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
}

QString atomName(xcb_connection_t* c, xcb_atom_t a) {
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr);
    QString name;
    if (r)
        name = QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r));
    free(r);
    return name;
}

bool waitForManager(int ms) {
    // The program is not connected yet: a connection of our own asks.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object must still be released
    // with xcb_disconnect.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    QElapsedTimer t;
    t.start();
    bool up = false;
    while (!up && t.elapsed() < ms) {
        // A manager that follows the EWMH standard sets this property on the root window once it
        // has taken over, so its presence tells that windows will be managed from now on.
        up = !property(c, rootOf(c), check).empty();
        if (!up)
            QThread::msleep(20);
    }
    xcb_disconnect(c);
    return up;
}

} // namespace

// Starts the server, then the manager, each step needing the one before. A failure leaves its
// reason in why_ and returns early; the destructor still runs and ends whatever was started.
XDesktop::XDesktop(const ScreenSpec& screen, const QString& managerName) {
    const QString server = QStandardPaths::findExecutable(u"Xvfb"_s);
    const QString manager = QStandardPaths::findExecutable(managerName);
    if (server.isEmpty() || manager.isEmpty()) {
        why_ = u"Xvfb or %1 is not installed (scripts/deps.sh installs them)"_s.arg(managerName);
        return;
    }
    // The pipe is made without close-on-exec, so the server inherits the write end under the same
    // number that -displayfd names.
    int fds[2];
    if (::pipe(fds) != 0) {
        why_ = u"no pipe for the X server's display number"_s;
        return;
    }
    // The server picks a display nobody uses and writes its number here.
    server_ = spawn({server, u"-displayfd"_s, QString::number(fds[1]), u"-screen"_s, u"0"_s,
                     u"%1x%2x24"_s.arg(screen.width).arg(screen.height), u"-nolisten"_s, u"tcp"_s},
                    fds[1]);
    ::close(fds[1]);
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may arrive in pieces, such as "9" and then "9\n", so reading goes on to the
    // newline. It also ends at the end of the pipe, on an error, or after 60 seconds without data.
    while (server_ && !number.contains('\n') && ::poll(&p, 1, 60000) > 0) {
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, n);
    }
    ::close(fds[0]);
    if (!server_ || number.trimmed().isEmpty()) {
        why_ = u"the X server did not start"_s;
        return;
    }
    // Set before the manager starts: the manager, waitForManager's own connection and later Qt all
    // find the server through it.
    qputenv("DISPLAY", ":" + number.trimmed());
    // What it says, should it end on its own.
    managerSaid_ = QDir::temp().filePath(u"qy-%1-%2.log"_s.arg(managerName).arg(::getpid())).toLocal8Bit();
    ::unlink(managerSaid_.constData());
    if (managerName == u"openbox"_s) {
        manager_ = spawn({manager, u"--sm-disable"_s}, -1, managerSaid_);
    } else {
        // A window manager that writes its settings into its home: one of
        // its own, gone with the desktop.
        managerHome_ = std::make_unique<QTemporaryDir>();
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", managerHome_->path().toLocal8Bit());
        manager_ = spawn({manager}, -1, managerSaid_);
        // The child took its copy of the environment at the spawn, so the test's own HOME can be
        // put back at once.
        qputenv("HOME", home);
    }
    if (!manager_ || !waitForManager(60000)) {
        why_ = u"the window manager did not start"_s;
        return;
    }
    // These come after the manager's start, so the scaling reaches the tested program and not the
    // manager.
    qputenv("QT_QPA_PLATFORM", "xcb");
    for (const auto& [name, value] : screen.environment)
        qputenv(name.constData(), value);
}

// Freezes the manager for `ms` and returns at once, so a test can see how the program behaves
// while its requests go unanswered. Another thread sends the wake-up, as the caller goes on
// working meanwhile.
void XDesktop::stallManager(int ms) {
    if (manager_ <= 0)
        return;
    // One stall at a time: a second call blocks until the first has run out. Assigning to a thread
    // that is still joinable would terminate the program.
    if (release_.joinable())
        release_.join();
    ::kill(manager_, SIGSTOP);
    release_ = std::thread([pid = manager_, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(pid, SIGCONT);
    });
}

// How the window manager ended and its last words, once it has.
QString XDesktop::endedHow() const {
    if (!managerEnded_) {
        int status = 0;
        if (::waitpid(manager_, &status, WNOHANG) == manager_)
            managerEnded_ = status;
    }
    QString how;
    if (managerEnded_ && WIFSIGNALED(*managerEnded_))
        how = u", signal %1"_s.arg(WTERMSIG(*managerEnded_));
    else if (managerEnded_ && WIFEXITED(*managerEnded_))
        how = u", status %1"_s.arg(WEXITSTATUS(*managerEnded_));
    QFile said(QString::fromLocal8Bit(managerSaid_));
    if (said.open(QIODevice::ReadOnly)) {
        const QString words = QString::fromLocal8Bit(said.readAll().right(400)).simplified();
        if (!words.isEmpty())
            how += u": "_s + words;
    }
    return how;
}

// Reads the state from /proc, which shows a stopped or dead manager without reaping it; endedHow()
// does the reaping when the state says it has ended.
QString XDesktop::managerState() const {
    if (manager_ <= 0)
        return u"not started"_s;
    if (managerEnded_)
        return u"exited"_s + endedHow();
    QFile stat(u"/proc/%1/stat"_s.arg(manager_));
    if (!stat.open(QIODevice::ReadOnly))
        return u"gone"_s;
    // pid (name) state ...: the state follows the name's closing parenthesis.
    const QByteArray line = stat.readAll();
    // The last parenthesis is taken because the name may contain some itself. In "812 (openbox) S
    // 1" it stands at index 12, and the state S at 14.
    const qsizetype close = line.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
    switch (state) {
    case 'T':
    case 't':
        return u"stopped"_s;
    case 'Z':
    case 'X':
        return u"exited"_s + endedHow();
    default:
        return u"running"_s;
    }
}

// Without a running desktop the tests still run, on Qt's offscreen platform. The platform has to
// be chosen before the QApplication is created, because Qt reads the variable there.
int RunScreenTests(int argc, char** argv, const XDesktop* desktop) {
    if (!desktop || !desktop->running())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    TempProgram::setFolderHook(setProgramDir);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

XDesktop::~XDesktop() {
    // The wake-up thread comes first: it holds the manager's bare pid and must not signal it after
    // stop() has reaped it.
    if (release_.joinable())
        release_.join();
    if (!managerEnded_)
        stop(manager_);
    // The server ends after its manager, which would otherwise lose its display while still being
    // asked to end.
    stop(server_);
    if (!managerSaid_.isEmpty())
        ::unlink(managerSaid_.constData());
}

// Each child spins on one core and never leaves the loop, so no test code runs in it. A fork that
// fails is skipped, leaving fewer children than asked for. `spin` is volatile so that the loop
// keeps doing real work.
BusyLoad::BusyLoad(int processes) {
    for (int i = 0; i < processes; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Dies with the test, whatever ends it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            children_ << pid;
    }
}

BusyLoad::~BusyLoad() {
    // All are killed before any is waited for, so they end side by side; the second pass reaps
    // them and leaves no zombies.
    for (pid_t pid : std::as_const(children_))
        ::kill(pid, SIGKILL);
    for (pid_t pid : std::as_const(children_))
        ::waitpid(pid, nullptr, 0);
}

// Asks the server directly, so the answer is what stands on the screen and not what Qt believes.
// All sizes are X pixels, not Qt's logical ones.
WmWindow WmReport(const QWidget* window) {
    WmWindow out;
    xcb_connection_t* c = xcb();
    if (!c || !window->windowHandle())
        return out;
    const auto w = static_cast<xcb_window_t>(window->winId());
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    // The window's own geometry is relative to its parent, which may be the manager's frame;
    // translating its corner (0, 0) gives the place on the root.
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, rootOf(c), 0, 0), nullptr);
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    if (g && at)
        out.client = QRect(at->dst_x, at->dst_y, g->width, g->height);
    out.viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(g);
    free(at);
    free(a);
    const std::vector<uint32_t> e = property(c, w, atom(c, "_NET_FRAME_EXTENTS"));
    out.framed = e.size() == 4;
    // The extents come as left, right, top, bottom. A 200x100 client at (10, 30) with extents 1,
    // 1, 20, 4 gives a 202x124 frame at (9, 10). Without extents the frame equals the client area.
    out.frame = out.framed ? out.client.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3])) : out.client;
    for (uint32_t act : property(c, w, atom(c, "_NET_WM_ALLOWED_ACTIONS")))
        out.allowed << atomName(c, act).remove(u"_NET_WM_ACTION_"_s);
    return out;
}

// The first four values are the first desktop's area. A manager that does not publish one leaves
// the whole screen as the answer.
QRect WmWorkArea() {
    xcb_connection_t* c = xcb();
    if (!c)
        return {};
    const std::vector<uint32_t> v = property(c, rootOf(c), atom(c, "_NET_WORKAREA"));
    if (v.size() >= 4)
        return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return QRect(0, 0, s->width_in_pixels, s->height_in_pixels);
}

namespace {

// A request to the window manager about the window, as a pager sends it.
void askWm(const QWidget* window, const char* type, std::initializer_list<uint32_t> data) {
    xcb_connection_t* c = xcb();
    if (!c)
        return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = static_cast<xcb_window_t>(window->winId());
    e.type = atom(c, type);
    int i = 0;
    for (uint32_t d : data)
        e.data.data32[i++] = d;
    // The message goes to the root with these two event masks, because the manager listens there
    // and not on the window itself.
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

} // namespace

void WmIconify(const QWidget* window) {
    askWm(window, "WM_CHANGE_STATE", {3}); // IconicState
}

// Width and height are not flagged as given, so the size stays as it is. Negative coordinates keep
// their bits through the cast and are read as signed again.
void WmMoveFrame(const QWidget* window, QPoint frameTopLeft) {
    // North-west gravity (the frame's corner), x and y given, from a pager.
    askWm(window, "_NET_MOVERESIZE_WINDOW",
          {1 | 1 << 8 | 1 << 9 | 2 << 12, uint32_t(frameTopLeft.x()), uint32_t(frameTopLeft.y())});
}

// Drags with the left button by the title bar, in X pixels. It takes a little over a second and
// handles the program's events meanwhile, so slots may run during the call.
void OperatorDrag(const QWidget* window, QPoint by) {
    xcb_connection_t* c = xcb();
    if (!c)
        return;
    const WmWindow wm = WmReport(window);
    const xcb_window_t root = rootOf(c);
    // Halfway between the frame's top and the client's top lies the title bar: 10 and 30 give y =
    // 20.
    const QPoint from(wm.frame.center().x(), (wm.frame.top() + wm.client.top()) / 2);
    // Test and program share this thread, so a plain sleep would leave the program unable to
    // answer the drag.
    auto answer = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
    };
    auto input = [&](uint8_t type, uint8_t detail, QPoint at) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()), 0);
        xcb_flush(c);
    };
    input(XCB_MOTION_NOTIFY, 0, from);
    answer(100);
    input(XCB_BUTTON_PRESS, 1, from);
    answer(100);
    constexpr int Steps = 10;
    // Ten small moves instead of one jump, as a hand would make them: `by` of (100, 0) moves 10
    // pixels each time and ends exactly at `by`.
    for (int i = 1; i <= Steps; ++i) {
        input(XCB_MOTION_NOTIFY, 0, from + by * i / Steps);
        answer(60);
    }
    answer(300);
    input(XCB_BUTTON_RELEASE, 1, from + by);
    answer(100);
}

namespace {

// The key code that gives `keysym` unshifted.
xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t* r =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr);
    if (!r)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    xcb_keycode_t code = 0;
    for (int i = 0; i < count && !code; ++i)
        if (syms[i * r->keysyms_per_keycode] == keysym)
            code = static_cast<xcb_keycode_t>(first + i);
    free(r);
    return code;
}

xcb_keysym_t keysymOf(Qt::Key key) {
    switch (key) {
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Down:
        return 0xff54;
    default:
        break;
    }
    // Keysyms of Latin letters and digits equal their ASCII codes, and the unshifted letter is the
    // small one: Key_C gives 'a' + 2, which is 'c'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'a' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    return 0;
}

// Presses and releases each key on `c`, `gapMs` apart (0: all at once).
void typeOn(xcb_connection_t* c, const QStringList& keys, int gapMs) {
    const xcb_window_t root = rootOf(c);
    auto input = [&](uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    };
    const xcb_keycode_t alt = keycodeOf(c, 0xffe9);
    for (const QString& k : keys) {
        // Only the first combination of a sequence is typed, and Alt is the one modifier pressed.
        // "Alt+F" becomes Alt down, F down, F up, Alt up.
        const QKeyCombination combination = QKeySequence::fromString(k, QKeySequence::PortableText)[0];
        const xcb_keycode_t code = keycodeOf(c, keysymOf(combination.key()));
        const bool withAlt = combination.keyboardModifiers() & Qt::AltModifier;
        if (!code || (withAlt && !alt)) {
            ADD_FAILURE() << "no key code for " << k.toStdString();
            continue;
        }
        if (withAlt)
            input(XCB_KEY_PRESS, alt);
        input(XCB_KEY_PRESS, code);
        input(XCB_KEY_RELEASE, code);
        if (withAlt)
            input(XCB_KEY_RELEASE, alt);
        // Without a gap the events gather in the connection's buffer and leave with the flush at
        // the end; with one, each key has to be flushed before the sleep or it would arrive late.
        if (gapMs > 0) {
            xcb_flush(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
    }
    xcb_flush(c);
}

} // namespace

void OperatorTypes(const QStringList& keys) {
    if (xcb_connection_t* c = xcb())
        typeOn(c, keys, 0);
}

// Types from a thread with a connection of its own, so keys keep arriving while the program's
// thread is busy. done_ is set even if the connection fails, so nobody waits for it in vain.
KeyboardBurst::KeyboardBurst(const QStringList& keys, int gapMs) {
    typing_ = std::thread([this, keys, gapMs] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(c)) {
            typeOn(c, keys, gapMs);
            // Back from the server: every key has been given to a window.
            free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        }
        xcb_disconnect(c);
        done_ = true;
    });
}

// The thread uses this object, so the destructor waits until the last key is typed.
KeyboardBurst::~KeyboardBurst() {
    typing_.join();
}

// The server handles one connection's requests in order. The focus itself does not matter: once
// this reply is back, everything sent earlier on Qt's connection has been carried out.
void XSync() {
    if (xcb_connection_t* c = xcb())
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void WmSettle(const QWidget* window, int stillMs) {
    // Until the frame has held still over a few rounds (the window keeper
    // moves a window once it is framed), at most a few seconds; and until
    // the window is where the program last put it: a busy window manager
    // may hold a still frame for a while before it carries out a move.
    QElapsedTimer t;
    t.start();
    QElapsedTimer stillFor;
    stillFor.start();
    WmWindow last;
    int still = 0;
    // Qt's position is logical, so it is scaled to X pixels first: (101, 50) at 1.5 becomes (152,
    // 75). Up to 3 pixels of difference are allowed for rounding. A hidden or unmapped window has
    // no place to reach and counts as caught up.
    auto caughtUp = [window](const WmWindow& now) {
        if (!now.viewable || !window->isVisible())
            return true;
        const QPoint asked = (QPointF(window->geometry().topLeft()) * window->devicePixelRatioF()).toPoint();
        return (now.client.topLeft() - asked).manhattanLength() <= 3;
    };
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(15);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const WmWindow now = WmReport(window);
        if (now.framed && now.viewable && now.frame == last.frame) {
            ++still;
        } else {
            still = 0;
            stillFor.restart();
        }
        last = now;
        // Four equal rounds mean five reports with the same frame, and that frame must also have
        // stood for `stillMs`.
        const bool settled = still >= 4 && stillFor.elapsed() >= stillMs;
        if ((settled || t.elapsed() >= 4000 + 4 * stillMs) && caughtUp(now))
            break;
        // The hard limit, which holds even if the window never reaches its place. With `stillMs`
        // at 500 the softer limit above is 6 seconds and this one 17.
        if (t.elapsed() >= 15000 + 4 * stillMs)
            break;
    }
}

// 0 can mean no connection or no focus, and 1 is X's value for focus that follows the pointer.
// Neither is a window, which is why the functions below refuse ids up to 1.
quint32 XFocusWindow() {
    xcb_connection_t* c = xcb();
    if (!c)
        return 0;
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const quint32 w = r ? r->focus : 0;
    free(r);
    return w;
}

qint64 XWindowPid(quint32 window) {
    xcb_connection_t* c = xcb();
    if (!c || window <= 1)
        return 0;
    const std::vector<uint32_t> pid = property(c, window, atom(c, "_NET_WM_PID"));
    return pid.empty() ? 0 : pid[0];
}

bool XWindowModal(quint32 window) {
    xcb_connection_t* c = xcb();
    if (!c || window <= 1)
        return false;
    const xcb_atom_t modal = atom(c, "_NET_WM_STATE_MODAL");
    for (uint32_t state : property(c, window, atom(c, "_NET_WM_STATE")))
        if (state == modal)
            return true;
    return false;
}

// The manager's list of windows, other programs' included, each with whether it is a normal one.
// Only the first type counts, since a window lists its types by preference; a window without a
// type gives false.
QList<QPair<quint32, bool>> XClientWindows() {
    QList<QPair<quint32, bool>> out;
    xcb_connection_t* c = xcb();
    if (!c)
        return out;
    const xcb_atom_t normal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    for (uint32_t w : property(c, rootOf(c), atom(c, "_NET_CLIENT_LIST"))) {
        const std::vector<uint32_t> types = property(c, w, atom(c, "_NET_WM_WINDOW_TYPE"));
        out.append({w, !types.empty() && types[0] == normal});
    }
    return out;
}

// `fraction` runs from 0 to 1 across the widget. For 200x100, (0.5, 0.25) is the local point (100,
// 25); if that maps to (110, 55) at a ratio of 1.5, the result is (165, 83).
QPoint OnXScreen(const QWidget* w, QPointF fraction) {
    const QPointF local(w->width() * fraction.x(), w->height() * fraction.y());
    return (QPointF(w->mapToGlobal(local.toPoint())) * w->devicePixelRatioF()).toPoint();
}

struct BusyLoop::Timer {
    QTimer timer;
    // A fixed seed makes the pauses follow the same sequence in each run.
    std::mt19937 random{97};
};

// Blocks the event loop for 50 to 100 ms, then leaves it free for 60 to 160 ms, over and over. The
// timer is started anew each time to get a new pause. The lambda may hold `t` because the QTimer
// lives inside it and goes with it.
BusyLoop::BusyLoop() : timer_(std::make_unique<Timer>()) {
    Timer* t = timer_.get();
    QObject::connect(&t->timer, &QTimer::timeout, [t] {
        QThread::msleep(std::uniform_int_distribution<int>(50, 100)(t->random));
        t->timer.start(std::uniform_int_distribution<int>(60, 160)(t->random));
    });
    t->timer.start(10);
}

// Defined here, where Timer is complete, as the unique_ptr needs that to delete it.
BusyLoop::~BusyLoop() = default;

QPoint XWindowMiddle(quint32 window) {
    xcb_connection_t* c = xcb();
    if (!c || !window)
        return {};
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, rootOf(c), 0, 0), nullptr);
    QPoint middle;
    if (g && at)
        middle = QPoint(at->dst_x + g->width / 2, at->dst_y + g->height / 2);
    free(g);
    free(at);
    return middle;
}

// Like WmSettle, for a window known only by its X id, so there is no Qt position to compare with.
// It needs four rounds with a frame and an unmoved middle, and gives up after 15 seconds.
void WmSettleWindow(quint32 window) {
    xcb_connection_t* c = xcb();
    if (!c || !window)
        return;
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    QElapsedTimer t;
    t.start();
    QPoint last;
    int still = 0;
    while (still < 4 && t.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
        const QPoint now = XWindowMiddle(window);
        const bool framed = property(c, window, extents).size() == 4;
        still = framed && now == last ? still + 1 : 0;
        last = now;
    }
}

// The last --wm= argument wins; the 5 skips the length of that prefix.
QString WindowManagerOf(int argc, char** argv) {
    QString manager = QStringLiteral("openbox");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--wm="))
            manager = QString::fromLocal8Bit(argv[i] + 5);
    return manager;
}
