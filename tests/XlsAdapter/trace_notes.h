#pragma once
// The settings the trace notes as taken by default while an object of this class lives.
#include <string>
#include <vector>

#include "Core/ErrorInfo.h"
#include "Core/Utf.h"

namespace tabulor::testing {

class TIgnoredSettingNotes {
public:
    TIgnoredSettingNotes() {
        VevaRuzTrace::OnError = [this](const TVevaRuzErrorInfo& info) {
            if (const auto* note = dynamic_cast<const TIgnoredSettingError*>(&info)) {
                Settings.push_back(Utf16ToUtf8(note->Setting));
                Messages.push_back(Utf16ToUtf8(note->Message));
            }
        };
    }
    ~TIgnoredSettingNotes() { VevaRuzTrace::OnError = nullptr; }
    TIgnoredSettingNotes(const TIgnoredSettingNotes&) = delete;
    TIgnoredSettingNotes& operator=(const TIgnoredSettingNotes&) = delete;

    std::vector<std::string> Settings;
    std::vector<std::string> Messages;
};

}  // namespace tabulor::testing
