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
    if (!host_.Interactive()) {
        // Nobody can pick another separator: the option decides, or the step fails saying so.
        std::string error;
        std::optional<TSeparatorChoice> c = SeparatorContinue(separator_, error);
        if (!c) {
            if (!params_.Has(pfSeparator))
                throw std::runtime_error(
                    UnattendedOptionsMissing("No column separator: give -sep:sc, cm, sp, spms or tb."));
            throw std::runtime_error("Unknown separator -sep:" + params_.GetParamValue("-sep") +
                                     ": use sc, cm, sp, spms or tb.");
        }
        choice = *c;
    } else if (host_.RunSeparatorDialog(separator_, choice, params_.Has(pfContinue)) < 0) {
        return;
    }

    TTextLoadOptions options;
    options.separator = choice;
    options.descriptionLines =
        (descDlg_.HasDescriptions() && descDlg_.lineno >= 0) ? descDlg_.lineno : 0;
    options.progress = [this](int percent) { host_.ProgressPosition(percent); };
    options.numberRows = host_.Interactive();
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
