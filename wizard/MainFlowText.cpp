#include "wizard/MainFlow.h"

#include <stdexcept>

namespace tabulor {

// TODO(textcore): the separator dialog and the text preparation land with the delimited-text
// reader; until then a text file stops on its preview page.
void TMainFlow::TextStep() { throw std::runtime_error(""); }

}  // namespace tabulor
