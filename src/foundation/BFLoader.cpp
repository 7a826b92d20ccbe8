/*
 * Joins the prefix to a name and has the file manager open it, adding binary input to whatever
 * mode was asked for.
 */
#include "foundation/BFLoader.h"

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

std::istream* CBFLoader::Open(const char* name, std::ios::openmode mode)
{
    if (!name)
        return nullptr;
    const std::string path = m_prefix + name;
    return CCoreLink::Get().GetFileManager().OpenStream(path.c_str(), mode | std::ios::in | std::ios::binary);
}

void CBFLoader::Close(std::istream* stream)
{
    if (!stream)
        return;
    CCoreLink::Get().GetFileManager().CloseStream(stream);
}
