/*
 * Opens the file, sizes the buffer from the JPEG header, locks it and decodes into it, closing the
 * file on each way out.
 */
#include "ui/JpegFile.h"

#include "core/Core.h"
#include "display/image/JpegDecoder.h"
#include "display/surface/PixelFormat.h"

bool DecodeJpegFile(const char* file, CImageBuffer& decoded, Tarnwel::CSurfaceLocks& locks, bool& whole)
{
    whole = false;
    CFileManager& files = CCore::GetInstance()->GetFileManager();
    std::uint32_t id = 0;
    if (!files.Open(id, file, "rb")) {
        files.Close(id);
        return false;
    }
    CJpegDecoder decoder;
    decoder.OpenDataFile(id);
    const bool opened = decoder.Open() >= 0;
    if (opened)
        decoded.Recreate(decoder.GetWidth(), decoder.GetHeight(), PF_R8G8B8, 0, 1);
    // Every Open has its Decode, which frees the stream and logs a failed Open.
    locks.Lock(decoded.IsEmpty() ? nullptr : &decoded, Tarnwel::SurfaceLockWrite);
    whole = decoder.Decode(decoded.IsEmpty() ? nullptr : &decoded);
    files.Close(id);
    // A pixel error still returns true, with whole false; opened is tested too because a failed
    // header leaves decoded as the caller passed it.
    return opened && !decoded.IsEmpty();
}
