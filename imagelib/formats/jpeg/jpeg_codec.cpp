/*
 * Wraps libjpeg in a reader and a writer whose methods return false on failure, where libjpeg's
 * default would end the process. Calls into the codec run inside guarded(), and error_exit records
 * a status and jumps back there. Reading goes through create, set_source, read_header,
 * set_options, start, read_row and finish; set_options decides whether rows come from libjpeg or
 * are converted here from raw components. Writing starts with create and the settings, then start,
 * the rows and finish. Source, destination and progress managers join libjpeg to the streams and
 * callbacks, and the progress hook also limits the scans decoded.
 */
#include "formats/jpeg/jpeg_codec.h"

#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "formats/jpeg/jpeg_exif_reader.h"
#include "formats/jpeg/jpeg_ycbcr.h"

// Sorts libjpeg's message codes into the codec's own statuses. The JERR_FILE_READ raised by
// source_fill becomes OCodecRead, and the JERR_BAD_PROGRESSION of charge_scan becomes
// OCodecMalformed. A code not listed gives OCodecInvalid.
int32_t jpeg_message_status(int code) {
    switch (code) {
    case JERR_OUT_OF_MEMORY:
        return OCodecNoMemory;
    case JERR_FILE_READ:
        return OCodecRead;
    case JERR_FILE_WRITE:
        return OCodecWrite;
    case JERR_ARITH_NOTIMPL:
    case JERR_BAD_J_COLORSPACE:
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_EMPTY_IMAGE:
    case JERR_IMAGE_TOO_BIG:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
    case JERR_UNKNOWN_MARKER:
    case JERR_WIDTH_OVERFLOW:
        return OCodecUnsupported;
    case JERR_EOI_EXPECTED:
    case JERR_HUFF_CLEN_OVERFLOW:
    case JERR_INPUT_EOF:
        return OCodecCorrupt;
    case JERR_BAD_COMPONENT_ID:
    case JERR_BAD_DCT_COEF:
    case JERR_BAD_HUFF_TABLE:
    case JERR_BAD_LENGTH:
    case JERR_BAD_MCU_SIZE:
    case JERR_BAD_PROGRESSION:
    case JERR_BAD_PROG_SCRIPT:
    case JERR_BAD_SAMPLING:
    case JERR_BAD_SCAN_SCRIPT:
    case JERR_COMPONENT_COUNT:
    case JERR_DAC_INDEX:
    case JERR_DAC_VALUE:
    case JERR_DHT_INDEX:
    case JERR_DQT_INDEX:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_HUFF_MISSING_CODE:
    case JERR_INPUT_EMPTY:
    case JERR_MISMATCHED_QUANT_TABLE:
    case JERR_MISSING_DATA:
    case JERR_NO_HUFF_TABLE:
    case JERR_NO_IMAGE:
    case JERR_NO_QUANT_TABLE:
    case JERR_NO_SOI:
    case JERR_SOF_DUPLICATE:
    case JERR_SOF_NO_SOS:
    case JERR_SOI_DUPLICATE:
    case JERR_SOS_NO_SOF:
        return OCodecMalformed;
    default:
        return OCodecInvalid;
    }
}

namespace {

// libjpeg requires that this never returns. The jump skips the frames in between, so code running
// under guarded() must hold no object whose destructor matters. The cast needs pub to be the first
// member of OJpegErrorManager.
[[noreturn]] void error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<OJpegErrorManager*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    const int code = cinfo->err->msg_code;
    err->status.set(jpeg_message_status(code), code, text);
    std::longjmp(err->jump, 1);
}

// Messages that come here do not stop the operation; they are printed and libjpeg goes on.
void output_message(j_common_ptr cinfo) {
    // The early end of the data reaches the reader's caller (data_ended_early) instead.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) return;
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::fprintf(stderr, "%s\n", text);
}

JpegFrameBlocks frame_blocks_of(const jpeg_decompress_struct& cinfo) {
    JpegFrameBlocks frame;
    // Clipped so that the fixed arrays are not overrun, whatever number of components the header
    // gives.
    frame.count = std::min(cinfo.num_components, JpegFrameBlocks::kMaxComponents);
    for (int i = 0; i < frame.count; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        frame.id[i] = c.component_id;
        // Widened before the multiplication. A 64 x 64 file with 2 x 2 sampling has 64 blocks of
        // luma and 16 for each chroma component.
        frame.blocks[i] = int64_t(c.width_in_blocks) * c.height_in_blocks;
    }
    return frame;
}

// Charges a scan its blocks when libjpeg has read its header and before it decodes any of
// its data: libjpeg calls the monitor before each step of input, and each step reads at
// most one scan header. Past the frame's budget the file is refused as damaged, so a file
// of endless scans costs no more than the budget's worth of decoding.
void charge_scan(j_decompress_ptr cinfo, OJpegProgress* p) {
    // The monitor runs many times within a scan; the number kept here makes the charge happen
    // once.
    if (cinfo->input_scan_number == p->charged_scan) return;
    p->charged_scan = cinfo->input_scan_number;
    for (int i = 0; i < cinfo->comps_in_scan; ++i) {
        const jpeg_component_info* c = cinfo->cur_comp_info[i];
        // A scan pays for the full block count of its components, however few coefficients it
        // codes. With components of 64, 16 and 16 blocks, a scan of all three costs 96, and a luma
        // scan after it brings the sum to 160.
        p->block_scans += int64_t(c->width_in_blocks) * c->height_in_blocks;
    }
    if (p->block_scans > jpeg_scan_budget(frame_blocks_of(*cinfo))) {
        // The message names the scan refused.
        ERREXIT4(cinfo, JERR_BAD_PROGRESSION, cinfo->Ss, cinfo->Se, cinfo->Ah, cinfo->Al);
    }
}

void progress_method(j_common_ptr cinfo) {
    // Scans are charged before the callback is told of progress, so a file over its budget is
    // refused first. A compressor has no input scans to charge.
    if (cinfo->is_decompressor)
        charge_scan(reinterpret_cast<j_decompress_ptr>(cinfo),
                    reinterpret_cast<OJpegProgress*>(cinfo->progress));
    auto* p = reinterpret_cast<OJpegProgress*>(cinfo->progress);
    // Passes are laid end to end. With a limit of 100 and two passes, one completed and the
    // counter at 50, the callback gets 150 of 200.
    const long limit = p->pub.pass_limit;
    const long total = limit * p->pub.total_passes;
    const long current = limit * p->pub.completed_passes + p->pub.pass_counter;
    if (!p->hook.notify(int(total), int(current))) {
        // A cancel is kept as such, ahead of the abort that ends the operation.
        reinterpret_cast<OJpegErrorManager*>(cinfo->err)->status.set(OCodecCancelled, 24);
        // error_exit formats and records the message code it finds, so a valid one is put there
        // before the direct call.
        cinfo->err->msg_code = JERR_CANT_SUSPEND;
        (*cinfo->err->error_exit)(cinfo);
    }
}

// Serves as both init_source and term_source: libjpeg calls them without testing for null, and the
// stream needs no work at either end.
void source_nothing(j_decompress_ptr) {}

// Ends a stream that gives no more bytes with an EOI marker, so that libjpeg finishes a
// truncated file with what it has; a stream error ends the operation.
boolean source_fill(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<OJpegSource*>(cinfo->src);
    const int n = src->stream->read(src->buffer, int(sizeof src->buffer));
    // A count above the buffer would have libjpeg read beyond it.
    if (n < 0 || n > int(sizeof src->buffer)) ERREXIT(cinfo, JERR_FILE_READ);
    if (n == 0) {
        src->ended_early = true;
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // The two marker bytes take the place of file data. A further call at the end of the
        // stream supplies them again.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->pub.bytes_in_buffer = 2;
    } else {
        src->pub.bytes_in_buffer = size_t(n);
    }
    src->pub.next_input_byte = src->buffer;
    // TRUE means that data is ready. This source never suspends, which next_byte and source_skip
    // rely on.
    return TRUE;
}

// Each refill brings at least the two EOI bytes or ends the operation, so the loop ends.
void source_skip(j_decompress_ptr cinfo, long n) {
    jpeg_source_mgr* src = cinfo->src;
    // A segment length below 2 reaches this as a negative count, and nothing is skipped then.
    if (n <= 0) return;
    // To skip 5000 bytes with 1000 in the buffer, n drops to 4000 and the buffer is refilled. If
    // 4096 bytes arrive, the pointer moves on by 4000 and 96 remain.
    while (n > long(src->bytes_in_buffer)) {
        n -= long(src->bytes_in_buffer);
        (*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= size_t(n);
}

// Nothing to do, because set_destination has already pointed libjpeg at the empty buffer.
void destination_init(j_compress_ptr) {}

// Writes the whole buffer and does not look at free_in_buffer: by libjpeg's contract the call
// means that the buffer is full, and the counters may be stale at this point.
boolean destination_empty(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<OJpegDestination*>(cinfo->dest);
    const int size = int(sizeof dest->buffer);
    if (dest->stream->write(dest->buffer, size) != size) ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
    return TRUE;
}

// Called by jpeg_finish_compress to write the part of the buffer filled since the last full one.
void destination_term(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<OJpegDestination*>(cinfo->dest);
    const int used = int(sizeof dest->buffer - dest->pub.free_in_buffer);
    if (used > 0 && dest->stream->write(dest->buffer, used) != used)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The next byte of a marker segment; a stream that has none ends the operation.
int next_byte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

int next_length(j_decompress_ptr cinfo) {
    // Read in a statement of its own, because the operands of | may be evaluated in either order.
    // The bytes 01 10 give 272.
    const int high = next_byte(cinfo);
    return high << 8 | next_byte(cinfo);
}

// Runs call under a fresh jump target, restoring the one of an outer wrapper afterwards.
// Holds no object with a destructor: the error exit jumps back into this frame.
template <class Cinfo>
bool guarded(OJpegErrorManager& err, Cinfo* cinfo, void (*call)(Cinfo*, void*), void* arg) {
    // A jmp_buf is an array and cannot be assigned, hence memcpy. It is filled before setjmp and
    // not changed afterwards, so its content is still defined after the jump.
    jmp_buf outer;
    std::memcpy(outer, err.jump, sizeof outer);
    // Zero on the direct pass, 1 when error_exit jumps here. The outer target is put back on both
    // ways out, so an error after a nested call goes to the right wrapper.
    if (setjmp(err.jump)) {
        std::memcpy(err.jump, outer, sizeof outer);
        return false;
    }
    // A plain function pointer, so the lambdas passed in capture nothing and take their state
    // through arg.
    call(cinfo, arg);
    std::memcpy(err.jump, outer, sizeof outer);
    return true;
}

} // namespace

OJpegErrorManager::OJpegErrorManager() {
    // Fills in the whole table of handlers, so our own two must be set after it.
    jpeg_std_error(&pub);
    // guarded() copies this buffer before the first setjmp has filled it.
    std::memset(jump, 0, sizeof jump);
    pub.error_exit = error_exit;
    pub.output_message = output_message;
}

OJpegProgress::OJpegProgress() {
    pub = {};
    pub.progress_monitor = progress_method;
}

OJpegSource::OJpegSource() {
    // Leaves bytes_in_buffer at zero, so libjpeg's first read calls source_fill.
    pub = {};
    pub.init_source = source_nothing;
    pub.fill_input_buffer = source_fill;
    pub.skip_input_data = source_skip;
    pub.resync_to_restart = jpeg_resync_to_restart;
    pub.term_source = source_nothing;
}

OJpegDestination::OJpegDestination() {
    pub = {};
    pub.init_destination = destination_init;
    pub.empty_output_buffer = destination_empty;
    pub.term_destination = destination_term;
}

// Reader ---------------------------------------------------------------------------------

OJpegRdr::OJpegRdr() {
    // Set before create(), since errors during the creation are already reported through it.
    cinfo_.err = &error_.pub;
    // The static marker handlers find their reader through this pointer.
    cinfo_.client_data = this;
}

OJpegRdr::~OJpegRdr() {
    // The member has another type, so it is cast back to the dTiffInfo that parse_exif allocated.
    delete reinterpret_cast<dTiffInfo*>(tiff_);
    delete exif_;
    if (created_) jpeg_destroy_decompress(&cinfo_);
    std::free(comment_);
}

// Must come before the other calls: jpeg_create_decompress clears the struct, including the source
// and progress pointers.
bool OJpegRdr::create() {
    return guarded<jpeg_decompress_struct>(
        error_, &cinfo_,
        [](j_decompress_ptr c, void* self) {
            jpeg_create_decompress(c);
            c->client_data = self;
            // Installed from the start, for the budget of the scans it keeps.
            c->progress = &static_cast<OJpegRdr*>(self)->progress_.pub;
            // Reached when the creation has succeeded, so the destructor does not destroy a struct
            // that was never set up.
            static_cast<OJpegRdr*>(self)->created_ = true;
            // These replace libjpeg's handling of COM and APP1. They run inside read_header and
            // may run again later, when markers stand between scans.
            jpeg_set_marker_processor(c, JPEG_COM, com_handler);
            jpeg_set_marker_processor(c, JPEG_APP0 + 1, app1_handler);
        },
        this);
}

// The pointer is kept, so the stream must stay alive until the reading is done.
bool OJpegRdr::set_source(InputData* stream) {
    source_.stream = stream;
    cinfo_.src = &source_.pub;
    return true;
}

bool OJpegRdr::set_progress(void* user, OProgressCallback callback) {
    cinfo_.progress = &progress_.pub;
    return progress_.hook.set(user, callback);
}

// The marker handlers run during this call, so the comment and the Exif records are gathered here.
// With TRUE, a file that holds tables but no image is an error.
bool OJpegRdr::read_header() {
    int answer = 0;
    struct Call {
        int* answer;
    } call{&answer};
    return guarded<jpeg_decompress_struct>(
               error_, &cinfo_,
               [](j_decompress_ptr c, void* a) {
                   *static_cast<Call*>(a)->answer = jpeg_read_header(c, TRUE);
               },
               &call) &&
           answer == JPEG_HEADER_OK;
}

void OJpegRdr::get_header(_SJpegInfo* info) const {
    info->image_width = int(cinfo_.image_width);
    info->image_height = int(cinfo_.image_height);
    info->num_components = cinfo_.num_components;
    info->progressive = cinfo_.progressive_mode ? 1 : 0;
    info->restart_interval = int(cinfo_.restart_interval);
}

// The values come from a JFIF marker. Without one the outputs are left untouched.
bool OJpegRdr::get_density(int* x, int* y, int* unit) const {
    if (!cinfo_.saw_JFIF_marker) return false;
    *x = cinfo_.X_density;
    *y = cinfo_.Y_density;
    *unit = cinfo_.density_unit;
    return true;
}

bool OJpegRdr::get_quant_table(int component, uint32_t table[64]) {
    if (component < 0 || component >= cinfo_.num_components) {
        error_.status.set(OCodecInvalid, -1);
        return false;
    }
    // Components may share a table, and the slot named can still be empty, so both the number and
    // the pointer are checked.
    const int number = cinfo_.comp_info[component].quant_tbl_no;
    const JQUANT_TBL* q =
        number >= 0 && number < NUM_QUANT_TBLS ? cinfo_.quant_tbl_ptrs[number] : nullptr;
    if (!q) {
        error_.status.set(OCodecInvalid, -1);
        return false;
    }
    // libjpeg keeps the tables in natural order.
    for (int i = 0; i < 64; ++i)
        table[i] = q->quantval[i];
    return true;
}

// Tells the colour space of the file, not of the output. 0 stands for one not listed here.
int OJpegRdr::get_colour_space() const {
    switch (cinfo_.jpeg_color_space) {
    case JCS_GRAYSCALE:
        return 1;
    case JCS_RGB:
        return 2;
    case JCS_YCbCr:
        return 3;
    case JCS_CMYK:
        return 4;
    case JCS_YCCK:
        return 5;
    default:
        return 0;
    }
}

// Call after read_header, whose colour space and sampling factors are read here, and before start.
bool OJpegRdr::set_options(const _SJpegOptions& o) {
    int nx = o.scale_num_x, dx = o.scale_denom_x, ny = o.scale_num_y, dy = o.scale_denom_y;
    // A scale with a part below 1 falls back to 1/1 on that axis.
    if (nx < 1 || dx < 1) nx = dx = 1;
    if (ny < 1 || dy < 1) ny = dy = 1;
    // libjpeg has one scale for both axes. The fractions are compared as written, so 1/2 against
    // 2/4 is refused too.
    if (nx != ny || dx != dy) {
        error_.status.set(OCodecRange, 0);
        return false;
    }
    J_COLOR_SPACE space;
    bool quantize = false;
    switch (o.out_color_space) {
    case 1:
        space = JCS_GRAYSCALE;
        break;
    case 2:
        space = JCS_RGB;
        break;
    case 3:
        space = JCS_YCbCr;
        break;
    case 4:
    case 7:
        space = JCS_CMYK;
        break;
    case 6:
        space = JCS_RGB, quantize = true;
        break;
    default:
        error_.status.set(OCodecRange, 0);
        return false;
    }
    cinfo_.scale_num = unsigned(nx);
    cinfo_.scale_denom = unsigned(dx);
    cinfo_.dct_method = o.dct_method == 1   ? JDCT_IFAST
                        : o.dct_method == 2 ? JDCT_FLOAT
                                            : JDCT_ISLOW;
    cinfo_.do_fancy_upsampling = o.upsampling == 2;
    cinfo_.CCIR601_sampling = o.upsampling == 1;
    cinfo_.do_block_smoothing = o.smoothing != 0;
    cinfo_.out_color_space = space;
    cinfo_.quantize_colors = quantize;
    // 2 x 1 and 2 x 2 colour files at full scale go through our own kernels from the raw
    // (downsampled) components.
    const jpeg_component_info* c = cinfo_.comp_info;
    // The kernels in read_row handle just this layout: YCbCr with luma sampled 2 x 1 or 2 x 2 and
    // both chroma components 1 x 1. Scaling, quantizing, fancy upsampling or another output colour
    // space leaves the work to libjpeg.
    merged_ = space == JCS_RGB && !quantize && !cinfo_.do_fancy_upsampling &&
              !cinfo_.CCIR601_sampling && cinfo_.jpeg_color_space == JCS_YCbCr &&
              cinfo_.num_components == 3 && nx == dx && c[0].h_samp_factor == 2 &&
              (c[0].v_samp_factor == 1 || c[0].v_samp_factor == 2) && c[1].h_samp_factor == 1 &&
              c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
    cinfo_.raw_data_out = merged_;
    // Raw output passes through no colour conversion in libjpeg, so the output space is set to
    // that of the components; read_row converts them.
    if (merged_) cinfo_.out_color_space = JCS_YCbCr;
    // Makes the output size known before start().
    return guarded<jpeg_decompress_struct>(
        error_, &cinfo_, [](j_decompress_ptr cinfo, void*) { jpeg_calc_output_dimensions(cinfo); },
        nullptr);
}

JpegFrameBlocks OJpegRdr::frame_blocks() const {
    return frame_blocks_of(cinfo_);
}

// A lower bound for Huffman data, at one bit a block: 96 blocks need 12 bytes, 97 need 13.
// Arithmetic coding can spend less than a bit on a block, so it has no such bound and gives -1.
long long OJpegRdr::least_coded_bytes() const {
    if (cinfo_.arith_code) return -1;
    long long blocks = 0;
    for (int i = 0; i < cinfo_.num_components; ++i)
        blocks +=
            int64_t(cinfo_.comp_info[i].width_in_blocks) * cinfo_.comp_info[i].height_in_blocks;
    return (blocks + 7) / 8;
}

bool OJpegRdr::start() {
    return guarded<jpeg_decompress_struct>(
        error_, &cinfo_,
        [](j_decompress_ptr c, void* self) {
            auto* r = static_cast<OJpegRdr*>(self);
            jpeg_start_decompress(c);
            if (!r->merged_) return;
            // The rows that one raw read delivers: 16 for 2 x 2 sampling, 8 for 2 x 1.
            r->group_rows_ = c->max_v_samp_factor * DCTSIZE;
            for (int ci = 0; ci < 3; ++ci) {
                const jpeg_component_info& comp = c->comp_info[ci];
                // The rows have room for whole blocks: luma 33 pixels wide takes 5 blocks, or 40
                // samples. The arrays belong to the image pool, so raw_ is invalid once finish()
                // has released it.
                r->raw_[ci] = (*c->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(c),
                                                      JPOOL_IMAGE, comp.width_in_blocks * DCTSIZE,
                                                      JDIMENSION(comp.v_samp_factor * DCTSIZE));
            }
        },
        this);
}

bool OJpegRdr::read_group() {
    struct Call {
        OJpegRdr* self;
        JDIMENSION got;
    } call{this, 0};
    const bool ok = guarded<jpeg_decompress_struct>(
        error_, &cinfo_,
        [](j_decompress_ptr c, void* a) {
            auto* call = static_cast<Call*>(a);
            call->got =
                jpeg_read_raw_data(c, call->self->raw_, JDIMENSION(call->self->group_rows_));
        },
        &call);
    // Zero after an error or past the end, so a later read_row asks libjpeg again and does not use
    // stale rows.
    group_filled_ = int(call.got);
    group_next_ = 0;
    return ok && call.got > 0;
}

// A raw group has its full height even at the bottom of the image: 20 rows with 2 x 2 sampling
// come as two groups of 16. The caller must therefore stop at the output height by itself.
bool OJpegRdr::read_row(uint8_t* row) {
    if (merged_) {
        if (group_next_ >= group_filled_ && !read_group()) return false;
        const int r = group_next_++;
        const int width = int(cinfo_.output_width);
        // With 2 x 1 sampling each luma row has its own chroma row. With 2 x 2, two share one:
        // rows 6 and 7 both use chroma row 3. One row is made at a time, so the places of the
        // pair's other row are null.
        if (cinfo_.max_v_samp_factor == 1)
            ycbcr_row_to_pixels(row, raw_[0][r], raw_[1][r], raw_[2][r], width);
        else
            h2v2_rows_to_pixels(row, nullptr, raw_[0][r], nullptr, raw_[1][r / 2], raw_[2][r / 2],
                                width);
        return true;
    }
    struct Call {
        JSAMPROW row;
        JDIMENSION got;
    } call{row, 0};
    return guarded<jpeg_decompress_struct>(
               error_, &cinfo_,
               [](j_decompress_ptr c, void* a) {
                   auto* call = static_cast<Call*>(a);
                   call->got = jpeg_read_scanlines(c, &call->row, 1);
               },
               &call) &&
           call.got == 1;
}

// libjpeg raises an error if rows are still unread, so stopping early gives false here.
bool OJpegRdr::finish() {
    return guarded<jpeg_decompress_struct>(
        error_, &cinfo_, [](j_decompress_ptr c, void*) { jpeg_finish_decompress(c); }, nullptr);
}

// Only the first comment survives. The block holds the data and a terminating zero.
int OJpegRdr::com_handler(j_decompress_ptr cinfo) {
    auto* self = static_cast<OJpegRdr*>(cinfo->client_data);
    const int length = next_length(cinfo);
    // The length counts its own two bytes; a smaller value carries no data.
    const long data = length >= 2 ? length - 2 : 0;
    // A later comment still has to be consumed, or libjpeg would look for the next marker inside
    // its text.
    if (self->comment_) {
        source_skip(cinfo, data);
        return TRUE;
    }
    char* block = static_cast<char*>(std::malloc(size_t(data + 1)));
    if (!block) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    // Stored before the bytes are read, so the destructor frees the block even if the stream fails
    // halfway.
    self->comment_ = block;
    for (long i = 0; i < data; ++i)
        block[i] = char(next_byte(cinfo));
    block[data] = 0;
    // Counts the terminating zero: a segment length of 12 means 10 bytes of data and a comment
    // length of 11.
    self->comment_length_ = int(data + 1);
    return TRUE;
}

// An Exif segment is read whole and parsed after the last libjpeg call that could fail,
// so the parser's objects never stand between a libjpeg error and its wrapper.
int OJpegRdr::app1_handler(j_decompress_ptr cinfo) {
    auto* self = static_cast<OJpegRdr*>(cinfo->client_data);
    const long n = long(next_length(cinfo)) - 2;
    // Too short for the six identifying bytes. The count may be negative, which source_skip
    // ignores.
    if (n < 6) {
        source_skip(cinfo, n);
        return TRUE;
    }
    uint8_t head[6];
    for (uint8_t& b : head)
        b = uint8_t(next_byte(cinfo));
    // APP1 is shared with other kinds of data, such as XMP. Six bytes are already consumed, so the
    // rest is n - 6.
    if (std::memcmp(head, "Exif\0\0", 6) != 0) {
        source_skip(cinfo, n - 6);
        return TRUE;
    }
    const long size = n - 6;
    // Taken from the image pool, so an error while reading cannot leak it. The extra byte keeps
    // the request above zero for an empty block.
    uint8_t* block = static_cast<uint8_t*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, size_t(size) + 1));
    for (long i = 0; i < size; ++i)
        block[i] = uint8_t(next_byte(cinfo));
    // Exif data is parsed when no JFIF marker came before it; otherwise the segment is just
    // consumed.
    if (!cinfo->saw_JFIF_marker) self->parse_exif(block, size);
    return TRUE;
}

void OJpegRdr::parse_exif(const uint8_t* block, long size) {
    delete reinterpret_cast<dTiffInfo*>(tiff_);
    delete exif_;
    // Cleared at once, so that a failure below leaves no pointer to a deleted record. A later Exif
    // segment replaces an earlier one.
    tiff_ = nullptr;
    exif_ = nullptr;
    // Allocated without exceptions, which must not pass through libjpeg's C frames.
    auto* tiff = new (std::nothrow) dTiffInfo;
    auto* exif = new (std::nothrow) ExifDirInfo;
    if (!tiff || !exif) {
        delete tiff;
        delete exif;
        error_.status.set(OCodecNoMemory, 0);
        return;
    }
    // A failure is left in the status and both records are dropped together. It does not stop
    // libjpeg, so read_header can still succeed.
    if (!read_exif_block(block, size, tiff, exif, &error_.status)) {
        delete tiff;
        delete exif;
        return;
    }
    tiff_ = tiff;
    exif_ = exif;
}

// Writer ---------------------------------------------------------------------------------

OJpegWtr::OJpegWtr() {
    cinfo_.err = &error_.pub;
}

OJpegWtr::~OJpegWtr() {
    clear_records();
    exif_flag_ = false;
    if (created_) jpeg_destroy_compress(&cinfo_);
}

// The pointers are cleared after deletion, since set_exif and the destructor may both come here.
void OJpegWtr::clear_records() {
    delete tiff_;
    delete exif_;
    delete gps_;
    tiff_ = nullptr;
    exif_ = nullptr;
    gps_ = nullptr;
}

bool OJpegWtr::create() {
    return guarded<jpeg_compress_struct>(
        error_, &cinfo_,
        [](j_compress_ptr c, void* self) {
            jpeg_create_compress(c);
            static_cast<OJpegWtr*>(self)->created_ = true;
        },
        this);
}

bool OJpegWtr::set_progress(void* user, OProgressCallback callback) {
    cinfo_.progress = &progress_.pub;
    return progress_.hook.set(user, callback);
}

bool OJpegWtr::set_destination(OutputData* stream) {
    destination_.stream = stream;
    // destination_init does nothing, so the buffer is marked empty here, before
    // jpeg_start_compress writes its first bytes.
    destination_.pub.next_output_byte = destination_.buffer;
    destination_.pub.free_in_buffer = sizeof destination_.buffer;
    cinfo_.dest = &destination_.pub;
    return true;
}

// jpeg_set_defaults needs the input colour space and resets the coding parameters, so this comes
// before the sampling, quality, density, progression and Exif settings. Kinds other than 2 and
// kPixelInput are three components stored without conversion.
bool OJpegWtr::set_colour_space(int kind) {
    cinfo_.input_components = kind == kPixelInput ? 4 : 3;
    cinfo_.in_color_space = kind == 2 ? JCS_RGB : kind == kPixelInput ? JCS_EXT_BGRX : JCS_UNKNOWN;
    return guarded<jpeg_compress_struct>(
        error_, &cinfo_, [](j_compress_ptr c, void*) { jpeg_set_defaults(c); }, nullptr);
}

bool OJpegWtr::set_size(int width, int height) {
    cinfo_.image_width = JDIMENSION(width);
    cinfo_.image_height = JDIMENSION(height);
    return true;
}

// comp_info exists once set_colour_space has run. Factors of 2 and 2 halve the chroma in both
// directions.
bool OJpegWtr::set_sampling(int h, int v) {
    cinfo_.comp_info[0].h_samp_factor = h;
    cinfo_.comp_info[0].v_samp_factor = v;
    for (int ci = 1; ci < 3; ++ci)
        cinfo_.comp_info[ci].h_samp_factor = cinfo_.comp_info[ci].v_samp_factor = 1;
    return true;
}

// Turns a shift into a percentage for the quantization tables. The factor 0.8408964 is the fourth
// root of one half, so four steps halve the scale: 0 gives 100, 4 gives 50, -4 gives 200. Higher
// shifts mean finer tables.
int OJpegWtr::quality_shift_scale(int n) {
    double s = 100.0;
    if (n > 0) {
        // Whole halvings are split off and 1 to 4 single steps remain. For 5, k is 1 and one step
        // is left: 50 x 0.8408964, rounded to 42.
        const int k = n > 4 ? (n - 1) / 4 : 0;
        s = 100.0 * std::pow(0.5, k) * std::pow(0.8408964, n - 4 * k);
    } else if (n < 0) {
        // Doubles past the target and then steps back by 0 to 3. For -1, k is 1 and three steps
        // remain: 200 x 0.5946, rounded to 119.
        const int k = (3 - n) / 4;
        s = 100.0 * std::pow(2.0, k) * std::pow(0.8408964, n + 4 * k);
    }
    const int scale = int(s + 0.5);
    // Large shifts would round to zero; 1 is the smallest scale given out.
    return scale < 1 ? 1 : scale;
}

bool OJpegWtr::set_quality_shift(int n) {
    int scale = quality_shift_scale(n);
    // TRUE holds the scaled entries to 255, the limit for baseline files.
    return guarded<jpeg_compress_struct>(
        error_, &cinfo_,
        [](j_compress_ptr c, void* a) { jpeg_set_linear_quality(c, *static_cast<int*>(a), TRUE); },
        &scale);
}

bool OJpegWtr::add_quant_table(int which, const uint32_t table[64], int scale, bool baseline) {
    struct Call {
        int which;
        unsigned int table[64];
        int scale;
        bool baseline;
    } call{which, {}, scale, baseline};
    // Copied into the unsigned int array that libjpeg's call takes.
    for (int i = 0; i < 64; ++i)
        call.table[i] = table[i];
    return guarded<jpeg_compress_struct>(
        error_, &cinfo_,
        [](j_compress_ptr c, void* a) {
            auto* call = static_cast<Call*>(a);
            jpeg_add_quant_table(c, call->which, call->table, call->scale, call->baseline);
        },
        &call);
}

bool OJpegWtr::simple_progression() {
    return guarded<jpeg_compress_struct>(
        error_, &cinfo_, [](j_compress_ptr c, void*) { jpeg_simple_progression(c); }, nullptr);
}

bool OJpegWtr::set_density(int x, int y, int unit) {
    cinfo_.X_density = UINT16(x);
    cinfo_.Y_density = UINT16(y);
    cinfo_.density_unit = UINT8(unit);
    return true;
}

// Needs both the TIFF and the Exif record; GPS is optional. Call before start(), which writes the
// segment.
bool OJpegWtr::set_exif(const _STiffInfo* tiff, const ExifDirInfo* exif, const _SGpsInfo* gps) {
    clear_records();
    if (!tiff || !exif) {
        error_.status.set(OCodecRange, 0);
        return false;
    }
    tiff_ = new (std::nothrow) dTiffInfo;
    exif_ = new (std::nothrow) ExifDirInfo;
    if (gps) gps_ = new (std::nothrow) dGpsInfo;
    // The null tests come first, so a failed allocation is not used. A failure at this point drops
    // the records together and is reported as lack of memory.
    if (!tiff_ || !exif_ || (gps && !gps_) || !tiff_->Save(tiff) || !exif_->Set(exif) ||
        (gps && !gps_->Save(gps))) {
        clear_records();
        error_.status.set(OCodecNoMemory, 0);
        return false;
    }
    // Keeps the JFIF marker out, so that the Exif segment can directly follow the start of the
    // image.
    cinfo_.write_JFIF_header = FALSE;
    exif_flag_ = true;
    return true;
}

bool OJpegWtr::start() {
    if (!guarded<jpeg_compress_struct>(
            error_, &cinfo_, [](j_compress_ptr c, void*) { jpeg_start_compress(c, TRUE); },
            nullptr))
        return false;
    if (!exif_flag_) return true;
    // libjpeg accepts extra markers after jpeg_start_compress and before the first row, so the
    // segment must be written here.
    if (!write_exif_app1(*this)) return false;
    // progressive_mode is settled by jpeg_start_compress from the scan script, so it can be tested
    // only now.
    if (!cinfo_.progressive_mode) install_exif_headers(&cinfo_);
    return true;
}

bool OJpegWtr::write_marker(int marker, const uint8_t* head, int head_length, const uint8_t* data,
                            long length) {
    struct Call {
        int marker;
        const uint8_t* head;
        int head_length;
        const uint8_t* data;
        long length;
    } call{marker, head, head_length, data, length};
    return guarded<jpeg_compress_struct>(
        error_, &cinfo_,
        [](j_compress_ptr c, void* a) {
            auto* call = static_cast<Call*>(a);
            // Head and data form one segment, and libjpeg adds the two bytes of the length itself:
            // 6 and 100 bytes pass 106 and store 108. Exactly that many bytes must follow. A sum
            // above 65533 is refused and gives false.
            jpeg_write_m_header(c, call->marker, unsigned(call->head_length + call->length));
            for (int i = 0; i < call->head_length; ++i)
                jpeg_write_m_byte(c, call->head[i]);
            for (long i = 0; i < call->length; ++i)
                jpeg_write_m_byte(c, call->data[i]);
        },
        &call);
}

bool OJpegWtr::write_row(const uint8_t* row) {
    struct Call {
        JSAMPROW row;
        // Stays 0 if libjpeg takes no row, as happens once the full height has been written; the
        // result is then false.
        JDIMENSION got;
    } call{const_cast<JSAMPROW>(row), 0};
    return guarded<jpeg_compress_struct>(
               error_, &cinfo_,
               [](j_compress_ptr c, void* a) {
                   auto* call = static_cast<Call*>(a);
                   call->got = jpeg_write_scanlines(c, &call->row, 1);
               },
               &call) &&
           call.got == 1;
}

// Writes what is left, through destination_term at the end. Fewer rows than the image height are
// an error. A progressive file is coded largely here, so the progress callback can still cancel
// it.
bool OJpegWtr::finish() {
    return guarded<jpeg_compress_struct>(
        error_, &cinfo_, [](j_compress_ptr c, void*) { jpeg_finish_compress(c); }, nullptr);
}
