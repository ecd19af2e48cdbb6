#pragma once
// Image acquisition from scanners and cameras. The session keeps the acquisition protocol's
// seven states and drives them over the SANE library:
//   1 nothing loaded, 2 manager loaded (sane_init), 3 manager open, 4 source open
//   (sane_open), 5 source enabled, 6 transfer ready (sane_start succeeded), 7 transferring
//   (sane_read until the frame ends).
// An enabled source has no user interface of its own: as soon as the program's event loop
// runs, it reports a frame ready (or, when it has none, asks to be closed) through
// `ProcessMessage`. Each frame arrives at `OnImage` as a packed bitmap; a source with a
// document feeder delivers page after page until the feeder is empty.
// The device search alone runs on a worker thread (`AwaitSourceSearch`); every other call
// into the library first waits for it, as the library takes one call at a time.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model/global_memory.h"

/// Return codes of the session's calls, as the protocol names them.
enum TwainReturn : uint16_t {
    TWRC_SUCCESS = 0,
    TWRC_FAILURE = 1,
    TWRC_CANCEL = 3,
    TWRC_DSEVENT = 4,
    TWRC_NOTDSEVENT = 5,
    TWRC_XFERDONE = 6,
    TWRC_ENDOFLIST = 7,
};

/// What `OnError` reports.
enum TwainError : int {
    kTwainManagerFailed = 0, ///< the source manager could not be opened
    kTwainSourceFailed = 1,  ///< the source could not be opened (or was declined)
    kTwainEnableFailed = 2,  ///< the source could not be enabled
    kTwainScanFailed = 3,    ///< the source failed while scanning
    kTwainNoSource = 4,      ///< the manager lists no source to choose
};

/// The user-interface record given to the source when it is enabled.
struct TwainUserInterface {
    uint16_t ShowUI = 0;
    /// The source's own dialogs would be modeless: the session runs inside the program's
    /// event loop and never waits in a loop of its own.
    uint16_t ModalUI = 0;
    QWidget* hParent = nullptr;
};

class CQarTwainSession {
  public:
    /// Asks for the source to use: the names in list order and the default one; nothing
    /// when the user cancels.
    using SourceChooser = std::function<std::optional<std::string>(
        const std::vector<std::string>& names, const std::string& default_name, QWidget* parent)>;

    CQarTwainSession();
    /// Closes the source and the manager and unloads it.
    virtual ~CQarTwainSession();
    CQarTwainSession(const CQarTwainSession&) = delete;
    CQarTwainSession& operator=(const CQarTwainSession&) = delete;

    int GetState() const { return state_; }
    /// Stores the state, then tells `OnStateChanged`.
    void SetState(int state);
    uint16_t GetLastReturnCode() const { return last_return_; }
    const TwainUserInterface& GetUserInterface() const { return user_interface_; }
    void SetShowUI(int show) { show_ui_ = show; }
    /// The name of the open (or wanted) source; empty for the default source.
    const std::string& GetSourceName() const { return source_name_; }
    /// The SANE handle of the open source (null below state 4), for options the program
    /// sets itself, such as the scan mode or the paper source.
    void* GetSourceHandle() const { return device_; }

    void SetParentWindow(QWidget* parent) { parent_override_ = parent; }
    /// `window`, else the parent set, else the program's active window.
    QWidget* ResolveParent(QWidget* window) const;

    /// Loads the manager once; a manager that failed to load stays unavailable for the
    /// rest of the process.
    bool IsTwainAvailable();
    bool LoadSourceManager();
    bool OpenSourceManager(QWidget* window = nullptr);
    /// In state 3: opens the first source the manager lists.
    bool OpenDefaultSource();
    bool EnableSource(QWidget* window = nullptr);
    bool DisableSource();
    bool CloseSource();
    bool CloseSourceManager(QWidget* window = nullptr);
    bool UnloadSourceManager();
    /// In state 7: ends the transfer; the state becomes 6 when another page waits, else 5.
    bool EndTransfer();
    /// Ends the transfer, then drops the pending ones (state 5).
    bool ResetTransfers();
    /// Steps down to `target`; false as soon as one step fails.
    bool DropToState(int target, QWidget* window = nullptr);
    void CloseAll();

    /// Lets an enabled source speak: a frame ready starts `TransferImages`, a source with
    /// nothing to scan asks to be closed (`OnCloseRequest`). False below state 5.
    bool ProcessMessage();

    /// Opens the manager when needed, then the default source (unless one is open) and
    /// enables it. An acquisition that fails reports through `OnError` and returns to the
    /// state it started in.
    bool Acquire(QWidget* window = nullptr);

    /// The names are the devices' own ("test:0"); `GetSourceLabel` gives what a user
    /// knows them by.
    bool GetFirstSourceName(QWidget* window, std::string* name);
    bool GetNextSourceName(std::string* name);
    /// The manager's default source; the state returns to what it was.
    bool GetDefaultSourceName(QWidget* window, std::string* name);
    /// Opens the source whose name equals `name` exactly; false when the list has none.
    bool OpenSourceByName(QWidget* window, const std::string& name);
    /// The maker and model of a listed source ("Noname frontend-tester"), with its name
    /// when another source has the same ones; the name itself when the device gives none.
    std::string GetSourceLabel(const std::string& name) const;
    /// Lists the sources once, lets the user choose one (`SetSourceChooser`, by default
    /// the source dialog), opens it and acquires; with no source listed it reports
    /// kTwainNoSource instead of asking, and a search cancelled is no source chosen.
    /// Returns 0.
    int SelectSourceAndAcquire(QWidget* window = nullptr);
    void SetSourceChooser(SourceChooser chooser) { chooser_ = std::move(chooser); }

  protected:
    /// Asked after the source opened; true by default.
    virtual bool CanEnableSource() { return true; }
    /// Transfers every pending frame to `OnImage`.
    virtual void TransferImages();
    /// The source asks to be closed; closes it by default.
    virtual void OnCloseRequest() { CloseSource(); }
    /// Receives one packed bitmap and owns it; frees it by default.
    virtual void OnImage(HGLOBAL dib) { dWin::GlobalFree(dib); }
    virtual void OnStateChanged(int) {}
    virtual void OnError(int) {}
    /// Waits for the device search running on `search`, a worker thread: a search may
    /// take seconds while the devices are looked for on the network. True once it
    /// finished; false when the user gave up on it (its result is then dropped). Waits
    /// plainly by default.
    virtual bool AwaitSourceSearch(QThread& search);

  private:
    /// Reads the started frame into a bitmap: XFERDONE with the bitmap (state 7), CANCEL
    /// without one (state 7), or FAILURE (state 6).
    uint16_t native_transfer(HGLOBAL* dib);
    bool list_sources();
    bool open_source(const std::string& name);
    bool source_has_feeder() const;
    /// Records a call's return code; true on success.
    bool result(uint16_t code);

    int state_ = 0;
    int saved_state_ = 0;
    uint16_t last_return_ = TWRC_SUCCESS;
    TwainUserInterface user_interface_;
    int show_ui_ = 1;
    QWidget* parent_override_ = nullptr;
    void* device_ = nullptr;
    std::string source_name_;
    std::vector<std::string> sources_;
    std::vector<std::string> labels_; ///< of sources_, in the same order
    size_t next_source_ = 0;
    SourceChooser chooser_;
    /// Carries the source's "ready" event through the event loop; gone with the session.
    QObject events_;
};

/// The session as a base of the programs' main windows.
/// How a program words the failures of an acquisition for its user: one text for each
/// `TwainError` shown, and one for any other.
struct TwainErrorTexts {
    QString manager_failed;
    QString source_failed;
    QString enable_failed;
    QString no_source;
    QString other;
};

/// The text of `texts` for the error `code`.
const QString& TwainErrorText(const TwainErrorTexts& texts, int code);

class CQarTwainClient : public CQarTwainSession {
  public:
    /// Failures are told in a message box with the information icon over `frame`, titled
    /// with the program's name, in the words of `texts`.
    CQarTwainClient(QWidget& frame, TwainErrorTexts texts);
    ~CQarTwainClient() override = default;

    /// Shows a failure to the user; tests replace it.
    void SetMessageBox(std::function<void(const QString&)> show) { message_box_ = std::move(show); }

    /// A program's acquisition command: the first call opens the source manager (a failure
    /// goes to `OnError` as kTwainManagerFailed), every call lets the user choose a source
    /// and acquires from it.
    void Acquire(QWidget* frame);

  protected:
    /// Tells the user of the failure in the program's words.
    void OnError(int code) override;
    /// Keeps the window responsive, with "Looking for scanners..." and Cancel over it when
    /// the search takes more than a moment.
    bool AwaitSourceSearch(QThread& search) override;

  private:
    QWidget& frame_;
    std::function<void(const QString&)> message_box_;
    TwainErrorTexts texts_;
    bool manager_tried_ = false;
};
