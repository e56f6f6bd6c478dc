// GIF pages: the page drawn as for BMP and JPEG, its colours gathered into
// a palette of at most 256, written as GIF87a with the LZW encoder here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "printer/convert/SpoolPages.h"

struct GifImage {
    // The palette index of each pixel, rows from the top (x + y x width):
    // the encoder reads them in this order.
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int colours = 0;
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    int transparent = -3;
    int interlace = 0;
};

bool WriteGifPage(const char* spoolPath, const char* outputPath, uint32_t page,
                  SpoolPageTable* table);
// Bottom-up 24-bit rows to a GIF file; false when the file cannot be made.
bool SaveGif(const uint8_t* rows24, const char* fileName, int width, int height);
// The palette in storage order, the first 256 distinct colours by first
// sight; later colours take the nearest entry (a hashed look-up).
void BuildGifPalette(GifImage* image, const uint8_t* rows24, int width, int height);
void GifWriteImage(const GifImage& image, FILE* file);
int GifColourBits(int count);
void GifWriteWord(int value, FILE* file);
int GifPixelAt(const GifImage& image, int x, int y);
bool GifInBounds(const GifImage& image, int x, int y);
