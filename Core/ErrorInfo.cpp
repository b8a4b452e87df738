#include "Core/ErrorInfo.h"

namespace tabulor {

bool VevaRuzTrace::TracingOn = true;
VevaRuzTrace::Handler VevaRuzTrace::OnError;

void VevaRuzTrace::ReportError(std::unique_ptr<TVevaRuzErrorInfo> info) {
    if (info && TracingOn && OnError) OnError(*info);
}

}  // namespace tabulor
