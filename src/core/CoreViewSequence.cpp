// The view sequence of a navigation zone, one state a frame: the scene turns to the view, the
// scene change is requested, the video plays, and the sequence ends once it has stopped.

#include "core/Core.h"

#include "core/world/Scene.h"

namespace {

enum SequenceState : std::uint32_t {
    TurnToView = 0,
    WaitForView = 5,
    RequestScene = 7,
    PlaySequenceVideo = 10,
    WaitForVideo = 15,
    EndSequence = 20,
};

constexpr int ScreenSize = -1;

} // namespace

void CCore::StartViewSequence(const char* decor, const char* scene, const char* camera, const char* video,
                              const char* view)
{
    m_viewSequence.running = true;
    m_viewSequence.video = video ? video : "";
    m_viewSequence.view = view ? view : "";
    m_viewSequence.decor = decor ? decor : "";
    m_viewSequence.scene = scene ? scene : "";
    m_viewSequence.camera = camera ? camera : "";
}

void CCore::EndViewSequence()
{
    m_viewSequence.running = false;
    m_viewSequence.state = TurnToView;
}

std::uint32_t CCore::UpdateViewSequence()
{
    if (!m_viewSequence.running)
        return 0;
    CScene* scene = GetCurScenePtr();
    switch (m_viewSequence.state) {
    case TurnToView:
        // The zone that started the sequence has gone with its scene: nothing is left to turn.
        if (!scene) {
            EndViewSequence();
            break;
        }
        scene->View(m_viewSequence.view.c_str(), true);
        m_viewSequence.state = WaitForView;
        break;
    case WaitForView:
        if (!scene) {
            EndViewSequence();
            break;
        }
        if (scene->IsViewSettled())
            m_viewSequence.state = RequestScene;
        break;
    case RequestScene:
        RequestCurScene(m_viewSequence.decor.c_str(), m_viewSequence.scene.c_str(), m_viewSequence.camera.c_str());
        m_viewSequence.state = PlaySequenceVideo;
        break;
    case PlaySequenceVideo:
        StartVideo(m_viewSequence.video.c_str(), ScreenSize, ScreenSize, ScreenSize, ScreenSize, "");
        m_viewSequence.state = WaitForVideo;
        break;
    case WaitForVideo:
        if (!m_videoPlaying)
            m_viewSequence.state = EndSequence;
        break;
    case EndSequence:
        EndViewSequence();
        break;
    default:
        break;
    }
    return 0;
}
