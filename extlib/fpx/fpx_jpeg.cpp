/*
 * Codes and decodes interleaved tiles through libjpeg and turns its fatal errors into a false
 * return by a longjmp. Coding goes through compress, which owns the libjpeg object and passes it
 * to a lambda: one writes just the tables, the other an image. Both call configure, so a table
 * datastream fits the tiles coded with the same setup. Decoding loads such tables into the
 * decompress object before it reads the tile.
 */
#include "fpx/fpx_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace fpx {

namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to
// the call that started the work.
struct ErrorJump {
    // Must stay the first member: libjpeg hands jump_back a pointer to it, which is cast to the
    // whole ErrorJump.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void jump_back(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1);
}

// Drops warnings as well as trace messages, so damage that libjpeg can work around does not make a
// decode fail.
void stay_silent(j_common_ptr, int) {}

void install(ErrorJump& errors, j_common_ptr info) {
    info->err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    errors.manager.emit_message = stay_silent;
}

J_COLOR_SPACE input_space(int components) {
    return components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_UNKNOWN;
}

/// The coded colour space: YCbCr only for converted colour.
J_COLOR_SPACE coded_space(const JpegSetup& setup) {
    if (setup.components == 3) return setup.convert ? JCS_YCbCr : JCS_RGB;
    return input_space(setup.components);
}

void configure(jpeg_compress_struct& info, const JpegSetup& setup, int width, int height) {
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = setup.components;
    info.in_color_space = input_space(setup.components);
    jpeg_set_defaults(&info);
    // Follows jpeg_set_defaults, which would pick YCbCr for RGB input, and precedes the marker
    // flags, which this call sets anew.
    jpeg_set_colorspace(&info, coded_space(setup));
    // No JFIF or Adobe marker: the tile header says how the colour is coded.
    info.write_JFIF_header = FALSE;
    info.write_Adobe_marker = FALSE;
    jpeg_set_quality(&info, setup.quality, TRUE);
}

/// Runs work on a compress object writing to out; false on any libjpeg error.
template <class Work> bool compress(Bytes& out, Work&& work) {
    jpeg_compress_struct info{};
    ErrorJump errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    install(errors, reinterpret_cast<j_common_ptr>(&info));
    // Returns a second time, with 1, when libjpeg fails in a call below. The jump runs no
    // destructors, so work must hold no object that needs one.
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    work(info);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

} // namespace

bool jpeg_tables(const JpegSetup& setup, Bytes& out) {
    return compress(out, [&](jpeg_compress_struct& info) {
        // The tables depend on quality and colour space, not on the size, which merely has to be
        // valid.
        configure(info, setup, 64, 64);
        jpeg_write_tables(&info);
    });
}

bool jpeg_encode(const JpegSetup& setup, const uint8_t* pixels, int width, int height,
                 bool tables_apart, Bytes& out) {
    return compress(out, [&](jpeg_compress_struct& info) {
        configure(info, setup, width, height);
        // Marks the tables as already sent; FALSE in jpeg_start_compress keeps that mark, where
        // TRUE would clear it and write them all.
        if (tables_apart) jpeg_suppress_tables(&info, TRUE);
        jpeg_start_compress(&info, tables_apart ? FALSE : TRUE);
        const size_t row = size_t(width) * size_t(setup.components);
        while (info.next_scanline < info.image_height) {
            JSAMPROW line = const_cast<JSAMPROW>(pixels + size_t(info.next_scanline) * row);
            jpeg_write_scanlines(&info, &line, 1);
        }
        jpeg_finish_compress(&info);
    });
}

bool jpeg_decode(const JpegSetup& setup, const Span* tables, const uint8_t* data, size_t size,
                 int width, int height, uint8_t* pixels) {
    jpeg_decompress_struct info{};
    ErrorJump errors;
    install(errors, reinterpret_cast<j_common_ptr>(&info));
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    if (tables) {
        jpeg_mem_src(&info, tables->data, static_cast<unsigned long>(tables->size));
        // FALSE accepts a datastream without an image. Its tables stay in info for the tile read
        // next.
        jpeg_read_header(&info, FALSE);
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // The size and component count are checked before any pixel is decoded.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || int(info.image_width) != width ||
        int(info.image_height) != height || info.num_components != setup.components) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Without JFIF or Adobe markers libjpeg has to guess the coded space, so the setup replaces
    // the guess, after the header is read and before decoding starts.
    info.jpeg_color_space = coded_space(setup);
    info.out_color_space = input_space(setup.components);
    jpeg_start_decompress(&info);
    const size_t row = size_t(width) * size_t(setup.components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = pixels + size_t(info.output_scanline) * row;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace fpx
