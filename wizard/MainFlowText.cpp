#include "wizard/MainFlow.h"

#include "conversion/TextPreparation.h"

#include <stdexcept>

namespace tabulor {

void TMainFlow::TextStep()
{
    // The dialog keeps its controls between showings; each showing starts without a choice.
    if (params_.Has(pfSeparator))
        separator_.ApplySeparatorOption(params_.GetParamValue("-sep"));
    ShowHelp(12);
    TSeparatorChoice choice;
    int result = host_.RunSeparatorDialog(separator_, choice, params_.Has(pfContinue));
    if (result < 0)
        return;

    TTextLoadOptions options;
    options.separator = choice;
    options.descriptionLines =
        (descDlg_.HasDescriptions() && descDlg_.lineno >= 0) ? descDlg_.lineno : 0;
    options.progress = [this](int percent) { host_.ProgressPosition(percent); };
    host_.ProgressStart(100);
    try {
        // The grid shares the preview's buffer: the text is held once, however often Continue
        // runs.
        LoadPreviewIntoGrid(grid_, preview_, options);
    } catch (...) {
        host_.GridChanged(false);
        throw;
    }
    state_.page = pgSettings;
    host_.GridChanged(!params_.Has(pfFolder));
}

}  // namespace tabulor
