#pragma once
// The one QApplication of the window tests, shared by every test file of the program.
#include <QApplication>

namespace tabulor::testing {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit it would outlive the input devices that the key clicks of QTest
    // create, and tear them down after the platform is gone.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace tabulor::testing
