// Not compiled: model_layers_catches_upward checks that the layer check refuses this include.
#include "XlsAdapter/model/WorkbookGlobals.h"
