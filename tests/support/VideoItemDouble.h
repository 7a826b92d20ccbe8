#pragma once

// A video item that plays for a given number of frames, for the tests of the frame's video
// step: it notes its calls in a list the test names and checks its movie file as the test
// says, so that a missing or refused file fails as the real item does.

#include "core/Core.h"
#include "core/ui/VideoItemBase.h"

#include <cstdio>
#include <string>
#include <vector>

// What the double does: how many frames it plays before it has no more movie, whether Create
// fails, where it notes its calls (null: nowhere) and whether its file opens (null: every file).
struct VideoSwitches {
    int frames = 2;
    bool failCreate = false;
    std::vector<std::string>* calls = nullptr;
    bool (*opens)(const char* file) = nullptr;
};
inline VideoSwitches g_video;

class RecordingVideoItem : public CVideoItemBase {
public:
    ~RecordingVideoItem() override { Note("~Video"); }
    bool Create(const char* name, HWND window, const char* file, float x, float y, float width, float height,
                std::int32_t flagA, std::int32_t flagB) override
    {
        char numbers[128];
        std::snprintf(numbers, sizeof numbers, " %g %g %g %g %d %d", x, y, width, height, flagA, flagB);
        Note(std::string("Video::Create ") + name +
             (window == CCore::GetInstance()->GetWindowHandle() ? " window " : " other ") + file + numbers);
        Init("Video", 0.0f, 0.0f, 1.0f, 1.0f);
        m_framesLeft = g_video.frames;
        return !g_video.failCreate && (!g_video.opens || g_video.opens(file));
    }
    std::uint32_t GetState() override { return m_framesLeft > 0 ? Playing : NoMovie; }
    bool Play() override
    {
        Note("Video::Play");
        return true;
    }
    void Stop() override { Note("Video::Stop"); }
    bool SetSubTitle(const char* file, std::uint8_t font) override
    {
        char line[256];
        std::snprintf(line, sizeof line, "Video::SetSubTitle %s %d %g", file, font,
                      static_cast<double>(GetSubTitleBaseTime()));
        Note(line);
        return true;
    }
    void OnPaint() override
    {
        Note("Video::OnPaint");
        --m_framesLeft;
    }

private:
    static void Note(const std::string& call)
    {
        if (g_video.calls)
            g_video.calls->push_back(call);
    }

    int m_framesLeft = 0;
};
