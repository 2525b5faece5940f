// A picture file: decoded; what decodes survives our own encoder and the decoder again.
#include <cstring>

#include "engine/render/Png.h"
#include "fuzz/Harnesses.h"
#include "fuzz/harness/Support.h"

namespace fuzz {

int pictures(const uint8_t* data, size_t size) {
    quiet();
    auto picture = eng::decodePng(data, size);
    if (!picture) return 0;
    check(picture->width() > 0 && picture->height() > 0, "a decoded picture has pixels");
    auto back = eng::decodePng(eng::encodePng(*picture, 1));
    check(back && back->width() == picture->width() && back->height() == picture->height() &&
              std::memcmp(back->data(), picture->data(), picture->byteSize()) == 0,
          "an encoded picture decodes to the same pixels");
    return 0;
}

}  // namespace fuzz
