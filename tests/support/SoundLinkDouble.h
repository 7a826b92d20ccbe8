#pragma once

// The engine core as the sound banks read it: the foundation's answers of CoreLinkDouble and
// the sound link's, from plain fields a test sets. It installs itself as both links for its
// lifetime, starts with the plain core's answers and records every script notification.

#include "sound/SoundLink.h"
#include "support/CoreLinkDouble.h"

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct SoundLinkDouble : CoreLinkDouble, CSoundLink {
    struct Notification {
        std::uint32_t handle;
        std::string name;
        bool flagA;
        bool flagB;
        std::uint8_t value;

        bool operator==(const Notification&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Notification& n)
        {
            return out << n.handle << " (" << n.name << ", " << n.flagA << ", " << n.flagB << ", " << int(n.value)
                       << ")";
        }
    };

    SoundLinkDouble() { CSoundLink::Install(this); }
    ~SoundLinkDouble() override { CSoundLink::Install(nullptr); }

    bool GetMemoVar(const char* key, std::string& value) const override
    {
        const auto found = memo.find(key);
        value = found == memo.end() ? "" : found->second;
        return !value.empty();
    }
    std::uint32_t GetCurInterfaceScript() const override { return interfaceScript; }
    CTransform* GetSceneCameraTransform() override { return sceneCamera; }
    Sound3DParams* FindSpwEntity(const char* item, const char* entity) override
    {
        const auto found = entities.find({item, entity});
        return found == entities.end() ? nullptr : found->second;
    }
    void SoundNotifyScript(std::uint32_t handle, const char* name, bool flagA, bool flagB, std::uint8_t value) override
    {
        notifications.push_back({handle, name, flagA, flagB, value});
        if (onNotify)
            onNotify(notifications.back());
    }
    std::string GetSoundTracePath() const override { return tracePath; }

    std::map<std::string, std::string> memo;
    std::uint32_t interfaceScript = NoScript;
    CTransform* sceneCamera = nullptr;
    // By (sprite key, entity name).
    std::map<std::pair<std::string, std::string>, Sound3DParams*> entities;
    std::string tracePath;
    // What the scripts were told, in order; onNotify runs after each is recorded.
    std::vector<Notification> notifications;
    std::function<void(const Notification&)> onNotify;
};
