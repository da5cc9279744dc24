// Forwards to the class's new home in base/; kept until the flight sources include it from there.
#pragma once
#include "base/VntInterpTable2D.h"
