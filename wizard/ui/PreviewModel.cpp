#include "wizard/ui/PreviewModel.h"
