#pragma once
// What the backend's two GL windows (the full-screen one and the preview's child) share in their
// window classes. Included after windows.h, in the .cpp files only.

// Registers the class once (true when it is there already): CS_OWNDC and the extra style, since
// a GL window keeps its device context.
bool RegisterGLWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, UINT style, HCURSOR cursor);

// A message the window's own procedure leaves: no background is erased and GDI paints nothing
// (every frame paints the whole client area); the rest as Windows does it.
LRESULT GLWindowDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
