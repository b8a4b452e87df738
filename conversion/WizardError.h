#pragma once
// A failed step of the wizard with an English message for the user (UTF-8); an empty message
// stops the step without a box.
#include <string>

#include "Core/Exceptions.h"
#include "Core/Utf.h"

namespace tabulor {

class EWizardError : public EVevaRuzException {
public:
    explicit EWizardError(const std::string& utf8Message)
        : EVevaRuzException(Utf8ToUtf16(utf8Message)) {}
};

}  // namespace tabulor
