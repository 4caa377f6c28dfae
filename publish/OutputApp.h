// The publishing library's application object, made on first use.
#pragma once

#include "shared/DFeatureApp.h"

DFeatureApp& OutputApp();
