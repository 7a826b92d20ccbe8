#pragma once

#include "display/image/ImageBuffer.h"

#include <string>

class CDbScene;

// The engine core's 3D world: the core makes it at start-up and destroys it at shutdown,
// and everything that reads a ".db" scene by name goes through it. It keeps two
// system-memory images of the display size (the render target's description and the
// colour image the software road copies the frame through) and lets the colour image go
// around a display reset. The display size is the core's frame surface's, read each time.
class C3DWorld {
public:
    static constexpr EPixelFormat TargetImageFormat = PF_UNKNOWN;
    static constexpr EPixelFormat ColorImageFormat = PF_R5G6B5;

    // Both images empty.
    C3DWorld() = default;
    C3DWorld(const C3DWorld&) = delete;
    C3DWorld& operator=(const C3DWorld&) = delete;

    // Gives both images the display size: the target image first, then the colour image.
    void Initialize();
    // Lets the colour image, then the target image go; the world is not used afterwards.
    void Destroy();
    // Before the display is reset: the colour image's storage goes, the target image stays.
    void ReleaseSurfaces();
    // After the display is made again: the colour image at the display size read anew.
    void RestoreSurfaces();

    // Reads "db\" + name + ".db", else the plain name, through the core's file manager
    // into scene (emptied first); true for the first name found. False, with scene as it
    // was and no line of its own, when neither is found; the plain name is never tried once
    // the first opened. A file that cannot be read throws "Load, invalid .db file" after
    // its stream is closed.
    bool LoadDb(const std::string& name, CDbScene& scene) const;

    const CImageBuffer& GetTargetImage() const { return m_targetImage; }
    const CImageBuffer& GetColorImage() const { return m_colorImage; }

private:
    void RecreateAtDisplaySize(CImageBuffer& image, EPixelFormat format);

    CImageBuffer m_targetImage;
    CImageBuffer m_colorImage;
};
