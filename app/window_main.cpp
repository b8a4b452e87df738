// tabulor-window: the wizard's window. `tabulor` starts it in its own place when there is a
// display, so that a run without one loads no part of the window's libraries.
#include "platform/AppFolders.h"
#include "wizard/ui/WindowRun.h"

#include <QApplication>

#include <malloc.h>

#include <clocale>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace tabulor;
    // As in tabulor: large blocks are given back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QApplication app(argc, argv);
    // Qt takes the locale from the environment; every conversion of ours is locale-free, and the
    // C library's must be too.
    std::setlocale(LC_ALL, "C");
    std::vector<std::string> args;
    for (const QString& a : app.arguments().mid(1))
        args.push_back(a.toStdString());
    return RunWindow(args, CurrentDirectory(), TAppFolders::Resolve());
}
