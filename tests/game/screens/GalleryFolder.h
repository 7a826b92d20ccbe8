#pragma once

// The bonus gallery over the started game: its two scripts keeping their notifications, its
// sprites (each button's images in colours of their own, the frame a yellow border), three
// thumbnails in colours of their own and a full-screen picture, all by the project's writers,
// and the profile's "Media.ini" written by the test.

#include "ScreensFolder.h"

#include "game/screens/gallery/MediaViewer.h"
#include "game/screens/gallery/MediaViewerInterface.h"

#include <string>
#include <vector>

inline constexpr int ThumbWidth = 252;
inline constexpr int ThumbHeight = 190;
// The frame's border around a thumbnail, in pixels.
inline constexpr int FrameBorder = 5;
inline constexpr std::uint32_t FrameColour = 0xFFFFFF00u;
struct ThumbColour {
    std::uint8_t r, g, b;
};
inline constexpr ThumbColour ThumbColours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

class GalleryFolder : public ScreensFolder {
public:
    GalleryFolder()
    {
        Store("Scp\\MediaViewer.scp", ActionRecordingScript("MEDIAVIEWER"));
        Store("Scp\\MediaViewerInterface.scp", ActionRecordingScript("MEDIAVIEWERINTERFACE"));
        for (const char* name :
             {"Spr\\A_Bouton_zoom_retour_debut.SPR", "Spr\\A_Bouton_zoom_retour.SPR", "Spr\\A_Bouton_zoom_avance.SPR",
              "Spr\\A_Bouton_zoom_avance_fin.SPR", "spr\\A_cadre_boutons.SPR"})
            StoreSprite(name, NumberedImages(3, 31, 31));
        StoreSprite("Spr\\A_quitter.SPR", NumberedImages(3, 58, 59));
        StoreSprite("Spr\\I_BD_Cadre.SPR", Centred({FrameImage()}));
        for (std::size_t i = 0; i < std::size(ThumbColours); ++i) {
            const ThumbColour& c = ThumbColours[i];
            const std::vector<std::uint8_t> thumb = FlatJpeg(ThumbWidth, ThumbHeight, c.r, c.g, c.b);
            Store("Jpg\\Thumb" + std::to_string(i) + ".jpg", std::string(thumb.begin(), thumb.end()));
        }
        const std::vector<std::uint8_t> picture = FlatJpeg(1024, 560, 250, 250, 250);
        Store("Jpg\\Picture.jpg", std::string(picture.begin(), picture.end()));
    }

    // A yellow border around a clear middle as large as a thumbnail.
    static SprConv::SpriteFrame FrameImage()
    {
        const int width = ThumbWidth + 2 * FrameBorder;
        const int height = ThumbHeight + 2 * FrameBorder;
        SprConv::SpriteFrame frame = BandImage(width, height, FrameColour);
        for (int y = FrameBorder; y < height - FrameBorder; ++y)
            for (int x = FrameBorder; x < width - FrameBorder; ++x)
                frame.picture.pixels[std::size_t(y * width + x)] = 0;
        return frame;
    }

    std::string MediaListFile() const { return "Users/Profile1/Media.ini"; }
    void WriteMediaList(const std::string& text) const { root.Write(MediaListFile(), text); }

    // The gallery opened through the factory, built by its first update.
    CMediaViewerInterface* OpenGallery()
    {
        gallery = dynamic_cast<CMediaViewer*>(game->CreateModule("Bonus"));
        if (!gallery)
            return nullptr;
        Frame();
        if (game->GetCurModule() != gallery)
            return nullptr;
        Frame();
        return gallery->GetInterface();
    }
    CMediaViewerInterface& View() const { return *gallery->GetInterface(); }
    // The names of the thumbnail areas shown, in order.
    std::vector<std::string> ShownThumbnails() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < CMediaViewerInterface::ThumbnailsPerPage; ++i)
            if (const CLayoutArea* area = View().GetThumbnailArea(i); area->visible)
                names.push_back(area->GetName());
        return names;
    }
    // Which navigation buttons take clicks: Start, Previous, Next, End.
    std::vector<bool> NavEnabled() const
    {
        std::vector<bool> enabled;
        for (int b = 0; b < CMediaViewerInterface::NavButtonCount; ++b)
            enabled.push_back(View().GetNavArea(CMediaViewerInterface::NavButton(b))->enabled);
        return enabled;
    }
    void ClickArea(const CLayoutArea& area) { Click(MiddleX(area), MiddleY(area)); }
    void ClickNav(CMediaViewerInterface::NavButton button) { ClickArea(*View().GetNavArea(button)); }

    CMediaViewer* gallery = nullptr;
};
