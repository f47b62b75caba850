/*
 * Turns a list of text lines into a window of white text on black. Each Render lays the lines out
 * afresh for the size the last Resize stored, so no layout outlives a frame. LayOutFault tries
 * font scales from large to small, wrapping every line anew at each, and the drawing walks the
 * resulting rows downwards.
 */
#include "render/FaultScreen.h"
#include <GL/gl.h>
#include <utility>
#include "render/BitmapText.h"

namespace {
// Beyond it the text is larger than anyone needs to read it from a chair.
constexpr int kLargestPixel = 4;
// Rows narrower than that break most lines: a smaller scale reads better, down to the smallest.
constexpr int kFewestColumns = 40;
}  // namespace

std::vector<std::string> WrapText(const std::string& text, size_t columns) {
    if (columns == 0) columns = 1;
    std::vector<std::string> rows;
    size_t start = 0;
    while (text.size() - start > columns) {
        // The last break that keeps the row within its columns: at a blank (dropped), or after a
        // path's '/'. None: the row is cut.
        size_t end = start + columns;
        size_t next = end;
        // The search starts one character past a full row, which exists because more than columns
        // characters remain; a blank there costs the row nothing. Stopping above start + 1 keeps a
        // row from being empty. With 3 columns, "ab cd" gives "ab" and "cd".
        for (size_t at = start + columns; at > start + 1; --at) {
            if (text[at] == ' ') {
                end = at;
                next = at + 1;
                break;
            }
            if (text[at - 1] == '/') {
                end = next = at;
                break;
            }
        }
        rows.push_back(text.substr(start, end - start));
        start = next;
    }
    rows.push_back(text.substr(start));
    return rows;
}

FaultLayout LayOutFault(const std::vector<std::string>& lines, int width, int height) {
    FaultLayout layout;
    for (int pixel = kLargestPixel; pixel >= 1; --pixel) {
        const int columns = (width - 2 * kFaultMargin * pixel) / (kGlyphAdvance * pixel);
        std::vector<std::string> rows;
        for (const std::string& line : lines)
            for (std::string& row : WrapText(line, columns > 0 ? static_cast<size_t>(columns) : 1))
                rows.push_back(std::move(row));
        layout.rows = std::move(rows);
        layout.pixel = pixel;
        const int needed = static_cast<int>(layout.rows.size()) * kFaultRowPitch * pixel + 2 * kFaultMargin * pixel;
        // At 640 x 480, scales 4 and 3 give 24 and 32 columns, too few; scale 2 gives 50 and holds
        // up to 22 rows. When no scale passes, the layout of scale 1 stays, even if its rows
        // overrun the height.
        if (needed <= height && columns >= kFewestColumns) break;
    }
    return layout;
}

FaultScreen::FaultScreen(std::vector<std::string> text) : lines(std::move(text)) {}

void FaultScreen::Resize(int width, int height) {
    viewWidth = width;
    viewHeight = height;
    glViewport(0, 0, width, height);
}

void FaultScreen::Render() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, viewWidth, 0.0, viewHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);

    const FaultLayout layout = LayOutFault(lines, viewWidth, viewHeight);
    const float pixel = static_cast<float>(layout.pixel);
    const float left = kFaultMargin * pixel;
    // The first baseline: 450 for a height of 480 at scale 2, so the glyph tops lie one margin (16
    // units) below the upper edge.
    float bottom = static_cast<float>(viewHeight) - (kFaultMargin + kGlyphHeight) * pixel;
    for (const std::string& row : layout.rows) {
        DrawBitmapText(row.c_str(), left, bottom, pixel);
        bottom -= kFaultRowPitch * pixel;
    }
    glFlush();
}
