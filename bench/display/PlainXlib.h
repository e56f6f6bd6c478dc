// The yardstick: a plain cairo-xlib program that draws a kept image onto a
// window of its own, as a program without the window layer would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace displaybench {

class PlainXlib {
  public:
    bool open(const std::string& display, int width, int height);
    // Fills an area of its image with a colour, as a program draws.
    void fill(int x, int y, int width, int height, int r, int g, int b);
    // Puts the image's area at the same place of the window and waits until
    // the server has it.
    void draw(int x, int y, int width, int height);

  private:
    void* m_display = nullptr;
    unsigned long m_window = 0;
    void* m_surface = nullptr;
    void* m_source = nullptr;
    std::vector<uint32_t> m_image;
};

}  // namespace displaybench
