// The Exif layout of a JPEG file: the APP1 segment with its TIFF block, and frame and scan
// headers that put every quantisation table into one DQT segment and every Huffman table of
// the scan into one DHT segment. The header writers run inside libjpeg and leave through
// its error exit, so they hold nothing with a destructor.

#include <cstdlib>

#include <jerror.h>

#include "formats/jpeg/jpeg_codec.h"
#include "formats/tiff/tiff_writer.h"

namespace {

// The TIFF block's size limit: with the length field and "Exif", 0, 0 the segment stays
// within 65,535 bytes.
constexpr long kExifBlockSize = 65527;

// Zig-zag position to natural (row by row) position.
constexpr int kNaturalOrder[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

void emit_byte(j_compress_ptr cinfo, int value) {
    jpeg_destination_mgr* dest = cinfo->dest;
    *dest->next_output_byte++ = JOCTET(value);
    if (--dest->free_in_buffer == 0 && !(*dest->empty_output_buffer)(cinfo))
        ERREXIT(cinfo, JERR_CANT_SUSPEND);
}

void emit_2bytes(j_compress_ptr cinfo, int value) {
    emit_byte(cinfo, (value >> 8) & 0xFF);
    emit_byte(cinfo, value & 0xFF);
}

void emit_marker(j_compress_ptr cinfo, int marker) {
    emit_byte(cinfo, 0xFF);
    emit_byte(cinfo, marker);
}

JQUANT_TBL* quant_table(j_compress_ptr cinfo, int component) {
    const int number = cinfo->comp_info[component].quant_tbl_no;
    JQUANT_TBL* q =
        number >= 0 && number < NUM_QUANT_TBLS ? cinfo->quant_tbl_ptrs[number] : nullptr;
    if (!q) ERREXIT1(cinfo, JERR_NO_QUANT_TABLE, number);
    return q;
}

// One DQT segment with every table the components use; answers whether 16-bit entries
// were needed.
bool emit_dqt_all(j_compress_ptr cinfo) {
    bool prec = false;
    int n = 0;
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        JQUANT_TBL* q = quant_table(cinfo, ci);
        if (q->sent_table) continue;
        for (int i = 0; i < 64; ++i)
            prec = prec || q->quantval[i] > 255;
        q->sent_table = TRUE;
        ++n;
    }
    if (n == 0) return prec;
    emit_marker(cinfo, 0xDB);
    emit_2bytes(cinfo, (prec ? 129 : 65) * n + 2);
    for (int ci = 0; ci < cinfo->num_components; ++ci)
        quant_table(cinfo, ci)->sent_table = FALSE;
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        JQUANT_TBL* q = quant_table(cinfo, ci);
        if (q->sent_table) continue;
        emit_byte(cinfo, cinfo->comp_info[ci].quant_tbl_no + (prec ? 16 : 0));
        for (int i = 0; i < 64; ++i) {
            const int v = q->quantval[kNaturalOrder[i]];
            if (prec) emit_byte(cinfo, v >> 8);
            emit_byte(cinfo, v & 0xFF);
        }
        q->sent_table = TRUE;
    }
    return prec;
}

void emit_sof0(j_compress_ptr cinfo) {
    emit_marker(cinfo, 0xC0);
    emit_2bytes(cinfo, 3 * cinfo->num_components + 8);
    if (cinfo->image_height > 65535 || cinfo->image_width > 65535)
        ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, 65535);
    emit_byte(cinfo, cinfo->data_precision);
    emit_2bytes(cinfo, int(cinfo->image_height));
    emit_2bytes(cinfo, int(cinfo->image_width));
    emit_byte(cinfo, cinfo->num_components);
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        const jpeg_component_info& c = cinfo->comp_info[ci];
        emit_byte(cinfo, c.component_id);
        emit_byte(cinfo, c.h_samp_factor * 16 + c.v_samp_factor);
        emit_byte(cinfo, c.quant_tbl_no);
    }
}

// Appends a Huffman table to the DHT body unless it was sent.
void add_huffman(j_compress_ptr cinfo, JHUFF_TBL* table, int index, uint8_t* body, int* length) {
    if (table->sent_table) return;
    int values = 0;
    for (int i = 1; i <= 16; ++i)
        values += table->bits[i];
    if (values > 256) ERREXIT(cinfo, JERR_BAD_HUFF_TABLE);
    body[(*length)++] = uint8_t(index);
    for (int i = 1; i <= 16; ++i)
        body[(*length)++] = table->bits[i];
    for (int i = 0; i < values; ++i)
        body[(*length)++] = table->huffval[i];
    table->sent_table = TRUE;
}

// One DHT segment with the DC and AC tables of the scan's components. A scan has at most
// four components, each with one table of each kind of at most 273 bytes.
void emit_dht_all(j_compress_ptr cinfo) {
    uint8_t body[MAX_COMPS_IN_SCAN * 2 * 273];
    int length = 0;
    for (int i = 0; i < cinfo->comps_in_scan; ++i) {
        const jpeg_component_info* c = cinfo->cur_comp_info[i];
        JHUFF_TBL* dc = c->dc_tbl_no >= 0 && c->dc_tbl_no < NUM_HUFF_TBLS
                            ? cinfo->dc_huff_tbl_ptrs[c->dc_tbl_no]
                            : nullptr;
        if (!dc) ERREXIT1(cinfo, JERR_NO_HUFF_TABLE, c->dc_tbl_no);
        add_huffman(cinfo, dc, c->dc_tbl_no, body, &length);
        JHUFF_TBL* ac = c->ac_tbl_no >= 0 && c->ac_tbl_no < NUM_HUFF_TBLS
                            ? cinfo->ac_huff_tbl_ptrs[c->ac_tbl_no]
                            : nullptr;
        if (!ac) ERREXIT1(cinfo, JERR_NO_HUFF_TABLE, c->ac_tbl_no);
        add_huffman(cinfo, ac, c->ac_tbl_no + 16, body, &length);
    }
    (*cinfo->marker->write_marker_header)(cinfo, 0xC4, unsigned(length));
    for (int i = 0; i < length; ++i)
        (*cinfo->marker->write_marker_byte)(cinfo, body[i]);
}

void emit_sos(j_compress_ptr cinfo) {
    emit_marker(cinfo, 0xDA);
    emit_2bytes(cinfo, 2 * cinfo->comps_in_scan + 6);
    emit_byte(cinfo, cinfo->comps_in_scan);
    for (int i = 0; i < cinfo->comps_in_scan; ++i) {
        const jpeg_component_info* c = cinfo->cur_comp_info[i];
        int td = c->dc_tbl_no, ta = c->ac_tbl_no;
        if (cinfo->progressive_mode) {
            if (cinfo->Ss == 0) {
                ta = 0;
                if (cinfo->Ah != 0) td = 0;
            } else {
                td = 0;
            }
        }
        emit_byte(cinfo, c->component_id);
        emit_byte(cinfo, td * 16 + ta);
    }
    emit_byte(cinfo, cinfo->Ss);
    emit_byte(cinfo, cinfo->Se);
    emit_byte(cinfo, cinfo->Ah * 16 + cinfo->Al);
}

void write_frame_header(j_compress_ptr cinfo) {
    emit_dqt_all(cinfo);
    emit_sof0(cinfo);
}

void write_scan_header(j_compress_ptr cinfo) {
    emit_dht_all(cinfo);
    if (cinfo->restart_interval) {
        emit_marker(cinfo, 0xDD);
        emit_2bytes(cinfo, 4);
        emit_2bytes(cinfo, int(cinfo->restart_interval));
    }
    emit_sos(cinfo);
}

// The TIFF block of the segment in block; its length, or 0 with the writer's status set.
long build_exif_block(OJpegWtr& writer, uint8_t* block) {
    const jpeg_compress_struct& c = writer.compressor();
    OTiffWtr tiff;
    tiff.procs.set_memory(block, kExifBlockSize, 0, nullptr, nullptr, 4096);
    const bool ok =
        tiff.open() && tiff.set_tiff_info(writer.tiff_copy(), true, true, 1) &&
        tiff.exif.Convert(writer.exif_copy(), true, int(c.image_width), int(c.image_height)) &&
        tiff.set_value(OTiffWtr::kExifTag, OTiffLong, 0) && tiff.write_directory(true);
    const long length = ok ? tiff.procs.seek(0, 2) : 0;
    if (length <= 0)
        writer.codec_status().set(tiff.status.failed() ? tiff.status.code : OCodecInvalid,
                                  tiff.status.subcode);
    tiff.close();
    return length > 0 ? length : 0;
}

} // namespace

bool write_exif_app1(OJpegWtr& writer) {
    auto* block = static_cast<uint8_t*>(std::malloc(kExifBlockSize));
    if (!block) {
        writer.codec_status().set(OCodecNoMemory, int32_t(kExifBlockSize));
        return false;
    }
    const long length = build_exif_block(writer, block);
    static const uint8_t head[6] = {'E', 'x', 'i', 'f', 0, 0};
    const bool ok = length > 0 && writer.write_marker(JPEG_APP0 + 1, head, 6, block, length);
    std::free(block);
    return ok;
}

void install_exif_headers(j_compress_ptr cinfo) {
    cinfo->marker->write_frame_header = write_frame_header;
    cinfo->marker->write_scan_header = write_scan_header;
}
