/*
 * Only registers the component; its empty draw is in the header.
 */
#include "engine/ui/HitArea.h"

#include "engine/resources/Registry.h"

namespace eng {

ENG_REGISTER_COMPONENT(HitArea);

}  // namespace eng
