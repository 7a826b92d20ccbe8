#pragma once

// A game's core with the data-volume hooks as the game has them: a volume is found on the
// first drive from C: on whose label is "FENDRAL_<number>", so a test "inserts" a volume by
// filling the volume folders. The system message boxes are answered from a script.

#include "CoreFolder.h"

#include "platform/win32/MessageBox.h"
#include "platform/win32/Volumes.h"

#include <functional>
#include <string>
#include <vector>

// The game's hooks over any core of the tests.
template <typename Base>
class VolumeHooks : public Base {
public:
    using Base::Base;

    std::string GetVolumeRequestText(std::uint32_t volume) override
    {
        return "Insert volume " + std::to_string(volume);
    }
    std::string GetVolumeRequestTitle() override { return "Fendral"; }
    std::uint8_t FindVolumeDrive(std::uint32_t volume) override
    {
        asked.push_back(volume);
        const std::string wanted = "FENDRAL_" + std::to_string(volume);
        for (std::uint8_t drive = 2; drive < 26; ++drive) {
            const char root[] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
            char label[32] = "";
            if (GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0) &&
                wanted == label)
                return drive;
        }
        return 0;
    }

    // The volumes FindVolumeDrive was asked for, in order.
    std::vector<std::uint32_t> asked;
};

using VolumeCore = VolumeHooks<TestCore>;

// Volume number on drive E: (4), with its files under a host folder.
inline void InsertVolume(const std::string& hostFolder, std::uint32_t volume)
{
    SetVolumeFolders({{'E', hostFolder, "FENDRAL_" + std::to_string(volume)}});
}

// Answers the system boxes in turn (Cancel once the script is spent), noting each box;
// before answering box i it runs beforeAnswer(i) when set.
struct ScriptedBoxes {
    ScriptedBoxes() { SetMessageBoxAnswer(Answer, this); }
    ~ScriptedBoxes() { SetMessageBoxAnswer(nullptr, nullptr); }
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    static int Answer(LPCSTR text, LPCSTR caption, UINT type, void* context)
    {
        auto* boxes = static_cast<ScriptedBoxes*>(context);
        const std::size_t index = boxes->seen.size();
        boxes->seen.push_back(std::string(caption) + ": " + text + " " + std::to_string(type));
        if (boxes->beforeAnswer)
            boxes->beforeAnswer(index);
        return index < boxes->answers.size() ? boxes->answers[index] : IDCANCEL;
    }

    std::vector<int> answers;
    std::vector<std::string> seen;
    std::function<void(std::size_t)> beforeAnswer;
};
