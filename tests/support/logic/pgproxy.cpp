#include "support/logic/pgproxy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

void nonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

sockaddr_un socketAddress(const QString& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    if (p.size() >= static_cast<qsizetype>(sizeof a.sun_path))
        throw std::runtime_error("socket path too long: " + p.toStdString());
    std::memcpy(a.sun_path, p.constData(), static_cast<size_t>(p.size()));
    return a;
}

quint32 bigEndian(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// What one side sent, waiting to be passed to the other.
struct Direction {
    std::deque<std::pair<Clock::time_point, QByteArray>> held;
    QByteArray ready;
    bool pending() const { return !held.empty() || !ready.isEmpty(); }
};

struct Link {
    int client = -1;
    int server = -1;
    Direction toServer, toClient;
    // The program's bytes not yet cut into whole messages.
    QByteArray unread;
    bool started = false;
    // A side that ended: what is still to go the other way goes, then the
    // link ends.
    bool ended = false;
    // The chosen statement went to the server: its answer is thrown away
    // and then the link is cut.
    bool awaitingAnswer = false;
    // The chosen statement was being prepared: what follows it up to the
    // next sync goes to the server too, then its answer is awaited.
    bool toSync = false;
    // The program's side was cut; the server's stays until stop().
    bool orphaned = false;
};

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

PgProxy::PgProxy(const QString& serverFolder, int port)
    : serverSocket_(serverFolder + u"/.s.PGSQL."_s + QString::number(port)), port_(QString::number(port)) {}

PgProxy::~PgProxy() {
    stop();
}

QString PgProxy::through(const QString& conninfo) const {
    // A later key takes the place of an earlier one.
    return conninfo + u" host="_s + folder_;
}

void PgProxy::dropAfter(const QByteArray& query, bool forward) {
    const std::lock_guard lock(mutex_);
    dropQuery_ = query.trimmed().toLower();
    dropForward_ = forward;
}

void PgProxy::start() {
    if (thread_.joinable())
        return;
    QTemporaryDir dir(QDir::tempPath() + u"/qy-proxy-XXXXXX"_s);
    if (!dir.isValid())
        throw std::runtime_error("no folder for the proxy");
    dir.setAutoRemove(false);
    folder_ = dir.path();
    const sockaddr_un a = socketAddress(folder_ + u"/.s.PGSQL."_s + port_);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 64) != 0) {
        const std::string why = std::strerror(errno);
        stop();
        throw std::runtime_error("the proxy cannot listen: " + why);
    }
    nonBlocking(listener_);
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        stop();
        throw std::runtime_error("the proxy has no pipe");
    }
    thread_ = std::thread([this] { run(); });
}

void PgProxy::stop() {
    if (thread_.joinable()) {
        const char c = 0;
        [[maybe_unused]] const auto n = ::write(wake_[1], &c, 1);
        thread_.join();
    }
    closeFd(listener_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
    folder_.clear();
}

void PgProxy::run() {
    std::list<Link> links;
    const sockaddr_un server = socketAddress(serverSocket_);
    const auto endLink = [](Link& l) {
        closeFd(l.client);
        closeFd(l.server);
    };
    // Cuts the program's bytes into messages; returns what goes on to the
    // server now, and cuts the link when the chosen statement comes.
    const auto fromClient = [&](Link& l, const QByteArray& bytes) {
        l.unread += bytes;
        QByteArray pass;
        for (;;) {
            qsizetype size;
            char type = 0;
            if (!l.started) {
                if (l.unread.size() < 8)
                    break;
                size = bigEndian(l.unread.constData());
                // An encryption request is answered by one byte; the start
                // follows.
                const quint32 code = bigEndian(l.unread.constData() + 4);
                l.started = code != 80877103 && code != 80877104;
            } else {
                if (l.unread.size() < 5)
                    break;
                type = l.unread[0];
                size = 1 + bigEndian(l.unread.constData() + 1);
            }
            if (l.unread.size() < size)
                break;
            const QByteArray message = l.unread.left(size);
            l.unread.remove(0, size);
            if (l.toSync) {
                // The rest of the chosen statement, up to the sync that
                // asks for its answer, goes on with it.
                pass += message;
                if (type == 'S') {
                    l.toSync = false;
                    l.awaitingAnswer = true;
                    l.unread.clear();
                    break;
                }
                continue;
            }
            QByteArray text;
            if (type == 'Q')
                text = QByteArray(message.constData() + 5);
            else if (type == 'P')
                text = QByteArray(message.constData() + 5 + std::strlen(message.constData() + 5) + 1);
            bool cut = false, forward = true;
            if (!text.isEmpty()) {
                const std::lock_guard lock(mutex_);
                if (!dropQuery_.isEmpty() && text.trimmed().toLower().startsWith(dropQuery_)) {
                    cut = true;
                    forward = dropForward_;
                    dropQuery_.clear();
                }
            }
            if (!cut) {
                pass += message;
                continue;
            }
            ++dropped_;
            if (forward) {
                pass += message;
                // A statement being prepared runs and is answered only with
                // the messages that follow it (sent together in a pipeline).
                if (type == 'P') {
                    l.toSync = true;
                    continue;
                }
                l.awaitingAnswer = true;
                l.unread.clear();
            } else {
                // Lost on the way: the program's side goes now, the
                // server's waits as an idle connection would.
                l.unread.clear();
                closeFd(l.client);
                l.orphaned = true;
                l.toClient = {};
            }
            break;
        }
        return pass;
    };

    std::vector<pollfd> fds;
    std::vector<std::pair<Link*, bool>> owners; // the link and whether the fd is its client's
    for (;;) {
        const Clock::time_point now = Clock::now();
        const auto delay = std::chrono::microseconds(delayUs_.load());
        // What is due moves on.
        int timeout = -1;
        for (Link& l : links) {
            for (Direction* d : {&l.toServer, &l.toClient}) {
                while (!d->held.empty() && d->held.front().first <= now) {
                    d->ready += d->held.front().second;
                    d->held.pop_front();
                }
                if (!d->held.empty()) {
                    const auto wait =
                        std::chrono::duration_cast<std::chrono::milliseconds>(d->held.front().first - now)
                            .count() +
                        1;
                    timeout =
                        timeout < 0 ? static_cast<int>(wait) : std::min(timeout, static_cast<int>(wait));
                }
            }
        }
        fds.clear();
        owners.clear();
        fds.push_back({wake_[0], POLLIN, 0});
        fds.push_back({listener_, POLLIN, 0});
        owners.push_back({nullptr, false});
        owners.push_back({nullptr, false});
        for (Link& l : links) {
            if (l.client >= 0) {
                const short ev = short((l.ended || l.awaitingAnswer ? 0 : POLLIN) |
                                       (l.toClient.ready.isEmpty() ? 0 : POLLOUT));
                fds.push_back({l.client, ev, 0});
                owners.push_back({&l, true});
            }
            if (l.server >= 0) {
                const short ev = short((l.ended ? 0 : POLLIN) | (l.toServer.ready.isEmpty() ? 0 : POLLOUT));
                fds.push_back({l.server, ev, 0});
                owners.push_back({&l, false});
            }
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            for (;;) {
                const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    break;
                if (refuseNew_) {
                    ::close(c);
                    continue;
                }
                const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (s < 0 || ::connect(s, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
                    if (s >= 0)
                        ::close(s);
                    ::close(c);
                    continue;
                }
                nonBlocking(c);
                nonBlocking(s);
                Link& l = links.emplace_back();
                l.client = c;
                l.server = s;
            }
        }
        char buf[65536];
        for (size_t i = 2; i < fds.size(); ++i) {
            Link& l = *owners[i].first;
            const bool isClient = owners[i].second;
            int& fd = isClient ? l.client : l.server;
            if (fd < 0 || fd != fds[i].fd)
                continue;
            Direction& out = isClient ? l.toClient : l.toServer;
            if ((fds[i].revents & POLLOUT) && !out.ready.isEmpty()) {
                const ssize_t n =
                    ::send(fd, out.ready.constData(), static_cast<size_t>(out.ready.size()), MSG_NOSIGNAL);
                if (n > 0)
                    out.ready.remove(0, n);
                else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    l.ended = true;
                    out = {};
                }
            }
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)) || l.ended)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                // An orphaned link's server side ends with the server.
                if (l.orphaned)
                    closeFd(l.server);
                else
                    l.ended = true;
                continue;
            }
            const QByteArray bytes(buf, n);
            if (isClient) {
                const QByteArray pass = fromClient(l, bytes);
                if (!pass.isEmpty())
                    l.toServer.held.emplace_back(Clock::now() + delay, pass);
            } else if (l.awaitingAnswer) {
                // The answer is lost with the link.
                endLink(l);
            } else if (!l.orphaned) {
                l.toClient.held.emplace_back(Clock::now() + delay, bytes);
            }
        }
        // A link one of whose sides ended goes once the rest has gone on.
        for (auto it = links.begin(); it != links.end();) {
            Link& l = *it;
            const bool gone =
                (l.client < 0 && l.server < 0) || (l.ended && !l.toServer.pending() && !l.toClient.pending());
            if (gone) {
                endLink(l);
                it = links.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Link& l : links)
        endLink(l);
}
