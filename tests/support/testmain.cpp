#include "app/appsetup.h"
#include "app/windowregistry.h"
#include "kit/os/os.h"
#include "support/logic/support.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Every test leaves the window registry as it found it: a window a test
// registered (the real one or a stand-in) would otherwise be what the next
// test of the executable opens.
class RegistryKeeper : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { before_ = RegisteredWindows(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const QString& c : RegisteredWindows())
            if (!before_.contains(c))
                UnregisterWindow(c);
    }
    QStringList before_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The windows under test start as the program's do.
    SetUpApplication(app);
    // Windows find their reports and exports beside the program.
    TempProgram::setFolderHook(setProgramDir);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryKeeper);
    return RUN_ALL_TESTS();
}
