#include "wizard/ui/WindowRun.h"

#include "conversion/CommandLine.h"
#include "wizard/XlsWorkbookImport.h"
#include "wizard/ui/MainWindow.h"

#include <QApplication>
#include <QTimer>

namespace tabulor {

int RunWindow(const std::vector<std::string>& args, const std::string& currentDir,
              const TAppFolders& folders)
{
    TXlsWorkbookImport workbooks(true);
    TMainWindow window(folders, workbooks, false);
    window.show();
    QTimer::singleShot(100, &window, [&] { window.Startup(args, currentDir); });
    const int shown = QApplication::exec();
    // A script that started the window to convert must learn whether it did, as without one.
    return HeadlessHasWork(args) ? window.flow().ExitStatus() : shown;
}

}  // namespace tabulor
