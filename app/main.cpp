// The tabulor executable: the wizard's window, or an unattended run of the command line.
#include "conversion/CommandLine.h"
#include "platform/AppFolders.h"
#include "wizard/XlsWorkbookImport.h"
#include "wizard/ui/MainWindow.h"

#include <QApplication>
#include <QTimer>

#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// No display to wait on: an offscreen or minimal platform, or none configured at all.
bool IsHeadless()
{
    QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace tabulor;
    // Blocks of a quarter megabyte and more (grid chunks, the records of a chunk of rows) are
    // mapped and given back when freed, whichever thread frees them: with the allocator's own
    // moving threshold they stay in the threads' arenas and the peak depends on thread timing.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Qt takes the locale from the environment; every conversion of ours is locale-free, and the
    // C library's must be too.
    std::setlocale(LC_ALL, "C");

    std::vector<std::string> args;
    for (const QString& a : app.arguments().mid(1))
        args.push_back(a.toStdString());

    const bool headless = IsHeadless();
    // Nothing waits for the user without a display: a run with nothing to do says how to use it.
    if (headless && !HeadlessHasWork(args)) {
        std::fputs(kUsageText, stderr);
        return 2;
    }
    // Without a display the workbook preview is never seen: it is not rendered.
    TXlsWorkbookImport workbooks(!headless);
    TMainWindow window(TAppFolders::Resolve(), workbooks, headless);
    const std::string cwd = CurrentDirectory();

    if (headless) {
        window.Startup(args, cwd);
        window.flow().CloseQuery();
        return window.flow().ExitStatus();
    }
    window.show();
    QTimer::singleShot(100, &window, [&] { window.Startup(args, cwd); });
    return app.exec();
}
