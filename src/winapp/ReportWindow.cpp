/*
 * Shows a run's report in a modal window of its own: a message line, a read-only text holding the
 * report, buttons to copy and save it, one to open the timetable document when there is one, and
 * an OK button. show registers the window class once, creates the window with a ReportState on its
 * own stack, disables the owner and runs its own message loop until windowProc sets done.
 * windowProc finds that state through the window's user data, stored at WM_NCCREATE, and layout
 * places the controls again on every resize.
 */
#include "ReportWindow.h"

#include "files/FileSystem.h"
#include "run/RunUi.h"
#include "text/WideText.h"
#include "window/TimetableMessages.h"

#include <commdlg.h>
#include <cstring>
#include <exception>
#include <filesystem>
#include <shellapi.h>

namespace vinculor::winapp {

using text::widen;

namespace {

constexpr wchar_t kClassName[] = L"VinculorReport";

// Ids of the child controls; OK and Cancel use the system's IDOK and IDCANCEL, which
// IsDialogMessageW sends for Enter and Escape.
enum ControlId : int {
    kMessageId = 100,
    kReportId,
    kCopyId,
    kSaveId,
    kTimetableId,
};

constexpr int kMargin = 10;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 25;
constexpr int kMessageHeight = 20;

// Lives on show's stack while the window exists; setting done is how windowProc ends the loop in
// show.
struct ReportState {
    ReportWindow::Content content;
    HFONT font = nullptr;
    bool done = false;
};

// Windows line breaks, which the edit control needs.
std::wstring withCrLf(const std::string& text) {
    std::wstring out;
    // Carriage returns in the input are dropped and each line feed becomes CRLF, so text that
    // already had CRLF does not come out with doubled returns.
    for (wchar_t c : widen(text)) {
        if (c == L'\n') {
            out += L"\r\n";
        } else if (c != L'\r') {
            out += c;
        }
    }
    return out;
}

HWND addControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id, HFONT font) {
    // Created at zero size: layout gives every control its place once all of them exist.
    HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

void layout(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    MoveWindow(GetDlgItem(window, kMessageId), kMargin, kMargin, width - 2 * kMargin, kMessageHeight, TRUE);
    const int buttonsTop = height - kMargin - kButtonHeight;
    // The report fills the space between the message line, 4 pixels below it, and the row of
    // buttons. Example: a 600 by 400 client area puts the buttons at top 365 and the report at top
    // 34 with height 321.
    MoveWindow(GetDlgItem(window, kReportId), kMargin, kMargin + kMessageHeight + 4, width - 2 * kMargin,
               buttonsTop - kMargin - (kMargin + kMessageHeight + 4), TRUE);
    int left = kMargin;
    // Buttons go left to right, and a button that was not created is skipped since GetDlgItem then
    // returns null; OK alone sits at the right edge.
    for (int id : {static_cast<int>(kCopyId), static_cast<int>(kSaveId), static_cast<int>(kTimetableId)}) {
        if (HWND button = GetDlgItem(window, id)) {
            MoveWindow(button, left, buttonsTop, kButtonWidth, kButtonHeight, TRUE);
            left += kButtonWidth + kMargin;
        }
    }
    MoveWindow(GetDlgItem(window, IDOK), width - kMargin - kButtonWidth, buttonsTop, kButtonWidth,
               kButtonHeight, TRUE);
}

void copyReport(HWND window, const std::string& report) {
    const std::wstring text = withCrLf(report);
    if (!OpenClipboard(window)) {
        return;
    }
    EmptyClipboard();
    // The size counts the terminating null, which CF_UNICODETEXT text needs.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        // Once SetClipboardData succeeds the clipboard owns the memory; it is freed here only when
        // that call fails.
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

void saveReport(HWND window, const std::string& report) {
    // The dialog starts on this name, and the same buffer receives the chosen path, up to MAX_PATH
    // characters.
    wchar_t fileName[MAX_PATH] = L"informe-vinculor.txt";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = window;
    dialog.lpstrFilter = L"Texto (*.txt)\0*.txt\0";
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = L"Guardar informe";
    dialog.lpstrDefExt = L"txt";
    // OFN_NOCHANGEDIR leaves the process's current directory as it was once the dialog closes.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&dialog)) {
        return;
    }
    std::string text;
    // The same line-break conversion as withCrLf, but on the narrow text, so the file keeps the
    // report's own encoding rather than wide characters.
    for (char c : report) {
        if (c == '\n') {
            text += "\r\n";
        } else if (c != '\r') {
            text += c;
        }
    }
    // A failed write is shown to the user and leaves the report window open.
    try {
        files::writeFileAtomic(std::filesystem::path(fileName), text);
    } catch (const std::exception& e) {
        MessageBoxW(window, widen(e.what()).c_str(), widen(kApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
    }
}

// Opens the timetable document with the program Windows gives its kind of
// file; says why when that cannot be done.
void openTimetable(HWND window, const std::string& file) {
    const std::wstring path = widen(file);
    std::string problem;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        problem = timetableMissingMessage(file);
    } else if (reinterpret_cast<INT_PTR>(
                   ShellExecuteW(window, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32) {
        problem = timetableNotOpenedMessage(file);
    }
    if (!problem.empty()) {
        MessageBoxW(window, widen(problem).c_str(), widen(kApplicationTitle).c_str(), MB_OK | MB_ICONWARNING);
    }
}

} // namespace

void ReportWindow::show(HWND owner, HFONT font, const Content& content) {
    // A function-local static registers the class on the first call only; later calls reuse it.
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &ReportWindow::windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass);
    }();
    (void)atom;

    // The state outlives the window, which is destroyed before show returns.
    ReportState state{content, font, false};
    // Beside its owner; with none (the main window still hidden), where
    // Windows puts a new window, with a taskbar button of its own.
    RECT ownerRect{};
    // When GetWindowRect fails the window is placed as if it had no owner: at Windows' default
    // position and with a taskbar button of its own.
    const bool owned = owner != nullptr && GetWindowRect(owner, &ownerRect);
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | (owned ? 0 : WS_EX_APPWINDOW),
                                  kClassName, widen(kApplicationTitle).c_str(),
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX,
                                  owned ? ownerRect.left + 20 : CW_USEDEFAULT,
                                  owned ? ownerRect.top + 20 : CW_USEDEFAULT, 600, 440, owner, nullptr,
                                  GetModuleHandleW(nullptr), &state);
    if (window == nullptr) {
        // When the window cannot be made, the message alone goes out in a message box, brought to
        // the front and task-modal when there is no owner.
        MessageBoxW(owner, withCrLf(content.message).c_str(), widen(kApplicationTitle).c_str(),
                    MB_OK | (owner == nullptr ? MB_SETFOREGROUND | MB_TASKMODAL : 0));
        return;
    }

    // The owner is enabled again at the end only if this call disabled it, so an owner that was
    // already disabled stays so.
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(window, SW_SHOW);
    if (!owned) {
        SetForegroundWindow(window);
    }
    SetFocus(GetDlgItem(window, IDOK));

    MSG message;
    // Ends when windowProc sets done, or when GetMessageW returns 0 for WM_QUIT or -1 for an
    // error.
    while (!state.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
            (message.hwnd == window || IsChild(window, message.hwnd))) {
            // Enter presses the focused button, and otherwise closes the report.
            HWND focus = GetFocus();
            wchar_t className[16] = {};
            GetClassNameW(focus, className, 16);
            if (focus != nullptr && IsChild(window, focus) && lstrcmpiW(className, L"Button") == 0) {
                SendMessageW(focus, BM_CLICK, 0, 0);
            } else {
                SendMessageW(window, WM_COMMAND, IDOK, 0);
            }
            continue;
        }
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // A WM_QUIT taken by this loop is posted again with its exit code, so the application's own
    // loop sees it too.
    if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
    }
    if (ownerWasEnabled) {
        EnableWindow(owner, TRUE);
        // The owner is enabled and activated before the report is destroyed, so it is the window
        // that gets the focus back.
        SetActiveWindow(owner);
    }
    if (IsWindow(window)) {
        DestroyWindow(window);
    }
}

LRESULT CALLBACK ReportWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_NCCREATE stores the pointer, which is why the command and close cases check it
    // first.
    auto* state = reinterpret_cast<ReportState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Stored at WM_NCCREATE, which comes before WM_CREATE, so every later message finds the
        // state.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        break;
    }
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const auto* report = static_cast<const ReportState*>(create->lpCreateParams);
        addControl(window, L"STATIC", withCrLf(report->content.message).c_str(), SS_LEFT, kMessageId,
                   report->font);
        HWND text = addControl(window, L"EDIT", withCrLf(report->content.report).c_str(),
                               WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                   ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_TABSTOP,
                               kReportId, report->font);
        (void)text;
        addControl(window, L"BUTTON", L"&Copiar", BS_PUSHBUTTON | WS_TABSTOP, kCopyId, report->font);
        addControl(window, L"BUTTON", L"&Guardar informe...", BS_PUSHBUTTON | WS_TABSTOP, kSaveId,
                   report->font);
        // The timetable button exists only when the content names a timetable file; layout skips
        // its place otherwise.
        if (!report->content.timetableFile.empty()) {
            addControl(window, L"BUTTON", L"&Ver horario", BS_PUSHBUTTON | WS_TABSTOP, kTimetableId,
                       report->font);
        }
        addControl(window, L"BUTTON", L"Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, report->font);
        layout(window);
        return 0;
    }
    case WM_SIZE:
        layout(window);
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The minimum width leaves room for four buttons, five margins and 20 pixels more: 4 × 110
        // + 5 × 10 + 20 = 510.
        info->ptMinTrackSize = POINT{4 * kButtonWidth + 5 * kMargin + 20, 200};
        return 0;
    }
    case WM_COMMAND:
        if (state == nullptr) {
            break;
        }
        switch (LOWORD(wParam)) {
        // OK and Cancel only set done: the loop in show then ends and show destroys the window.
        case IDOK:
        case IDCANCEL:
            state->done = true;
            return 0;
        case kCopyId:
            copyReport(window, state->content.report);
            return 0;
        case kSaveId:
            saveReport(window, state->content.report);
            return 0;
        case kTimetableId:
            openTimetable(window, state->content.timetableFile);
            return 0;
        default:
            break;
        }
        break;
    // Returns without calling DefWindowProcW, which would destroy the window while show still uses
    // it; show ends its loop and destroys it instead.
    case WM_CLOSE:
        if (state != nullptr) {
            state->done = true;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace vinculor::winapp
