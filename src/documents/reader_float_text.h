// The text of a floating-point value in a diagnostic ("floating point `X`"):
// the shortest digits that read back as the same double, in plain notation
// with ".0" for whole numbers from 1e-5 up to below 1e16, in exponent
// notation ("1e+16", "1.5e-7") outside that range; "-0.0" for negative zero.
#pragma once

#include <string>

std::string render_float(double value);
