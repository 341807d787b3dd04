// The images of the resources library as Qt icons.
#pragma once

#include <QIcon>

namespace toolkit {

// The icon with that resource id; a null icon when there is none.
QIcon LoadIcon(int id);

}  // namespace toolkit
