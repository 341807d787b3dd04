// The application icon and any other image the windows show, as XPM text so that this
// library stays free of image files and of any toolkit.
#pragma once

namespace resources {

// The XPM rows of the icon with that id, or nullptr.
const char* const* FindIconXpm(int id);

}  // namespace resources
