#include "kit/os/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QString UniqueName() {
    return QStringLiteral("qytest-") + QUuid::createUuid().toString(QUuid::Id128);
}

// A second start ends and asks the first to come to the front, also when the
// first's lock file has gone (judged stale and removed while it runs).
TEST(SingleInstanceTest, ASecondStartIsNotTheFirstEvenWithoutTheLockFile) {
    for (const bool lockFileGone : {false, true}) {
        SCOPED_TRACE(lockFileGone ? "lock file gone" : "lock file kept");
        const QString name = UniqueName();
        SingleInstance first(name);
        ASSERT_TRUE(first.isFirst());
        int raised = 0;
        QObject::connect(&first, &SingleInstance::raiseRequested, [&raised] { ++raised; });
        if (lockFileGone) {
            ASSERT_TRUE(QFile::remove(QDir::temp().filePath(name + QStringLiteral(".lock"))));
        }
        {
            SingleInstance second(name);
            EXPECT_FALSE(second.isFirst());
        }
        for (int i = 0; i < 50 && raised == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(raised, 1);
    }
    // Once the first has ended, the next start is the first again.
    const QString name = UniqueName();
    { SingleInstance gone(name); }
    SingleInstance next(name);
    EXPECT_TRUE(next.isFirst());
}

} // namespace
