#pragma once
// The one QApplication of the window tests, shared by every test file of the program.
#include <gtest/gtest.h>

#include <QApplication>

namespace tabulor::testing {

inline QApplication*& AppInstance()
{
    static QApplication* app = nullptr;
    return app;
}

// The application goes when the last test has run, before the process exits: at exit it would
// outlive the input devices that the key clicks of QTest create, and left alone it keeps the font
// caches it took from the system, which the leak checker of the sanitizer build reports.
class TAppTearDown : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete AppInstance();
        AppInstance() = nullptr;
    }
};

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (!AppInstance()) {
        AppInstance() = new QApplication(argc, argv);
        ::testing::AddGlobalTestEnvironment(new TAppTearDown);
    }
    return *AppInstance();
}

}  // namespace tabulor::testing
