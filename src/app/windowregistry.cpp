/*
 * Keeps one process-wide table from class name to factory, which the functions here fill, query
 * and call to make windows.
 */
#include "app/windowregistry.h"

#include <QHash>

namespace {
QHash<QString, WindowFactory>& registry() {
    static QHash<QString, WindowFactory> r;
    return r;
}
} // namespace

void RegisterWindow(const QString& className, WindowFactory factory) {
    // A name registered twice keeps the later factory.
    registry().insert(className, std::move(factory));
}

void UnregisterWindow(const QString& className) {
    registry().remove(className);
}

bool IsWindowRegistered(const QString& className) {
    return registry().contains(className);
}

QStringList RegisteredWindows() {
    QStringList names = registry().keys();
    // QHash gives its keys in no fixed order.
    names.sort();
    return names;
}

QDialog* CreateWindow(const QString& className, QWidget* parent) {
    auto it = registry().constFind(className);
    return it == registry().constEnd() ? nullptr : (*it)(parent);
}
