#pragma once
// DEdit lives beside DButton.
#include "shared/DButton.h"
