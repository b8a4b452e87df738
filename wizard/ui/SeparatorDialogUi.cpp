#include "wizard/ui/MainWindow.h"

namespace tabulor {

// TODO(textcore): the "Columns separators" dialog binds to the separator dialog's logic once it
// has landed; until then the dialog answers Back.
int TMainWindow::RunSeparatorDialog(TSetCsvDialog&, bool) { return -2; }

}  // namespace tabulor
