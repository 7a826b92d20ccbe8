#include "world3d/3DWorld.h"

#include "display/DisplayLink.h"
#include "display/surface/Surface.h"
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"
#include "world3d/DbScene.h"

#include <memory>

namespace {

// The binary read mode the 3D code opens its files in.
constexpr std::ios::openmode DbOpenMode = std::ios::in | std::ios::binary;

// Closes a stream of the file manager when it goes out of scope, also while a read throws.
struct StreamCloser {
    CFileManager* files;
    void operator()(std::istream* stream) const { files->CloseStream(stream); }
};
using StreamHolder = std::unique_ptr<std::istream, StreamCloser>;

// Reads the file into scene when it exists; false when it does not.
bool LoadDbFrom(CFileManager& files, const std::string& path, CDbScene& scene)
{
    StreamHolder stream(files.OpenStream(path.c_str(), DbOpenMode), StreamCloser{&files});
    if (!stream)
        return false;
    scene.LoadDbScene(*stream);
    return true;
}

} // namespace

void C3DWorld::RecreateAtDisplaySize(CImageBuffer& image, EPixelFormat format)
{
    const Tarnwel::CSurface* frame = CDisplayLink::Get().GetScreenSurface();
    const DWORD width = frame ? frame->width : 0;
    const DWORD height = frame ? frame->height : 0;
    image.Recreate(width, height, format, 0, 1);
}

void C3DWorld::Initialize()
{
    RecreateAtDisplaySize(m_targetImage, TargetImageFormat);
    RecreateAtDisplaySize(m_colorImage, ColorImageFormat);
}

void C3DWorld::Destroy()
{
    m_colorImage.Release();
    m_targetImage.Release();
}

void C3DWorld::ReleaseSurfaces() { m_colorImage.Release(); }

void C3DWorld::RestoreSurfaces() { RecreateAtDisplaySize(m_colorImage, ColorImageFormat); }

bool C3DWorld::LoadDb(const std::string& name, CDbScene& scene) const
{
    CFileManager& files = CCoreLink::Get().GetFileManager();
    return LoadDbFrom(files, "db\\" + name + ".db", scene) || LoadDbFrom(files, name, scene);
}
