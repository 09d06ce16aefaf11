// Shared definitions of the device SDK.
#pragma once

#include <cstdint>

#include "ZelEnums.h"
#include "ZelError.h"
