#pragma once
// The one QApplication of the window tests, shared by every test file of the program.
#include <QApplication>

namespace tabulor::testing {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace tabulor::testing
