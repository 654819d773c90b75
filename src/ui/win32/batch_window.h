#pragma once

// Batch Mode: TFrmbatch lists mail files, each paired with the directory its messages go
// to, and processes them in one run with export's ExportBatchRow; TFrmaddfile ("Please add
// DBX file") is the only way rows reach the list. Both are made hidden at start-up.

#include <string>

#include <windows.h>

namespace dorvane::ui::win32 {

class UserInteraction;

// What the batch windows see of the main window.
class BatchHost {
  public:
    virtual ~BatchHost() = default;
    virtual HWND HostWindow() const = 0;
    virtual UserInteraction& Interaction() = 0;
    // The status bar's note on the last run.
    virtual void ShowOutcome(const std::string& text) = 0;
};

class TFrmbatch;

class TFrmaddfile {
  public:
    TFrmaddfile(TFrmbatch& batch, BatchHost& host);
    TFrmaddfile(const TFrmaddfile&) = delete;
    TFrmaddfile& operator=(const TFrmaddfile&) = delete;
    ~TFrmaddfile();

    HWND Handle() const { return window_; }
    void Attach(HWND window) { window_ = window; }
    void Show();
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    void SourceBrowseClick();
    void SaveToBrowseClick();
    void AddFileClick();

    TFrmbatch& batch_;
    BatchHost& host_;
    HWND window_ = nullptr;
    HWND textsourcefile = nullptr;
    HWND textsaveto = nullptr;
    HFONT font_ = nullptr;
};

class TFrmbatch {
  public:
    explicit TFrmbatch(BatchHost& host);
    TFrmbatch(const TFrmbatch&) = delete;
    TFrmbatch& operator=(const TFrmbatch&) = delete;
    ~TFrmbatch();

    HWND Handle() const { return window_; }
    void Attach(HWND window) { window_ = window; }
    HWND AddFileHandle() const { return Frmaddfile_->Handle(); }
    // The Batch Mode command: shown centred over the main window, or brought to the front.
    void Show();
    // Appends a row with both texts exactly as given.
    void AppendRow(const std::wstring& sourceFile, const std::wstring& saveTo);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    void RemoveClick();
    void StartClick();

    BatchHost& host_;
    HWND window_ = nullptr;
    HWND ListFile = nullptr;
    HFONT font_ = nullptr;
    TFrmaddfile* Frmaddfile_ = nullptr;
};

}  // namespace dorvane::ui::win32
