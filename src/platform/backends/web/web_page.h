// The browser backend: the page's canvas with a WebGL 1 context, its touch, mouse, key and
// visibility events turned into per-frame input, and the store in localStorage.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backends/events/touch_tracker.h"
#include "platform/engine/store.h"

namespace gloop::web {

class WebPage {
public:
    /// Makes the WebGL context on "#canvas" current and starts listening to the page.
    /// False with `error` set when the browser cannot draw WebGL.
    bool Open(std::string& error);
    /// Follows the canvas's CSS size at up to two device pixels per CSS pixel; true when
    /// the drawing size changed.
    bool Resize();
    int width() const { return width_; }
    int height() const { return height_; }
    bool hidden() const { return hidden_; }
    TouchTracker& touches() { return touches_; }

    /// Called inside a user gesture (touch or click): browsers only let audio start there.
    std::function<void()> onGesture;
    /// Called when the page is hidden or shown (phones may kill hidden pages).
    std::function<void(bool hidden)> onVisibility;

    // Event plumbing for the C callbacks; not for callers.
    void Touch(int type, int64_t id, double cssX, double cssY);
    void Mouse(int type, int button, double cssX, double cssY);
    void Key(bool down, KeyCode key);
    void Visibility(bool hidden);

private:
    TouchTracker touches_;
    int width_ = 0, height_ = 0;
    double dpr_ = 1;
    bool hidden_ = false;
};

/// The store's text under one localStorage key; a damaged text moves to a dated key.
std::unique_ptr<StoreBackend> MakeLocalStorageBackend();

/// Browsers keep audio suspended until a gesture; resumes emscripten's OpenAL contexts.
void ResumeAudio();

}  // namespace gloop::web
