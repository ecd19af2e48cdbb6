/*
 * Builds the entry table of the Exif sub-directory from the writer's exif record. The table is
 * cleared first, then the record's members go one after another to an ExifEntryBuilder, whose add
 * overloads choose the TIFF type from the member's C++ type and skip a member that holds nothing.
 * The builder folds all store results into one flag, which is tested once after the last member.
 */
#include "formats/tiff/tiff_writer.h"

namespace {

// Adds the entries of the Exif record's members that are present.
class ExifEntryBuilder {
  public:
    explicit ExifEntryBuilder(OTiffEntryTable& table) : table_(table) {}

    bool ok() const { return ok_; }

    void add(uint16_t tag, const ExifBytes& v) {
        if (v.count() > 0)
            put(table_.set_array(tag, OTiffUndefined, uint32_t(v.count()), v.vals()));
    }
    void add(uint16_t tag, const ExifShort& v) {
        if (v.valid()) put(table_.set_value(tag, OTiffShort, v.val()));
    }
    void add(uint16_t tag, const ExifLong& v) {
        if (v.valid()) put(table_.set_value(tag, OTiffLong, v.val()));
    }
    // A TIFF rational is one value made of two 32-bit words, so the count is 1 although two words
    // are passed: 1/125 goes in as {1, 125}.
    void add(uint16_t tag, const ExifRational& v) {
        if (v.valid()) {
            uint32_t words[2] = {v.num(), v.den()};
            put(table_.set_array(tag, OTiffRational, 1, words, true));
        }
    }
    // The casts keep the bit pattern of negative numbers, and the signed type lets readers restore
    // them: -1/3 is stored as 0xFFFFFFFF and 3.
    void add(uint16_t tag, const ExifApex& v) {
        if (v.valid()) {
            uint32_t words[2] = {uint32_t(v.num()), uint32_t(v.den())};
            put(table_.set_array(tag, OTiffSRational, 1, words, true));
        }
    }
    void add(uint16_t tag, const ExifByteArray& v, uint16_t type = OTiffUndefined) {
        if (v.count() > 0) put(table_.set_array(tag, type, uint32_t(v.count()), v.vals()));
    }
    void add(uint16_t tag, const ExifAscii& v) { add(tag, v, OTiffAscii); }
    // The length is fixed at 20: 19 characters of "YYYY:MM:DD HH:MM:SS" and the closing zero byte,
    // which TIFF counts as part of an ASCII value.
    void add(uint16_t tag, const ExifDateTime& v) {
        if (v.valid()) put(table_.set_array(tag, OTiffAscii, 20, v.datetime()));
    }
    void add(uint16_t tag, const ExifShortArray& v) {
        if (v.count() > 0) put(table_.set_array(tag, OTiffShort, uint32_t(v.count()), v.vals()));
    }

  private:
    // Once false, the flag stays false. Later members are still stored, because the argument is
    // evaluated before this test.
    void put(OTiffStoreResult result) { ok_ = ok_ && result == OTiffStoreResult::Stored; }

    OTiffEntryTable& table_;
    bool ok_ = true;
};

} // namespace

bool OTiffWtr::build_exif_table() {
    // Without this, entries built for an earlier page would remain in the table.
    exif_entries_->clear();
    const ExifDirInfo& e = exif;
    ExifEntryBuilder b(*exif_entries_);
    b.add(0x9000, e.ExifVersion);
    b.add(0xA000, e.FlashpixVersion);
    b.add(0xA001, e.ColorSpace);
    b.add(0x9101, e.ComponentsConfiguration);
    b.add(0x9102, e.CompressedBitsPerPixel);
    b.add(0xA002, e.PixelXDimension);
    b.add(0xA003, e.PixelYDimension);
    b.add(0x927C, e.MakerNote);
    b.add(0x9286, e.UserComment);
    b.add(0xA004, e.RelatedSoundFile);
    b.add(0x9003, e.DateTimeOriginal);
    b.add(0x9004, e.DateTimeDigitized);
    b.add(0x9290, e.SubSecTime);
    b.add(0x9291, e.SubSecTimeOriginal);
    b.add(0x9292, e.SubSecTimeDigitized);
    b.add(0x829A, e.ExposureTime);
    b.add(0x829D, e.FNumber);
    b.add(0x8822, e.ExposureProgram);
    b.add(0x8824, e.SpectralSensitivity);
    b.add(0x8827, e.ISOSpeedRatings);
    b.add(0x8828, e.OECF);
    b.add(0x9203, e.BrightnessValue);
    b.add(0x9204, e.ExposureBiasValue);
    b.add(0x9205, e.MaxApertureValue);
    b.add(0x9206, e.SubjectDistance);
    b.add(0x9207, e.MeteringMode);
    b.add(0x9208, e.LightSource);
    b.add(0x9209, e.Flash);
    b.add(0x920A, e.FocalLength);
    b.add(0xA20B, e.FlashEnergy);
    b.add(0xA20C, e.SpatialFrequencyResponse);
    b.add(0xA20E, e.FocalPlaneXResolution);
    b.add(0xA20F, e.FocalPlaneYResolution);
    b.add(0xA210, e.FocalPlaneResolutionUnit);
    b.add(0xA214, e.SubjectLocation);
    b.add(0xA215, e.ExposureIndex);
    b.add(0xA217, e.SensingMethod);
    b.add(0xA300, e.FileSource);
    b.add(0xA301, e.SceneType);
    b.add(0xA302, e.CFAPattern);
    b.add(0x9201, e.ShutterSpeedValue);
    b.add(0x9202, e.ApertureValue);
    // Any result other than Stored, for whichever member, is reported as lack of memory.
    return b.ok() || fail(OCodecNoMemory);
}
