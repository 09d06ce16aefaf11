// The process-wide holders of the Python callables registered on each stream class and on the
// sensor. They are defined with the module definition.
#pragma once

#include <functional>
