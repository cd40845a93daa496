#include "lattice/serializable.h"

#include <sstream>

namespace gloop {

namespace {
// Six significant digits: the text form is for people and logs, not for storing.
std::string Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

std::string SerializableColor::ToString() const {
    return "Color(" + Number(r) + ", " + Number(g) + ", " + Number(b) + ", " + Number(a) + ")";
}

std::string SerializableVector3::ToString() const {
    return "[" + Number(x) + ", " + Number(y) + ", " + Number(z) + "]";
}

}  // namespace gloop
