#include "toolkit/twain/twain_session.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/idle/idle_updates.h"
#include "platform/settings/application_title.h"
#include "toolkit/twain/scan_frame.h"
#include "toolkit/twain/twain_source_dlg.h"

namespace {

/// Process-wide: whether the manager loaded (0 not asked, 1 yes, -1 no) and how many
/// sessions hold it loaded (the library is initialised once for all of them).
int manager_available = 0;
int manager_users = 0;

constexpr size_t kReadChunk = 64 * 1024;

SANE_Handle handle_of(void* device) {
    return static_cast<SANE_Handle>(device);
}

/// "vendor model" of a device; its name when it gives neither.
std::string device_label(const SANE_Device& device) {
    std::string label = device.vendor ? device.vendor : "";
    // Appended piece by piece: GCC 12 at -O3 takes the temporary of `" " + model` for an
    // overlapping copy (a false -Wrestrict).
    if (device.model && *device.model) {
        if (!label.empty()) label += ' ';
        label += device.model;
    }
    return label.empty() ? device.name : label;
}

/// The devices a search found, in the library's order: their names and labels.
struct FoundDevices {
    bool listed = false;
    std::vector<std::string> names;
    std::vector<std::string> labels;
};

FoundDevices list_devices() {
    FoundDevices found;
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices) return found;
    found.listed = true;
    for (size_t i = 0; devices[i]; ++i)
        if (devices[i]->name) {
            found.names.emplace_back(devices[i]->name);
            found.labels.push_back(device_label(*devices[i]));
        }
    return found;
}

/// The library's device search, which can take seconds, runs on a thread of its own so
/// that the window stays responsive. The library takes one call at a time in the whole
/// process: every other call first waits for the last search (`join_search`). The thread
/// writes `found` only; it is read once the thread has been waited for.
struct DeviceSearch {
    FoundDevices found;
    std::unique_ptr<QThread> thread{QThread::create([this] { found = list_devices(); })};
};
std::unique_ptr<DeviceSearch> last_search;

/// Waits for the last search, which a user may have stopped waiting for.
void join_search() {
    if (last_search) last_search->thread->wait();
}

} // namespace

CQarTwainSession::CQarTwainSession() {
    SetState(1);
}

CQarTwainSession::~CQarTwainSession() {
    CloseSourceManager(nullptr);
    UnloadSourceManager();
}

void CQarTwainSession::SetState(int state) {
    state_ = state;
    OnStateChanged(state);
}

QWidget* CQarTwainSession::ResolveParent(QWidget* window) const {
    if (window) return window;
    if (parent_override_) return parent_override_;
    return QApplication::activeWindow();
}

bool CQarTwainSession::result(uint16_t code) {
    last_return_ = code;
    return code == TWRC_SUCCESS;
}

bool CQarTwainSession::IsTwainAvailable() {
    if (state_ >= 2) return true;
    return LoadSourceManager();
}

bool CQarTwainSession::LoadSourceManager() {
    if (state_ >= 2) return true;
    if (manager_available < 0) return false;
    join_search();
    if (manager_users == 0) {
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) {
            manager_available = -1;
            return false;
        }
    }
    manager_available = 1;
    ++manager_users;
    SetState(2);
    return true;
}

bool CQarTwainSession::OpenSourceManager(QWidget* window) {
    if (state_ < 2 && !LoadSourceManager()) return false;
    if (state_ == 2) {
        user_interface_.hParent = ResolveParent(window);
        if (result(TWRC_SUCCESS)) SetState(3);
    }
    return state_ > 2;
}

bool CQarTwainSession::list_sources() {
    sources_.clear();
    labels_.clear();
    next_source_ = 0;
    if (state_ < 3) return result(TWRC_FAILURE);
    join_search(); // the result of a search given up on is dropped with it
    last_search = std::make_unique<DeviceSearch>();
    last_search->thread->start();
    if (!AwaitSourceSearch(*last_search->thread)) return result(TWRC_CANCEL);
    join_search();
    FoundDevices found = std::move(last_search->found);
    if (!found.listed) return result(TWRC_FAILURE);
    sources_ = std::move(found.names);
    labels_ = std::move(found.labels);
    // Two devices of the same maker and model are told apart by their names.
    const std::vector<std::string> plain = labels_;
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != sources_[i] && std::count(plain.begin(), plain.end(), plain[i]) > 1)
            labels_[i] += " (" + sources_[i] + ")";
    return result(TWRC_SUCCESS);
}

std::string CQarTwainSession::GetSourceLabel(const std::string& name) const {
    const auto found = std::find(sources_.begin(), sources_.end(), name);
    return found == sources_.end() ? name : labels_[size_t(found - sources_.begin())];
}

bool CQarTwainSession::open_source(const std::string& name) {
    join_search();
    SANE_Handle handle = nullptr;
    if (state_ != 3 || sane_open(name.c_str(), &handle) != SANE_STATUS_GOOD)
        return result(TWRC_FAILURE);
    device_ = handle;
    source_name_ = name;
    SetState(4);
    return result(TWRC_SUCCESS);
}

bool CQarTwainSession::OpenDefaultSource() {
    if (state_ != 3) return false;
    source_name_.clear();
    if (list_sources() && !sources_.empty())
        open_source(sources_.front());
    else
        result(TWRC_FAILURE);
    return state_ == 4;
}

bool CQarTwainSession::EnableSource(QWidget* window) {
    if (state_ != 4) return false;
    user_interface_.ShowUI = uint16_t(show_ui_);
    user_interface_.hParent = ResolveParent(window);
    SetState(5);
    result(TWRC_SUCCESS);
    // The source speaks once the program's event loop runs again; what it delivered then
    // shows in the commands' states.
    QTimer::singleShot(0, &events_, [this] {
        ProcessMessage();
        platform::RequestIdleUpdate();
    });
    return true;
}

bool CQarTwainSession::DisableSource() {
    join_search();
    if (state_ == 5) {
        sane_cancel(handle_of(device_));
        result(TWRC_SUCCESS);
        SetState(4);
    }
    return state_ < 5;
}

bool CQarTwainSession::CloseSource() {
    join_search();
    last_return_ = TWRC_SUCCESS;
    if (state_ == 5) DisableSource();
    if (state_ == 4) {
        sane_close(handle_of(device_));
        device_ = nullptr;
        SetState(3);
    }
    return state_ < 4;
}

bool CQarTwainSession::CloseSourceManager(QWidget* window) {
    DropToState(4, window);
    CloseSource();
    if (state_ == 3) {
        sources_.clear();
        SetState(2);
    }
    return state_ < 3;
}

bool CQarTwainSession::UnloadSourceManager() {
    last_return_ = TWRC_SUCCESS;
    join_search();
    if (state_ == 2) {
        if (--manager_users == 0) {
            last_search.reset();
            sane_exit();
        }
        SetState(1);
    }
    return state_ == 1;
}

bool CQarTwainSession::source_has_feeder() const {
    SANE_Handle handle = handle_of(device_);
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option) return false;
        if (!option->name || std::strcmp(option->name, SANE_NAME_SCAN_SOURCE) != 0 ||
            option->type != SANE_TYPE_STRING || option->size <= 0 || option->size > 4096)
            continue;
        std::string value(size_t(option->size), '\0');
        if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
            SANE_STATUS_GOOD)
            return false;
        value.resize(std::strlen(value.c_str()));
        return value.find("Feeder") != std::string::npos || value.find("ADF") != std::string::npos;
    }
}

bool CQarTwainSession::EndTransfer() {
    join_search();
    if (state_ == 7) {
        // A feeder may hold another page; a flatbed has one frame per acquisition.
        const bool more = source_has_feeder() && sane_start(handle_of(device_)) == SANE_STATUS_GOOD;
        if (!more) sane_cancel(handle_of(device_));
        result(TWRC_SUCCESS);
        SetState(more ? 6 : 5);
    }
    return state_ < 7;
}

bool CQarTwainSession::ResetTransfers() {
    EndTransfer();
    if (state_ == 6) {
        sane_cancel(handle_of(device_));
        result(TWRC_SUCCESS);
        SetState(5);
    }
    return state_ < 6;
}

bool CQarTwainSession::DropToState(int target, QWidget* window) {
    while (state_ > target) {
        bool stepped = false;
        switch (state_) {
        case 7:
            stepped = EndTransfer();
            break;
        case 6:
            stepped = ResetTransfers();
            break;
        case 5:
            stepped = DisableSource();
            break;
        case 4:
            stepped = CloseSource();
            break;
        case 3:
            stepped = CloseSourceManager(window);
            break;
        case 2:
            stepped = UnloadSourceManager();
            break;
        default:
            return false;
        }
        if (!stepped) return false;
    }
    return true;
}

void CQarTwainSession::CloseAll() {
    CloseSourceManager(nullptr);
    UnloadSourceManager();
}

bool CQarTwainSession::ProcessMessage() {
    if (state_ < 5) return false;
    if (state_ > 5) {
        last_return_ = TWRC_NOTDSEVENT;
        return false;
    }
    join_search();
    const SANE_Status status = sane_start(handle_of(device_));
    if (status == SANE_STATUS_GOOD) {
        SetState(6);
        TransferImages();
    } else if (status != SANE_STATUS_NO_DOCS && status != SANE_STATUS_CANCELLED) {
        OnError(kTwainScanFailed);
    }
    // The source has no window to stay open in: when it has delivered, it asks to close.
    if (state_ == 5) OnCloseRequest();
    last_return_ = TWRC_DSEVENT;
    return true;
}

uint16_t CQarTwainSession::native_transfer(HGLOBAL* dib) {
    *dib = nullptr;
    if (state_ != 6) return TWRC_FAILURE;
    SANE_Handle handle = handle_of(device_);
    SANE_Parameters parameters{};
    if (sane_get_parameters(handle, &parameters) != SANE_STATUS_GOOD || !parameters.last_frame ||
        (parameters.format != SANE_FRAME_GRAY && parameters.format != SANE_FRAME_RGB))
        return TWRC_FAILURE;
    ScanFrameFormat format;
    format.colour = parameters.format == SANE_FRAME_RGB;
    format.depth = parameters.depth;
    format.pixels_per_line = parameters.pixels_per_line;
    format.bytes_per_line = parameters.bytes_per_line;
    if (!IsReadableScanFormat(format)) return TWRC_FAILURE;
    // The expected size when the scanner knows the height; hand scanners send until done.
    const size_t row = size_t(format.bytes_per_line);
    const size_t limit = std::min(kMaxScanBytes, row * size_t(kMaxScanSide));
    std::vector<uint8_t> data;
    if (parameters.lines > 0 && size_t(parameters.lines) <= size_t(kMaxScanSide))
        data.reserve(row * size_t(parameters.lines));
    SetState(7);
    uint8_t chunk[kReadChunk];
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, chunk, SANE_Int(sizeof chunk), &length);
        if (status == SANE_STATUS_EOF) break;
        if (status == SANE_STATUS_CANCELLED) return TWRC_CANCEL;
        if (status != SANE_STATUS_GOOD || length < 0 || size_t(length) > sizeof chunk ||
            data.size() + size_t(length) > limit) {
            SetState(6);
            return TWRC_FAILURE;
        }
        data.insert(data.end(), chunk, chunk + length);
    }
    *dib = PackScanFrame(format, data);
    if (!*dib) {
        SetState(6);
        return TWRC_FAILURE;
    }
    return TWRC_XFERDONE;
}

void CQarTwainSession::TransferImages() {
    do {
        HGLOBAL dib = nullptr;
        const uint16_t code = native_transfer(&dib);
        last_return_ = code;
        if (code == TWRC_FAILURE) {
            // A frame that cannot be read ends the acquisition instead of being asked for
            // again and again.
            ResetTransfers();
            OnError(kTwainScanFailed);
            return;
        }
        EndTransfer();
        if (code == TWRC_XFERDONE) OnImage(dib);
    } while (state_ == 6);
}

bool CQarTwainSession::Acquire(QWidget* window) {
    saved_state_ = state_;
    QWidget* parent = ResolveParent(window);
    if (state_ < 3 && !OpenSourceManager(parent)) {
        OnError(kTwainManagerFailed);
        DropToState(saved_state_, parent);
        return false;
    }
    if (state_ > 3 || (OpenDefaultSource() && CanEnableSource())) {
        if (state_ > 4 || EnableSource(parent)) return true;
        OnError(kTwainEnableFailed);
    } else {
        OnError(kTwainSourceFailed);
    }
    DropToState(saved_state_, parent);
    return false;
}

bool CQarTwainSession::GetFirstSourceName(QWidget* window, std::string* name) {
    if (!OpenSourceManager(window)) {
        OnError(kTwainManagerFailed);
        return false;
    }
    if (!list_sources()) return false;
    return GetNextSourceName(name);
}

bool CQarTwainSession::GetNextSourceName(std::string* name) {
    if (state_ < 3 || next_source_ >= sources_.size()) {
        last_return_ = TWRC_ENDOFLIST;
        return false;
    }
    *name = sources_[next_source_++];
    return result(TWRC_SUCCESS);
}

bool CQarTwainSession::GetDefaultSourceName(QWidget* window, std::string* name) {
    const int remembered = state_;
    bool found = false;
    if (!OpenSourceManager(window)) {
        OnError(kTwainManagerFailed);
    } else if (list_sources() && !sources_.empty()) {
        *name = sources_.front();
        found = true;
    }
    DropToState(remembered, window);
    return found;
}

bool CQarTwainSession::OpenSourceByName(QWidget* window, const std::string& name) {
    if (!OpenSourceManager(window)) {
        OnError(kTwainManagerFailed);
        return false;
    }
    std::string listed;
    bool more = GetFirstSourceName(window, &listed);
    while (more && listed != name)
        more = GetNextSourceName(&listed);
    if (!more) return false;
    open_source(listed);
    return state_ == 4;
}

int CQarTwainSession::SelectSourceAndAcquire(QWidget* window) {
    // The devices are listed once: a listing can take seconds, and the default source is
    // the first of the list.
    std::vector<std::string> names;
    std::string name;
    for (bool more = GetFirstSourceName(window, &name); more; more = GetNextSourceName(&name))
        names.push_back(name);
    if (names.empty()) {
        // A manager that would not open has said so already; a search the user cancelled
        // chose no source and needs no word.
        if (state_ >= 3 && last_return_ != TWRC_CANCEL) OnError(kTwainNoSource);
        return 0;
    }
    QWidget* parent = ResolveParent(window);
    std::vector<std::string> labels;
    for (const std::string& listed : names)
        labels.push_back(GetSourceLabel(listed));
    const std::optional<std::string> chosen =
        chooser_ ? chooser_(names, names.front(), parent)
                 : CQarTwainSourceDlg::Choose(names, labels, names.front(), parent);
    if (chosen && std::find(names.begin(), names.end(), *chosen) != names.end() &&
        open_source(*chosen))
        Acquire(window);
    return 0;
}

const QString& TwainErrorText(const TwainErrorTexts& texts, int code) {
    switch (code) {
    case kTwainManagerFailed:
        return texts.manager_failed;
    case kTwainSourceFailed:
        return texts.source_failed;
    case kTwainEnableFailed:
        return texts.enable_failed;
    case kTwainNoSource:
        return texts.no_source;
    default:
        return texts.other;
    }
}

bool CQarTwainSession::AwaitSourceSearch(QThread& search) {
    search.wait();
    return true;
}

CQarTwainClient::CQarTwainClient(QWidget& frame, TwainErrorTexts texts)
    : frame_(frame), message_box_([&frame](const QString& text) {
          QMessageBox::information(&frame, QString::fromStdString(platform::ApplicationTitle()),
                                   text);
      }),
      texts_(std::move(texts)) {}

bool CQarTwainClient::AwaitSourceSearch(QThread& search) {
    return CQarTwainSearchDlg::Await(search, &frame_);
}

void CQarTwainClient::OnError(int code) {
    message_box_(TwainErrorText(texts_, code));
}

void CQarTwainClient::Acquire(QWidget* frame) {
    // The manager is tried once per run; it stays open between acquisitions.
    if (!manager_tried_) {
        manager_tried_ = true;
        if (IsTwainAvailable()) {
            SetParentWindow(frame);
            if (!OpenSourceManager(frame)) OnError(kTwainManagerFailed);
        }
    }
    SelectSourceAndAcquire(frame);
}
