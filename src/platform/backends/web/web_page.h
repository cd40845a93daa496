// The browser backend: the page's canvas with a WebGL 1 context, its touch, mouse, key and
// visibility events turned into per-frame input, and the store in localStorage.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backends/events/platform_window.h"

namespace gloop::web {

class WebPage : public PlatformWindow {
public:
    /// Makes the WebGL context on "#canvas" current and starts listening to the page.
    /// False with `error` set when the browser cannot draw WebGL.
    bool Open(std::string& error);
    /// Hands over the events since the last frame and follows the canvas's CSS size (at up
    /// to two device pixels per CSS pixel).
    InputFrame PollEvents(WindowEvents& events) override;
    /// Nothing to do: the browser shows the canvas after each animation frame.
    void Present() override {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    /// A CSS pixel is a 96th of an inch; the canvas has dpr device pixels to each.
    float dpi() const override { return static_cast<float>(96.0 * dpr_); }
    void safeInsets(float& left, float& bottom, float& right, float& top) const override {
        left = insets_[0];
        bottom = insets_[1];
        right = insets_[2];
        top = insets_[3];
    }
    /// The store's text under one localStorage key; a damaged text moves to a dated key.
    std::unique_ptr<StoreBackend> OpenStore() override;
    std::string dataFolder() const override { return "/home/web_user"; }
    std::string picturesFolder() const override { return {}; }
    bool audioStartsAtOnce() const override { return false; }
    /// The page's host object answers the host bridge; the page's vibration drives the pulses;
    /// pictures are offered as downloads.
    void InstallDeviceServices() override;

    // Event plumbing for the C callbacks; not for callers.
    void Touch(int type, int64_t id, double cssX, double cssY);
    void Mouse(int type, int button, double cssX, double cssY);
    void Key(bool down, KeyCode key);
    void Visibility(bool hidden);

private:
    void Resize();
    void Gesture();

    TouchTracker touches_;
    int width_ = 0, height_ = 0;
    double dpr_ = 1;
    float insets_[4] = {0, 0, 0, 0};  // left, bottom, right, top, drawing pixels
};

}  // namespace gloop::web
