// The scripted stand-ins for the people the engines ask: the installer's
// progress window (InstallerUi) and the setup's user (SetupUser). Each
// records what the engine shows and answers from a queue.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "installer/install_engine.h"
#include "setup/setup_user.h"

namespace zirk::testing {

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
        if (onMessage) {
            onMessage();
        }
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
    std::function<void()> onMessage;  // runs after each message is recorded
    bool hidden = false;
    int terminations = 0;
};

// Answers questions from a script and records every message.
class ScriptedUser : public SetupUser {
public:
    explicit ScriptedUser(std::deque<SetupAnswer> answers = {}) : answers_(std::move(answers)) {}

    SetupAnswer AskYesNoCancel(const std::string& text) override {
        questions.push_back(text);
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question";
            return SetupAnswer::Cancel;
        }
        const SetupAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void ShowMessage(SetupMessageKind kind, const std::string& text) override {
        messages.push_back({kind, text});
    }
    void ProcessMessages() override { ++pumps; }

    std::vector<std::string> questions;
    std::vector<std::pair<SetupMessageKind, std::string>> messages;
    int pumps = 0;

private:
    std::deque<SetupAnswer> answers_;
};

}  // namespace zirk::testing
