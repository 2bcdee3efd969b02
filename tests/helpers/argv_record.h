// Reads what argv_recorder.exe wrote (see argv_recorder.cpp), as program
// texts in Windows-1251.
#pragma once

#include <windows.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "test_files.h"

namespace zirk::testing {

struct ArgvRecord {
    std::string cwd;
    std::string commandLine;
    int show = -1;
    unsigned acp = 0;  // ANSI code page
    std::vector<std::string> args;
};

// Waits up to timeoutMs for the record file to be there and readable, then
// parses it.
inline std::optional<ArgvRecord> ReadArgvRecord(const std::wstring& path, int timeoutMs = 10000) {
    std::optional<std::string> text;
    // The recorder renames its finished record into place; until the rename's
    // handle is closed the file exists but refuses readers that do not share
    // deletion; ReadBytes shares it.
    for (int waited = 0; !(text = ReadBytes(path)); waited += 20) {
        if (waited >= timeoutMs) {
            return std::nullopt;
        }
        Sleep(20);
    }
    std::stringstream content(*text);
    ArgvRecord record;
    std::string line;
    while (std::getline(content, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "cwd") {
            record.cwd = value;
        } else if (key == "cmdline") {
            record.commandLine = value;
        } else if (key == "show") {
            record.show = std::stoi(value);
        } else if (key == "acp") {
            record.acp = static_cast<unsigned>(std::stoul(value));
        } else if (key == "arg") {
            record.args.push_back(value);
        }
    }
    return record;
}

// Folder of the helper programs: %ZIRK_TEST_BIN%.
inline std::wstring HelperProgram(const std::wstring& name) {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"ZIRK_TEST_BIN", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return std::wstring();
    }
    return std::wstring(folder, length) + L"\\" + name;
}

}  // namespace zirk::testing
