#pragma once
#include <memory>
#include <string>

// An OpenGL context on a window that another client owns (a screen saver's), made with GLX on
// the window's own visual: the saver picked that visual for GL, and a context of any other
// would not draw there. X11 stays in the .cpp file, its Window would clash with ours.
//
// The window may go at any time. Its destruction, and any X error on this connection after
// Open, mark it lost instead of ending the process as Xlib would.
class ForeignGLWindow {
public:
    ForeignGLWindow();
    ~ForeignGLWindow();

    // Connects to the display, watches the window (0: the root window) and makes a context on
    // it, current on this thread. False with the reason when any of that fails.
    bool Open(unsigned long window, std::string& reason);
    bool IsOpen() const;
    unsigned long Id() const;

    // Swap interval 1 (on) or 0; false when the driver offers no way to set it.
    bool SetVsync(bool on);

    // Takes what the server sent: size changes, mapping, exposures, the window's end, errors.
    void Poll();
    // Is the window mapped (a hidden preview pane's is not)?
    bool Mapped() const;
    // The connection's descriptor, readable when the server has sent something.
    int Descriptor() const;
    int Width() const;
    int Height() const;
    bool Lost() const;
    // Has the server asked for the window to be drawn again since the last call?
    bool TakeExposure();
    // How it was lost ("" while it is not).
    std::string LostReason() const;

    bool MakeCurrent();
    void SwapBuffers();
    // The context, the watch and the connection go.
    void Close();

private:
    struct State;
    std::unique_ptr<State> state;
};
