/*
 * Serves string resources from literals, so a returned view never dangles.
 */
#include "resources/Strings.h"

#include "resources/ResourceIds.h"

namespace resources {

std::string_view LoadString(int id)
{
    switch (id) {
    case kAboutString: return "关于";
    default: return {};
    }
}

}  // namespace resources
