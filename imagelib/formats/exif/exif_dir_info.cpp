/*
 * Holds the values of an Exif directory and fills, checks and copies them. One member list,
 * EXIF_MEMBERS, is expanded into the tag table's rows, the resets and the cases of both tag
 * switches. Single entries arrive through check and Set_tag, which dispatch on the tag to the
 * member's class. Whole directories arrive through Convert, which leaves out what describes the
 * stored picture, or through Set, which runs Convert and then adds the rest. Those two name the
 * members by hand, so a member added to the list also needs a copy line in one of them.
 */
#include "formats/exif/exif_dir_info.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "formats/exif/exif_tag_table.h"
#include "formats/exif/tiff_entry_values.h"

// Every member: name, tag, class, the count its entries must have (-1 any) and the name of
// its tag-table row.
#define EXIF_MEMBERS(X)                                                                            \
    X(ExifVersion, 0x9000, ExifBytes, 4, "Exif Version")                                           \
    X(FlashpixVersion, 0xA000, ExifBytes, 4, "FlashPix Version")                                   \
    X(ColorSpace, 0xA001, ExifShort, 1, "Color Space")                                             \
    X(ComponentsConfiguration, 0x9101, ExifBytes, 4, "Components Configuration")                   \
    X(CompressedBitsPerPixel, 0x9102, ExifRational, 1, "Compressed Bits/Pixel")                    \
    X(PixelXDimension, 0xA002, ExifLong, 1, "Pixel X Dimension")                                   \
    X(PixelYDimension, 0xA003, ExifLong, 1, "Pixel Y Dimension")                                   \
    X(MakerNote, 0x927C, ExifByteArray, -1, "MakerNote")                                           \
    X(UserComment, 0x9286, ExifByteArray, -1, "UserComment")                                       \
    X(RelatedSoundFile, 0xA004, ExifAscii, 13, "Related Sound File")                               \
    X(DateTimeOriginal, 0x9003, ExifDateTime, 20, "Original DateTime")                             \
    X(DateTimeDigitized, 0x9004, ExifDateTime, 20, "DateTime Digitized")                           \
    X(SubSecTime, 0x9290, ExifAscii, -1, "SubSec Time")                                            \
    X(SubSecTimeOriginal, 0x9291, ExifAscii, -1, "Original SubSec Time")                           \
    X(SubSecTimeDigitized, 0x9292, ExifAscii, -1, "SubSec Time Digitized")                         \
    X(ExposureTime, 0x829A, ExifRational, 1, "Exposure Time")                                      \
    X(FNumber, 0x829D, ExifRational, 1, "F Number")                                                \
    X(ExposureProgram, 0x8822, ExifShort, 1, "Exposure Progam")                                    \
    X(SpectralSensitivity, 0x8824, ExifAscii, -1, "Spectral Sensitivity")                          \
    X(ISOSpeedRatings, 0x8827, ExifShortArray, -1, "ISO Speed Ratings")                            \
    X(OECF, 0x8828, ExifByteArray, -1, "OECF")                                                     \
    X(BrightnessValue, 0x9203, ExifApex, 1, "Brightness")                                          \
    X(ExposureBiasValue, 0x9204, ExifApex, 1, "Exposure Bias")                                     \
    X(MaxApertureValue, 0x9205, ExifRational, 1, "Max Aperture")                                   \
    X(SubjectDistance, 0x9206, ExifRational, 1, "Subject Distance")                                \
    X(MeteringMode, 0x9207, ExifShort, 1, "Metering Mode")                                         \
    X(LightSource, 0x9208, ExifShort, 1, "Light Source")                                           \
    X(Flash, 0x9209, ExifShort, 1, "Flash")                                                        \
    X(FocalLength, 0x920A, ExifRational, 1, "Focal Length")                                        \
    X(FlashEnergy, 0xA20B, ExifRational, 1, "Flash Energy")                                        \
    X(SpatialFrequencyResponse, 0xA20C, ExifByteArray, -1, "Spacial Frequency Response")           \
    X(FocalPlaneXResolution, 0xA20E, ExifRational, 1, "Focal Plane X Resolution")                  \
    X(FocalPlaneYResolution, 0xA20F, ExifRational, 1, "Focal Plane Y Resolution")                  \
    X(FocalPlaneResolutionUnit, 0xA210, ExifShort, 1, "Focal Plane Resolution Unit")               \
    X(SubjectLocation, 0xA214, ExifShortArray, 2, "Subject Location")                              \
    X(ExposureIndex, 0xA215, ExifRational, 1, "Exposure Index")                                    \
    X(SensingMethod, 0xA217, ExifShort, 1, "Sensing Method")                                       \
    X(FileSource, 0xA300, ExifBytes, 1, "FileSource")                                              \
    X(SceneType, 0xA301, ExifBytes, 1, "Scene Type")                                               \
    X(CFAPattern, 0xA302, ExifBytes, -1, "CFA Pattern")                                            \
    X(ShutterSpeedValue, 0x9201, ExifApex, 1, "Shutter Speed")                                     \
    X(ApertureValue, 0x9202, ExifRational, 1, "Aperture")

namespace {

// The TIFF type of a member class's tag-table row.
template <class T> constexpr uint32_t row_type() {
    // ExifBytes and ExifByteArray have no branch of their own and take the last one. A new member
    // class that is not named here would also get the undefined type without any compile error.
    if constexpr (std::is_same_v<T, ExifShort> || std::is_same_v<T, ExifShortArray>)
        return OTiffShort;
    else if constexpr (std::is_same_v<T, ExifLong>)
        return OTiffLong;
    else if constexpr (std::is_same_v<T, ExifRational>)
        return OTiffRational;
    else if constexpr (std::is_same_v<T, ExifApex>)
        return OTiffSRational;
    else if constexpr (std::is_same_v<T, ExifAscii> || std::is_same_v<T, ExifDateTime>)
        return OTiffAscii;
    else
        return OTiffUndefined;
}

// Some member classes check an entry against the listed count and others have a check that takes
// the entry alone. The requires expression picks the form that compiles for T, so the switch in
// check can treat the classes alike.
template <class T> bool check_member(const _STiffDirEntryExt* entry, int n) {
    if constexpr (requires { T::check(entry, n); })
        return T::check(entry, n);
    else
        return T::check(entry);
}

// The list has 42 members, and the two ExifLong ones take two rows each, which gives 44. The
// number must rise by one for a new member, or by two for an ExifLong one; otherwise the extra row
// lands on the closing zero row.
constexpr int kExifRows = 44;

// The array has one element more than the rows it fills. That element stays zero and outside the
// sort, and it is the only end mark in the table, since exif_tag_table hands out a bare pointer
// without a count.
std::array<OTiffFieldInfo, kExifRows + 1> build_exif_table() {
    std::array<OTiffFieldInfo, kExifRows + 1> rows{};
    int i = 0;
// An ExifLong member gets a second row with the same tag and the SHORT type, so PixelXDimension
// appears under 0xA002 as LONG and then as SHORT.
#define EXIF_ROW(name, tag, type, n, text)                                                         \
    rows[i++] = {tag, n, n, row_type<type>(), 0, text};                                            \
    if constexpr (std::is_same_v<type, ExifLong>) rows[i++] = {tag, n, n, OTiffShort, 0, text};
    EXIF_MEMBERS(EXIF_ROW)
#undef EXIF_ROW
    // Stable, so each dimension keeps its LONG row before its SHORT row.
    std::stable_sort(
        rows.begin(), rows.begin() + i,
        [](const OTiffFieldInfo& a, const OTiffFieldInfo& b) { return a.tag < b.tag; });
    return rows;
}

// Copies a member whose value is variable only while every earlier such copy succeeded.
template <class T> void copy_variable(T& target, const T& source, bool* ok) {
    // An empty source is no failure: the target keeps its reset state and ok is unchanged. Once ok
    // is false it stays false, so the final answer covers the whole run of copies.
    if (*ok && source.count() > 0) *ok = target.Set(source);
}

} // namespace

const OTiffFieldInfo* exif_tag_table() {
    // Built on the first call and kept for the life of the program, so the pointer returned stays
    // valid and must not be freed.
    static const auto table = build_exif_table();
    return table.data();
}

// The answer of Set is dropped here and in the assignment, so a caller that must know whether the
// variable values were copied calls Set itself. The interoperability member is not copied; it is
// null in the result.
ExifDirInfo::ExifDirInfo(const ExifDirInfo& other) {
    Set(&other);
}

ExifDirInfo& ExifDirInfo::operator=(const ExifDirInfo& other) {
    if (this != &other) Set(&other);
    return *this;
}

void ExifDirInfo::Reset() {
#define EXIF_RESET(name, tag, type, n, text) name.Reset();
    EXIF_MEMBERS(EXIF_RESET)
#undef EXIF_RESET
    delete interoperability;
    // Set resets and then calls Convert, which resets again, so the pointer has to be null before
    // the second delete.
    interoperability = nullptr;
}

bool ExifDirInfo::Convert(const ExifDirInfo* source, bool ycbcr, int width, int height) {
    // This test comes before Reset, which would otherwise wipe the source. A null source is tested
    // after it, so it answers false but leaves the object empty.
    if (source == this) return false;
    Reset();
    if (!source) return false;
    const ExifDirInfo& s = *source;
    // The versions are fixed here and not taken from the source. The length 4 keeps the literal's
    // terminating zero out of the value.
    ExifVersion.Set("0200", 4);
    FlashpixVersion.Set("0100", 4);

    // ok gathers the result of the variable-length copies. The fixed-size members are set whatever
    // it holds, so a false answer leaves a partly filled object and not an empty one.
    bool ok = true;
    ColorSpace.Set(s.ColorSpace);
    copy_variable(MakerNote, s.MakerNote, &ok);
    copy_variable(UserComment, s.UserComment, &ok);
    // A date that is not valid is left out, and the member stays reset.
    if (s.DateTimeOriginal.valid()) DateTimeOriginal.Set(s.DateTimeOriginal);
    if (s.DateTimeDigitized.valid()) DateTimeDigitized.Set(s.DateTimeDigitized);
    copy_variable(SubSecTimeOriginal, s.SubSecTimeOriginal, &ok);
    copy_variable(SubSecTimeDigitized, s.SubSecTimeDigitized, &ok);
    ExposureTime.Set(s.ExposureTime);
    FNumber.Set(s.FNumber);
    ExposureProgram.Set(s.ExposureProgram);
    copy_variable(SpectralSensitivity, s.SpectralSensitivity, &ok);
    copy_variable(ISOSpeedRatings, s.ISOSpeedRatings, &ok);
    copy_variable(OECF, s.OECF, &ok);
    BrightnessValue.Set(s.BrightnessValue);
    ExposureBiasValue.Set(s.ExposureBiasValue);
    MaxApertureValue.Set(s.MaxApertureValue);
    SubjectDistance.Set(s.SubjectDistance);
    MeteringMode.Set(s.MeteringMode);
    LightSource.Set(s.LightSource);
    Flash.Set(s.Flash);
    FocalLength.Set(s.FocalLength);
    FlashEnergy.Set(s.FlashEnergy);
    copy_variable(SpatialFrequencyResponse, s.SpatialFrequencyResponse, &ok);
    FocalPlaneXResolution.Set(s.FocalPlaneXResolution);
    FocalPlaneYResolution.Set(s.FocalPlaneYResolution);
    FocalPlaneResolutionUnit.Set(s.FocalPlaneResolutionUnit);
    if (ok && s.SubjectLocation.count() > 0) SubjectLocation.Set(s.SubjectLocation);
    ExposureIndex.Set(s.ExposureIndex);
    SensingMethod.Set(s.SensingMethod);
    copy_variable(FileSource, s.FileSource, &ok);
    copy_variable(SceneType, s.SceneType, &ok);
    copy_variable(CFAPattern, s.CFAPattern, &ok);
    ShutterSpeedValue.Set(s.ShutterSpeedValue);
    ApertureValue.Set(s.ApertureValue);

    // These members are never taken from the source, whose picture may differ in size and layout.
    // Without ycbcr they stay reset, even when width and height are given.
    if (ycbcr) {
        static constexpr uint8_t ycbcr_order[4] = {1, 2, 3, 0};
        ComponentsConfiguration.Set(ycbcr_order, 4);
        if (width > 0) PixelXDimension.Set(uint32_t(width));
        if (height > 0) PixelYDimension.Set(uint32_t(height));
    }
    return ok;
}

bool ExifDirInfo::Set(const ExifDirInfo* source) {
    if (source == this) return true;
    Reset();
    // Unlike Convert, a null source counts as success here: it is the way to empty the object.
    if (!source) return true;
    const ExifDirInfo& s = *source;
    // With ycbcr false, Convert leaves the component order and the dimensions reset, and the lines
    // below fill them from the source. A false result also stops the two variable copies that
    // follow.
    bool ok = Convert(source, false, 0, 0);
    // Convert has already stored its fixed versions. The source's own replace them when present,
    // so a source without versions still ends up with "0200" and "0100".
    if (s.ExifVersion.count() > 0) ExifVersion.Set(s.ExifVersion);
    if (s.FlashpixVersion.count() > 0) FlashpixVersion.Set(s.FlashpixVersion);
    copy_variable(RelatedSoundFile, s.RelatedSoundFile, &ok);
    copy_variable(SubSecTime, s.SubSecTime, &ok);
    if (s.ComponentsConfiguration.count() > 0)
        ComponentsConfiguration.Set(s.ComponentsConfiguration);
    CompressedBitsPerPixel.Set(s.CompressedBitsPerPixel);
    PixelXDimension.Set(s.PixelXDimension);
    PixelYDimension.Set(s.PixelYDimension);
    return ok;
}

// Each side is stored on its own: (640, 0) sets the X dimension, leaves Y as it was and answers
// false.
bool ExifDirInfo::Set_dimension(int width, int height) {
    if (width > 0) PixelXDimension.Set(uint32_t(width));
    if (height > 0) PixelYDimension.Set(uint32_t(height));
    return width > 0 && height > 0;
}

bool ExifDirInfo::check(const _STiffDirEntryExt* entry) {
    if (!entry) return false;
    switch (entry->tag) {
// Each member becomes one case, so two members with the same tag would not compile. A count of -1
// is passed on as it stands to the classes that take one.
#define EXIF_CHECK(name, tag, type, n, text)                                                       \
    case tag:                                                                                      \
        return check_member<type>(entry, n);
        EXIF_MEMBERS(EXIF_CHECK)
#undef EXIF_CHECK
    default:
        // A tag outside the list is not an error, so unfamiliar entries do not fail a directory.
        return true;
    }
}

bool ExifDirInfo::Set_tag(const _STiffDirEntryExt* entry) {
    if (!entry) return false;
    // This has to come before the switch, whose case for the tag would pass on the whole entry. A
    // count of 4 or less still goes that way, while a count of 8 stores the first four bytes here.
    if (entry->tag == 0xA302 && entry->count > 4) {
        // The pattern is held, and written, in at most 4 bytes: keep those rather than
        // losing the whole directory.
        const uint8_t* bytes = tiff_entry_bytes(entry);
        return bytes && CFAPattern.Set(bytes, 4);
    }
    switch (entry->tag) {
#define EXIF_SET(name, tag, type, n, text)                                                         \
    case tag:                                                                                      \
        return name.Set(entry);
        EXIF_MEMBERS(EXIF_SET)
#undef EXIF_SET
    default:
        // True here means the entry was ignored, so the answer alone does not tell a caller that a
        // value was stored.
        return true;
    }
}
