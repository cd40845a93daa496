// Plays the world's audio sources through OpenAL (OpenAL Soft natively, emscripten's on the web).
#pragma once

#include <memory>

namespace gloop::al {

class AlAudio {
public:
    AlAudio();
    ~AlAudio();
    AlAudio(const AlAudio&) = delete;
    AlAudio& operator=(const AlAudio&) = delete;

    /// Opens the default device. Without one the game stays silent and Update does nothing.
    bool Open();
    void Close();
    bool open() const;
    /// Brings the voices in line with the sources after a frame: starts, restarts and stops
    /// clips, starts new one-shots, follows volume, pitch, mute and the master volume.
    void Update();
    /// Silences everything while the window or page is hidden.
    void SetSuspended(bool suspended);
    /// Voices started since Open (loops and one-shots), for tests.
    int voicesStarted() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gloop::al
