#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include "UndoWindowsMacros.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "../common/ReadPlatformFile.h"
#include "../common/RewriteSettings.h"
#include "../common/SettingsText.h"
#include "SettingsDialog.h"
#include "WideText.h"
#include "tarn/Options.h"
#include "tarn/String.h"
#include "tarn/Tarn.h"

namespace {

constexpr const wchar_t* kTitle = L"Kiva Settings";
// The class of every dialog box.
constexpr const wchar_t* kDialogClass = L"#32770";
constexpr const wchar_t* kOneDialog = L"Local\\Kiva Settings";
constexpr const char* kNewFileComment =
    "Kiva's settings for this user, over platform.cfg in Kiva's folder; written by Kiva Settings";
constexpr const char* kFaultNote = "Kiva Settings has left out what it could not read; OK saves a file without it.";
// The test hook: the dialog's values and text as it opens, and what it saved, to the debugger output.
constexpr const char* kTraceVariable = "TARN_TRACE_SETTINGS";

// The layout, in dialog units.
constexpr int kMargin = 7;
constexpr int kWidth = 262;
constexpr int kLabelWidth = 60;
constexpr int kEndWidth = 28;
constexpr int kValueWidth = 16;
constexpr int kSliderHeight = 18;
constexpr int kSliderRow = 21;
constexpr int kBoxHeight = 10;
constexpr int kBoxRow = 14;
constexpr int kTextHeight = 8;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
constexpr int kGapBeforeButtons = 6;
// A number's slider marks every tenth of its range at most.
constexpr int kMostTicks = 10;

bool Tracing() { return std::getenv(kTraceVariable) != nullptr; }

void Trace(const std::string& line) {
    if (Tracing()) OutputDebugStringA(("Kiva Settings: " + line + "\n").c_str());
}

std::wstring Wide(const std::string& text) {
    std::wstring wide;
    if (!WideFromUtf8(text.c_str(), wide)) wide.clear();
    return wide;
}

bool IsMissing(const std::string& path) {
    if (GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

struct Row {
    const Option* option;
    HWND control;    // the slider or the box
    HWND valueText;  // a slider's number beside it
};

struct Dialog {
    std::vector<Row> rows;
    PlatformSettings settings;  // in effect as the dialog opened
    std::vector<std::string> faults;
    bool userFileFaulty = false;
    std::string userFile;  // empty when the user has no such place
};

// The values in effect for this user: the table's defaults, the program folder's platform.cfg,
// the user's own file; every fault on the way into dialog.faults.
void ReadSettings(Dialog& dialog) {
    std::string module;
    if (Tarn::GetSystem()->GetModulePath(module)) {
        const size_t separator = LastPathSeparator(module);
        const std::string folderFile = (separator == std::string::npos ? std::string()
                                                                       : module.substr(0, separator + 1)) +
                                       "platform.cfg";
        ReadPlatformFilePastFaults(folderFile.c_str(), dialog.settings, dialog.faults);
    }
    if (!Tarn::GetSystem()->GetUserSettingsPath(dialog.userFile)) {
        dialog.userFile.clear();
        return;
    }
    if (IsMissing(dialog.userFile)) return;
    const size_t before = dialog.faults.size();
    ReadPlatformFilePastFaults(dialog.userFile.c_str(), dialog.settings, dialog.faults);
    dialog.userFileFaulty = dialog.faults.size() > before;
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// Writes the user's file with the shown keys set to settings' values and every other line as it
// was; a file that cannot be read as settings at all (UTF-16, too large) is written anew. The new
// bytes go to a file beside it first, which then takes its place, so that the user's file is
// never left half written. False with reason when it cannot be saved.
bool Save(const Dialog& dialog, const PlatformSettings& settings, std::string& reason) {
    if (dialog.userFile.empty()) {
        reason = "this user has no APPDATA folder";
        return false;
    }
    std::string bytes;
    if (!IsMissing(dialog.userFile)) {
        SettingsText text;
        std::string fault;
        if (text.Read(dialog.userFile.c_str(), fault)) bytes = text.Bytes();
    }
    std::vector<const Option*> shown;
    for (const Row& row : dialog.rows) shown.push_back(row.option);
    const std::string saved = RewriteSettings(bytes, shown, settings, kNewFileComment, "\r\n");

    const std::wstring file = Wide(dialog.userFile), partial = file + L".new";
    const std::wstring folder = FolderOf(file);
    if (!folder.empty()) CreateDirectoryW(folder.c_str(), nullptr);
    std::FILE* out = _wfopen(partial.c_str(), L"wb");
    if (!out) {
        reason = "cannot write " + dialog.userFile + ".new";
        return false;
    }
    const bool written = std::fwrite(saved.data(), 1, saved.size(), out) == saved.size();
    if (std::fclose(out) != 0 || !written) {
        DeleteFileW(partial.c_str());
        reason = "cannot write " + dialog.userFile + ".new";
        return false;
    }
    if (!MoveFileExW(partial.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(partial.c_str());
        reason = "cannot replace " + dialog.userFile;
        return false;
    }
    return true;
}

HWND Make(HWND dialog, const wchar_t* className, const std::string& text, DWORD style, int id, RECT place) {
    MapDialogRect(dialog, &place);
    HWND control = CreateWindowExW(0, className, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, place.left,
                                   place.top, place.right - place.left, place.bottom - place.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                   nullptr);
    SendMessageW(control, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    return control;
}

void Place(HWND dialog, HWND control, RECT place) {
    MapDialogRect(dialog, &place);
    // To the end of the Tab order, in the order placed.
    SetWindowPos(control, HWND_BOTTOM, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE);
}

void ShowValue(const Row& row, int value) {
    if (row.option->type == OptionType::kYesNo) {
        SendMessageW(row.control, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
        return;
    }
    SendMessageW(row.control, TBM_SETPOS, TRUE, value);
    SetWindowTextW(row.valueText, Wide(std::to_string(value)).c_str());
}

int ShownValue(const Row& row) {
    if (row.option->type == OptionType::kYesNo)
        return SendMessageW(row.control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    return static_cast<int>(SendMessageW(row.control, TBM_GETPOS, 0, 0));
}

std::string ShownValues(const Dialog& dialog) {
    std::string text;
    for (const Row& row : dialog.rows)
        text += std::string(text.empty() ? "" : ", ") + row.option->key + " = " +
                ValueText(*row.option, ShownValue(row));
    return text;
}

// The fault lines above the controls, as tall as their text wraps; the top of what follows.
int ShowFaults(HWND window, const Dialog& dialog, int top) {
    HWND faultText = GetDlgItem(window, KIVA_SETTINGS_FAULT);
    if (dialog.faults.empty()) {
        ShowWindow(faultText, SW_HIDE);
        return top;
    }
    std::string text;
    for (const std::string& fault : dialog.faults) text += fault + "\r\n";
    if (dialog.userFileFaulty) text += kFaultNote;
    RECT place{kMargin, top, kWidth - kMargin, top + kTextHeight};
    Place(window, faultText, place);
    SetWindowTextW(faultText, Wide(text).c_str());
    const int lines = static_cast<int>(SendMessageW(faultText, EM_GETLINECOUNT, 0, 0));
    place.bottom = top + lines * kTextHeight;
    Place(window, faultText, place);
    ShowWindow(faultText, SW_SHOW);
    if (Tracing()) {
        // What the control shows, line by line, read back from it.
        std::wstring shown(static_cast<size_t>(GetWindowTextLengthW(faultText)) + 1, L'\0');
        shown.resize(static_cast<size_t>(GetWindowTextW(faultText, &shown[0], static_cast<int>(shown.size()))));
        std::string readBack;
        if (!Utf8FromWide(shown.c_str(), readBack)) readBack.clear();
        for (size_t start = 0, end; start < readBack.size(); start = end + 2) {
            end = readBack.find("\r\n", start);
            if (end == std::string::npos) end = readBack.size();
            Trace("shows: " + readBack.substr(start, end - start));
        }
    }
    return place.bottom + kMargin;
}

// One row for each option that XScreenSaver's page shows: a slider for a number, with its ends'
// labels and its value, or a box for a yes/no.
int MakeRows(HWND window, Dialog& dialog, int top) {
    int id = KIVA_SETTINGS_DEFAULTS + 1;
    for (const Option& option : Options()) {
        // The frame rate's entry is laid out for XScreenSaver's page alone (microseconds between
        // frames on a slider that runs the other way): here max_fps stays the files'.
        if (option.pageLabel == nullptr || option.inverse.name) continue;
        Row row{&option, nullptr, nullptr};
        if (option.type == OptionType::kYesNo) {
            row.control = Make(window, L"BUTTON", option.pageLabel, BS_AUTOCHECKBOX | WS_TABSTOP, id++,
                               {kMargin, top, kWidth - kMargin, top + kBoxHeight});
            top += kBoxRow;
        } else {
            const int text = top + (kSliderHeight - kTextHeight) / 2;
            int x = kMargin;
            Make(window, L"STATIC", option.pageLabel, SS_LEFT, -1, {x, text, x + kLabelWidth, text + kTextHeight});
            x += kLabelWidth;
            Make(window, L"STATIC", option.lowLabel ? option.lowLabel : "", SS_RIGHT, -1,
                 {x, text, x + kEndWidth, text + kTextHeight});
            x += kEndWidth + 2;
            const int sliderEnd = kWidth - kMargin - kValueWidth - kEndWidth - 4;
            row.control = Make(window, TRACKBAR_CLASSW, "", TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, id++,
                               {x, top, sliderEnd, top + kSliderHeight});
            SendMessageW(row.control, TBM_SETRANGEMIN, FALSE, option.low);
            SendMessageW(row.control, TBM_SETRANGEMAX, TRUE, option.high);
            SendMessageW(row.control, TBM_SETLINESIZE, 0, 1);
            const int span = option.high - option.low;
            SendMessageW(row.control, TBM_SETPAGESIZE, 0, span > kMostTicks ? span / kMostTicks : 1);
            SendMessageW(row.control, TBM_SETTICFREQ, span > kMostTicks ? span / kMostTicks : 1, 0);
            x = sliderEnd + 2;
            Make(window, L"STATIC", option.highLabel ? option.highLabel : "", SS_LEFT, -1,
                 {x, text, x + kEndWidth, text + kTextHeight});
            x += kEndWidth + 2;
            row.valueText = Make(window, L"STATIC", "", SS_RIGHT, -1, {x, text, kWidth - kMargin, text + kTextHeight});
            top += kSliderRow;
        }
        dialog.rows.push_back(row);
    }
    return top;
}

// The buttons below the rows (Defaults on the left, OK and Cancel on the right, Tab taking them
// in that order after the rows), and the dialog's height to hold it all, centred again.
void PlaceButtons(HWND window, int top) {
    top += kGapBeforeButtons;
    const int right = kWidth - kMargin;
    Place(window, GetDlgItem(window, KIVA_SETTINGS_DEFAULTS),
          {kMargin, top, kMargin + kButtonWidth, top + kButtonHeight});
    Place(window, GetDlgItem(window, IDOK),
          {right - 2 * kButtonWidth - kButtonGap, top, right - kButtonWidth - kButtonGap, top + kButtonHeight});
    Place(window, GetDlgItem(window, IDCANCEL), {right - kButtonWidth, top, right, top + kButtonHeight});
    RECT client{0, 0, kWidth, top + kButtonHeight + kMargin};
    MapDialogRect(window, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    AdjustWindowRectEx(&client, style, FALSE, exStyle);
    const int width = client.right - client.left, height = client.bottom - client.top;
    // Over the owner's middle, or the screen's; kept inside the work area.
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT around = area;
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner) GetWindowRect(owner, &around);
    int x = (around.left + around.right - width) / 2, y = (around.top + around.bottom - height) / 2;
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - width));
    y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - height));
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        dialog = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        const int top = ShowFaults(window, *dialog, kMargin);
        PlaceButtons(window, MakeRows(window, *dialog, top));
        for (const Row& row : dialog->rows) ShowValue(row, GetOption(*row.option, dialog->settings));
        if (HWND owner = GetWindow(window, GW_OWNER))
            Trace("owned by " + std::to_string(reinterpret_cast<ULONG_PTR>(owner)));
        Trace("open: " + ShownValues(*dialog));
        // The first control has the focus, as Windows' dialogs start (the Firecrackers slider).
        if (!dialog->rows.empty()) SetFocus(dialog->rows.front().control);
        SetForegroundWindow(window);
        return FALSE;
    }
    case WM_HSCROLL:
        for (const Row& row : dialog->rows)
            if (row.control == reinterpret_cast<HWND>(lParam)) ShowValue(row, ShownValue(row));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            PlatformSettings chosen = dialog->settings;
            for (const Row& row : dialog->rows) SetOption(*row.option, ShownValue(row), chosen);
            std::string reason;
            if (!Save(*dialog, chosen, reason)) {
                Trace("not saved: " + reason);
                MessageBoxW(window, Wide("Your settings were not saved: " + reason + ".").c_str(), kTitle,
                            MB_OK | MB_ICONERROR);
                return TRUE;
            }
            Trace("saved: " + ShownValues(*dialog));
            EndDialog(window, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            Trace("cancelled");
            EndDialog(window, IDCANCEL);
            return TRUE;
        case KIVA_SETTINGS_DEFAULTS:
            for (const Row& row : dialog->rows) ShowValue(row, row.option->byDefault);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

int RunSettingsDialog(unsigned long long owner) {
    // One dialog at a time: a second asks for the first to come forward instead.
    HANDLE claim = CreateMutexW(nullptr, FALSE, kOneDialog);
    if (claim && GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND open = FindWindowW(kDialogClass, kTitle)) SetForegroundWindow(open);
        Trace("already open");
        CloseHandle(claim);
        return 0;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HWND ownerWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(owner));
    if (ownerWindow && !IsWindow(ownerWindow)) {
        Trace("no window " + std::to_string(owner) + " to be owned by");
        ownerWindow = nullptr;
    }
    Dialog dialog;
    ReadSettings(dialog);
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KIVA_SETTINGS_DIALOG), ownerWindow, DialogProcedure,
                    reinterpret_cast<LPARAM>(&dialog));
    if (claim) CloseHandle(claim);
    return 0;
}
