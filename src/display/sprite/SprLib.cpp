/*
 * Connects the sprite library to the display's pixel layout and to the file manager. Set-up turns
 * the sprite texture format into parameter bytes, then registers the open, read and close
 * callbacks with the file manager as their context pointer. Set-up and release share one flag, so
 * repeating either does nothing. The display and core links must be usable before set-up, which
 * asks both.
 */
#include "display/sprite/SprLib.h"

#include "display/DisplayLink.h"
#include "display/sprite/Spr.h"
#include "display/surface/PixelFormat.h"
#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "platform/spr/Spr.h"

#include <algorithm>

namespace {

bool g_sprLibInitialised = false;

// The pointer must be the CFileManager registered in InitializeSprLib, since the cast checks
// nothing.
CFileManager& Files(void* context) { return *static_cast<CFileManager*>(context); }

} // namespace

std::array<BYTE, 8> SprLayoutParameters(DWORD pixelFormat)
{
    const PixelFormatInfo& info = GetPixelFormat(pixelFormat);
    std::array<BYTE, 8> params{};
    // r5g6b5, with masks 0xF800, 0x07E0 and 0x001F, gives 0, 11, 3, 5, 2, 0, 3, 0. Any 32-bit
    // format gets mode 2 whatever its masks.
    params[0] = info.bitsPerPixel == 32 ? 2 : CountMaskBits(info.c1) == 6 ? 0 : 1;
    const DWORD masks[3] = {info.c0, info.c1, info.c2};
    for (int i = 0; i < 3; ++i) {
        params[1 + 2 * i] = BYTE(LowestSetBit(masks[i]));
        params[2 + 2 * i] = BYTE(8 - CountMaskBits(masks[i]));
    }
    return params;
}

void InitializeSprLib()
{
    if (g_sprLibInitialised)
        return;
    const std::array<BYTE, 8> params = SprLayoutParameters(CDisplayLink::Get().GetSpriteTextureFormat());
    if (Spr_Init(SPR_INIT_CODE, params.data(), 0) != 0)
        DebugLog("Erreur( InitializeSprLib ) : Erreur initialisation lib de sprite( les Dlls doivent être à coté de "
                 "l'EXE !\n");
    if (Spr_FileFonction(&CSpr::OpenSpriteCB, &CSpr::ReadSpriteCB, &CSpr::CloseSpriteCB,
                         &CCoreLink::Get().GetFileManager()) != 0)
        DebugLog("Erreur( InitializeSprLib ) : Erreur initialisation callback fichier !\n");
    g_sprLibInitialised = true;
}

void ReleaseSprLib()
{
    if (!g_sprLibInitialised)
        return;
    Spr_Release();
    g_sprLibInitialised = false;
}

std::int64_t SizeOfSpriteFile(CFileManager& files, const char* name)
{
    std::uint32_t id = 0;
    std::int64_t size = 0;
    if (files.Open(id, name, "rb"))
        size = files.GetRemainingSize(id);
    // Runs after a failed open as well, because the id would otherwise stay known to the file
    // manager.
    files.Close(id);
    return size;
}

DWORD CSpr::OpenSpriteCB(const char* name, void* fileManager)
{
    std::uint32_t id = 0;
    if (!Files(fileManager).Open(id, name, "rb")) {
        // The id stays known after a failed open; give it back.
        Files(fileManager).Close(id);
        DebugLog("Erreur( CSpr \\ OpenSpriteCB ) : Ouverture fichier impossible !\n");
        return 0;
    }
    return id;
}

LONG CSpr::ReadSpriteCB(DWORD id, void* buffer, LONG count, void* fileManager)
{
    CFileManager& files = Files(fileManager);
    // A count of 0 would mean "the rest of the file", into a buffer whose size is not known
    // here: nothing is read.
    if (!buffer || count <= 0 || !files.GetOpenFile(id))
        return 0;
    std::int64_t remaining = count;
    auto* out = static_cast<std::uint8_t*>(buffer);
    LONG done = 0;
    while (remaining > 0) {
        // Updated before each piece of at most ReadPiece bytes, so a long read does not hold the
        // clock up until its end.
        CDisplayLink::Get().UpdateDecorClock();
        const auto piece = std::int32_t(std::min<std::int64_t>(remaining, ReadPiece));
        const std::int32_t read = files.Read(id, out + done, piece);
        // Ends the loop on end of file or failure and keeps what arrived: 60 bytes of 100, then 0,
        // returns 60.
        if (read <= 0)
            break;
        done += read;
        remaining -= read;
    }
    return done;
}

void CSpr::CloseSpriteCB(DWORD id, void* fileManager) { Files(fileManager).Close(id); }
