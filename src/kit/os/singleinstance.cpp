#include "kit/os/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(name + QStringLiteral(".lock")));
    lock_->setStaleLockTime(0);
    first_ = lock_->tryLock(0);
    QString socketName = name + QStringLiteral(".instance");
    QLocalSocket socket;
    if (first_) {
        // The lock file can be judged stale while its program still runs
        // (on a busy machine it was seen once): a running first instance
        // answers on its socket, and then this one is not the first.
        socket.connectToServer(socketName);
        first_ = !socket.waitForConnected(1000);
        if (!first_)
            lock_.reset();
    }
    if (!first_) {
        if (socket.state() != QLocalSocket::ConnectedState) {
            socket.connectToServer(socketName);
            socket.waitForConnected(1000);
        }
        if (socket.state() == QLocalSocket::ConnectedState) {
            socket.write("raise\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        return;
    }
    QLocalServer::removeServer(socketName);
    server_ = new QLocalServer(this);
    server_->listen(socketName);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            emit raiseRequested();
        }
    });
}

SingleInstance::~SingleInstance() = default;
