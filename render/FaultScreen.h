#pragma once
#include <string>
#include <vector>
#include "tarn/Tarn.h"

// A fault that ends the start-up, drawn white on black in the bitmap font: its lines from the
// top, each wrapped to the window's width, at the largest whole scale (up to 4) at which all of
// them fit. Nothing else of the display is drawn.
class FaultScreen : public WindowListener {
public:
    // "" is a blank line.
    explicit FaultScreen(std::vector<std::string> lines);

    void InitialiseGL() override {}
    void ReleaseGL() override {}
    void Render() override;
    void Resize(int width, int height) override;

private:
    std::vector<std::string> lines;
    int viewWidth = 0;
    int viewHeight = 0;
};

// How the lines lie in a window of width x height pixels: the rows, top to bottom, and the size
// of a font pixel.
struct FaultLayout {
    std::vector<std::string> rows;
    int pixel = 1;
};
FaultLayout LayOutFault(const std::vector<std::string>& lines, int width, int height);

// text in rows of at most columns characters, broken after a blank or a '/' where the row has
// one, else cut; "" is one blank row.
std::vector<std::string> WrapText(const std::string& text, size_t columns);

// The margin around the text and the distance from one row to the next, in font pixels.
inline constexpr int kFaultMargin = 8;
inline constexpr int kFaultRowPitch = 10;
