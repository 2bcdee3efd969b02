// Shared pieces of the installer engine tests: files written and read
// through the W functions, and a scripted stand-in for the progress window.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "installer/install_engine.h"

namespace zirk::testing {

inline std::wstring W(const std::string& text1251) {
    const std::u16string wide = Cp1251ToUtf16(text1251);
    return std::wstring(wide.begin(), wide.end());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot write " + path);
    }
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

inline std::optional<std::string> ReadBytes(const std::string& path) {
    HANDLE file = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

inline void SetWriteTime(const std::string& path, std::uint64_t time) {
    HANDLE file = CreateFileW(W(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    FILETIME ft{static_cast<DWORD>(time & 0xFFFFFFFFu), static_cast<DWORD>(time >> 32)};
    SetFileTime(file, nullptr, nullptr, &ft);
    CloseHandle(file);
}

// The progress window as a script: records what the engine shows and
// answers the retry question from a queue (Повтор when the queue is empty,
// after running the hook of that answer).
class ScriptedUi : public InstallerUi {
public:
    struct Message {
        MessageKind kind;
        std::string text;
    };
    struct Answer {
        bool retry;
        std::function<void()> before;  // runs before the answer is given
    };

    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void SetProgress(int position, int maximum) override {
        progress.push_back(position);
        this->maximum = maximum;
    }
    void ProcessMessages() override { ++pumps; }
    bool AskRetry(const std::string& text) override {
        questions.push_back(text);
        if (questions.size() > 50) {
            return false;  // a run that never stops asking is a failure, not a hang
        }
        if (answers.empty()) {
            Sleep(100);  // a program that just ended may still hold its file
            return true;
        }
        Answer answer = answers.front();
        answers.pop_front();
        if (answer.before) {
            answer.before();
        }
        return answer.retry;
    }
    void ShowMessage(MessageKind kind, const std::string& text) override {
        messages.push_back({kind, text});
    }
    void HideWindow() override { hidden = true; }
    void Terminate() override { ++terminations; }

    std::vector<std::string> statuses;
    std::vector<int> progress;
    int maximum = 0;
    int pumps = 0;
    std::vector<std::string> questions;
    std::deque<Answer> answers;
    std::vector<Message> messages;
    bool hidden = false;
    int terminations = 0;
};

}  // namespace zirk::testing
