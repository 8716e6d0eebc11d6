#pragma once

namespace lulib {
class CDIDLightheadFormat;
}

namespace lulib::fuzz {

// Builds the lighthead a controller would build from the description and
// runs every limit and calculation of its circuits.
void ExerciseLighthead(const CDIDLightheadFormat& format);

} // namespace lulib::fuzz
