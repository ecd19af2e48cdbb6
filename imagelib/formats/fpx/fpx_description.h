#pragma once
// The FlashPix image description records: what a FlashPix file can tell of where its image
// came from (file source, intellectual property and content, camera, film, original
// document, scanner) and of its contents. They are plain values that callers fill and
// copy member by member; no operation of the library fills them.

#include <cstdint>

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Where the image was made and by which software.
struct FpxFileSource {
    uint32_t file_source = 0; ///< 0 unidentified, 1 film scanner, 2 print scanner, 3 camera,
                              ///< 4 video, 5 computer graphics
    uint32_t scene_type = 0;
    uint32_t creation_path_count = 0;
    uint32_t creation_path[8] = {};
    char software_name[64] = {};
    char user_defined_id[64] = {};
    float sharpness_approximation = 0;
};

/// Intellectual property and content description.
struct FpxPrimaryDesc {
    char copyright[128] = {};
    char original_image_broker[64] = {};
    char digital_image_broker[64] = {};
    char authorship[64] = {};
    char property_notes[128] = {};
    char caption[128] = {};
    char people_in_image[128] = {};
    char things_in_image[128] = {};
    uint64_t date_of_original = 0; ///< a file time
    char events_in_image[128] = {};
    char places_in_image[128] = {};
    char content_notes[128] = {};
};

/// An opto-electronic conversion function: rows of values, one column per channel.
struct FpxOecf {
    uint16_t columns = 0;
    uint16_t rows = 0;
    float values[64] = {};
};

/// The camera and its settings for this picture.
struct FpxPerPicture {
    char camera_manufacturer[64] = {};
    char camera_model[64] = {};
    char camera_serial[64] = {};
    uint64_t capture_date = 0; ///< a file time
    float exposure_time = 0;
    float f_number = 0;
    uint32_t exposure_program = 0;
    float brightness = 0;
    float exposure_bias = 0;
    float subject_distance = 0;
    uint32_t metering_mode = 0;
    uint32_t scene_illuminant = 0;
    float focal_length = 0;
    float maximum_aperture = 0;
    uint32_t flash = 0;
    float flash_energy = 0;
    uint32_t flash_return = 0;
    uint32_t back_light = 0;
    float subject_location[2] = {};
    float exposure_index = 0;
    uint32_t special_effects = 0;
    char notes[128] = {};
    FpxOecf oecf;
};

/// The colour filter array of a sensor: rows x columns colour codes.
struct FpxCfaPattern {
    uint16_t columns = 0;
    uint16_t rows = 0;
    uint8_t colors[16] = {};
};

/// The digital camera's sensor.
struct FpxDigitalCamera {
    uint32_t sensor_type = 0;
    float focal_plane_x_resolution = 0;
    float focal_plane_y_resolution = 0;
    uint32_t focal_plane_unit = 0;
    char spectral_sensitivity[64] = {};
    uint32_t iso_speed = 0;
    FpxCfaPattern cfa_pattern;
};

/// The film a picture was scanned from.
struct FpxFilmDesc {
    char brand[64] = {};
    uint32_t category = 0;
    float size_x = 0;
    float size_y = 0;
    uint32_t size_unit = 0;
    uint32_t roll_number = 0;
    uint32_t frame_number = 0;
};

/// The document a picture was scanned from.
struct FpxOrignalDocDesc {
    float scanned_size_x = 0;
    float scanned_size_y = 0;
    uint32_t scanned_size_unit = 0;
    char document_size[64] = {};
    uint32_t medium = 0;
    uint32_t type = 0;
};

/// The scanner and its software.
struct FpxScanDevice {
    char manufacturer[64] = {};
    char model[64] = {};
    char serial[64] = {};
    char software[64] = {};
    char software_version[64] = {};
    uint64_t software_date = 0; ///< a file time
    char service_bureau[64] = {};
    float pixel_size = 0;
};

/// What the image holds: its resolutions, size and display size.
struct FpxImageContents {
    uint32_t resolution_count = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float display_width = 0;
    float display_height = 0;
    uint32_t display_unit = 0;
    uint32_t compression = 0;
};

/// Bits of FpxImageInfo::flags: bit i set when group i is present.
enum FpxImageInfoGroup : uint32_t {
    FpxFileSourceGroup = 0,
    FpxPrimaryDescGroup,
    FpxPerPictureGroup,
    FpxDigitalCameraGroup,
    FpxFilmDescGroup,
    FpxOrignalDocDescGroup,
    FpxScanDeviceGroup,
    FpxImageContentsGroup,
};

/// The image description of a FlashPix file: a flags word and the eight groups.
struct FpxImageInfo {
    uint32_t flags = 0;
    FpxFileSource file_source;
    FpxPrimaryDesc primary;
    FpxPerPicture per_picture;
    FpxDigitalCamera digital_camera;
    FpxFilmDesc film;
    FpxOrignalDocDesc original_document;
    FpxScanDevice scan_device;
    FpxImageContents contents;
};

QUOR_API_END
