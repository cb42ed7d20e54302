#pragma once
// Keeps the program to one instance per machine: the first holds a lock file
// and listens on a local socket; a later start asks it to bring its main
// window to the front and ends.
#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;
    // True when this is the only instance; otherwise the running one has
    // been asked to come to the front.
    bool isFirst() const { return first_; }

signals:
    void raiseRequested();

private:
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    bool first_ = false;
};
