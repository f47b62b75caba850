#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "framework/common/WindowBase.h"

namespace {

// A window with no window system behind it: its client is whatever size the test says, frame by
// frame, as a user dragging its edge or a saver resizing its window would make it.
class ResizableWindow : public WindowBase {
public:
    bool Create(const String&) override {
        open = true;
        ContextReady(width, height);
        return true;
    }
    void Show() override {}
    void Activate() override {}
    bool IsOpen() const override { return open; }
    void PumpEvents() override {}
    void Hide() override {}

    int width = 640;
    int height = 480;

protected:
    bool MakeContextCurrent() override { return open; }
    bool DrawableSize(int& w, int& h) override {
        w = width;
        h = height;
        return true;
    }
    void PresentFrame() override {}
    void DestroyContextAndWindow() override { open = false; }

private:
    bool open = false;
};

// What the window told its listener, in order.
class CallLog : public WindowListener {
public:
    void InitialiseGL() override { calls.push_back("initialise"); }
    void ReleaseGL() override { calls.push_back("release"); }
    void Render() override { calls.push_back("render"); }
    void Resize(int width, int height) override {
        calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// Every change of the client's size reaches the listeners before the frame drawn at it, once,
// however late in the run it comes; a frame at the size already told gives no Resize.
TEST(WindowBase, EveryChangeOfTheClientSizeIsOneResizeBeforeThatFramesRender) {
    ResizableWindow window;
    Pointer<CallLog> log(new CallLog);
    window.AddListener(log);
    window.Create("test");
    EXPECT_EQ(log->calls, (Calls{"initialise", "resize 640x480"}));

    struct Frame {
        int width, height;
        Calls calls;
    } frames[] = {
        {640, 480, {"render"}},
        {640, 480, {"render"}},
        {800, 600, {"resize 800x600", "render"}},
        {800, 600, {"render"}},
        {800, 450, {"resize 800x450", "render"}},    // the height alone
        {1024, 450, {"resize 1024x450", "render"}},  // the width alone
        {640, 480, {"resize 640x480", "render"}},    // back to the first size
    };
    for (int i = 0; i < static_cast<int>(std::size(frames)); ++i) {
        const Frame& f = frames[i];
        SCOPED_TRACE(testing::Message() << "frame " << i << " at " << f.width << "x" << f.height);
        log->calls.clear();
        window.width = f.width;
        window.height = f.height;
        window.RenderFrame();
        EXPECT_EQ(log->calls, f.calls);
    }

    // A new window after the old one went starts afresh: its first frame is told its size.
    window.Destroy();
    window.Create("test");
    log->calls.clear();
    window.RenderFrame();
    EXPECT_EQ(log->calls, (Calls{"render"})) << "the new context was told its size when it was made";
    window.Destroy();
}

}  // namespace
