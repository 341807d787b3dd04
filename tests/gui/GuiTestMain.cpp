// The GUI tests' entry point: one QApplication on the offscreen platform for every test, and
// a remembered-values store of this process's own that every test starts empty.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "support/TempFolder.h"
#include "toolkit/RememberedValues.h"

namespace {

class FreshUiState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { toolkit::UiStateStore().clear(); }
};

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Remembered values go to the registry of the test's own Wine prefix; Wine passes no QT_
    // variable through.
    if (!std::getenv("QT_QPA_PLATFORM"))
        _putenv_s("QT_QPA_PLATFORM", "offscreen");
#else
    // Test discovery runs the binary without the test environment: stay offscreen there too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Tests run side by side and must never touch the user's own configuration.
    const TempFolder config("morven-gui-config");
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
#endif

    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshUiState);
    return RUN_ALL_TESTS();
}
