#pragma once

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"
#include "foundation/Loader.h"

#include <ios>
#include <istream>

// One file of a model, opened in the binary read mode through the model's loader or, without
// one, through the core's file manager, so that every name from the data stays confined to
// the data folder; closed by whichever opened it when the holder goes, also while a read
// throws. With a loader the stream goes back to it even when the open gave none.
class CModelFileStream {
public:
    static constexpr std::ios::openmode Mode = std::ios::in | std::ios::binary;

    CModelFileStream(CLoader* loader, const char* name)
        : m_loader(loader),
          m_stream(loader ? loader->Open(name, Mode) : CCoreLink::Get().GetFileManager().OpenStream(name, Mode))
    {
    }
    ~CModelFileStream() { Close(); }
    CModelFileStream(const CModelFileStream&) = delete;
    CModelFileStream& operator=(const CModelFileStream&) = delete;

    std::istream* Get() const { return m_stream; }

    void Close()
    {
        if (m_closed)
            return;
        m_closed = true;
        if (m_loader)
            m_loader->Close(m_stream);
        else if (m_stream)
            CCoreLink::Get().GetFileManager().CloseStream(m_stream);
        m_stream = nullptr;
    }

private:
    CLoader* m_loader;
    std::istream* m_stream;
    bool m_closed = false;
};
