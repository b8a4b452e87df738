/*
 * Holds the global trace switch and handler, and passes error-info objects to the handler only
 * when tracing is on and a handler is installed.
 */
#include "Core/ErrorInfo.h"

namespace tabulor {

bool VevaRuzTrace::TracingOn = true;
VevaRuzTrace::Handler VevaRuzTrace::OnError;

void VevaRuzTrace::ReportError(std::unique_ptr<TVevaRuzErrorInfo> info) {
    if (info && TracingOn && OnError) OnError(*info);
}

void ReportIgnoredSetting(std::u16string setting, std::u16string message) {
    if (!VevaRuzTrace::HasListener()) return;
    VevaRuzTrace::ReportError(std::make_unique<TIgnoredSettingError>(std::move(message), std::move(setting)));
}

}  // namespace tabulor
