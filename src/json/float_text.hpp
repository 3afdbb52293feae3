#pragma once
// The one layout of a float's number text, for written numbers and for error texts: the
// shortest digits that read back as the same float, positional while the power of ten of
// the first digit lies from -5 to 15 ("0.00001", "100.0", "12.34"), else "d.ddd" and the
// exponent ("1.5e+16" written, "1.5e16" in error texts).
#include <string>

namespace tes::json {

enum class ExponentSign { Always, MinusOnly };

// Appends the text of a finite double; zero as "0.0", negative zero as "-0.0".
void append_float_text(std::string& out, double value, ExponentSign sign);
// The same for a 32-bit float: its own shortest digits, in the same layout.
void append_float_text(std::string& out, float value, ExponentSign sign);

}  // namespace tes::json
