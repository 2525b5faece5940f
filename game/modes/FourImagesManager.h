// FourImagesManager — four pictures sharing one answer, in a 2 × 2 group: the component of the
// templates "FourPictures" (on the board, in place of the task picture) and "FourPicsWinpopup" (on
// the full level-complete popup).
//
// Picture p (1..4) of level N of category C is "C/N" for p = 1 (the ordinary task picture) and
// "C/N_p" otherwise; `images[k]` shows picture k + 1. A picture the storage gives no sprite for is
// logged as kNamingError and shown as a blank square; a failure of the lookup itself (the storage
// has then shown its error popup) ends OnStart and goes on to the caller.
//
// Each image takes pointer hits and gets the zoom-on-tap behaviour (the component registered as
// "ImageToZoom") when the build has it.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace eng {
class Sprite;
}

class FourImagesManager : public eng::Component {
    ENG_COMPONENT(FourImagesManager)
public:
    std::vector<eng::CompRef<eng::Image>> images;

    static constexpr const char* kNamingError = "FourPictures gametype filenames error";
    static constexpr const char* kZoomComponent = "ImageToZoom";
    // The lookup gave no sprite for a picture of the group.
    struct NamingError : std::runtime_error {
        NamingError() : std::runtime_error(kNamingError) {}
    };

    void reflect(eng::FieldVisitor& f) override;

    // Fills the images with the pictures of level `currentLevel` of `directoryName`.
    void OnStart(const std::string& directoryName, int currentLevel);
    // The sprite of picture `picNum` (1..4) through the storage; NamingError when it gives none.
    static std::shared_ptr<eng::Sprite> CreateSprite(const std::string& directoryName, int currentLevel, int picNum);
    // "C/N" for picture 1, "C/N_p" for the others.
    static std::string PicturePath(const std::string& directoryName, int currentLevel, int picNum);
};
